/*
 * Checks how a composite keeps its child list while children are added, sorted, drawn, updated and
 * destroyed. Probes write their names into a shared journal when drawn and count their updates, so
 * the order of a pass can be read back afterwards. A child that leaves empties its entry, and a
 * later compaction closes the gap; this lets a pass go on while callbacks reshape the list.
 * Reference counts and the number of live probes show when objects are really let go.
 */
#include "framework/scene/CompositeObject.h"

#include "SceneProbe.h"
#include "platform/AutoreleasePool.h"

#include <gtest/gtest.h>

namespace {

using scenetest::journal;
using scenetest::make;
using scenetest::Probe;

class CompositeObjectTest : public ::testing::Test {
protected:
    // The journal is shared by all probes, so entries of an earlier test have to go first.
    void SetUp() override { journal.clear(); }
    void TearDown() override
    {
        // The root is a probe itself and holds its children, so it must go before the count. The
        // test's own pointers and pools are locals and are already gone by now.
        root.reset();
        EXPECT_EQ(scenetest::liveProbes, 0);
    }
    // Returns the names in the order one render pass draws them; earlier entries are cleared so
    // that only this pass counts.
    std::vector<std::string> drawn()
    {
        journal.clear();
        root->render(1);
        return journal;
    }

    ph::Pointer<Probe> root = make<Probe>("root");
};

// Children with a negative order draw before the parent's own image, those from 0 upwards after
// it.
TEST_F(CompositeObjectTest, ChildrenDrawBackToFrontAroundTheParentsImage)
{
    ph::AutoreleasePool pool;
    for (int z : {5, -1, 0, -3})
        root->Add(make<Probe>(std::to_string(z), z).get());
    EXPECT_EQ(drawn(), (std::vector<std::string>{"-3", "-1", "root", "0", "5"}));

    // Equal orders: the one added first is drawn last (on top).
    root->Add(make<Probe>("A", 7).get());
    root->Add(make<Probe>("B", 7).get());
    std::vector<std::string> order = drawn();
    EXPECT_EQ(std::vector<std::string>(order.end() - 2, order.end()), (std::vector<std::string>{"B", "A"}));
}

// The list runs front to back: the highest order first, and equal orders in the order they were
// added (c2, c5, c8 and so on for order 2). It needs many entries because common sort routines
// handle short ranges by insertion, which keeps equal items in place even where the sort as a
// whole does not.
TEST_F(CompositeObjectTest, EqualOrdersKeepTheirOrderInLongLists)
{
    ph::AutoreleasePool pool;
    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i) {
        const int z = i % 3;
        root->Add(make<Probe>("c" + std::to_string(i), z).get());
    }
    root->sortChildren();
    for (int z = 2; z >= 0; --z) {
        for (int i = 0; i < 200; ++i) {
            if (i % 3 == z)
                expected.push_back("c" + std::to_string(i));
        }
    }
    std::vector<std::string> actual;
    for (const auto& c : root->children)
        actual.push_back(c->GetName());
    EXPECT_EQ(actual, expected);
}

TEST_F(CompositeObjectTest, AddingTwiceKeepsOneEntryAndAnotherParentTakesTheChildOver)
{
    ph::AutoreleasePool outer;
    ph::Pointer<Probe> other = make<Probe>("other");
    ph::Pointer<Probe> child = make<Probe>("child");
    root->Add(child.get());
    root->sortChildren();
    // Adding to the same parent again changes nothing: no second entry, no second reference and no
    // new sort request.
    root->Add(child.get());
    EXPECT_EQ(root->children.size(), 1u);
    EXPECT_FALSE(root->needsSort);
    EXPECT_EQ(child->refCount(), 2);
    {
        ph::AutoreleasePool step;
        other->Add(child.get());
        EXPECT_EQ(child->Parent(), other.get());
        EXPECT_EQ(root->children[0], nullptr);  // emptied, not shifted
        // Ours, the new parent's and the old parent's, parked in the pool.
        EXPECT_EQ(child->refCount(), 3);
    }
    EXPECT_EQ(child->refCount(), 2);
}

// Tries to put the root under itself and under its grandchild, and a child under its own child.
// Any of these would make a loop that update and render could never leave, so the tree must come
// out unchanged.
TEST_F(CompositeObjectTest, CyclesAndNullAreRefused)
{
    ph::AutoreleasePool pool;
    ph::Pointer<Probe> child = make<Probe>("child");
    ph::Pointer<Probe> grandchild = make<Probe>("grandchild");
    root->Add(child.get());
    child->Add(grandchild.get());

    root->Add(root.get());
    grandchild->Add(root.get());
    grandchild->Add(child.get());
    root->Add(nullptr);
    grandchild->AttachTo(nullptr);

    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_EQ(child->Parent(), root.get());
    EXPECT_EQ(grandchild->Parent(), child.get());
    EXPECT_EQ(root->children.size(), 1u);
    EXPECT_TRUE(grandchild->children.empty());
}

TEST_F(CompositeObjectTest, AnObjectThatDestroysItselfLeavesAfterThePassAndDiesWithThePool)
{
    {
        ph::AutoreleasePool step;
        Probe* child = new Probe("suicidal");
        root->Add(child);
        // Drops the creation reference, so the parent's entry is the last owner when the child
        // destroys itself inside its own update.
        child->Release();
        child->onUpdate = [](Probe& self) { self.Destroy(); };
        root->Add(make<Probe>("sibling").get());
        root->update(0.1f);
        EXPECT_EQ(root->children.size(), 1u);
        EXPECT_EQ(root->children[0]->GetName(), "sibling");
        // Root, sibling and the destroyed child. The pool holds the last until its callback is
        // long over, and two remain once the pool is drained.
        EXPECT_EQ(scenetest::liveProbes, 3);  // still parked in the pool
    }
    EXPECT_EQ(scenetest::liveProbes, 2);
}

