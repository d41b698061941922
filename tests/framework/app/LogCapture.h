#pragma once
// Test helper: collects the messages of every log record made while it lives.

#include "platform/LogRecord.h"

#include <log4cplus/appender.h>
#include <log4cplus/logger.h>
#include <log4cplus/spi/loggingevent.h>

#include <string>
#include <vector>

namespace wftest {

// log4cplus stays initialised for the whole test program, as it does for the game.
inline ph::LoggingScope loggingForTheRun;

class CaptureAppender : public log4cplus::Appender {
public:
    ~CaptureAppender() override { destructorImpl(); }
    void close() override {}
    std::vector<std::string> messages;

protected:
    void append(const log4cplus::spi::InternalLoggingEvent& event) override
    {
        messages.push_back(event.getMessage());
    }
};

class LogCapture {
public:
    LogCapture()
    {
        // The first record sets the root logger up; make sure that has happened.
        ph::startLogging();
        appender = new CaptureAppender;
        shared = log4cplus::SharedAppenderPtr(appender);
        shared->setName("testCapture");
        log4cplus::Logger::getRoot().addAppender(shared);
    }
    ~LogCapture() { log4cplus::Logger::getRoot().removeAppender(shared); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string>& messages() { return appender->messages; }
    void clear() { appender->messages.clear(); }

private:
    CaptureAppender* appender;
    log4cplus::SharedAppenderPtr shared;
};

}  // namespace wftest
