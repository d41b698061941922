#pragma once
// Notifications: a process-wide centre through which objects announce named events
// ("TextChanged" when a text field's text changes) to the observers registered for that name,
// either for one particular sender or for every sender (a null sender).
//
// Posting invokes the observers registered for the notification's sender first, then those
// registered for every sender, each group in registration order. A posting with a null sender
// reaches the every-sender observers twice (once as its own sender group).
//
// The observer arrays are walked by index with the count taken before the first call: an
// observer may add or remove observers (itself included) while it runs. Observers added
// meanwhile are first invoked by the next posting; removed ones are never invoked again (their
// entries are emptied, and the arrays are compacted once no posting is under way).

#include "framework/app/Invocation.h"
#include "platform/Pointer.h"
#include "platform/RefCounter.h"
#include "platform/String.h"

#include <cstdint>
#include <map>
#include <vector>

namespace wf {

class Notification : public ph::RefCounter {
public:
    Notification(const ph::string& name, void* sender, std::int32_t userInfo = 0)
        : name(name), sender(sender), userInfo(userInfo) {}

    ph::string name;
    void* sender;  // not owned
    std::int32_t userInfo;
};

typedef InvocationArg<Notification*> NotificationObserver;

class NotificationCenter : public ph::RefCounter {
public:
    // The one centre, created on first use and destroyed at process exit.
    static NotificationCenter* instance();

    virtual void postNotification(Notification* notification) = 0;
    // Retains the observer; the same observer may be added more than once.
    virtual void addObserver(const ph::string& name, void* sender, NotificationObserver* observer) = 0;
    // Removes every registration, under every name and sender, of the observers whose target is
    // the object (script observers report no target: pass null to remove them).
    virtual void removeObserver(void* object) = 0;
};

class NotificationCenterImpl : public NotificationCenter {
public:
    void postNotification(Notification* notification) override;
    void addObserver(const ph::string& name, void* sender, NotificationObserver* observer) override;
    void removeObserver(void* object) override;

    typedef std::vector<ph::Pointer<NotificationObserver>> ObserverList;
    std::map<ph::string, std::map<void*, ObserverList>> observers;

private:
    void compact();

    int postingDepth = 0;
    bool needsCompaction = false;
};

extern const ph::string textChangedName;

// Posts a new "TextChanged" notification from the text field (user info 0).
void postTextChanged(NotificationCenter* center, void* textField);

}  // namespace wf
