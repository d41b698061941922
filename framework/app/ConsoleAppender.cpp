#include "framework/app/ConsoleAppender.h"

#include "framework/app/Console.h"

#include <log4cplus/spi/loggingevent.h>

#include <deque>
#include <mutex>

namespace wf {

namespace {

std::mutex pendingMutex;
std::deque<std::string> pending;  // oldest first

}  // namespace

ConsoleAppender::ConsoleAppender() : owner(std::this_thread::get_id()) {}

ConsoleAppender::~ConsoleAppender()
{
    destructorImpl();
}

void ConsoleAppender::close()
{
    closed = true;
}

std::vector<std::string> ConsoleAppender::takePending()
{
    std::lock_guard<std::mutex> lock(pendingMutex);
    std::vector<std::string> taken(std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
    pending.clear();
    return taken;
}

void ConsoleAppender::append(const log4cplus::spi::InternalLoggingEvent& event)
{
    if (closed)
        return;
    if (std::this_thread::get_id() != owner) {
        // Each message makes at least one output line, so older ones than the newest screenful
        // would scroll away unseen.
        std::lock_guard<std::mutex> lock(pendingMutex);
        pending.push_back(event.getMessage());
        while (pending.size() > Console::maxOutputLines)
            pending.pop_front();
        return;
    }
    if (!Console::exists())
        return;
    Console::instance()->print(event.getMessage());
}

}  // namespace wf
