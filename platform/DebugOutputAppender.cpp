/*
 * Formats log events with the appender's layout and writes them to standard error, behind a switch
 * read from the environment at construction.
 */
#include "platform/DebugOutputAppender.h"

#include <log4cplus/layout.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace ph {

namespace {

bool switchedOn()
{
    const char* value = std::getenv("HALVEX_DEBUG_LOG");
    return value && *value && std::strcmp(value, "0") != 0;
}

}  // namespace

DebugOutputAppender::DebugOutputAppender() : on(switchedOn()) {}

DebugOutputAppender::~DebugOutputAppender()
{
    // log4cplus needs this call in the derived destructor, because the virtual close() can no
    // longer be reached from the base one.
    destructorImpl();
}

void DebugOutputAppender::close()
{
    closed = true;
}

void DebugOutputAppender::append(const log4cplus::spi::InternalLoggingEvent& event)
{
    if (!on)
        return;
    std::ostringstream line;
    layout->formatAndAppend(line, event);
    const std::string text = line.str();
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace ph
