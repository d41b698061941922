/*
 * Drives the single console object with key events, prints, log records and Lua scripts, and
 * checks its output, input line and history. Typed keys gather in the input line; Return runs it
 * as a command, and any answer goes to the output lines, newest first. Log records reach the same
 * lines, but those from other threads wait until the main thread drains them. The console outlives
 * each test while the Lua state does not, so the base fixture resets the one and binds it to a new
 * other. A derived fixture adds an engine for the prompt that blocks a script.
 */
#include "framework/app/Console.h"

#include "LogCapture.h"
#include "compat/win32/TestHooks.h"
#include "engine/GE_Impl.h"
#include "framework/app/Application.h"
#include "framework/app/InputEvent.h"
#include "framework/app/ScriptHost.h"
#include "framework/scene/CompositeObject.h"
#include "framework/scene/Element.h"
#include "platform/LogRecord.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace hooks = compat::win32::test;

wf::InputEvent key(int code, int chr = 0, int flags = 0)
{
    return wf::InputEvent(wf::InputEvent::KeyDown, 0.0f, 0.0f, code, chr, flags);
}

// Every read of the loop's clock lets a millisecond pass, so nested frames follow at once.
DWORD tickingClock()
{
    DWORD now = timeGetTime();
    hooks::advanceClock(1);
    return now;
}

// Only its address matters: the tests compare it to see that the nested loop put the outer
// callback back.
bool outerFrameCallback() { return true; }

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wf::ScriptHost& host = wf::ScriptHost::instance();
        // Closing first guarantees a fresh state, so the class registrations below cannot collide
        // with those of an earlier test. L must be read after open().
        host.close();
        host.open();
        L = host.state;
        // The console's Lua class derives from "Element": register the chain it stands on.
        luabind::module(L)[
            luabind::class_<ph::RefCounter>("RefCounter"),
            luabind::class_<wf::Object, ph::RefCounter>("Object"),
            luabind::class_<wf::CompositeObject, wf::Object>("CompositeObject"),
            luabind::class_<wf::Element, wf::CompositeObject>("Element")
        ];
        console = wf::Console::instance();
        console->outputLines.clear();
        console->history.clear();
        console->historyCursor = 0;
        console->inputLine.clear();
        console->consoleFlags = 0;
        // Needs the base classes registered above, and has to be repeated for each test because
        // the binding lives in the Lua state.
        ASSERT_TRUE(wf::bindConsole(L));
        console->Hide();
        console->Stop();
    }
    void TearDown() override { wf::ScriptHost::instance().close(); }

    // Sends one key-down per character. A lower-case letter gets the key code of its capital, as
    // Windows does: 'a' has code 65 and character 97. Other characters use their own value as the
    // code.
    void type(const std::string& text)
    {
        for (char c : text)
            console->keyDown(key(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c, c));
    }
    void enter(const std::string& text)
    {
        type(text);
        console->keyDown(key(VK_RETURN, '\r'));
    }
    std::string newest() const { return console->outputLines.empty() ? "" : console->outputLines.front(); }

    lua_State* L = nullptr;
    wf::Console* console = nullptr;
    wftest::LogCapture log;
};

TEST_F(ConsoleTest, IsOneHiddenPausedElementAboveEverything)
{
    EXPECT_EQ(console, wf::Console::instance());
    EXPECT_EQ(console->GetName(), "MainConsole");
    EXPECT_EQ(console->GetZ(), 1000);
    EXPECT_FALSE(console->IsVisible());
    EXPECT_TRUE(console->IsPaused());
    // The Lua global must hold this very object, not a copy, or scripts would write to a different
    // console.
    EXPECT_EQ(luabind::object_cast<wf::Console*>(luabind::globals(L)["Console"]), console);
}

TEST_F(ConsoleTest, AScriptReleaseCannotDeleteTheConsole)
{
    const int before = console->refCount();
    ASSERT_TRUE(wf::ScriptHost::instance().doString("Console:Log('still here')"));
    console->Release();  // a script giving back a reference it never had
    EXPECT_EQ(wf::Console::instance(), console);
    console->print("alive");
    EXPECT_EQ(newest(), "alive");
    // Makes up for the extra Release, so the count ends where it began and later tests find the
    // shared console unchanged.
    console->AddRef();
    EXPECT_EQ(console->refCount(), before);
}

