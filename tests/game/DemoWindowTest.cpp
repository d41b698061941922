// The demo in a real window: an Xvfb server of its own, the program on it through SDL's X11
// driver, the mouse and keyboard driven by xdotool, the window's pixels read back from the X
// server and compared with a stored picture.
//
// HALVEX_UPDATE_SCREENSHOTS=1 stores the picture taken instead of comparing with it.

#include "WindowTestFixture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// Last: Xlib's macros (None, Bool, Status) would clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using gametest::readFile;

// Downscaled RGB picture (4 x 4 blocks averaged), so sub-pixel differences and small
// movements count little.
struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
};

constexpr int block = 4;

bool savePng(const Picture& p, const fs::path& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, p.w, p.h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < p.h; ++y)
        png_write_row(png, const_cast<png_bytep>(&p.rgb[static_cast<std::size_t>(y) * p.w * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

bool loadPng(const fs::path& path, Picture& p)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    p.w = static_cast<int>(image.width);
    p.h = static_cast<int>(image.height);
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr) != 0;
}

// The window's pixels, averaged in blocks.
bool grab(Display* display, Window window, int width, int height, Picture& out)
{
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    out.w = width / block;
    out.h = height / block;
    out.rgb.assign(static_cast<std::size_t>(out.w) * out.h * 3, 0);
    for (int by = 0; by < out.h; ++by)
        for (int bx = 0; bx < out.w; ++bx) {
            unsigned sum[3] = {0, 0, 0};
            for (int y = 0; y < block; ++y)
                for (int x = 0; x < block; ++x) {
                    const unsigned long px = XGetPixel(image, bx * block + x, by * block + y);
                    sum[0] += (px >> 16) & 0xFF;
                    sum[1] += (px >> 8) & 0xFF;
                    sum[2] += px & 0xFF;
                }
            for (int c = 0; c < 3; ++c)
                out.rgb[(static_cast<std::size_t>(by) * out.w + bx) * 3 + c] =
                    static_cast<std::uint8_t>(sum[c] / (block * block));
        }
    XDestroyImage(image);
    return true;
}

std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

using DemoWindowTest = gametest::WindowTestFixture;

TEST_F(DemoWindowTest, AClickReachesTheSpritesScriptAndTheWindowShowsTheScene)
{
    ASSERT_NO_FATAL_FAILURE(startDemo({}, "demo"));
    // The localised game title and the (empty) version after a blank.
    EXPECT_EQ(xdotool("getwindowname " + id), "Halvex demo \n");

    // The title has faded in (the demo counts the fade's time, which a loaded machine may
    // stretch).
    ASSERT_TRUE(outputHas("scene ready", 60)) << readFile(game.out);
    pause(0.3);
    Display* x = XOpenDisplay(display.c_str());
    ASSERT_NE(x, nullptr);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(x, window, &attributes));
    EXPECT_EQ(attributes.width, 1024);
    EXPECT_EQ(attributes.height, 768);
    Picture shot;
    ASSERT_TRUE(grab(x, window, 1024, 768, shot));
    XCloseDisplay(x);

    const fs::path stored = fs::path(HALVEX_TEST_DATA) / "demo-window.png";
    const char* update = std::getenv("HALVEX_UPDATE_SCREENSHOTS");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(savePng(shot, stored));
    } else {
        Picture expected;
        ASSERT_TRUE(loadPng(stored, expected)) << stored;
        ASSERT_EQ(expected.w, shot.w);
        ASSERT_EQ(expected.h, shot.h);
        // The orbs bob and the spinner turns, so a few blocks differ; the scene as a whole
        // must be the stored one.
        double total = 0;
        std::size_t far = 0;
        for (std::size_t i = 0; i < shot.rgb.size(); i += 3) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(int(shot.rgb[i + c]) - int(expected.rgb[i + c]));
                total += d;
                worst = std::max(worst, d);
            }
            if (worst > 48)
                ++far;
        }
        const double mean = total / shot.rgb.size();
        const double farShare = double(far) / (shot.rgb.size() / 3);
        std::printf("picture difference: mean %.2f, far blocks %.2f%%\n", mean, farShare * 100);
        EXPECT_LT(mean, 3.0);
        EXPECT_LT(farShare, 0.03);
        savePng(shot, temp.path / "taken.png");
    }

    // The first orb (it bobs between y 316 and 340) and then the spinner.
    clickAt(152, 330, 1.0);
    EXPECT_TRUE(outputHas("clicked orb1", 10)) << readFile(game.out);
    clickAt(512, 520, 1.0);
    EXPECT_TRUE(outputHas("second screen opened", 10)) << readFile(game.out);

    // Keys: Space closes the second screen, Escape ends the program.
    focus();
    xdotool("key space");
    EXPECT_TRUE(outputHas("second screen closed", 10)) << readFile(game.out);
    // C opens and closes the credits, which the program fills; the menu's Message button shows
    // the game's message screen, which Escape closes.
    pause(0.5);
    xdotool("key c");
    EXPECT_TRUE(outputHas("credits filled true with 77 lines", 10)) << readFile(game.out);
    pause(0.5);
    xdotool("key c");
    EXPECT_TRUE(outputHas("credits closed", 10)) << readFile(game.out);
    pause(0.5);
    clickAt(607, 216, 1.0);
    EXPECT_TRUE(outputHas("message box shown", 10)) << readFile(game.out);
    pause(0.5);
    xdotool("key Escape");
    EXPECT_TRUE(outputHas("message box closed", 10)) << readFile(game.out);
    pause(0.5);
    const int code = quitWithEscape();
    EXPECT_EQ(code, 0) << readFile(game.err);
    EXPECT_NE(readFile(game.out).find("demo exiting"), std::string::npos);
    // The visit was counted in the player's profile.
    EXPECT_NE(readFile(game.out).find("profile saved: 1 visits"), std::string::npos);
}