// Pausing cuts the whole subtree off from updates but not from drawing.
TEST_F(CompositeObjectTest, PausedChildrenRenderButAreNotUpdated)
{
    ph::AutoreleasePool pool;
    ph::Pointer<Probe> paused = make<Probe>("paused");
    ph::Pointer<Probe> under = make<Probe>("under");
    root->Add(paused.get());
    paused->Add(under.get());
    paused->Stop();
    root->update(0.1f);
    EXPECT_EQ(paused->updates, 0);
    EXPECT_EQ(under->updates, 0);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"root", "paused", "under"}));

    // Destroy empties the entry at once, also under a paused parent.
    under->Destroy();
    EXPECT_EQ(paused->children[0], nullptr);
    EXPECT_TRUE(paused->needsCompaction);
    // A paused parent is skipped by the update and does not compact, so the empty entry stays
    // until it runs again.
    paused->Go();
    root->update(0.1f);
    EXPECT_TRUE(paused->children.empty());
}

TEST_F(CompositeObjectTest, SetZRequestsASortOnlyForANewValue)
{
    ph::AutoreleasePool pool;
    ph::Pointer<Probe> child = make<Probe>("child", 3);
    root->Add(child.get());
    root->sortChildren();
    child->SetZ(3);
    EXPECT_FALSE(root->needsSort);
    child->SetZ(4);
    EXPECT_TRUE(root->needsSort);
}

// The child "first" has the higher order and is searched with all its descendants before "second"
// is looked at. The deep search therefore finds the grandchild, the shallow one the direct child.
// Names are case-sensitive.
TEST_F(CompositeObjectTest, GetChildByNameSearchesDepthFirstFrontToBack)
{
    ph::AutoreleasePool pool;
    ph::Pointer<Probe> first = make<Probe>("first", 2);
    ph::Pointer<Probe> second = make<Probe>("target", 1);
    ph::Pointer<Probe> grandchild = make<Probe>("target");
    root->Add(first.get());
    root->Add(second.get());
    first->Add(grandchild.get());
    root->sortChildren();
    EXPECT_EQ(root->GetChildByName("target", false), second.get());
    EXPECT_EQ(root->GetChildByName("target", true), grandchild.get());
    EXPECT_EQ(root->GetChildByName("Target", true), nullptr);
}

// The parent dies while the child is still held elsewhere. Its back pointer must be cleared, or
// the Detach below would reach into a deleted object.
TEST_F(CompositeObjectTest, DestroyingAParentClearsTheParentOfChildrenThatLiveOn)
{
    ph::Pointer<Probe> survivor = make<Probe>("survivor");
    {
        ph::Pointer<Probe> parent = make<Probe>("parent");
        parent->Add(survivor.get());
    }
    EXPECT_EQ(survivor->Parent(), nullptr);
    EXPECT_EQ(survivor->refCount(), 1);
    survivor->Detach();  // nothing to detach from
}

TEST_F(CompositeObjectTest, DeadChildrenAreReleasedAtCompaction)
{
    ph::AutoreleasePool pool;
    ph::Pointer<Probe> child = make<Probe>("child");
    root->Add(child.get());
    // Marks the child by hand, so compaction alone has to unlink it. The count is back to 1 while
    // the pool is still open, so this path releases at once and parks nothing.
    child->dead = true;
    root->needsCompaction = true;
    root->compactChildren();
    EXPECT_TRUE(root->children.empty());
    EXPECT_EQ(child->Parent(), nullptr);
    EXPECT_EQ(child->refCount(), 1);
}

// Callbacks that reshape the list being walked, in both passes.
TEST_F(CompositeObjectTest, PassesSurviveCallbacksThatReshapeTheList)
{
    ph::AutoreleasePool pool;
    struct Case {
        const char* what;
        std::function<void(Probe&)> action;
    } cases[] = {
        {"remove all", [](Probe& self) { self.Parent()->removeAllChildren(); }},
        {"compact and sort", [](Probe& self) {
             self.Parent()->Remove(self.Parent()->children.back().get());
             self.SetZ(self.GetZ() + 10);
             self.Parent()->compactChildren();
             self.Parent()->sortChildren();
         }},
        {"add many", [](Probe& self) {
             // Growing the list from 4 entries by 64 makes its storage move in the middle of a
             // pass, so a pass must not hold on to iterators or references into it.
             for (int i = 0; i < 64; ++i)
                 self.Parent()->Add(make<Probe>("added", -i).get());
         }},
        {"destroy parent", [](Probe& self) { self.Parent()->Destroy(); }},
    };
    for (const Case& c : cases) {
        ph::AutoreleasePool step;
        ph::Pointer<Probe> parent = make<Probe>("parent");
        root->Add(parent.get());
        for (int i = 0; i < 4; ++i) {
            ph::Pointer<Probe> child = make<Probe>("c" + std::to_string(i), i - 2);
            // The child with order -1 acts, so it has siblings on both sides in the walk: one with
            // a lower order and two with higher ones.
            if (i == 1) {
                child->onUpdate = c.action;
                child->onDraw = c.action;
            }
            parent->Add(child.get());
        }
        parent->render(1);
        parent->update(0.1f);
        // The second round walks the list as the callback left it and triggers the callback again
        // if the child is still there.
        parent->render(2);
        parent->update(0.1f);
        for (const auto& entry : parent->children) {
            // Emptied entries are allowed here. An entry that is filled must name this parent.
            if (entry) {
                EXPECT_EQ(entry->Parent(), parent.get()) << c.what;
            }
        }
        root->removeAllChildren();
    }
}

}  // namespace
