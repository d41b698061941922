#pragma once
// wf::ConsoleAppender: the log4cplus appender "consoleLogger" that prints every log message,
// without layout, on the in-game console. It holds no pointer of its own to the console: it
// asks for the live one on each message, so it can never print to a console that is gone.
//
// The console belongs to the main thread (the one that made the appender). A message logged on
// another thread (the audio decoder's, for one) waits in a queue until the main thread takes it
// (Console::drainPending); only the newest messages wait, as only they can still be seen.

#include <log4cplus/appender.h>

#include <string>
#include <thread>
#include <vector>

namespace wf {

class ConsoleAppender : public log4cplus::Appender {
public:
    ConsoleAppender();
    ~ConsoleAppender() override;

    void close() override;

    // The messages other threads logged since the last call, oldest first (thread-safe).
    static std::vector<std::string> takePending();

protected:
    void append(const log4cplus::spi::InternalLoggingEvent& event) override;

private:
    std::thread::id owner;
};

}  // namespace wf
