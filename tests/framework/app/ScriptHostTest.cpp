/*
 * Runs Lua chunks, global functions and script files through the shared script host and checks the
 * results, the logged messages, the requests to show the console and the balance of the Lua stack.
 * The fixture closes and reopens the host so that each test starts with fresh globals, notes the
 * stack height and compares it at the end. A derived fixture adds a temporary base folder for
 * script files. The last two tests use the host directly, and the alignment test needs it to be
 * open already.
 */
#include "framework/app/ScriptHost.h"

#include "LogCapture.h"
#include "platform/FileSystem.h"
#include "platform/PathResolver.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Kept outside the fixture because the hook is a plain function and cannot reach a test object.
int consoleShown = 0;
void countConsole() { ++consoleShown; }

class ScriptHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // open after close gives a new Lua state, so globals such as "ran" do not carry over from
        // an earlier test.
        host.close();
        host.open();
        consoleShown = 0;
        wf::ScriptHost::setShowConsoleHook(&countConsole);
        // Has to follow open, since the height belongs to the new state.
        top = lua_gettop(host.state);
    }
    void TearDown() override
    {
        // Every path leaves the stack as it found it.
        EXPECT_EQ(lua_gettop(host.state), top);
        wf::ScriptHost::setShowConsoleHook(nullptr);
    }

    // A global that was never set is nil and counts as false. The value is popped again, which the
    // height check in TearDown relies on.
    bool globalIsTrue(const char* name)
    {
        lua_getglobal(host.state, name);
        const bool on = lua_toboolean(host.state, -1) != 0;
        lua_pop(host.state, 1);
        return on;
    }

    wf::ScriptHost& host = wf::ScriptHost::instance();
    // Starts collecting when the fixture is built, before SetUp. Anything logged while the host
    // opens would therefore also break the tests that expect no messages.
    wftest::LogCapture log;
    int top = 0;
};

TEST_F(ScriptHostTest, DoStringRunsAChunkAndDropsItsResults)
{
    // The three results must be dropped by the host; left on the stack, they would fail the check
    // in TearDown.
    EXPECT_TRUE(host.doString("ran = true return 1, 2, 3"));
    EXPECT_TRUE(globalIsTrue("ran"));
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(consoleShown, 0);
}

TEST_F(ScriptHostTest, DoStringReportsSyntaxAndRuntimeErrors)
{
    // Level 0 in error(42, 0) keeps Lua from adding a position, and the number is reported as
    // "42". The empty text for the table is found in every message, so that case checks only the
    // prefix, the number of messages and the stack.
    struct Case {
        const char* code;
        const char* expectedTail;
    } cases[] = {
        {"x = = 1", "unexpected symbol near '='"},
        {"error('boom')", "boom"},
        {"error(42, 0)", "42"},
        // A table as the error value has no text.
        {"error({})", ""},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_FALSE(host.doString(c.code)) << c.code;
        // Fatal, because the next line reads the first message.
        ASSERT_EQ(log.messages().size(), 1u) << c.code;
        const std::string& m = log.messages()[0];
        EXPECT_EQ(m.rfind("Lua do string error:\n", 0), 0u) << m;
        EXPECT_NE(m.find(c.expectedTail), std::string::npos) << m;
        EXPECT_EQ(lua_gettop(host.state), top) << c.code;
    }
    // One request to show the console for each of the four failures.
    EXPECT_EQ(consoleShown, 4);
}

TEST_F(ScriptHostTest, CallFunctionOfAMissingNameReportsTwiceAndGoesOn)
{
    host.callFunction("NoSuchFunction");
    // A failed call is reported twice: first Lua's own message, then a line that names the
    // function. Each report also asks for the console.
    ASSERT_EQ(log.messages().size(), 2u);
    EXPECT_NE(log.messages()[0].find("attempt to call a nil value"), std::string::npos) << log.messages()[0];
    EXPECT_EQ(log.messages()[1], "script call function NoSuchFunction runtime error");
    EXPECT_EQ(consoleShown, 2);
}

TEST_F(ScriptHostTest, CallFunctionPassesArgumentsAndReportsTheLuaMessageFirst)
{
    ASSERT_TRUE(host.doString("function Add(a, b) total = a + b end "
                              "function Fails() error({}) end "
                              "function FailsWithNumber() error(7, 0) end"));
    // The int and the float both arrive as Lua numbers: 2 + 3.5 = 5.5, which a double holds
    // exactly.
    host.callFunction("Add", 2, 3.5f);
    lua_getglobal(host.state, "total");
    EXPECT_DOUBLE_EQ(lua_tonumber(host.state, -1), 5.5);
    lua_pop(host.state, 1);
    EXPECT_TRUE(log.messages().empty());

    // The table has no text, but an empty message is still logged for it, so each failure adds two
    // entries: 0 and 1 for Fails, 2 and 3 for FailsWithNumber.
    host.callFunction("Fails");
    host.callFunction("FailsWithNumber");
    ASSERT_EQ(log.messages().size(), 4u);
    EXPECT_EQ(log.messages()[0], "");
    EXPECT_EQ(log.messages()[1], "script call function Fails runtime error");
    EXPECT_EQ(log.messages()[2], "7");
    EXPECT_EQ(log.messages()[3], "script call function FailsWithNumber runtime error");
}

TEST_F(ScriptHostTest, ErrorHandlerLeavesTheErrorValueAsItIs)
{
    lua_pushnumber(host.state, 12);
    // Returns 1 for the single error value it hands on. lua_tostring would turn the number on the
    // stack into a string in place, so the handler has to get its text without touching the
    // original; the type check below would notice.
    EXPECT_EQ(wf::ScriptHost::errorHandler(host.state), 1);
    EXPECT_EQ(lua_type(host.state, -1), LUA_TNUMBER);
    lua_pop(host.state, 1);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0], "12");
}

