// The game world of the demo played through in a real window: an Xvfb server of its own, the
// program on it through SDL's X11 driver, the mouse and keys driven by xdotool. The room opens
// with G; hovering and clicking its objects complete the two tasks, and with them the scene's
// goal.

#include "WindowTestFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// Last: Xlib's macros (None, Bool, Status) would clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using gametest::readFile;

class WorldWindowTest : public gametest::WindowTestFixture {
protected:
    std::size_t outputCount(const std::string& text)
    {
        const std::string out = readFile(game.out);
        std::size_t n = 0;
        for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size()))
            ++n;
        return n;
    }

    // Moves onto the point and clicks there once the object under it has answered the hover
    // (one more hoverLine in the output).
    void clickOn(int x, int y, const std::string& hoverLine)
    {
        const std::size_t before = outputCount(hoverLine);
        moveTo(x, y);
        bool hovered = false;
        for (double t = 0; t < 10 && !hovered; t += 0.05) {
            hovered = outputCount(hoverLine) > before;
            if (!hovered)
                pause(0.05);
        }
        EXPECT_TRUE(hovered) << hoverLine << "\n" << readFile(game.out);
        pause(0.3);
        xdotool("click 1");
    }

    // The mean brightness (0..255) of a rectangle of the window.
    double brightness(int x, int y, int w, int h)
    {
        Display* x11 = XOpenDisplay(display.c_str());
        if (!x11)
            return -1;
        XImage* image = XGetImage(x11, window, x, y, w, h, AllPlanes, ZPixmap);
        double sum = 0;
        if (image) {
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    const unsigned long px = XGetPixel(image, i, j);
                    sum += (((px >> 16) & 0xFF) + ((px >> 8) & 0xFF) + (px & 0xFF)) / 3.0;
                }
            XDestroyImage(image);
        }
        XCloseDisplay(x11);
        return image ? sum / (w * h) : -1;
    }
};

TEST_F(WorldWindowTest, ThePlayerPicksUpTheKeyOpensTheDoorAndCompletesTheScene)
{
    ASSERT_NO_FATAL_FAILURE(startDemo({}, "world", {"SDL_AUDIODRIVER=dummy"}));
    ASSERT_TRUE(outputHas("scene ready", 60)) << readFile(game.out);

    focus();
    xdotool("key g");
    ASSERT_TRUE(outputHas("world opened", 10)) << readFile(game.out);
    pause(1.0);  // the fade-in

    // The door is locked while the key lies on the floor.
    const double closedDoor = brightness(760, 300, 60, 120);
    clickOn(800, 370, "hover door");
    EXPECT_TRUE(outputHas("the door is locked", 10)) << readFile(game.out);
    EXPECT_EQ(readFile(game.out).find("task done"), std::string::npos);

    // A press on the bare wall reaches the screen itself.
    clickAt(500, 300);
    EXPECT_TRUE(outputHas("nothing there", 10)) << readFile(game.out);

    clickOn(330, 640, "hover key");
    EXPECT_TRUE(outputHas("task done: pick up the key", 10)) << readFile(game.out);
    EXPECT_EQ(readFile(game.out).find("scene complete"), std::string::npos);

    clickOn(800, 370, "hover door");
    EXPECT_TRUE(outputHas("task done: open the door", 10)) << readFile(game.out);
    EXPECT_TRUE(outputHas("scene complete: leave the room", 10)) << readFile(game.out);

    // The doorway shows daylight now.
    moveTo(500, 300);
    pause(0.5);
    const double openDoor = brightness(760, 300, 60, 120);
    std::printf("door brightness: closed %.1f, open %.1f\n", closedDoor, openDoor);
    EXPECT_GT(openDoor, closedDoor + 40);

    // Escape leaves the room, a second Escape ends the program.
    xdotool("key Escape");
    EXPECT_TRUE(outputHas("world closed", 10)) << readFile(game.out);
    pause(0.5);
    EXPECT_EQ(quitWithEscape(), 0) << readFile(game.err);
    EXPECT_NE(readFile(game.out).find("demo exiting"), std::string::npos);
}

}  // namespace