TEST_F(ConsoleTest, PrintKeepsTheNewest25LinesAndSplitsAtLineFeeds)
{
    for (int i = 0; i < 30; ++i)
        console->print("line " + std::to_string(i));
    ASSERT_EQ(console->outputLines.size(), 25u);
    EXPECT_EQ(console->outputLines.front(), "line 29");
    EXPECT_EQ(console->outputLines.back(), "line 5");

    // Pieces are added in reading order, each at the front, so the last piece of a text ends up at
    // index 0.
    console->print("first\nsecond");
    EXPECT_EQ(console->outputLines[0], "second");
    EXPECT_EQ(console->outputLines[1], "first");
    console->print("a\n\nb");
    EXPECT_EQ(console->outputLines[1], "");  // empty pieces stay
}

TEST_F(ConsoleTest, LogRecordsReachTheConsoleThroughItsAppender)
{
    EXPECT_TRUE(log4cplus::Logger::getRoot().getAppender("consoleLogger"));
    PH_LOG(ph::LogError) << "something broke";
    EXPECT_EQ(newest(), "something broke");
}

TEST_F(ConsoleTest, LongLinesAreCutOnTheConsoleButLoggedWhole)
{
    const std::size_t max = wf::Console::maxLineLength;
    log.clear();
    const std::string huge(1u << 20, 'x');
    PH_LOG(ph::LogError) << huge << "\nshort";
    ASSERT_FALSE(log.messages().empty());
    // The 6 extra characters are the line feed and the five letters of "short": the log gets the
    // record unsplit and uncut.
    EXPECT_EQ(log.messages().back().size(), huge.size() + 6);
    EXPECT_EQ(console->outputLines[0], "short");
    EXPECT_EQ(console->outputLines[1], std::string(max, 'x') + "...");

    // Two-byte characters are never cut in half; a line of exactly the limit stays whole.
    std::string accents;
    while (accents.size() < max + 10)
        accents += "\xC3\xA9";
    // The leading "x" puts each two-byte character at an odd offset, so a cut at the even limit
    // would fall inside one. With a limit of 10, "x" and nine more bytes would end in half a
    // character, so only eight are kept.
    console->print("x" + accents);
    EXPECT_EQ(newest(), "x" + accents.substr(0, max - 2) + "...");
    console->print(std::string(max, 'y'));
    EXPECT_EQ(newest(), std::string(max, 'y'));
}

TEST_F(ConsoleTest, RecordsFromOtherThreadsWaitForTheMainThread)
{
    console->print("main");
    std::thread decoder([] {
        for (int i = 0; i < 40; ++i)
            PH_LOG(ph::LogError) << "decoder " << i;
    });
    // Joining first means that all 40 records are already waiting, so the unchanged newest line
    // proves they were held back and not merely late.
    decoder.join();
    // Nothing from the other thread has touched the lines yet.
    EXPECT_EQ(newest(), "main");
    console->drainPending();
    // The drained records obey the same cap: of 0 to 39 the last 25 stay, 39 down to 15, and
    // "main" is pushed out.
    ASSERT_EQ(console->outputLines.size(), 25u);
    EXPECT_EQ(console->outputLines.front(), "decoder 39");
    EXPECT_EQ(console->outputLines.back(), "decoder 15");

    // A print from the main thread takes the waiting ones first, in order.
    std::thread([] { PH_LOG(ph::LogError) << "late"; }).join();
    console->print("after");
    EXPECT_EQ(console->outputLines[0], "after");
    EXPECT_EQ(console->outputLines[1], "late");
}

TEST_F(ConsoleTest, ScriptErrorsReportedWithoutAnApplicationStillLogAndShowTheConsole)
{
    // The case depends on no application object existing, so one left over from another test would
    // make it meaningless.
    ASSERT_EQ(wf::application, nullptr);
    log.clear();
    wf::ScriptHost::reportError("early trouble");
    ASSERT_FALSE(log.messages().empty());
    EXPECT_EQ(log.messages().back(), "early trouble");
    EXPECT_EQ(newest(), "early trouble");
    EXPECT_TRUE(console->IsVisible());
}

TEST_F(ConsoleTest, TypingAppendsPrintableCharactersButNeverTheBackquote)
{
    struct Case {
        int code, chr, flags;
        bool consumed;
        const char* input;
    };
    // The rows share one input line and each starts from the text the row before left, so their
    // order matters. Backspace shortens the text yet is reported as not consumed. '}' is 125, just
    // inside the typed range.
    const Case cases[] = {
        {'A', 'a', 0, true, "a"},
        {VK_SPACE, ' ', 0, true, "a "},
        {'}', '}', 0, true, "a }"},
        {VK_OEM_3, '`', 0, false, "a }"},   // the console key itself
        {'~', '~', 0, false, "a }"},        // 126 is outside the typed range
        {VK_BACK, 8, 0, false, "a "},
        {VK_F1, 0, 0, false, "a "},
        {'V', 'v', 0, true, "a v"},         // V without Ctrl is a letter
    };
    for (const Case& c : cases) {
        EXPECT_EQ(console->keyDown(key(c.code, c.chr, c.flags)), c.consumed) << "key " << c.code;
        EXPECT_EQ(console->inputLine, c.input) << "key " << c.code;
    }
}

