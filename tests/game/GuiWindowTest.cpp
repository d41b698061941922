// The demo's panel of controls in a real window: an Xvfb server of its own, the program on it
// through SDL's X11 driver, typing, clicks and a drag through xdotool, and the scripts' reports
// read from the program's output.

#include "WindowTestFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace {

namespace fs = std::filesystem;
using gametest::readFile;

class GuiWindowTest : public gametest::WindowTestFixture {
protected:
    // True once the latest "text field shows" line of the game's output is that text.
    bool lastShownTextIs(const std::string& text, double seconds)
    {
        const std::string tag = "text field shows ";
        for (double t = 0; t < seconds; t += 0.05) {
            const std::string out = readFile(game.out);
            const std::size_t at = out.rfind(tag);
            if (at != std::string::npos) {
                const std::size_t from = at + tag.size();
                const std::size_t end = out.find('\n', from);
                if (end != std::string::npos && out.compare(from, end - from, text) == 0)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

TEST_F(GuiWindowTest, TheControlsOfTheSecondScreenAnswerTypingClicksAndADrag)
{
    ASSERT_NO_FATAL_FAILURE(startDemo({"-n"}, "demo"));

    moveTo(20, 20);
    focus();
    xdotool("key space");
    ASSERT_TRUE(outputHas("second screen opened", 10)) << readFile(game.out);
    pause(0.8);

    // The field takes at most one character a frame, so each key waits until the screen has
    // reported what the field shows. Backspace takes the last letter back, Enter reports the
    // text.
    const std::pair<const char*, const char*> keys[] = {
        {"a", "a"}, {"b", "ab"}, {"x", "abx"}, {"c", "abxc"}, {"BackSpace", "abx"}, {"d", "abxd"}};
    for (const auto& [key, shown] : keys) {
        xdotool(std::string("key ") + key);
        ASSERT_TRUE(lastShownTextIs(shown, 10)) << readFile(game.out);
    }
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
    moveTo(500, 372);
    pause(0.3);
    xdotool("mousedown 1");
    pause(0.2);
    for (int x = 520; x <= 780; x += 40) {
        moveTo(x, 372);
        pause(0.05);
    }
    xdotool("mouseup 1");
    EXPECT_TRUE(outputHas("slider at", 10)) << readFile(game.out);

    // The progress bar fills with the timer.
    EXPECT_TRUE(outputHas("progress full", 20)) << readFile(game.out);

    xdotool("key Escape");
    EXPECT_TRUE(outputHas("second screen closed", 10)) << readFile(game.out);
    pause(0.5);
    const int code = quitWithEscape();
    EXPECT_EQ(code, 0) << readFile(game.err);
    EXPECT_EQ(readFile(game.out).find("error"), std::string::npos) << readFile(game.out);
}

}  // namespace
