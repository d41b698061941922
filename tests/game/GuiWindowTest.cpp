// The demo's panel of controls in a real window: an Xvfb server of its own, the program on it
// through SDL's X11 driver, typing, clicks and a drag through xdotool, and the scripts' reports
// read from the program's output.

#include "GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

namespace fs = std::filesystem;
using gametest::readFile;

class GuiWindowTest : public ::testing::Test {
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

    // Moves onto the point of the window, lets the program see the hover, then clicks.
    void clickAt(int x, int y)
    {
        xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
        pause(0.5);
        xdotool("click 1");
    }

    static void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

    pid_t server = -1;
    std::string display;
    std::string window;
    gametest::TempDir temp;
    gametest::Child game;
};

TEST_F(GuiWindowTest, TheControlsOfTheSecondScreenAnswerTypingClicksAndADrag)
{
    const fs::path home = temp.path / "home";
    fs::create_directories(home);
    game = gametest::start(fs::path(HALVEX_DEMO_DIR) / "halvex", {"-n"}, temp.path,
                           {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "HOME=" + home.string(),
                            "XDG_DATA_HOME=" + (home / "data").string(), "XDG_CONFIG_HOME=" + (home / "config").string()},
                           temp.path / "demo");
    ASSERT_TRUE(outputHas("demo started", 60)) << readFile(game.err);
    const std::string found = xdotool("search --sync --onlyvisible --name 'Halvex demo'");
    ASSERT_FALSE(found.empty()) << "no window";
    window = std::to_string(std::strtoul(found.c_str(), nullptr, 10));

    // No window manager runs: the window gets the focus directly, and the keys go through the
    // XTEST extension like real ones.
    xdotool("mousemove --window " + window + " 20 20");
    xdotool("windowfocus " + window);
    pause(0.5);
    xdotool("key space");
    ASSERT_TRUE(outputHas("second screen opened", 10)) << readFile(game.out);
    pause(0.8);

    // One key per frame at most is typed: the keys come slowly. Backspace takes the last
    // letter back, Enter reports the text.
    xdotool("type --delay 150 abxc");
    pause(0.3);
    xdotool("key --delay 150 Left BackSpace");
    pause(0.3);
    xdotool("type --delay 150 d");
    pause(0.3);
    xdotool("key Return");
    EXPECT_TRUE(outputHas("text field entered abxd", 10)) << readFile(game.out);

    // The button's centre, then the second row of the list (rows of 40 from y 285).
    clickAt(640, 520);
    EXPECT_TRUE(outputHas("button pressed", 10)) << readFile(game.out);
    clickAt(300, 345);
    EXPECT_TRUE(outputHas("list selected Row 2", 10)) << readFile(game.out);
    // Scrolled down by one row, the same place shows the third row.
    xdotool("key Down");
    pause(0.3);
    clickAt(300, 345);
    EXPECT_TRUE(outputHas("list selected Row 3", 10)) << readFile(game.out);

    // A drag along the slider moves its value.
    xdotool("mousemove --window " + window + " 500 372");
    pause(0.3);
    xdotool("mousedown 1");
    pause(0.2);
    for (int x = 520; x <= 780; x += 40) {
        xdotool("mousemove --window " + window + " " + std::to_string(x) + " 372");
        pause(0.05);
    }
    xdotool("mouseup 1");
    EXPECT_TRUE(outputHas("slider at", 10)) << readFile(game.out);

    // The progress bar fills with the timer.
    EXPECT_TRUE(outputHas("progress full", 20)) << readFile(game.out);

    xdotool("key Escape");
    EXPECT_TRUE(outputHas("second screen closed", 10)) << readFile(game.out);
    pause(0.5);
    xdotool("key Escape");
    const int code = gametest::wait(game, 30);
    EXPECT_EQ(code, 0) << readFile(game.err);
    EXPECT_EQ(readFile(game.out).find("error"), std::string::npos) << readFile(game.out);
}

}  // namespace
