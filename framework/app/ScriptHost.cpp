/*
 * Owns the Lua state from creation to teardown and runs chunks of text and files in it. open()
 * creates the state on the host's own allocator and adds the libraries, luabind and the
 * compatibility functions; close() undoes this in reverse, state before memory. Both ways of
 * running code load a chunk, call it protected, restore the stack height they found and return
 * false on failure, with most messages going through reportError. A file from an open archive
 * takes the doString path, any other is read from disk.
 */
#include "framework/app/ScriptHost.h"

#include "platform/FileSystem.h"
#include "platform/LogRecord.h"
#include "platform/PathResolver.h"
#include "platform/Pointer.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace wf {

namespace {

// The default hook, so that reportError can call the pointer without testing it for null.
void noConsole() {}

int panic(lua_State* L)
{
    PH_LOG(ph::LogError) << "PANIC: unprotected error in call to Lua API (" << ScriptHost::topErrorText(L) << ")";
    return 0;  // Lua aborts the program
}

// The Lua 5.1 functions that 5.2 dropped and that content still calls. Each captures the
// library functions it needs, so a script that replaces them cannot break the shims.
const char* const compatibilityChunk = R"lua(
local getupvalue, upvaluejoin, getinfo = debug.getupvalue, debug.upvaluejoin, debug.getinfo
local type, error, floor, collectgarbage = type, error, math.floor, collectgarbage
local G = _G

-- The upvalue that holds a Lua function's environment, when it has one.
local function envUpvalue(f)
  local i = 1
  while true do
    local name = getupvalue(f, i)
    if name == nil then return nil end
    if name == "_ENV" then return i end
    i = i + 1
  end
end

-- A level (1 = the caller of getfenv/setfenv) or a function, as 5.1 accepted them.
local function target(f, name)
  if type(f) == "function" then return f end
  local level = f or 1
  if type(level) ~= "number" or level < 0 then
    error("bad argument #1 to '" .. name .. "' (number expected)", 3)
  end
  if level == 0 then return nil end
  local info = getinfo(level + 2, "f")
  if not info then error("bad argument #1 to '" .. name .. "' (invalid level)", 3) end
  return info.func
end

function getfenv(f)
  local fn = target(f, "getfenv")
  if fn == nil then return G end
  local i = envUpvalue(fn)
  if not i then return G end
  local _, env = getupvalue(fn, i)
  return env
end

function setfenv(f, t)
  if type(t) ~= "table" then error("bad argument #2 to 'setfenv' (table expected)", 2) end
  local fn = target(f, "setfenv")
  if fn == nil then return nil end
  local i = envUpvalue(fn)
  if i then
    -- Join the function's _ENV with a fresh upvalue holding t, so other functions that share
    -- the old environment keep it.
    upvaluejoin(fn, i, function() return t end, 1)
  end
  return fn
end

math.mod = math.fmod
string.gfind = string.gmatch
table.getn = function(t) return #t end
function gcinfo() return floor(collectgarbage("count")) end
)lua";

// The exit teardown is the host's own destructor (a function-local static).
ScriptHost* hostInstance = nullptr;

}  // namespace

void (*ScriptHost::showConsoleHook)() = &noConsole;

// Only the first call opens the state. After close() this still returns the host, but with a null
// state until someone calls open().
ScriptHost& ScriptHost::instance()
{
    static ScriptHost host;
    if (!hostInstance) {
        // Set before open(), so a call to instance() from inside it would not open the host again.
        hostInstance = &host;
        host.open();
    }
    return host;
}

ScriptHost::~ScriptHost()
{
    close();
}

void ScriptHost::open()
{
    if (state)
        return;
    // Lua keeps the address of memory and passes it to every allocation, so the member must stay
    // in place as long as the state exists.
    state = lua_newstate(&ScriptMemory::allocate, &memory);
    if (!state) {
        PH_LOG(ph::LogError) << "cannot create the Lua state";
        return;
    }
    lua_atpanic(state, &panic);
    luaL_openlibs(state);
    luabind::open(state);
    luabind::set_pcall_callback(&ScriptHost::errorHandler);
    // Comes after luaL_openlibs because the chunk takes functions from the debug, math and string
    // libraries as it runs.
    installCompatibility();
}

void ScriptHost::close()
{
    if (!state)
        return;
    lua_State* L = state;
    // Cleared before lua_close, which runs finalizers: code they reach sees the host as closed,
    // and a nested close() returns at once.
    state = nullptr;
    lua_close(L);
    // Must follow lua_close, which still reads the objects and hands their blocks back to this
    // allocator.
    memory.reset();
}

void ScriptHost::installCompatibility()
{
    // A load failure and a run failure both leave one error value on the stack, so a single report
    // and pop serves either. The host stays usable without these functions.
    if (luaL_loadbuffer(state, compatibilityChunk, std::strlen(compatibilityChunk), "=compat") != 0 ||
        lua_pcall(state, 0, 0, 0) != 0) {
        reportLuaError("Lua compatibility functions failed:");
        lua_pop(state, 1);
    }
}

void ScriptHost::setShowConsoleHook(void (*hook)())
{
    showConsoleHook = hook ? hook : &noConsole;
}

