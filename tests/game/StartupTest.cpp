// The program started as a player starts it: the real executable in a temporary game folder,
// run from another working directory, with a private home and per-user folder.

#include "GameProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/prctl.h>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) would clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

// An Xvfb server of the test's own, optionally with extra font folders (SDL's message box needs
// a font of medium weight at 12 points, which a bare Xvfb does not have).
class XServer {
public:
    ~XServer() { stop(); }

    // Call through ASSERT_NO_FATAL_FAILURE.
    void start(const std::string& screen, const std::string& fontPath = "")
    {
        name = gametest::startXvfb(pid, screen, fontPath);
        ASSERT_FALSE(name.empty()) << "Xvfb did not start";
    }

    // Ends the server the way a crashing or closed X session ends: at once.
    void stop()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }

    // The names of the top-level windows as the window manager reads them: _NET_WM_NAME (raw
    // UTF-8) and WM_NAME decoded in a UTF-8 locale. Each call has a connection of its own, so
    // none is open when the server goes.
    struct Names {
        std::string netWmName, wmName;
        std::string wmNameType;  // the name of WM_NAME's type atom
    };
    std::vector<Names> windowNames() const
    {
        std::vector<Names> names;
        Display* display = XOpenDisplay(name.c_str());
        if (!display)
            return names;
        const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        const std::string savedLocale = std::setlocale(LC_CTYPE, nullptr);
        std::setlocale(LC_CTYPE, "C.UTF-8");
        for (unsigned i = 0; i < count; ++i) {
            Names n;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* value = nullptr;
            if (XGetWindowProperty(display, children[i], netWmName, 0, 1024, False, utf8, &type, &format, &items, &after,
                                   &value) == Success &&
                value) {
                n.netWmName.assign(reinterpret_cast<char*>(value), items);
                XFree(value);
            }
            XTextProperty text{};
            if (XGetWMName(display, children[i], &text) && text.value) {
                if (char* type = XGetAtomName(display, text.encoding)) {
                    n.wmNameType = type;
                    XFree(type);
                }
                char** list = nullptr;
                int parts = 0;
                if (Xutf8TextPropertyToTextList(display, &text, &list, &parts) >= Success && list) {
                    for (int k = 0; k < parts; ++k)
                        n.wmName += list[k];
                    XFreeStringList(list);
                }
                XFree(text.value);
            }
            names.push_back(n);
        }
        std::setlocale(LC_CTYPE, savedLocale.c_str());
        if (children)
            XFree(children);
        XCloseDisplay(display);
        return names;
    }

    bool hasWindowNamed(const std::string& wanted) const
    {
        for (const Names& n : windowNames())
            if (n.netWmName == wanted || n.wmName == wanted)
                return true;
        return false;
    }

    pid_t pid = -1;
    std::string name;
};

// A bitmap font of blank glyphs that answers SDL's request for its message box.
void writeBoxFont(const fs::path& folder)
{
    const char* xlfd = "-halvex-test-medium-r-normal--12-120-75-75-c-60-iso10646-1";
    std::string bdf = std::string("STARTFONT 2.1\nFONT ") + xlfd +
                      "\nSIZE 12 75 75\nFONTBOUNDINGBOX 6 12 0 -2\nSTARTPROPERTIES 3\nFONT_ASCENT 10\n"
                      "FONT_DESCENT 2\nDEFAULT_CHAR 32\nENDPROPERTIES\nCHARS 95\n";
    for (int c = 32; c < 127; ++c) {
        bdf += "STARTCHAR c" + std::to_string(c) + "\nENCODING " + std::to_string(c) +
               "\nSWIDTH 500 0\nDWIDTH 6 0\nBBX 6 12 0 -2\nBITMAP\n";
        for (int row = 0; row < 12; ++row)
            bdf += "00\n";
        bdf += "ENDCHAR\n";
    }
    bdf += "ENDFONT\n";
    writeFile(folder / "box.bdf", bdf);
    writeFile(folder / "fonts.dir", std::string("1\nbox.bdf ") + xlfd + "\n");
}

