#pragma once
// Test support for the demo in a real window: an Xvfb server of its own for each test, the
// program on it through SDL's X11 driver, the mouse and keys driven by xdotool, and waits on the
// scripts' reports in the program's output.
//
// Include it before the X11 headers: Xlib's macros (None, Bool, Status) would clash with the
// names of the headers here.

#include "GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace gametest {

class WindowTestFixture : public ::testing::Test {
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

    void startServer()
    {
        display = gametest::startXvfb(server, "1280x1024x24");
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    }

    // Starts the demo on the server with args, in a home of its own (extraEnv adds "K=V" entries),
    // its output in temp/<stem>.out and .err; waits until the demo has started and its window is
    // visible, and keeps the window's id. Call through ASSERT_NO_FATAL_FAILURE.
    void startDemo(const std::vector<std::string>& args, const std::string& stem,
                   const std::vector<std::string>& extraEnv = {})
    {
        const fs::path home = temp.path / "home";
        fs::create_directories(home);
        std::vector<std::string> env = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "HOME=" + home.string(),
                                        "XDG_DATA_HOME=" + (home / "data").string(),
                                        "XDG_CONFIG_HOME=" + (home / "config").string()};
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        game = gametest::start(fs::path(HALVEX_DEMO_DIR) / "halvex", args, temp.path, env, temp.path / stem);
        ASSERT_TRUE(outputHas("demo started", 60)) << readFile(game.err);
        const std::string found = xdotool("search --sync --onlyvisible --name 'Halvex demo'");
        ASSERT_FALSE(found.empty()) << "no window";
        window = std::strtoul(found.c_str(), nullptr, 10);
        id = std::to_string(window);
    }

    // Runs xdotool on the server; its standard output.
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

    // The pointer onto the point of the window.
    void moveTo(int x, int y)
    {
        xdotool("mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y));
    }

    // Moves onto the point of the window, lets the program see the hover, then clicks.
    void clickAt(int x, int y, double hoverSeconds = 0.5)
    {
        moveTo(x, y);
        pause(hoverSeconds);
        xdotool("click 1");
    }

    // No window manager runs: the window gets the focus directly, and the keys go through the
    // XTEST extension like real ones.
    void focus()
    {
        xdotool("windowfocus " + id);
        pause(0.5);
    }

    // Escape on the last screen ends the program; its exit code.
    int quitWithEscape()
    {
        xdotool("key Escape");
        return gametest::wait(game, 30);
    }

    static void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

    pid_t server = -1;
    std::string display;
    unsigned long window = 0;  // the X window (an XID)
    std::string id;            // the same, as xdotool takes it
    TempDir temp;
    Child game;
};

}  // namespace gametest
