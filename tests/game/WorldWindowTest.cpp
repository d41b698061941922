// The game world of the demo played through in a real window: an Xvfb server of its own, the
// program on it through SDL's X11 driver, the mouse and keys driven by xdotool. The room opens
// with G; hovering and clicking its objects complete the two tasks, and with them the scene's
// goal.

#include "GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) would clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using gametest::readFile;

class WorldWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        startServer();
    }
    void TearDown() override
    {
        if (game.pid > 0)
            gametest::wait(game, 0.1);
        if (server > 0) {
            kill(server, SIGTERM);
            int status = 0;
            waitpid(server, &status, 0);
        }
    }

    // Xvfb picks a free display itself and tells its number through a pipe.
    void startServer()
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        server = fork();
        if (server == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                  "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display = ":" + number;
    }

    std::string xdotool(const std::string& args)
    {
        const std::string command = "DISPLAY=" + display + " timeout 30 xdotool " + args + " 2>/dev/null";
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, p))
                out += buffer;
            pclose(p);
        }
        return out;
    }

    bool outputHas(const std::string& text, double seconds)
    {
        for (double t = 0; t < seconds; t += 0.05) {
            if (readFile(game.out).find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::size_t outputCount(const std::string& text)
    {
        const std::string out = readFile(game.out);
        std::size_t n = 0;
        for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size()))
            ++n;
        return n;
    }

    static void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

    // Moves onto the point and clicks there once the object under it has answered the hover
    // (one more hoverLine in the output).
    void clickOn(int x, int y, const std::string& hoverLine)
    {
        const std::size_t before = outputCount(hoverLine);
        xdotool("mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y));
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
        XImage* image = XGetImage(x11, std::strtoul(id.c_str(), nullptr, 10), x, y, w, h, AllPlanes, ZPixmap);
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

    pid_t server = -1;
    std::string display;
    std::string id;
    gametest::TempDir temp;
    gametest::Child game;
};

TEST_F(WorldWindowTest, ThePlayerPicksUpTheKeyOpensTheDoorAndCompletesTheScene)
{
    const fs::path home = temp.path / "home";
    fs::create_directories(home);
    game = gametest::start(fs::path(HALVEX_DEMO_DIR) / "halvex", {}, temp.path,
                           {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "HOME=" + home.string(),
                            "XDG_DATA_HOME=" + (home / "data").string(), "XDG_CONFIG_HOME=" + (home / "config").string()},
                           temp.path / "world");
    ASSERT_TRUE(outputHas("demo started", 60)) << readFile(game.err);
    const std::string found = xdotool("search --sync --onlyvisible --name 'Halvex demo'");
    ASSERT_FALSE(found.empty()) << "no window";
    id = std::to_string(std::strtoul(found.c_str(), nullptr, 10));
    ASSERT_TRUE(outputHas("scene ready", 60)) << readFile(game.out);

    // No window manager runs: the window gets the focus directly.
    xdotool("windowfocus " + id);
    pause(0.5);
    xdotool("key g");
    ASSERT_TRUE(outputHas("world opened", 10)) << readFile(game.out);
    pause(1.0);  // the fade-in

    // The door is locked while the key lies on the floor.
    const double closedDoor = brightness(760, 300, 60, 120);
    clickOn(800, 370, "hover door");
    EXPECT_TRUE(outputHas("the door is locked", 10)) << readFile(game.out);
    EXPECT_EQ(readFile(game.out).find("task done"), std::string::npos);

    // A press on the bare wall reaches the screen itself.
    xdotool("mousemove --window " + id + " 500 300");
    pause(0.5);
    xdotool("click 1");
    EXPECT_TRUE(outputHas("nothing there", 10)) << readFile(game.out);

    clickOn(330, 640, "hover key");
    EXPECT_TRUE(outputHas("task done: pick up the key", 10)) << readFile(game.out);
    EXPECT_EQ(readFile(game.out).find("scene complete"), std::string::npos);

    clickOn(800, 370, "hover door");
    EXPECT_TRUE(outputHas("task done: open the door", 10)) << readFile(game.out);
    EXPECT_TRUE(outputHas("scene complete: leave the room", 10)) << readFile(game.out);

    // The doorway shows daylight now.
    xdotool("mousemove --window " + id + " 500 300");
    pause(0.5);
    const double openDoor = brightness(760, 300, 60, 120);
    std::printf("door brightness: closed %.1f, open %.1f\n", closedDoor, openDoor);
    EXPECT_GT(openDoor, closedDoor + 40);

    // Escape leaves the room, a second Escape ends the program.
    xdotool("key Escape");
    EXPECT_TRUE(outputHas("world closed", 10)) << readFile(game.out);
    pause(0.5);
    xdotool("key Escape");
    EXPECT_EQ(gametest::wait(game, 30), 0) << readFile(game.err);
    EXPECT_NE(readFile(game.out).find("demo exiting"), std::string::npos);
}

}  // namespace