void ScriptHost::reportError(const ph::string& message)
{
    showConsoleHook();
    PH_LOG(ph::LogError) << message;
}

void ScriptHost::reportLuaError(const ph::string& prefix)
{
    // Reads the error value but leaves it on the stack; the caller removes it. Without a state the
    // message is just the prefix and a newline.
    reportError(prefix + "\n" + (state ? topErrorText(state) : ph::string()));
}

ph::string ScriptHost::topErrorText(lua_State* L)
{
    if (!L || lua_gettop(L) == 0)
        return ph::string();
    switch (lua_type(L, -1)) {
    case LUA_TSTRING: {
        std::size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        // Built with the length, so text after an embedded zero byte is kept.
        return ph::string(s, n);
    }
    case LUA_TNUMBER: {
        // Convert a copy: the value itself must stay a number for whoever receives it.
        lua_pushvalue(L, -1);
        // lua_tolstring turns a number into a string in its stack slot. With 42 on top, the copy
        // becomes "42" and is popped, and the original is still the number 42.
        std::size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        ph::string text(s, n);
        lua_pop(L, 1);
        return text;
    }
    default:
        return ph::string();
    }
}

int ScriptHost::errorHandler(lua_State* L)
{
    reportError(topErrorText(L));
    // Returning 1 hands the value on top, still unchanged, back to Lua as the result of the
    // handler.
    return 1;
}

bool ScriptHost::doString(const ph::string& code)
{
    if (!state) {
        reportError("Lua do string error:\n");
        return false;
    }
    lua_State* L = state;
    // With LUA_MULTRET the number of results is not known beforehand, so each exit goes back to
    // this height instead of popping a count.
    const int top = lua_gettop(L);
    try {
        if (luaL_loadbuffer(L, code.data(), code.size(), code.c_str()) != 0 ||
            lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            reportLuaError("Lua do string error:");
            lua_settop(L, top);
            return false;
        }
    } catch (const luabind::error&) {
        // Resetting to the saved height also discards the error value that luabind left, so
        // popLuaError is not needed here.
        lua_settop(L, top);
        reportError("script do string runtime error:");
        return false;
    } catch (const luabind::cast_failed&) {
        lua_settop(L, top);
        reportError("script do string cast failed error:");
        return false;
    }
    // The chunk's results are nobody's.
    lua_settop(L, top);
    return true;
}

bool ScriptHost::doFile(const ph::string& path)
{
    ph::FileSystem& fs = ph::FileSystem::instance();
    if (fs.isArchiveOpen()) {
        ph::Pointer<ph::IInputStream> stream = ph::adopt(fs.openRead(path, false));
        // A file that cannot be opened in the archive gives false without a report, unlike one
        // that cannot be opened on disk.
        if (!stream)
            return false;
        const char* bytes = stream->data();
        const int size = stream->size();
        // An empty entry runs as an empty chunk, which succeeds when a state is open.
        return doString(bytes && size > 0 ? ph::string(bytes, static_cast<std::size_t>(size)) : ph::string());
    }

    if (!state) {
        reportError("Lua do file error:\n");
        return false;
    }
    lua_State* L = state;
    const int top = lua_gettop(L);
    const ph::string fullPath = fs.fullPath(path, false);

    // Read through the path resolver (content names folders and files in any case, with
    // either slash) and load the text under "@" + the path as given, as luaL_loadfile would.
    bool loaded = false;
    std::FILE* file = std::fopen(ph::resolvePath(fullPath).c_str(), "rb");
    if (!file) {
        // Saved first, since the Lua call that builds the message could change errno.
        const int err = errno;
        // The message takes the place a load error would have on the stack, so the common failure
        // branch below reports it the same way.
        lua_pushfstring(L, "cannot open %s: %s", fullPath.c_str(), std::strerror(err));
    } else {
        std::vector<char> text;
        char buffer[16384];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.insert(text.end(), buffer, buffer + n);
        // fread returns 0 both at the end of the file and on an error; only ferror tells them
        // apart, and it must be asked before fclose.
        const bool readFailed = std::ferror(file) != 0;
        std::fclose(file);
        if (readFailed) {
            lua_pushfstring(L, "cannot read %s", fullPath.c_str());
        } else {
            std::size_t start = 0;
            // A UTF-8 byte-order mark and a first line starting with '#' are skipped; the
            // newline stays so that line numbers still match the file.
            if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
                static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
                start = 3;
            if (start < text.size() && text[start] == '#') {
                while (start < text.size() && text[start] != '\n')
                    ++start;
            }
            const ph::string chunkName = "@" + fullPath;
            loaded = luaL_loadbuffer(L, text.data() + start, text.size() - start, chunkName.c_str()) == 0;
        }
    }

    // When nothing was loaded the call is skipped, as the value on top is then an error message
    // and not a function.
    if (!loaded || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
        reportLuaError("Lua do file error:");
        lua_settop(L, top);
        return false;
    }
    lua_settop(L, top);
    return true;
}

void popLuaError(const luabind::error& e)
{
    // Uses the state named by the exception because the failing call may have run on a coroutine,
    // whose stack is separate from the main thread's.
    lua_State* L = e.state();
    if (L && lua_gettop(L) > 0)
        lua_pop(L, 1);
}

}  // namespace wf
