/*
 * Checks the trace lines left in the log by an event's creation, by a dispatch that finds no
 * listener and by the event's destruction. The fixture raises the verbosity and the root logger's
 * level and hangs a collecting appender on the root logger; TearDown undoes this in reverse. The
 * test compares the collected messages as one list, so their order and number count as much as
 * their text.
 */
#include "game_framework/Event.h"

#include "game_framework/EventDispatcher.h"
#include "platform/LogRecord.h"
#include "platform/Pointer.h"
#include "tests/framework/app/LogCapture.h"

#include <gtest/gtest.h>
#include <log4cplus/logger.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using wftest::CaptureAppender;

// Trace records on, and every message collected while the fixture lives.
class EventTraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ph::startLogging();
        savedVerbosity = ph::logVerbosity;
        ph::logVerbosity = ph::LogTrace;
        savedLevel = log4cplus::Logger::getRoot().getLogLevel();
        log4cplus::Logger::getRoot().setLogLevel(log4cplus::TRACE_LOG_LEVEL);
        // The raw pointer is for reading the messages; the shared pointer below keeps the appender
        // alive until the fixture goes.
        appender = new CaptureAppender;
        shared = log4cplus::SharedAppenderPtr(appender);
        log4cplus::Logger::getRoot().addAppender(shared);
    }
    void TearDown() override
    {
        log4cplus::Logger::getRoot().removeAppender(shared);
        log4cplus::Logger::getRoot().setLogLevel(savedLevel);
        ph::logVerbosity = savedVerbosity;
    }

    int savedVerbosity = 0;
    log4cplus::LogLevel savedLevel = log4cplus::NOT_SET_LOG_LEVEL;
    CaptureAppender* appender = nullptr;
    log4cplus::SharedAppenderPtr shared;
};

TEST_F(EventTraceTest, LifetimeAndUndeliveredEventsAreTraced)
{
    // Declared outside the block, because the expected lines are built after the event has been
    // destroyed.
    std::ostringstream address;
    {
        ph::Pointer<gf::Event> event = ph::adopt(new gf::Event("Task.Done"));
        address << "0x" << std::hex << reinterpret_cast<std::uintptr_t>(event.get());
        gf::EventDispatcher dispatcher;
        EXPECT_FALSE(dispatcher.dispatchEvent(event.get()));
    }
    const std::vector<std::string> expected = {
        "+++++ Event[" + address.str() + "] created type: Task.Done",
        "No event listeners registered to this event (Task.Done)",
        "----- Event[" + address.str() + "] deleted type: Task.Done",
    };
    EXPECT_EQ(appender->messages, expected);
}

}  // namespace
