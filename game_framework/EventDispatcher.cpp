#include "game_framework/EventDispatcher.h"

#include "platform/LogRecord.h"

#include <algorithm>

namespace gf {

EventDispatcher::~EventDispatcher()
{
    if (token)
        token->alive = false;
}

bool EventDispatcher::dispatchEvent(Event* event)
{
    if (!event)
        return false;
    if (!token)
        token = ph::adopt(new wf::LifeToken);
    event->origin = this;
    event->originToken = token;
    const ph::string type = event->GetType();
    if (!hasEventListener(type)) {
        PH_LOG(ph::LogTrace) << "No event listeners registered to this event (" << type << ")";
        return false;
    }

    // Listeners may change this dispatcher's lists, or end its life, while they run: walk a
    // copy that holds every listener, and keep the event for the time of the walk.
    ph::Pointer<Event> keepEvent = ph::retain(event);
    const auto found = listeners.find(type);
    if (found == listeners.end())
        return true;
    const std::vector<ph::Pointer<Listener>> walk = found->second;
    for (const ph::Pointer<Listener>& listener : walk) {
        if (listener)
            listener->invoke(event);
        if (event->IsStopped())
            break;
    }
    return true;
}

void EventDispatcher::addEventListener(const ph::string& type, Listener* listener)
{
    if (!listener) {
        PH_LOG(ph::LogError) << "Event listener for \"" << type << "\" is nil; it is not added";
        return;
    }
    listeners[type].push_back(ph::retain(listener));
}

void EventDispatcher::removeEventListener(const ph::string& type, Listener* listener)
{
    if (!hasEventListener(type))
        return;
    auto found = listeners.find(type);
    if (found == listeners.end())
        return;
    std::vector<ph::Pointer<Listener>>& list = found->second;
    // The removed references are released when the removed entries are destroyed, after the
    // list is consistent again.
    std::vector<ph::Pointer<Listener>> removed;
    for (auto it = list.begin(); it != list.end();) {
        if (it->get() == listener) {
            removed.push_back(std::move(*it));
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

void EventDispatcher::removeAllEventListeners()
{
    // Emptied first, released afterwards: a listener's destructor may reach this dispatcher.
    std::map<ph::string, std::vector<ph::Pointer<Listener>>> old;
    old.swap(listeners);
}

bool EventDispatcher::hasEventListener(const ph::string& type)
{
    return listeners.find(type) != listeners.end();
}

}  // namespace gf
