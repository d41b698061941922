#pragma once
// The debugger-output appender of the log, registered as "Win32DebugLogger". Linux has no
// debugger output service, so it writes each formatted line to standard error, and only when
// the environment variable HALVEX_DEBUG_LOG is set to something other than "" or "0" (read
// when the appender is made).

#include <log4cplus/appender.h>

namespace ph {

class DebugOutputAppender : public log4cplus::Appender {
public:
    DebugOutputAppender();
    ~DebugOutputAppender() override;

    void close() override;
    bool enabled() const { return on; }

protected:
    void append(const log4cplus::spi::InternalLoggingEvent& event) override;

private:
    bool on;
};

}  // namespace ph