TEST_F(ConsoleTest, TabCompletesTheFirstRegisteredMatch)
{
    type("co");
    EXPECT_TRUE(console->keyDown(key(VK_TAB, '\t')));
    // The completion ends in a space, so arguments can be typed straight after it; without a match
    // the input stays as it was.
    EXPECT_EQ(console->inputLine, "collectGarbage ");

    console->inputLine = "zz";
    console->keyDown(key(VK_TAB, '\t'));
    EXPECT_EQ(console->inputLine, "zz");

    console->RegisterCommand("exit");  // already known: not added twice
    EXPECT_EQ(std::count(console->commandNames.begin(), console->commandNames.end(), "exit"), 1);
}

TEST_F(ConsoleTest, HistoryKeepsRepeatedLinesOnceAndBrowsesWithTheArrows)
{
    enter("collectGarbage");
    EXPECT_EQ(newest(), "calling garbage collector");
    // Blanks around the line are trimmed before it is compared with the history, so this counts as
    // the same entry.
    enter("  collectGarbage ");
    ASSERT_EQ(console->history.size(), 1u);
    EXPECT_EQ(console->history[0], "collectGarbage");
    EXPECT_TRUE(console->inputLine.empty());

    EXPECT_TRUE(console->keyDown(key(VK_UP)));
    EXPECT_EQ(console->inputLine, "collectGarbage");
    console->keyDown(key(VK_UP));  // already at the oldest entry
    EXPECT_EQ(console->inputLine, "collectGarbage");
    EXPECT_TRUE(console->keyDown(key(VK_DOWN)));
    EXPECT_TRUE(console->inputLine.empty());
    // A cursor equal to the history size stands behind the newest entry, which is where the input
    // line is empty.
    EXPECT_EQ(console->historyCursor, console->history.size());
}

TEST_F(ConsoleTest, UnknownCommandsAndEmptyLines)
{
    enter("frobnicate now");
    EXPECT_EQ(newest(), "Command not found: 'frobnicate now'");
    const std::size_t lines = console->outputLines.size();
    enter("   ");
    EXPECT_EQ(console->outputLines.size(), lines);
    // The one entry is the unknown command, which is remembered although it failed; the blank line
    // adds neither output nor history.
    EXPECT_EQ(console->history.size(), 1u);
}

TEST_F(ConsoleTest, ScriptCommandsExtendTheConsoleAndTheirErrorsAreReported)
{
    // Each entry gets the words of the line, the command name being words[1], so "echo hello"
    // returns words[2] .. '!', "hello!". A string result is printed and no result prints nothing.
    // A number is refused as a failed cast, although Lua itself could turn it into text.
    ASSERT_TRUE(wf::ScriptHost::instance().doString(
        "ConsoleCommands.echo = function(words) return words[2] .. '!' end\n"
        "ConsoleCommands.quiet = function(words) end\n"
        "ConsoleCommands.broken = function(words) error('command failed') end\n"
        "ConsoleCommands.number = function(words) return 5 end"));
    enter("echo hello");
    EXPECT_EQ(newest(), "hello!");
    const std::size_t lines = console->outputLines.size();
    enter("quiet");
    EXPECT_EQ(console->outputLines.size(), lines);

    log.clear();
    enter("broken");
    EXPECT_EQ(newest(), "script call function ProcessConsoleCommand runtime error");
    // Both failure paths must leave the Lua stack empty, or each broken command would leave values
    // behind on it.
    EXPECT_EQ(lua_gettop(L), 0);
    enter("number");
    EXPECT_EQ(newest(), "script call function ProcessConsoleCommand cast failed error");
    EXPECT_EQ(lua_gettop(L), 0);
    // The console stays usable.
    enter("echo again");
    EXPECT_EQ(newest(), "again!");
}

TEST_F(ConsoleTest, WhileBlockedOnlyYReleasesAndNothingEntersTheHistory)
{
    // Setting the flag directly gives the blocked state without starting the nested loop. Lines
    // are then answers to the prompt, not commands, and only exactly "y" clears the flag.
    console->consoleFlags |= wf::Console::ExecutionBlocked;
    enter("collectGarbage");
    EXPECT_TRUE(console->isBlocked());
    enter("yes");
    EXPECT_TRUE(console->isBlocked());
    enter("y");
    EXPECT_FALSE(console->isBlocked());
    EXPECT_TRUE(console->history.empty());
}