// The processes whose parent is pid.
std::set<pid_t> childrenOf(pid_t pid)
{
    std::set<pid_t> children;
    DIR* proc = opendir("/proc");
    if (!proc)
        return children;
    while (const dirent* entry = readdir(proc)) {
        const pid_t candidate = static_cast<pid_t>(std::atoi(entry->d_name));
        if (candidate <= 0)
            continue;
        const std::string stat = readFile(fs::path("/proc") / entry->d_name / "stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == pid && state != 'Z')
            children.insert(candidate);
    }
    closedir(proc);
    return children;
}

// The process's children, theirs, and so on.
std::set<pid_t> descendantsOf(pid_t pid)
{
    std::set<pid_t> all;
    for (pid_t child : childrenOf(pid)) {
        all.insert(child);
        const std::set<pid_t> below = descendantsOf(child);
        all.insert(below.begin(), below.end());
    }
    return all;
}

// The process has ended (the test process is the subreaper of the program's orphans, so an
// orphan that ended is collected here).
bool ended(pid_t pid, double seconds)
{
    for (double t = 0; t < seconds; t += 0.05) {
        int status = 0;
        waitpid(pid, &status, WNOHANG);
        if (kill(pid, 0) != 0 && errno == ESRCH)
            return true;
        const std::string stat = readFile(fs::path("/proc") / std::to_string(pid) / "stat");
        const std::size_t close = stat.rfind(')');
        if (close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

template <class Condition>
bool waitFor(Condition condition, double seconds)
{
    for (double t = 0; t < seconds; t += 0.05) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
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

    // The environment of every run: a home of its own and the recording link opener first on
    // the path, then extraEnv.
    std::vector<std::string> runEnvironment(const std::vector<std::string>& extraEnv) const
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
        return env;
    }

    gametest::Result start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {})
    {
        // From the temporary root, not the game folder: the program finds its files itself.
        return gametest::run((game / "halvex").string(), args, temp.path, runEnvironment(extraEnv),
                             temp.path / ("run" + std::to_string(runs++)));
    }

    // The program on the X server, as the player starts it from a desktop session; its output
    // in temp/<stem>.out and .err.
    gametest::Child startOn(const XServer& server, const std::string& stem, const std::vector<std::string>& extraEnv = {})
    {
        std::vector<std::string> env = {"DISPLAY=" + server.name, "SDL_VIDEODRIVER=x11", "LC_ALL=C.UTF-8"};
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        return gametest::start((game / "halvex").string(), {}, temp.path, runEnvironment(env), temp.path / stem);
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

// Reports once the scripts have started and then plays on until something ends the run.
const char* playingScript = R"(
SetTextXml("data/texts.xml")
function StartApplication(app)
    io.write("PLAYING\n") io.flush()
end
)";

TEST_F(StartupTest, ADisplayThatGoesAwayDuringPlayEndsTheRunWithThree)
{
    if (!fs::exists("/usr/bin/Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    writeFile(game / "data" / "scripts" / "main.lua", playingScript);
    XServer server;
    ASSERT_NO_FATAL_FAILURE(server.start("1280x1024x24"));
    gametest::Child child = startOn(server, "play");
    ASSERT_TRUE(waitFor([&] { return readFile(child.out).find("PLAYING") != std::string::npos; }, 60))
        << readFile(child.err);
    server.stop();
    EXPECT_EQ(gametest::wait(child, 60), 3);
    const std::string err = readFile(child.err);
    EXPECT_NE(err.find("The connection to the display " + server.name + " is lost"), std::string::npos) << err;
    EXPECT_NE(err.find("The log is in " + (userFolder() / "Log.log").string()), std::string::npos) << err;
    EXPECT_NE(log().find("the connection to the display " + server.name + " is lost"), std::string::npos) << log();
}

TEST_F(StartupTest, ASystemMessageBoxNeitherOutlivesTheProgramNorHoldsItBack)
{
    if (!fs::exists("/usr/bin/Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    // The program's orphans come to this process, which can then see them end.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    writeBoxFont(temp.path / "fonts");
    writeFile(game / "data" / "scripts" / "main.lua", playingScript);
    enum class Ending { DisplayGoes, Terminated, Killed };
    struct Case {
        const char* name;
        Ending ending;
        int code;
    };
    const Case cases[] = {
        {"the display goes", Ending::DisplayGoes, 3},
        // The request to quit ends the box, and the program closes as it would without one.
        {"SIGTERM", Ending::Terminated, 0},
        {"SIGKILL", Ending::Killed, 128 + SIGKILL},
    };
    int runs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(userFolder());  // the game folder's settings again: windowed
        XServer server;
        // A desktop the window does not fit: the start-up says so in a system message box.
        ASSERT_NO_FATAL_FAILURE(server.start("1024x768x24", (temp.path / "fonts").string()));
        gametest::Child child = startOn(server, "box" + std::to_string(runs++), {"HALVEX_HEADLESS"});
        ASSERT_TRUE(waitFor([&] { return server.hasWindowNamed("Warning!"); }, 60)) << readFile(child.err);
        // The box's processes: the copy of the program that shows it and the one SDL forks from it.
        const std::set<pid_t> box = descendantsOf(child.pid);
        EXPECT_FALSE(box.empty());
        switch (c.ending) {
        case Ending::DisplayGoes: server.stop(); break;
        case Ending::Terminated: kill(child.pid, SIGTERM); break;
        case Ending::Killed: kill(child.pid, SIGKILL); break;
        }
        EXPECT_EQ(gametest::wait(child, 60), c.code) << readFile(child.err);
        for (pid_t p : box) {
            const bool gone = ended(p, 10);
            EXPECT_TRUE(gone) << "the box's process " << p << " is still there";
            if (!gone) {
                kill(p, SIGKILL);  // a failed run leaves nothing behind either
                ended(p, 1);
            }
        }
        if (c.ending == Ending::Terminated) {
            EXPECT_NE(readFile(child.out).find("PLAYING"), std::string::npos);
        }
    }
}

TEST_F(StartupTest, AWindowTitleInUtf8ReachesTheWindowManagerAsItIs)
{
    if (!fs::exists("/usr/bin/Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    const std::string title = "Quillm\xc3\xa8re \xe2\x80\x93 Tarnwick \xe2\x9c\x93";
    writeFile(game / "data" / "texts.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Texts>\n  <Text Id=\"game_title\" EN=\"" +
                                               title + "\"/>\n</Texts>\n");
    writeFile(game / "data" / "scripts" / "main.lua", playingScript);
    XServer server;
    ASSERT_NO_FATAL_FAILURE(server.start("1280x1024x24"));
    gametest::Child child = startOn(server, "title");
    // The version is empty: the title is the text and a blank.
    const std::string expected = title + " ";
    XServer::Names shown;
    EXPECT_TRUE(waitFor(
        [&] {
            for (const XServer::Names& n : server.windowNames())
                if (n.netWmName == expected) {
                    shown = n;
                    return true;
                }
            return false;
        },
        60))
        << readFile(child.err);
    EXPECT_EQ(shown.netWmName, expected);
    EXPECT_EQ(shown.wmName, expected);
    // The ICCCM's type for text beyond Latin-1, which readers of WM_NAME know.
    EXPECT_EQ(shown.wmNameType, "COMPOUND_TEXT");
    // Asked to quit, the game closes its window and ends as after a normal run.
    kill(child.pid, SIGTERM);
    EXPECT_EQ(gametest::wait(child, 60), 0) << readFile(child.err);
}

}  // namespace
