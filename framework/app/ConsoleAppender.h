#pragma once
// wf::ConsoleAppender: the log4cplus appender "consoleLogger" that prints every log message,
// without layout, on the in-game console. It holds no pointer of its own to the console: it
// asks for the live one on each message, so it can never print to a console that is gone.

#include <log4cplus/appender.h>

namespace wf {

class ConsoleAppender : public log4cplus::Appender {
public:
    ConsoleAppender();
    ~ConsoleAppender() override;

    void close() override;

protected:
    void append(const log4cplus::spi::InternalLoggingEvent& event) override;
};

}  // namespace wf