// The main screen stops under the panel of controls with the element that was under the mouse
// then: the first orb when Space opened the panel, the spinner when a click on it did. Clicks
// beside the panel and on it must not reach the main screen.
TEST_F(DemoWindowTest, ThePausedMainScreenDoesNotAnswerClicksWhileThePanelIsUp)
{
    ASSERT_NO_FATAL_FAILURE(startDemo({}, "paused"));
    ASSERT_TRUE(outputHas("scene ready", 60)) << readFile(game.out);
    // The orb beside the panel (the first orb covers this point wherever it bobs, and the panel
    // begins to its right), a point beside the panel with nothing under it, and twice the place
    // of the spinner under the panel.
    const int points[][2] = {{140, 330}, {80, 700}, {512, 520}, {512, 520}};
    const auto clickAround = [&](int row) {
        for (const auto& p : points)
            clickAt(p[0], p[1], 0.4);
        // A row of the panel's list answers, so every click before it has been handled.
        clickAt(300, 305 + 40 * (row - 1), 0.4);
        const std::string selected = "list selected Row " + std::to_string(row);
        ASSERT_TRUE(outputHas(selected, 10)) << readFile(game.out);
    };

    moveTo(140, 330);
    pause(0.5);
    focus();
    xdotool("key space");
    ASSERT_TRUE(outputHas("second screen opened", 10)) << readFile(game.out);
    pause(0.5);
    ASSERT_NO_FATAL_FAILURE(clickAround(1));
    std::string out = readFile(game.out);
    EXPECT_EQ(countOf(out, "second screen opened"), 1u) << out;
    EXPECT_EQ(out.find("clicked orb"), std::string::npos) << out;

    // One Escape closes the one panel, and the main screen answers again.
    xdotool("key Escape");
    EXPECT_TRUE(outputHas("second screen closed", 10)) << readFile(game.out);
    pause(0.5);
    clickAt(140, 330, 0.5);
    EXPECT_TRUE(outputHas("clicked orb1", 10)) << readFile(game.out);

    clickAt(512, 520, 0.5);
    pause(0.5);
    ASSERT_NO_FATAL_FAILURE(clickAround(2));
    out = readFile(game.out);
    EXPECT_EQ(countOf(out, "second screen opened"), 2u) << out;
    EXPECT_EQ(countOf(out, "clicked orb1"), 1u) << out;

    // Again one Escape for the one panel; the next one quits.
    xdotool("key Escape");
    pause(0.5);
    EXPECT_EQ(quitWithEscape(), 0) << readFile(game.err);
    out = readFile(game.out);
    EXPECT_EQ(countOf(out, "second screen closed"), 2u) << out;
    EXPECT_NE(out.find("demo exiting"), std::string::npos) << out;
}

// A folder in the profile's place: the finished file cannot replace it, whoever runs the test.
TEST_F(DemoWindowTest, AProfileThatCannotBeWrittenIsNotReportedSaved)
{
    const fs::path userFolder = temp.path / "home" / "data" / "Dovrane" / "Quillmere - Tarnwick";
    fs::create_directories(userFolder / "demo_profile.sav");
    ASSERT_NO_FATAL_FAILURE(startDemo({}, "unsaved"));
    focus();
    EXPECT_EQ(quitWithEscape(), 0) << readFile(game.err);
    const std::string out = readFile(game.out);
    EXPECT_NE(out.find("could not save the profile"), std::string::npos) << out;
    EXPECT_EQ(out.find("profile saved"), std::string::npos) << out;
    EXPECT_NE(out.find("demo exiting"), std::string::npos) << out;
    EXPECT_NE(readFile(userFolder / "Log.log").find("could not save"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(userFolder / "demo_profile.sav"));
}

}  // namespace
