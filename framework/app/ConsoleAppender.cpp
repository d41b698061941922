#include "framework/app/ConsoleAppender.h"

#include "framework/app/Console.h"

#include <log4cplus/spi/loggingevent.h>

namespace wf {

ConsoleAppender::ConsoleAppender() = default;

ConsoleAppender::~ConsoleAppender()
{
    destructorImpl();
}

void ConsoleAppender::close()
{
    closed = true;
}

void ConsoleAppender::append(const log4cplus::spi::InternalLoggingEvent& event)
{
    if (closed || !Console::exists())
        return;
    Console::instance()->print(event.getMessage());
}

}  // namespace wf
