// The program started as a player starts it: the real executable in a temporary game folder,
// run from another working directory, with a private home and per-user folder.

#include "GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

namespace fs = std::filesystem;
using gametest::readFile;
using gametest::writeFile;

// Prints what the start options made of the globals, pushes an entered screen that reports
// its leaving, leaves another one fading out, and ends the run after the first frame.
const char* probeScript = R"(
local function show(v) if v == nil then return "nil" end return tostring(v) .. ":" .. type(v) end
print("MAIN logo=" .. show(_START_WITH_LOGO) .. " kill=" .. show(_KILL_MUSIC) ..
      " level=" .. show(_START_WITH_LEVEL) .. " full=" .. show(_FULLSCREEN))
class 'Probe' (Screen)
function Probe:__init() Screen.__init(self, "probe") end
function Probe:onLeave() print("LEAVE") return true end
-- Still fading out (off the stack, in the scene) when the program ends.
class 'Fading' (Screen)
function Fading:__init() Screen.__init(self, "fading") end
function StartApplication(app)
    local f = CreateScreen("Fading")
    app:getMainScreenStack():Push(f)
    f:FadeOut()
    local s = CreateScreen("Probe")
    s:Enter()
    app:getMainScreenStack():Push(s)
    print("START debug=" .. show(DEBUG_MODE))
    app:PerformExit()
end
function ApplicationWillExit(app)
    print("WILLEXIT stackGone=" .. tostring(app:getMainScreenStack() == nil))
end
)";