TEST_F(ConsoleTest, GoUnpausesAndClearsTheInputOnlyWhenPaused)
{
    console->inputLine = "half typed";
    console->Go();
    EXPECT_FALSE(console->IsPaused());
    EXPECT_TRUE(console->inputLine.empty());
    console->inputLine = "more";
    // The console is no longer paused, so this second call must leave the text alone.
    console->Go();
    EXPECT_EQ(console->inputLine, "more");
}

// The blocking prompt runs a nested engine loop; these tests give the engine a stand-in window
// and a clock that moves on by itself.
class ConsoleBlockTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        hooks::useManualClock(1000);
        hooks::resetInputState();
        engine = GE_Acquire();
        ASSERT_NE(engine, nullptr);
        engine->hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7357));
        engine->clockSource = &tickingClock;
        // Has to follow the change of clock source, so that the engine's timing starts from the
        // ticking clock and not from the previous one.
        engine->System_ResetClock();
        engine->System_SetFuncState(GE_FuncState::FrameCallback, &outerFrameCallback);
    }
    // Undoes the setup and what the tests or the nested loop left in the engine, while the
    // reference from GE_Acquire is still held. The base part comes last and closes the Lua state.
    void TearDown() override
    {
        engine->System_SetFuncState(GE_FuncState::FrameCallback, nullptr);
        engine->eventQueue.clear();
        engine->hwnd = nullptr;
        engine->runDepth = 0;
        engine->quitRequested = false;
        engine->Interface_Release();
        hooks::resetInputState();
        hooks::useRealClock();
        ConsoleTest::TearDown();
    }
    void queueKey(int code, int chr)
    {
        GE_InputEvent e = {};
        e.type = GE_InputEventType::KeyDown;
        e.key = code;
        e.chr = chr;
        engine->eventQueue.push_back(e);
    }

    GE_Impl* engine = nullptr;
};

TEST_F(ConsoleBlockTest, TheScriptWaitsUntilThePlayerEntersY)
{
    // All input is queued beforehand because BlockExecution returns only once the block ends. The
    // first answer, "n", must not release it; the second, "y", does.
    for (int c : {int('N'), int(VK_RETURN), int('Y'), int(VK_RETURN)}) {
        const int chr = c == 'N' ? 'n' : c == 'Y' ? 'y' : '\r';
        queueKey(c, chr);
        engine->eventQueue.push_back({GE_InputEventType::MouseDown, 1, 0, 0, 0, 5, 5});  // ignored
    }
    // The call stands on the second line of the script, hence the "line: 2" looked for below. The
    // flag "resumed" is set only if the script goes on after the block.
    ASSERT_TRUE(wf::ScriptHost::instance().doString("blockedBefore = true\nConsole:BlockExecution()\nresumed = true"));
    EXPECT_TRUE(luabind::object_cast<bool>(luabind::globals(L)["resumed"]));
    EXPECT_FALSE(console->isBlocked());
    EXPECT_TRUE(console->IsVisible());
    EXPECT_TRUE(console->history.empty());
    EXPECT_EQ(engine->System_GetFuncState(GE_FuncState::FrameCallback), &outerFrameCallback);
    bool found = false;
    for (const ph::string& line : console->outputLines)
        if (line.find("Script execution blocked at ") == 0 && line.find(" line: 2. Continue?") != ph::string::npos)
            found = true;
    EXPECT_TRUE(found);
}

TEST_F(ConsoleBlockTest, ClosingTheWindowWhileBlockedEndsTheBlockAndTheOuterLoop)
{
    engine->runDepth = 1;  // the game's own frame loop is running around the script
    // Posted before the script runs, so the nested loop finds the quit message when it starts,
    // with no key ever queued.
    PostQuitMessage(0);
    ASSERT_TRUE(wf::ScriptHost::instance().doString("Console:BlockExecution()\nresumed = true"));
    EXPECT_TRUE(luabind::object_cast<bool>(luabind::globals(L)["resumed"]));
    EXPECT_FALSE(console->isBlocked());
    EXPECT_EQ(engine->System_GetFuncState(GE_FuncState::FrameCallback), &outerFrameCallback);
    EXPECT_TRUE(engine->quitRequested);  // the loop outside ends at its next turn
}

TEST_F(ConsoleBlockTest, CalledOutsideAScriptItStillBlocksSafely)
{
    queueKey('Y', 'y');
    queueKey(VK_RETURN, '\r');
    console->BlockExecution(L);  // no Lua frame calls it
    EXPECT_FALSE(console->isBlocked());
    // Without a calling Lua frame the source shows as "?" and the line as -1. That the prompt is
    // still the newest line shows that the answer "y" printed nothing.
    EXPECT_EQ(newest().find("Script execution blocked at ? line: -1"), 0u);
}

}  // namespace
