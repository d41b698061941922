/*
 * Delivers named notifications to observers kept in a nested map: by name, then by sender, then in
 * an array of registrations. Posting walks these arrays while observers may change them, so
 * removal only empties entries, and postingDepth and needsCompaction together put off the
 * shrinking until the outermost posting has ended.
 */
#include "framework/app/NotificationCenter.h"

#include <algorithm>

namespace wf {

const ph::string textChangedName = "TextChanged";

NotificationCenter* NotificationCenter::instance()
{
    static const ph::Pointer<NotificationCenter> center = ph::adopt<NotificationCenter>(new NotificationCenterImpl);
    return center.get();
}

void NotificationCenterImpl::postNotification(Notification* notification)
{
    if (!notification)
        return;
    // An observer may drop the last outside reference to the notification or to the centre; both
    // are still used after it returns.
    const ph::Pointer<Notification> keep(notification);
    const ph::Pointer<NotificationCenter> self(this);
    ++postingDepth;
    // Map nodes are never erased, so the arrays stay where they are while observers run.
    std::map<void*, ObserverList>& bySender = observers[notification->name];
    for (void* sender : {notification->sender, static_cast<void*>(nullptr)}) {
        ObserverList& list = bySender[sender];
        const std::size_t count = list.size();
        for (std::size_t i = 0; i < count && i < list.size(); ++i) {
            // A retained copy, because the observer may empty its own entry or make the array
            // reallocate by adding another.
            const ph::Pointer<NotificationObserver> observer = list[i];
            if (observer)
                observer->invoke(notification);
        }
    }
    // An observer that posts again raises the depth to 2; the inner posting brings it back to 1
    // and leaves the arrays alone, and the outer one reaches 0 and compacts.
    if (--postingDepth == 0 && needsCompaction)
        compact();
}

void NotificationCenterImpl::addObserver(const ph::string& name, void* sender, NotificationObserver* observer)
{
    if (observer)
        observers[name][sender].push_back(ph::Pointer<NotificationObserver>(observer));
}

void NotificationCenterImpl::removeObserver(void* object)
{
    for (auto& byName : observers)
        for (auto& bySender : byName.second)
            for (ph::Pointer<NotificationObserver>& observer : bySender.second)
                if (observer && observer->getTarget() == object)
                    observer = nullptr;
    needsCompaction = true;
    if (postingDepth == 0)
        compact();
}

// Keeps the order of the remaining observers, and leaves map nodes in place even when their array
// becomes empty.
void NotificationCenterImpl::compact()
{
    needsCompaction = false;
    for (auto& byName : observers)
        for (auto& bySender : byName.second) {
            ObserverList& list = bySender.second;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [](const ph::Pointer<NotificationObserver>& o) { return !o; }),
                       list.end());
        }
}

void postTextChanged(NotificationCenter* center, void* textField)
{
    if (!center)
        return;
    const ph::Pointer<Notification> notification = ph::adopt(new Notification(textChangedName, textField, 0));
    center->postNotification(notification.get());
}

}  // namespace wf
