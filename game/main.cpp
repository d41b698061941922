// The program entry. It checks that the installation is complete, turns the command line into
// start options, registers the whole script API on the one Lua state in a fixed order (base
// classes before the classes derived from them), creates the game application, hands the start
// options to the scripts, runs the start-up hook and the frame loop, and destroys the
// application. Exit codes: 1 for an incomplete installation ("play.url" missing), 2 when the
// start-up hook fails (its reason on standard error and in the log), 3 when the display goes
// away during the run (the Windows layer ends the process then, see DisplayConnection.h), 0
// otherwise.
//
// On Linux the program's folder is the game folder: the entry makes it the working directory,
// so "play.url" and "app.ini" are found wherever the player starts the program from.

#include "framework/app/LuaPointer.h"

#include "compat/win32/DisplayConnection.h"
#include "framework/app/ApplicationWin32.h"
#include "framework/app/ScriptHost.h"
#include "game/HalvexApp.h"
#include "game/ScriptRegistration.h"
#include "platform/AutoreleasePool.h"
#include "platform/CommandLine.h"
#include "platform/FileSystem.h"
#include "platform/LogRecord.h"
#include "platform/PathResolver.h"
#include "platform/Pointer.h"
#include "platform/Stream.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The exit code of a run whose start-up hook failed (no window, no device): the game never ran.
// 1 stays the code of an incomplete installation.
constexpr int startupFailedExitCode = 2;
static_assert(compat::win32::displayLostExitStatus != 1 && compat::win32::displayLostExitStatus != startupFailedExitCode,
              "each way of ending has a status of its own");

// The option's value under the first of the names that is present.
const ph::string* option(const ph::OptionMap& options, const char* name, const char* alias = nullptr)
{
    auto found = options.find(name);
    if (found == options.end() && alias)
        found = options.find(alias);
    return found == options.end() ? nullptr : &found->second;
}

// The start options become script globals, or run a chunk, in this order.
void applyStartOptions(const ph::OptionMap& options, wf::ScriptHost& host)
{
    lua_State* L = host.state;
    if (!L)
        return;
    luabind::object globals = luabind::globals(L);
    if (option(options, "killmusic"))
        globals["_KILL_MUSIC"] = true;
    if (option(options, "nologo", "n"))
        globals["_START_WITH_LOGO"] = false;
    if (const ph::string* level = option(options, "loadlevel", "l"))
        globals["_START_WITH_LEVEL"] = *level;
    if (const ph::string* fullScreen = option(options, "fullscreen"))
        globals["_FULLSCREEN"] = *fullScreen == "1";
    if (const ph::string* chunk = option(options, "execute", "e")) {
        // No other pool exists yet: objects the chunk makes by factories need one.
        ph::AutoreleasePool pool;
        host.doString(*chunk);
    }
}

// One pair of enclosing quote characters ("..." or '...') is removed from an option value.
// Quotes anywhere else belong to the value: an "execute" chunk such as print('x') arrives
// whole.
ph::string unquoted(const ph::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

int runGame(const ph::StringList& tokens)
{
    // Held for the whole run, so the file stays open until the program ends.
    const ph::Pointer<ph::IInputStream> probe = ph::adopt(ph::FileSystem::instance().openRead("play.url", false));
    if (!probe) {
        wf::displaySystemMessage("Error", "Some files are corrupt. The game may not run. Please reinstall the game");
        return 1;
    }

    ph::OptionMap options;
    ph::StringList positional;
    // The values are unquoted here rather than by the parser, whose rule would also cut the
    // first and last character off a value that merely contains a quote somewhere.
    ph::parseOptions(options, positional, tokens, "nl:e:", "");
    for (auto& entry : options)
        entry.second = unquoted(entry.second);

    wf::ScriptHost& host = wf::ScriptHost::instance();
    if (host.state)
        registerScriptApi(host.state);
    else
        PH_LOG(ph::LogError) << "the Lua state could not be created";

    HalvexApp* app = new HalvexApp();
    applyStartOptions(options, host);
    const bool started = app->init();
    if (started)
        app->run();
    const ph::string failure = app->startupFailure.empty() ? "the start-up did not complete" : app->startupFailure;
    delete app;
    if (started)
        return 0;
    // The shutdown has run in order; the player learns why nothing appeared, and where the
    // log is, on standard error.
    std::fprintf(stderr, "The game cannot start: %s\nThe log is in %s\n", failure.c_str(),
                 ph::resolvePath(ph::logFilePath).c_str());
    std::fflush(stderr);
    return startupFailedExitCode;
}

}  // namespace

int main(int argc, char** argv)
{
    // The player's character set, so that texts in UTF-8 (the window title) reach the desktop
    // as they are. Numbers are read and written the same way everywhere (script and content
    // files, the log), and the scripts' string comparisons stay byte order, as they always were.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_COLLATE, "C");
    ph::LoggingScope logging;
    // Until the application knows the per-user folder, the log's lines wait in memory.
    ph::holdLogFile();
    const ph::string folder = ph::programFolder();
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
        const int error = errno;  // before the record, whose first one starts the log
        PH_LOG(ph::LogError) << "cannot enter the program folder " << folder << ": " << std::strerror(error);
    }
    // The shell has split and unquoted the command line already.
    const ph::StringList tokens(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    return runGame(tokens);
}