class ScriptFileTest : public ScriptHostTest {
protected:
    void SetUp() override
    {
        // The base part comes first here and last in TearDown, so the host is ready before the
        // folder exists and the stack is checked after it is gone.
        ScriptHostTest::SetUp();
        char pattern[] = "/tmp/wf-script-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        folder = pattern;
        // Mixed case on disk, while the tests ask for lower-case paths.
        std::filesystem::create_directories(folder + "/Data/Scripts");
        saved = ph::FileSystem::instance().baseDirectory;
        ph::FileSystem::instance().baseDirectory = folder + "/";
    }
    void TearDown() override
    {
        ph::FileSystem::instance().baseDirectory = saved;
        std::filesystem::remove_all(folder);
        ScriptHostTest::TearDown();
    }
    // The unnamed stream closes at the end of its statement, so the file is complete before the
    // path cache is dropped. Without that step, a cached view of the folder could hide the new
    // file.
    void write(const std::string& relative, const std::string& text)
    {
        std::ofstream(folder + "/" + relative, std::ios::binary) << text;
        ph::invalidatePathCache();
    }

    std::string folder;
    std::string saved;
};

TEST_F(ScriptFileTest, DoFileFindsContentPathsInAnyCaseAndNamesTheChunkAfterThePath)
{
    // The file starts with a UTF-8 byte order mark, which must be skipped for the chunk to
    // compile. The first line takes effect although the call fails on the second.
    write("Data/Scripts/Main.lua", "\xEF\xBB\xBF" "fileRan = true\nerror('second line')\n");
    EXPECT_FALSE(host.doFile("data\\scripts\\main.lua"));
    EXPECT_TRUE(globalIsTrue("fileRan"));
    ASSERT_EQ(log.messages().size(), 1u);
    // The message names the chunk by the path as given, with the line number of the file.
    EXPECT_EQ(log.messages()[0], "Lua do file error:\n" + folder + "/data\\scripts\\main.lua:2: second line");

    // A first line that starts with "#" is skipped instead of being compiled.
    write("Data/Scripts/ok.lua", "#!shebang line\nokRan = true\n");
    EXPECT_TRUE(host.doFile("data/scripts/OK.lua"));
    EXPECT_TRUE(globalIsTrue("okRan"));
}

TEST_F(ScriptFileTest, DoFileOfAMissingScriptReportsTheLoaderMessage)
{
    EXPECT_FALSE(host.doFile("data/scripts/missing.lua"));
    ASSERT_EQ(log.messages().size(), 1u);
    // Searching from position 0 only makes this a prefix test; the rest of the message is the
    // system's own text for the failure.
    EXPECT_EQ(log.messages()[0].rfind("Lua do file error:\ncannot open " + folder + "/data/scripts/missing.lua", 0), 0u)
        << log.messages()[0];

    // Invalid syntax this time. The log still holds the message about the missing file, so the
    // count becomes two.
    write("Data/Scripts/bad.lua", "local = 1");
    EXPECT_FALSE(host.doFile("data/scripts/bad.lua"));
    EXPECT_EQ(log.messages().size(), 2u);
}

TEST_F(ScriptHostTest, Lua51FunctionsAreAvailable)
{
    // Each assert that fails would end the chunk and make doString return false. math.mod keeps
    // the sign of the dividend, so -7 and 3 give -1, where Lua's % operator gives 2.
    EXPECT_TRUE(host.doString(R"(
        assert(table.getn({1, 2, 3}) == 3)
        assert(math.mod(7, 3) == 1 and math.mod(-7, 3) == -1)
        local words = {}
        for w in string.gfind("one two", "%a+") do words[#words + 1] = w end
        assert(words[1] == "one" and words[2] == "two")
        assert(type(gcinfo()) == "number" and gcinfo() == math.floor(gcinfo()))
        assert(unpack and loadstring)

        -- setfenv / getfenv on a function
        local function readX() return x end
        x = "global"
        local env = { x = "private" }
        assert(setfenv(readX, env) == readX)
        assert(readX() == "private")
        assert(getfenv(readX) == env)
        local function other() return x end
        assert(other() == "global")  -- functions sharing the old environment keep it

        -- by level: 1 is the caller
        function ChangeOwn()
          local set = setfenv
          set(1, { y = 7 })
          return y
        end
        assert(ChangeOwn() == 7)
        assert(getfenv(0) == _G and getfenv() == _G)
        assert(not pcall(setfenv, readX, 5))
        compatOk = true
    )"));
    EXPECT_TRUE(globalIsTrue("compatOk"));
    // The first message is read only if the check fails, and then there is at least one.
    EXPECT_TRUE(log.messages().empty()) << log.messages()[0];
}

TEST(ScriptHostLifetime, ClosingTwiceAndReopeningAreSafe)
{
    wf::ScriptHost& host = wf::ScriptHost::instance();
    host.close();
    EXPECT_EQ(host.state, nullptr);
    // The second close finds a null state and must leave it at that.
    host.close();
    host.open();
    ASSERT_NE(host.state, nullptr);
    EXPECT_TRUE(host.doString("return 1"));
}

}  // namespace

namespace {

TEST(ScriptHostState, FullUserdataIsAlignedForTheBindingLibrary)
{
    wf::ScriptHost& host = wf::ScriptHost::instance();
    ASSERT_NE(host.state, nullptr);
    // 1, 24 and 100 are not multiples of 16, so the alignment has to hold whatever size is asked
    // for.
    for (std::size_t size : {1u, 24u, 100u}) {
        void* p = lua_newuserdata(host.state, size);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << size;
        lua_pop(host.state, 1);
    }
}

}  // namespace
