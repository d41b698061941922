// The demo's movie screen in a real window: an Xvfb server of its own, keys and clicks from
// xdotool. M opens the screen and the movie plays (its picture replaces the frame's black), P
// pauses and resumes it, a click stops it and goes back, and no media error is logged.

#include "GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Last: Xlib's macros would clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using gametest::readFile;

class MediaWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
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

    // The window's pixel (RGB).
    unsigned long pixel(Window window, int x, int y)
    {
        Display* d = XOpenDisplay(display.c_str());
        if (!d)
            return 0;
        unsigned long value = 0;
        if (XImage* image = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap)) {
            value = XGetPixel(image, 0, 0) & 0xFFFFFFul;
            XDestroyImage(image);
        }
        XCloseDisplay(d);
        return value;
    }

    static void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

    pid_t server = -1;
    std::string display;
    gametest::TempDir temp;
    gametest::Child game;
};

TEST_F(MediaWindowTest, MKeyPlaysTheMoviePausesOnPAndAClickStopsIt)
{
    const fs::path home = temp.path / "home";
    fs::create_directories(home);
    game = gametest::start(fs::path(HALVEX_DEMO_DIR) / "halvex", {}, temp.path,
                           {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "HOME=" + home.string(),
                            "XDG_DATA_HOME=" + (home / "data").string(), "XDG_CONFIG_HOME=" + (home / "config").string()},
                           temp.path / "demo");
    ASSERT_TRUE(outputHas("demo started", 60)) << readFile(game.err);
    const std::string found = xdotool("search --sync --onlyvisible --name 'Halvex demo'");
    ASSERT_FALSE(found.empty()) << "no window";
    const Window window = std::strtoul(found.c_str(), nullptr, 10);
    const std::string id = std::to_string(window);
    ASSERT_TRUE(outputHas("scene ready", 60)) << readFile(game.out);

    xdotool("windowfocus " + id);
    pause(0.5);
    xdotool("key m");
    ASSERT_TRUE(outputHas("movie started", 10)) << readFile(game.out) << readFile(game.err);
    // The movie's sky, top left of the picture (the frame there is black without it).
    pause(2.0);
    const unsigned long sky = pixel(window, 260, 150);
    EXPECT_NE(sky, 0ul);
    EXPECT_NE(sky, 0xFFFFFFul);
    xdotool("key p");
    EXPECT_TRUE(outputHas("movie paused", 10)) << readFile(game.out);
    xdotool("key p");
    EXPECT_TRUE(outputHas("movie resumed", 10)) << readFile(game.out);
    xdotool("mousemove --window " + id + " 512 360");
    pause(0.5);
    xdotool("click 1");
    EXPECT_TRUE(outputHas("movie stopped", 10)) << readFile(game.out);
    EXPECT_TRUE(outputHas("movie screen closed", 10)) << readFile(game.out);
    pause(1.0);
    xdotool("key Escape");
    EXPECT_EQ(gametest::wait(game, 30), 0) << readFile(game.err);

    // Nothing about the movie or the sounds went wrong.
    for (const auto& entry : fs::recursive_directory_iterator(temp.path))
        if (entry.path().filename() == "Log.log") {
            const std::string log = readFile(entry.path());
            for (const char* word : {"movie", "Theora", "sound", "Cannot load"})
                EXPECT_EQ(log.find(word), std::string::npos) << log;
        }
}

}  // namespace
