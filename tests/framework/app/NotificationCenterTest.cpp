/*
 * Checks which observers a posted notification reaches and in what order, also when observers
 * change the registrations during the post. Listeners append "label:name" to one shared vector,
 * which the fixture empties before each test, and comparing the whole vector catches wrong order,
 * repeats and omissions alike. Observers are registered under a name and a sender, with null
 * standing for every sender, but they are removed by the target they report themselves.
 */
#include "framework/app/NotificationCenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using wf::Notification;
using wf::NotificationCenterImpl;

std::vector<std::string> heard;

// An observer with a target of its own (as native observers have), that can run a callback.
class Listener : public wf::NotificationObserver {
public:
    Listener(std::string label, void* target = nullptr) : label(std::move(label)), target(target) {}
    void* getTarget() const override { return target; }
    void invoke(Notification* n) override
    {
        // Recorded before the callback runs, so the entry stands whatever the callback does to the
        // registrations.
        heard.push_back(label + ":" + n->name);
        if (then)
            then();
    }
    std::string label;
    void* target;
    std::function<void()> then;
};

// adopt takes over the reference that new created. Where a test passes the result straight to
// addObserver, this pointer dies at the end of that statement, and the center's own reference
// keeps the listener alive.
ph::Pointer<Listener> listener(const std::string& label, void* target = nullptr)
{
    return ph::adopt(new Listener(label, target));
}

void post(NotificationCenterImpl& center, const char* name, void* sender)
{
    ph::Pointer<Notification> n = ph::adopt(new Notification(name, sender));
    center.postNotification(n.get());
}

class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override { heard.clear(); }
    ph::Pointer<NotificationCenterImpl> center = ph::adopt(new NotificationCenterImpl);
    // Only the addresses matter: they serve as senders and as targets.
    int a = 0, b = 0;
};

TEST_F(NotificationCenterTest, SenderObserversComeFirstThenTheOnesForEverySender)
{
    post(*center, "Quiet", &a);  // no observers: nothing, but the entries exist afterwards
    EXPECT_TRUE(heard.empty());
    // One entry for the sender &a and one for the null sender.
    EXPECT_EQ(center->observers["Quiet"].size(), 2u);

    center->addObserver("TextChanged", nullptr, listener("any").get());
    center->addObserver("TextChanged", &a, listener("a1").get());
    center->addObserver("TextChanged", &b, listener("b").get());
    center->addObserver("TextChanged", &a, listener("a2").get());
    center->addObserver("Other", &a, listener("other").get());

    // a1 and a2 keep their order of registration, and "any" follows although it was added first.
    // The listeners for &b and for "Other" stay silent.
    post(*center, "TextChanged", &a);
    EXPECT_EQ(heard, (std::vector<std::string>{"a1:TextChanged", "a2:TextChanged", "any:TextChanged"}));
    heard.clear();
    // A null sender reaches the every-sender observers as its own group too.
    post(*center, "TextChanged", nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"any:TextChanged", "any:TextChanged"}));
}

TEST_F(NotificationCenterTest, RemovalTakesEveryRegistrationOfTheTarget)
{
    ph::Pointer<Listener> mine = listener("mine", &b);
    center->addObserver("One", &a, mine.get());
    center->addObserver("Two", nullptr, mine.get());
    center->addObserver("Two", nullptr, mine.get());
    center->addObserver("Two", nullptr, listener("script").get());
    center->removeObserver(&b);
    // Only the test's own pointer is left, so all three registrations gave their references back,
    // including the double one under "Two".
    EXPECT_EQ(mine->refCount(), 1);
    post(*center, "One", &a);
    post(*center, "Two", &a);
    EXPECT_EQ(heard, (std::vector<std::string>{"script:Two"}));
    // Script observers report no target: null removes them.
    center->removeObserver(nullptr);
    heard.clear();
    post(*center, "Two", &a);
    EXPECT_TRUE(heard.empty());
}

TEST_F(NotificationCenterTest, ObserversMayRemoveThemselvesAndAddOthersWhileInvoked)
{
    ph::Pointer<Listener> first = listener("first", &a);
    ph::Pointer<Listener> second = listener("second", &b);
    ph::Pointer<Listener> late = listener("late");
    // Runs in the middle of the first post, while the center is going through the very list that
    // is being changed.
    first->then = [&] {
        center->removeObserver(&a);
        center->addObserver("N", nullptr, late.get());
    };
    center->addObserver("N", nullptr, first.get());
    center->addObserver("N", nullptr, second.get());
    post(*center, "N", &a);
    // The one after the removed observer still runs; the one added meanwhile waits.
    EXPECT_EQ(heard, (std::vector<std::string>{"first:N", "second:N"}));
    heard.clear();
    post(*center, "N", &a);
    EXPECT_EQ(heard, (std::vector<std::string>{"second:N", "late:N"}));

    // An observer that removes the next one in line: that one is not invoked any more.
    heard.clear();
    // "late" reports a null target, so this call removes it. The line is then second, late, third:
    // late is skipped and third still runs.
    second->then = [&] { center->removeObserver(nullptr); };
    ph::Pointer<Listener> third = listener("third", &b);
    center->addObserver("N", nullptr, third.get());
    post(*center, "N", &a);
    EXPECT_EQ(heard, (std::vector<std::string>{"second:N", "third:N"}));
    // What remains is second and third; the skipped entry does not linger in the list once the
    // post is over.
    EXPECT_EQ(center->observers["N"][nullptr].size(), 2u);
}

TEST_F(NotificationCenterTest, TextChangedIsPostedWithItsSender)
{
    center->addObserver(wf::textChangedName, &a, listener("field").get());
    wf::postTextChanged(center.get(), &a);
    // The observer is registered for &a alone, so this second post must add nothing to the vector.
    wf::postTextChanged(center.get(), &b);
    EXPECT_EQ(heard, (std::vector<std::string>{"field:TextChanged"}));
    EXPECT_NE(wf::NotificationCenter::instance(), nullptr);
    EXPECT_EQ(wf::NotificationCenter::instance(), wf::NotificationCenter::instance());
}

}  // namespace
