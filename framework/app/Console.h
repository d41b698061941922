#pragma once
// wf::Console: the in-game debugging console. One element named "MainConsole" that shows the
// last 25 lines of output over a dark band at the top of the screen and a one-line input
// field. Every log message reaches it through its log appender ("consoleLogger"), so script
// errors appear on it. Typed lines go to the Lua function ProcessConsoleCommand, which a
// built-in chunk defines with the commands "exit", "collectGarbage" and "dropTextureCache".
// BlockExecution lets a script stop until the player enters "y".
//
// The console lives for the whole process: instance() keeps a permanent reference to it, so a
// script that releases it once too often cannot delete it, and its appender leaves the root
// logger before the console is destroyed at exit.

#include "framework/scene/Element.h"
#include "platform/String.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct lua_State;

namespace wf {

class InputEvent;

class Console : public Element {
public:
    enum : std::uint32_t {
        ExecutionBlocked = 0x1,  // BlockExecution waits for "y"
    };
    static constexpr std::size_t maxOutputLines = 25;
    // Bytes of a line that the console keeps and draws, more than a line of the screen holds;
    // a longer line is cut (at a character boundary) and ends in "...". The log keeps the
    // whole text.
    static constexpr std::size_t maxLineLength = 512;

    // The console; made on the first call (hidden, paused, order 1000, its appender added to
    // the root logger).
    static Console* instance();
    // Whether instance() has made the console (it never makes one).
    static bool exists();

    ~Console() override;

    // Adds each "\n"-separated piece as the newest output line (cut to maxLineLength),
    // keeping the newest 25. Messages other threads have logged come first.
    void print(const ph::string& text);
    // Prints the messages that other threads have logged meanwhile (main thread only).
    void drainPending();
    void Log(const ph::string& text) { print(text); }
    // A name offered by Tab completion (registered once).
    void RegisterCommand(const ph::string& commandName);
    // Stops the calling script until the player enters "y"; the scene keeps drawing meanwhile.
    void BlockExecution(lua_State* L);
    bool isBlocked() const { return (consoleFlags & ExecutionBlocked) != 0; }

    void draw() override;
    // Unpauses a paused console and clears the input line.
    void Go() override;
    bool keyDown(const InputEvent& event) override;

    // Runs one entered line (already trimmed).
    void execute(const ph::string& line);
    // Tab completion of the input line.
    void complete();
    // Appends the clipboard's text to the input line.
    void paste();

    // The frame callback of BlockExecution's nested engine loop.
    static bool blockingFrameCallback();

    std::uint32_t consoleFlags = 0;
    ph::string inputLine;
    std::vector<ph::string> history;        // oldest first
    std::deque<ph::string> outputLines;     // newest first, each at most maxLineLength + 3 bytes
    std::vector<ph::string> commandNames;   // in registration order
    std::size_t historyCursor = 0;

private:
    Console();
    void printNow(const ph::string& text);
};

// Shows the console, runs its Go and lets the application choose the key responder again.
void ShowConsole();

// The script API: "ShowConsole", class "Console" (Log, BlockExecution, RegisterCommand), the
// global "Console", the completion names and the built-in command chunk.
bool bindConsole(lua_State* L);

}  // namespace wf
