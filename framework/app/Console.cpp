/*
 * Provides an in-game text console whose commands are Lua functions. Keys arrive in keyDown, Enter
 * passes the typed line to the Lua function ProcessConsoleCommand, and the string it returns is
 * printed. Log messages come in through an appender on the log4cplus root logger and wait there
 * until the next print or draw moves them into the output. The one console is created on first use
 * and given up by a static keeper at process exit. BlockExecution holds a script inside its call
 * by running a nested engine loop until the player answers.
 */
#include "framework/app/Console.h"

#include "engine/GE_Impl.h"
#include "framework/app/Application.h"
#include "framework/app/ConsoleAppender.h"
#include "framework/app/InputEvent.h"
#include "framework/app/ScriptHost.h"
#include "platform/StringUtils.h"
#include "render/Font.h"
#include "render/ResourceCache.h"

#include <log4cplus/logger.h>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <exception>
#include <string>

namespace wf {

namespace {

Console* theConsole = nullptr;
// Stays true once set, so a late call during process exit gets null from instance() and does not
// build a second console.
bool consoleTornDown = false;
// The outer loop's frame callback while BlockExecution runs, and null otherwise. It is global
// because the engine calls blockingFrameCallback without arguments.
GE_Callback savedFrameCallback = nullptr;

const char* const appenderName = "consoleLogger";

void removeAppender()
{
    // This runs inside a destructor at exit, where an escaping exception would end the process on
    // the spot.
    try {
        log4cplus::Logger root = log4cplus::Logger::getRoot();
        log4cplus::SharedAppenderPtr appender = root.getAppender(appenderName);
        if (appender) {
            appender->close();
            root.removeAppender(appender);
        }
    } catch (...) {
    }
}

void addAppender()
{
    try {
        log4cplus::Logger root = log4cplus::Logger::getRoot();
        // Looking the appender up by name keeps a repeated call from adding a second one, which
        // would show every message twice.
        if (root.getAppender(appenderName))
            return;
        log4cplus::SharedAppenderPtr appender(new ConsoleAppender());
        appender->setName(appenderName);
        root.addAppender(appender);
    } catch (...) {
    }
}

// Destroys the console at process exit: its appender leaves the root logger first, so no log
// message can reach a console that is gone.
struct ConsoleKeeper {
    ~ConsoleKeeper()
    {
        removeAppender();
        // The global is cleared before the releases, so that code running during the console's
        // destruction no longer finds it.
        Console* console = theConsole;
        theConsole = nullptr;
        consoleTornDown = true;
        if (!console)
            return;
        // The keeper owns the creation reference and the permanent one; a reference a script
        // gave back without owning it is one less to give back here.
        const int owned = console->refCount() < 2 ? console->refCount() : 2;
        // With a count of 3 two references are given back and the other holder keeps the object;
        // with a count of 1 a second Release would touch a deleted object.
        for (int i = 0; i < owned; ++i)
            console->Release();
    }
};

ph::string trimBlanks(const ph::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Only spaces are trimmed, not tabs: "  exit " gives "exit". In a line of nothing but spaces
    // begin meets end and the result is empty.
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    return text.substr(begin, end - begin);
}

// At most maxLength bytes of the text, cut before a UTF-8 continuation byte.
std::size_t cutPoint(const ph::string& text, std::size_t maxLength)
{
    if (text.size() <= maxLength)
        return text.size();
    std::size_t cut = maxLength;
    // If the limit falls inside the two-byte character C3 A9, text[cut] is A9, a continuation
    // byte, so the cut moves back one byte and the whole character is dropped. No character is
    // ever split, though the result may be a few bytes short of the limit.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// An output line as the console keeps it: a line longer than it can show is cut.
ph::string fittedLine(const ph::string& line)
{
    if (line.size() <= Console::maxLineLength)
        return line;
    // The dots come on top of the limit, so a stored line can be up to three bytes longer than
    // maxLineLength.
    return line.substr(0, cutPoint(line, Console::maxLineLength)) + "...";
}

bool startsWith(const ph::string& text, const ph::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The built-in console commands and the function that runs a typed line.
const char* const commandChunk = R"lua(ConsoleCommands = {
  exit = function(words)
    GetApplication():PerformExit()
    return "exiting."
  end,
  collectGarbage = function(words)
    collectgarbage("collect")
    return "calling garbage collector"
  end,
  dropTextureCache = function(words)
    GetApplication():DropTextureCache()
    return "dropping texture cahce"
  end,
}

function ProcessConsoleCommand(console, command)
  local words = {}
  for word in string.gmatch(command, "%w+") do
    words[#words + 1] = word
  end
  for name, handler in pairs(ConsoleCommands) do
    if name == words[1] then
      local result = handler(words)
      if result == nil then return "" end
      return result
    end
  end
  return "Command not found: '" .. command .. "'"
end
)lua";

}  // namespace

// ---- the one console ---------------------------------------------------------------------------

Console::Console()
{
    SetName("MainConsole");
}

Console::~Console() = default;

Console* Console::instance()
{
    if (!theConsole && !consoleTornDown) {
        // Being local, the keeper comes into being only together with a console. Statics are
        // destroyed in reverse order, so it runs before those that were complete when the console
        // was first asked for.
        static ConsoleKeeper keeper;
        // Besides the creation reference the console keeps a permanent one, so that a script
        // releasing it once too often cannot delete it; the keeper gives both back at exit.
        theConsole = new Console();
        theConsole->AddRef();
        theConsole->SetZ(1000);
        // Starts paused and hidden; paused must be true for the first Go to take effect.
        theConsole->paused = true;
        theConsole->visible = false;
        ScriptHost::setShowConsoleHook(&ShowConsole);
        addAppender();
    }
    return theConsole;
}

bool Console::exists()
{
    // Asks without creating, unlike instance().
    return theConsole != nullptr;
}

void ShowConsole()
{
    if (consoleTornDown)
        return;
    Console* console = Console::instance();
    if (!console)
        return;
    console->Show();
    console->Go();
    // Comes last, so that the application chooses the receiver of the keys after the console has
    // been shown and unpaused.
    if (application)
        application->updateKeyResponder();
}

// ---- output ------------------------------------------------------------------------------------

void Console::print(const ph::string& text)
{
    // Waiting log messages go in first, so the output keeps the order in which things happened.
    drainPending();
    printNow(text);
}

void Console::drainPending()
{
    // Uses printNow because print would call back into this method.
    for (const std::string& message : ConsoleAppender::takePending())
        printNow(message);
}

void Console::printNow(const ph::string& text)
{
    // The newest line sits at the front: printing "a\nb" leaves b at index 0 and a at index 1.
    // Lines beyond the limit are therefore dropped from the back, where the oldest are.
    for (const ph::string& piece : ph::split(text, "\n"))
        outputLines.push_front(fittedLine(piece));
    while (outputLines.size() > maxOutputLines)
        outputLines.pop_back();
}

void Console::RegisterCommand(const ph::string& commandName)
{
    // A name is kept once, and the order of registration decides which one Tab completion offers
    // first. Registering affects completion alone; to be run, a command also needs a handler in
    // the Lua table ConsoleCommands.
    for (const ph::string& known : commandNames)
        if (known == commandName)
            return;
    commandNames.push_back(commandName);
}

// ---- input -------------------------------------------------------------------------------------

void Console::Go()
{
    // Showing a console that is already running must not wipe a half-typed line, hence the test.
    if (paused) {
        paused = false;
        inputLine.clear();
    }
}

bool Console::keyDown(const InputEvent& event)
{
    switch (event.key) {
    case VK_BACK:
        if (!inputLine.empty())
            inputLine.pop_back();
        return false;
    case VK_TAB:
        complete();
        return true;
    case VK_RETURN: {
        // The line is copied and the input cleared before execute, because a command may block the
        // script. The nested loop then sends new keys through this same method and needs an empty
        // line for the answer.
        const ph::string line = trimBlanks(inputLine);
        inputLine.clear();
        execute(line);
        return false;
    }
    case VK_UP:
        // The cursor runs from 0 to history.size(), where the size stands for the fresh line after
        // the newest entry. With two entries, Up shows entry 1, then entry 0, and then changes
        // nothing.
        if (historyCursor > history.size())
            historyCursor = history.size();
        if (historyCursor == 0)
            return true;
        --historyCursor;
        inputLine = history[historyCursor];
        return true;
    case VK_DOWN:
        ++historyCursor;
        if (historyCursor < history.size()) {
            inputLine = history[historyCursor];
        } else {
            // Going past the newest entry parks the cursor at the size, so the next Up brings the
            // newest entry back.
            historyCursor = history.size();
            inputLine.clear();
        }
        return true;
    case 'V':
        // Without Ctrl the key leaves the switch and is typed as an ordinary letter below.
        if (event.flags & InputEvent::Ctrl) {
            paste();
            return true;
        }
        break;
    default:
        break;
    }
    // The range shuts out control characters and everything above 125, so the cast to char loses
    // nothing.
    if (event.chr >= 32 && event.chr <= 125 && event.chr != '`') {
        inputLine += static_cast<char>(event.chr);
        return true;
    }
    return false;
}

void Console::complete()
{
    // An empty line is a prefix of every name and would be completed to the first one registered.
    if (inputLine.empty())
        return;
    for (const ph::string& candidate : commandNames) {
        // The first match wins: "col" becomes "collectGarbage " with a blank ready for arguments.
        if (startsWith(candidate, inputLine)) {
            inputLine = candidate + " ";
            return;
        }
    }
}

void Console::paste()
{
    if (!IsClipboardFormatAvailable(CF_TEXT))
        return;
    GE_Impl* engine = GE_Acquire();
    HWND owner = engine ? engine->System_GetHwndState(GE_HwndState::MainWindow) : nullptr;
    if (OpenClipboard(owner)) {
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
            if (const char* text = static_cast<const char*>(GlobalLock(data))) {
                // The clipboard owns the memory, so it is locked, copied and unlocked, but never
                // freed.
                inputLine += text;
                GlobalUnlock(data);
            }
        }
        // Needed even when no data was found, as no other program can open the clipboard until it
        // is closed.
        CloseClipboard();
    }
    if (engine)
        engine->Interface_Release();
}

void Console::execute(const ph::string& line)
{
    // While a script is blocked, a line is an answer and not a command. Exactly "y" lifts the
    // block; anything else is dropped and the script stays blocked. Answers do not enter the
    // history.
    if (isBlocked()) {
        if (line == "y")
            consoleFlags &= ~ExecutionBlocked;
        return;
    }
    if (line.empty())
        return;
    // Only direct repeats are left out: entering a, a, b, a stores a, b, a.
    if (history.empty() || history.back() != line)
        history.push_back(line);
    historyCursor = history.size();

    const ph::string functionName = "ProcessConsoleCommand";
    lua_State* L = ScriptHost::instance().state;
    if (!L) {
        ScriptHost::reportError("script call function " + functionName + " runtime error");
        return;
    }
    // The console stays alive while the command runs, whatever the command does to it.
    const ph::Pointer<Console> keep(this);
    ph::string result;
    // The luabind exceptions derive from std::exception, so their handlers must come before the
    // general one. None of these failures gets past this method; each ends as a reported error.
    try {
        // The Lua side splits the line into runs of letters and digits and looks up the first:
        // "exit now" calls the handler exit with the words "exit" and "now". An unknown command
        // also returns a string, so it is printed like any answer.
        luabind::object answer = luabind::call_function<luabind::object>(L, functionName.c_str(), this, line);
        if (luabind::type(answer) == LUA_TSTRING)
            result = luabind::object_cast<std::string>(answer);
        else
            ScriptHost::reportError("script call function " + functionName + " cast failed error");
    } catch (const luabind::error& e) {
        // luabind leaves Lua's error message on the stack, where it would pile up with every
        // failed command.
        popLuaError(e);
        ScriptHost::reportError("script call function " + functionName + " runtime error");
    } catch (const luabind::cast_failed&) {
        ScriptHost::reportError("script call function " + functionName + " cast failed error");
    } catch (const std::exception&) {
        ScriptHost::reportError("script call function " + functionName + " runtime error");
    }
    // A handler that returns nil arrives here as an empty string and prints nothing.
    if (!result.empty())
        print(result);
}

// ---- blocking a script -------------------------------------------------------------------------

void Console::BlockExecution(lua_State* L)
{
    // These values stay when the caller's frame cannot be read. Level 0 is the bound function
    // itself, so the script that called it is at level 1.
    ph::string source = "?";
    int line = -1;
    lua_Debug ar;
    // The frame of the script that called us; there is none when we were not called from Lua.
    if (L && lua_getstack(L, 1, &ar) && lua_getinfo(L, "Sl", &ar)) {
        source = ar.short_src;
        line = ar.currentline;
    }
    print("Script execution blocked at " + source + " line: " + std::to_string(line) + ". Continue?");

    // Set before the nested loop starts, because execute and blockingFrameCallback both go by this
    // flag.
    consoleFlags |= ExecutionBlocked;
    ShowConsole();

    const ph::Pointer<Console> keep(this);
    GE_Impl* engine = GE_Acquire();
    if (!engine) {
        consoleFlags &= ~ExecutionBlocked;
        return;
    }
    // Kept twice: the global lets the callback put the old one back, while the local still holds
    // the right value here if a further block has overwritten the global.
    const GE_Callback saved = engine->System_GetFuncState(GE_FuncState::FrameCallback);
    savedFrameCallback = saved;
    engine->System_SetFuncState(GE_FuncState::FrameCallback, &Console::blockingFrameCallback);
    // Does not return until the nested loop ends, and that is what holds the Lua script inside its
    // call.
    engine->System_Start();
    // However the nested loop ended (the answer, a closed window, no window to run in), the
    // block is over and the frame loop outside gets its own callback back.
    consoleFlags &= ~ExecutionBlocked;
    engine->System_SetFuncState(GE_FuncState::FrameCallback, saved);
    savedFrameCallback = nullptr;
    engine->Interface_Release();
}

bool Console::blockingFrameCallback()
{
    Console* console = theConsole;
    GE_Impl* engine = GE_Acquire();
    if (!engine)
        return true;
    // Starts as true so that a missing console ends the loop, since nobody could answer the
    // question.
    bool done = true;
    if (console) {
        const ph::Pointer<Console> keep(console);
        console->update(engine->Timer_GetFrameDelta());
        GE_InputEvent raw;
        // The queue is emptied in every frame, so input given during the block does not reach the
        // game afterwards. Only key presses go to the console.
        while (engine->Input_PopEvent(&raw)) {
            if (raw.type != GE_InputEventType::KeyDown)
                continue;
            const InputEvent event = InputEvent::fromEngineEvent(raw);
            console->keyDown(event);
        }
        done = !console->isBlocked();
    }
    if (done)
        engine->System_SetFuncState(GE_FuncState::FrameCallback, savedFrameCallback);
    engine->Interface_Release();
    return done;
}

// ---- drawing -----------------------------------------------------------------------------------

void Console::draw()
{
    // Done before the early returns, so waiting messages are taken over even when there is no font
    // to draw with.
    drainPending();
    if (!pr::resourceCache)
        return;
    pr::Font* font = pr::resourceCache->getFont("SystemFont");
    if (!font)
        return;
    GE_Impl* engine = GE_Acquire();
    if (!engine)
        return;

    const float h = font->lineHeight;
    float bandWidth = 800.0f;
    // The band is measured in unscaled units: a width of 1600 at scale 2 gives 800. A scale of
    // zero falls back on the plain width and avoids the division.
    if (application)
        bandWidth = application->scale.x != 0.0f ? application->width / application->scale.x
                                                 : static_cast<float>(application->width);
    GE_Quad band;
    const float corners[4][2] = {{0.0f, 0.0f}, {bandWidth, 0.0f}, {bandWidth, h + 200.0f}, {0.0f, h + 200.0f}};
    for (int i = 0; i < 4; ++i) {
        band.v[i].x = corners[i][0];
        band.v[i].y = corners[i][1];
        band.v[i].z = 0.5f;
        band.v[i].color = 0xAA00000Fu;
    }
    band.blend = GE_BlendFlags::FilledRect;
    engine->Gfx_SubmitQuad(&band);

    // The font comes from the shared cache, so its scale and colour are saved here and put back at
    // the end for its other users.
    const float savedScale = font->scale;
    const std::uint32_t savedColor = font->getColor();
    font->scale = 0.5f;
    font->setColor(0xFF00CC00u);
    const float x = position.x;
    const float y = position.y;
    int k = 1;
    for (const ph::string& line : outputLines) {
        // Lines climb from the prompt at y + 200 by half a line height each, to suit the font
        // scale of 0.5. With h = 20 and y = 0 the newest line is drawn at 190 and the next at 180.
        font->render(x + 10.0f, y + 200.0f - h * 0.5f * static_cast<float>(k), pr::Font::AlignLeft, line.c_str());
        ++k;
    }
    font->setColor(0xFFFFFFFFu);
    // A pasted text may be any length; the end of it, where the player types, is what shows.
    ph::string shownInput = inputLine;
    if (shownInput.size() > maxLineLength) {
        std::size_t from = shownInput.size() - maxLineLength;
        // Moves forward, the opposite way to cutPoint, because here the start is cut: skipping
        // continuation bytes makes the visible part begin with a whole character.
        while (from < shownInput.size() && (static_cast<unsigned char>(shownInput[from]) & 0xC0) == 0x80)
            ++from;
        shownInput = "..." + shownInput.substr(from);
    }
    const ph::string prompt = "> " + shownInput + "_";
    font->render(x + 10.0f, y + 200.0f, pr::Font::AlignLeft, prompt.c_str());
    font->scale = savedScale;
    font->setColor(savedColor);
    engine->Interface_Release();
}

// ---- script API --------------------------------------------------------------------------------

bool bindConsole(lua_State* L)
{
    using namespace luabind;
    ScriptHost::setShowConsoleHook(&ShowConsole);
    Console* console = Console::instance();
    // luabind needs the base class Element to be registered in this state before Console.
    module(L)[
        def("ShowConsole", &ShowConsole),
        class_<Console, Element>("Console")
            .def("Log", &Console::Log)
            .def("BlockExecution", &Console::BlockExecution)
            .def("RegisterCommand", &Console::RegisterCommand)
    ];
    // Replaces the class that was just registered under the same global name, so scripts call
    // methods on the one object, as in Console:Log(text). It therefore has to follow the
    // registration.
    globals(L)["Console"] = console;
    // These names must match the keys of ConsoleCommands in the chunk below, or Tab would complete
    // to a command that is not found.
    console->RegisterCommand("exit");
    console->RegisterCommand("collectGarbage");
    console->RegisterCommand("dropTextureCache");

    // A failed load or call leaves its message on the Lua stack. Restoring the height drops it, so
    // the caller finds the stack as it was either way.
    const int top = lua_gettop(L);
    if (luaL_loadbuffer(L, commandChunk, std::char_traits<char>::length(commandChunk), commandChunk) == 0)
        lua_pcall(L, 0, 0, 0);
    lua_settop(L, top);
    return true;
}

}  // namespace wf