// A display number with no X server behind it.
std::string unusedDisplay()
{
    for (int n = 99; n < 999; ++n)
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return ":" + std::to_string(n);
    return ":999";
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = temp.path / "game";
        home = temp.path / "home";
        fs::create_directories(game / "data" / "scripts");
        fs::create_directories(home);
        fs::copy_file(HALVEX_EXE, game / "halvex");
        fs::permissions(game / "halvex", fs::perms::owner_all, fs::perm_options::add);
        fs::copy(fs::path(HALVEX_DEMO_DIR) / "data" / "fonts", game / "data" / "fonts", fs::copy_options::recursive);
        writeFile(game / "app.ini", "[SYSTEM]\r\nWindowed=1\r\n");
        writeFile(game / "play.url", "[InternetShortcut]\r\nURL=https://example.org/halvex\r\n");
        writeFile(game / "data" / "scripts" / "main.lua", probeScript);
        // A recording stand-in for the desktop's link opener.
        writeFile(temp.path / "bin" / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$XDG_OPEN_RECORD\"\n");
        fs::permissions(temp.path / "bin" / "xdg-open", fs::perms::owner_all);
        record = temp.path / "opened.txt";
    }

    gametest::Result start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {})
    {
        const char* path = std::getenv("PATH");
        std::vector<std::string> env = {
            "HOME=" + home.string(),
            "XDG_DATA_HOME=" + (home / ".local" / "share").string(),
            "XDG_CONFIG_HOME=" + (home / ".config").string(),
            "PATH=" + (temp.path / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"),
            "XDG_OPEN_RECORD=" + record.string(),
        };
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        // From the temporary root, not the game folder: the program finds its files itself.
        return gametest::run((game / "halvex").string(), args, temp.path, env, temp.path / ("run" + std::to_string(runs++)));
    }

    fs::path userFolder() const { return home / ".local" / "share" / "Dovrane" / "Quillmere - Tarnwick"; }
    // The log file starts with the first error record of a run, in the per-user folder (in the
    // program folder only when the program ends before it knows that folder).
    std::string log() const { return readFile(userFolder() / "Log.log"); }

    // The lines the recording opener wrote, waiting a while for the opener to run.
    std::string opened(double seconds)
    {
        for (double t = 0; t < seconds; t += 0.05) {
            if (fs::exists(record))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return readFile(record);
    }

    gametest::TempDir temp;
    fs::path game, home, record;
    int runs = 0;
};

TEST_F(StartupTest, WithoutPlayUrlTheProgramShowsTheMessageAndEndsWithOne)
{
    fs::remove(game / "play.url");
    const gametest::Result r = start({});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Error: Some files are corrupt. The game may not run. Please reinstall the game"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("MAIN"), std::string::npos);
    EXPECT_FALSE(fs::exists(userFolder()));
    // The per-user folder is never known on this path: the log stays beside the program.
    EXPECT_NE(readFile(game / "Log.log").find("file not found"), std::string::npos);
}

TEST_F(StartupTest, AStartUpWithoutWindowOrDeviceSaysWhyAndEndsWithTwo)
{
    struct Case {
        const char* name;
        std::vector<std::string> env;
        const char* reason;
    };
    const Case cases[] = {
        {"no display", {"SDL_VIDEODRIVER=nosuchdriver"}, "cannot start SDL video"},
        {"no OpenGL 3.3", {"SDL_VIDEODRIVER=offscreen", "MESA_GL_VERSION_OVERRIDE=3.0"}, "OpenGL 3.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(userFolder());
        const gametest::Result r = start({"-e", "print('CHUNK') error('early chunk error')"}, c.env);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.out.find("CHUNK"), std::string::npos);
        EXPECT_EQ(r.out.find("MAIN"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("The game cannot start: Can't create window"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_NE(r.err.find((userFolder() / "Log.log").string()), std::string::npos) << r.err;
        // The whole run's log is in the per-user folder, the records from before it was known
        // (the chunk's error) first.
        const std::string text = log();
        const std::size_t started = text.find("[Log started]");
        const std::size_t chunk = text.find("early chunk error");
        const std::size_t failed = text.find("Start-up failed: Can't create window");
        EXPECT_LT(started, text.find('\n')) << text;
        ASSERT_NE(chunk, std::string::npos) << text;
        ASSERT_NE(failed, std::string::npos) << text;
        EXPECT_LT(chunk, failed);
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_FALSE(fs::exists(game / "Log.log"));
    }
}

TEST_F(StartupTest, WithoutADisplayTheStartUpFailsWithTwoAndTheSettingsStayAsTheyWere)
{
    // A driver that needs no display is for SDL_VIDEODRIVER to ask for; SDL would otherwise end
    // its search with one, and the game would run unseen on a desktop too small for a window.
    if (fs::exists("/dev/dri"))
        GTEST_SKIP() << "a DRM device would be a display of its own";
    const std::string settings = "[SYSTEM]\r\nWindowed=1\r\nLanguage=EN\r\n";
    struct Case {
        const char* name;
        std::vector<std::string> env;  // a name without "=" is removed from the environment
    };
    const Case cases[] = {
        {"a display without a server", {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + unusedDisplay()}},
        {"no display at all", {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(userFolder());
        writeFile(userFolder() / "app.ini", settings);
        const gametest::Result r = start({}, c.env);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find("The game cannot start: Can't create window"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("MAIN"), std::string::npos) << r.out;
        EXPECT_EQ(readFile(userFolder() / "app.ini"), settings);
    }
}

TEST_F(StartupTest, EachStartOptionSetsItsGlobal)
{
    struct Case {
        std::vector<std::string> args;
        const char* line;
    };
    const Case cases[] = {
        {{}, "MAIN logo=true:boolean kill=nil level=nil full=nil"},
        {{"-n"}, "MAIN logo=false:boolean kill=nil"},
        {{"--nologo"}, "MAIN logo=false:boolean kill=nil"},
        {{"-l", "12"}, "level=12:string full=nil"},
        {{"--loadlevel=7", "-l", "3"}, "level=7:string"},
        {{"--fullscreen=1"}, "full=true:boolean"},
        {{"--fullscreen=yes"}, "full=false:boolean"},
        {{"--fullscreen"}, "full=false:boolean"},
        {{"--killmusic=0"}, "kill=true:boolean"},
        {{"--loadlevel=\"Level 2\""}, "level=Level 2:string"},
        {{"-l", "'it''s'"}, "level=it''s:string"},
    };
    for (const Case& c : cases) {
        const gametest::Result r = start(c.args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << "args: " << ::testing::PrintToString(c.args) << "\n" << r.out;
    }
}

TEST_F(StartupTest, TheExecuteChunkRunsWithTheClassesBeforeTheStartUpScript)
{
    // One argument with blanks and quotes: the shell has split the line already.
    const gametest::Result r =
        start({"-e", "print('CHUNK ' .. tostring(Screen ~= nil) .. ' ' .. tostring(GetApplication() ~= nil) .. \" it's\")"});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::size_t chunk = r.out.find("CHUNK true true it's");
    const std::size_t main = r.out.find("MAIN");
    ASSERT_NE(chunk, std::string::npos) << r.out;
    ASSERT_NE(main, std::string::npos) << r.out;
    EXPECT_LT(chunk, main);

    // A failing chunk is reported, and start-up goes on.
    const gametest::Result failing = start({"--execute=error('chunk failed')"});
    EXPECT_EQ(failing.code, 0);
    EXPECT_NE(failing.out.find("START"), std::string::npos);
    EXPECT_NE(log().find("chunk failed"), std::string::npos);
    EXPECT_FALSE(fs::exists(game / "Log.log"));
}

TEST_F(StartupTest, TheExitFunctionRunsAfterTheScreensHaveLeftAndTheStackIsGone)
{
    const gametest::Result r = start({});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::size_t startLine = r.out.find("START debug=nil");
    const std::size_t leave = r.out.find("LEAVE");
    const std::size_t willExit = r.out.find("WILLEXIT stackGone=true");
    ASSERT_NE(startLine, std::string::npos) << r.out;
    ASSERT_NE(leave, std::string::npos) << r.out;
    ASSERT_NE(willExit, std::string::npos) << r.out;
    EXPECT_LT(leave, willExit);
    // The player's copy of the settings lives in the per-user folder.
    EXPECT_TRUE(fs::exists(userFolder() / "app.ini"));
}

TEST_F(StartupTest, AFailingStartUpScriptStillEndsWithZeroAndSkipsTheExitFunction)
{
    writeFile(game / "data" / "scripts" / "main.lua", "print('MAIN') this is not Lua\n"
                                                      "function ApplicationWillExit() print('WILLEXIT') end\n");
    const gametest::Result r = start({"--execute=GetApplication():PerformExit()"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.find("WILLEXIT"), std::string::npos);
    EXPECT_NE(log().find("Lua do file error"), std::string::npos) << log();
}

TEST_F(StartupTest, ErrorsOfTheEntryAndExitFunctionsAreReportedByName)
{
    writeFile(game / "data" / "scripts" / "main.lua",
              "function StartApplication(app) app:PerformExit() error('start failed') end\n"
              "function ApplicationWillExit(app) print('WILLEXIT') error('exit failed') end\n");
    const gametest::Result r = start({});
    EXPECT_EQ(r.code, 0) << r.err;
    // The scripts count as started: the exit function still runs.
    EXPECT_NE(r.out.find("WILLEXIT"), std::string::npos);
    const std::string text = log();
    EXPECT_NE(text.find("start failed"), std::string::npos) << text;
    EXPECT_NE(text.find("script call function StartApplication runtime error"), std::string::npos) << text;
    EXPECT_NE(text.find("script call function ApplicationWillExit runtime error"), std::string::npos) << text;
}

TEST_F(StartupTest, TheExitLinkOpensOnlyAWebAddressFromTheSecondLine)
{
    const gametest::Result r = start({});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(opened(10), "https://example.org/halvex\n");

    // One line only, no "URL=", a local file, a command for a shell: nothing opens.
    for (const char* text : {"URL=https://example.org/first-line\r\n", "[InternetShortcut]\r\nhttps://example.org\r\n",
                             "[InternetShortcut]\r\nURL=file:///etc/passwd\r\n",
                             "[InternetShortcut]\r\nURL=$(touch pwned)\r\n"}) {
        fs::remove(record);
        writeFile(game / "play.url", text);
        const gametest::Result other = start({});
        EXPECT_EQ(other.code, 0) << other.err;
        EXPECT_EQ(opened(0.5), "") << text;
    }
    EXPECT_FALSE(fs::exists(temp.path / "pwned"));
    EXPECT_FALSE(fs::exists(game / "pwned"));
}

TEST_F(StartupTest, AWebAddressWithShellCharactersReachesTheOpenerAsOneArgument)
{
    writeFile(game / "play.url", "[InternetShortcut]\r\nURL=https://example.org/a;touch${IFS}pwned&b=`id`\r\n");
    const gametest::Result r = start({});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(opened(10), "https://example.org/a;touch${IFS}pwned&b=`id`\n");
    EXPECT_FALSE(fs::exists(temp.path / "pwned"));
    EXPECT_FALSE(fs::exists(game / "pwned"));
}

}  // namespace
