/*
 * Checks reference counting by recording the order in which objects die. The destructors of the
 * test classes append to one shared list, and the pool scenarios add markers between them, so the
 * list shows when an object died as well as that it did. A new object has one reference, which its
 * creator must release, adopt into a Pointer or hand to an autorelease pool. Pools nest on a
 * static stack with the innermost as current, and they release their entries when they end.
 */
#include "platform/RefCounter.h"

#include "TestSupport.h"
#include "platform/LogRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> deaths;

// The "base:" prefix separates this destructor's entry from that of the derived class; both must
// appear, derived first, when the last Release deletes through the common base.
class Base : public ph::RefCounter {
public:
    explicit Base(std::string n) : name(std::move(n)) {}
    ~Base() override { deaths.push_back("base:" + name); }
    std::string name;
};

// Deletion must run the most-derived destructor.
class Tracked : public Base {
public:
    explicit Tracked(std::string n) : Base(std::move(n)) {}
    ~Tracked() override
    {
        deaths.push_back(name);
        // A destructor that hands a child to "the" pool while the pool drains.
        if (child)
            ph::RefCounter::Autorelease(child);
    }
    // A plain pointer that carries one reference, which the destructor gives to the current pool.
    ph::RefCounter* child = nullptr;
    // A counted reference, dropped after the destructor body has run and before Base is destroyed.
    ph::Pointer<Tracked> kept;
};

class RefCounterTest : public ::testing::Test {
protected:
    void SetUp() override { deaths.clear(); }
    // A pool left in place by one test would catch the autoreleased objects of the next.
    void TearDown() override { EXPECT_EQ(ph::AutoreleasePool::current, nullptr); }
};

TEST_F(RefCounterTest, CountStartsAtOneAndTheLastReleaseDeletesThroughTheDerivedDestructor)
{
    Tracked* t = new Tracked("t");
    EXPECT_EQ(t->refCount(), 1);
    t->AddRef();
    t->Release();
    EXPECT_TRUE(deaths.empty());
    t->Release();
    EXPECT_EQ(deaths, (std::vector<std::string>{"t", "base:t"}));
}

TEST_F(RefCounterTest, RetainingAndAdoptingConstruction)
{
    Tracked* t = new Tracked("t");
    {
        ph::Pointer<Tracked> adopted = ph::adopt(t);
        EXPECT_EQ(t->refCount(), 1);
        {
            ph::Pointer<Tracked> retained = ph::retain(t);
            ph::Pointer<Tracked> explicitRetain(t);
            ph::Pointer<ph::RefCounter> base = adopted;
            // One adopted reference and three added ones. Wrapping a raw pointer directly retains
            // it just as ph::retain does; only adopt takes over the existing count.
            EXPECT_EQ(t->refCount(), 4);
        }
        EXPECT_EQ(t->refCount(), 1);
        ph::Pointer<Tracked> moved = std::move(adopted);
        EXPECT_FALSE(adopted);
        EXPECT_EQ(t->refCount(), 1);
    }
    EXPECT_EQ(deaths.size(), 2u);
}

TEST_F(RefCounterTest, SelfAssignmentAndAssigningWhatOnlyTheOldPointeeKeptAlive)
{
    ph::Pointer<Tracked> p = ph::adopt(new Tracked("parent"));
    // With a single reference, releasing before retaining would delete the object in the middle of
    // these two assignments.
    p = p;
    p = p.get();
    EXPECT_EQ(p->refCount(), 1);
    EXPECT_TRUE(deaths.empty());

    p->kept = ph::adopt(new Tracked("child"));
    // The child's only reference sits inside the parent. The assignment has to retain the child
    // before it releases the parent, or p would point at a deleted object.
    p = p->kept;  // the child survives its parent's death
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, "child");
    // The parent's own reference to the child went with the parent, so p holds the only one.
    EXPECT_EQ(p->refCount(), 1);
    EXPECT_EQ(deaths, (std::vector<std::string>{"parent", "base:parent"}));
    p.reset();
    EXPECT_EQ(deaths.size(), 4u);
}

// The expected list is compared after run returns, so it includes what the pools release as the
// function ends.
struct PoolScenario {
    const char* name;
    void (*run)();
    std::vector<std::string> expectedDeaths;
};

void doubleAutorelease()
{
    ph::AutoreleasePool pool;
    Tracked* t = new Tracked("a");
    // The second reference pays for the second Autorelease: the pool keeps two entries, and only
    // the later release deletes the object.
    t->AddRef();
    ph::RefCounter::Autorelease(t);
    ph::RefCounter::Autorelease(t);
    EXPECT_EQ(pool.size(), 2u);
    // Logged while the pool is still alive, so the deaths listed after this marker come from the
    // pool's end.
    deaths.push_back("pool ends");
}

void nestedPools()
{
    ph::AutoreleasePool outer;
    ph::autorelease(new Tracked("outer-object"));
    {
        ph::AutoreleasePool inner;
        EXPECT_EQ(ph::AutoreleasePool::current, &inner);
        ph::autorelease(new Tracked("inner-object"));
    }
    EXPECT_EQ(ph::AutoreleasePool::current, &outer);
    EXPECT_EQ(ph::AutoreleasePool::stack.size(), 1u);
    deaths.push_back("inner ended");
}

void destructorAutoreleasesWhileDraining()
{
    ph::AutoreleasePool outer;
    {
        ph::AutoreleasePool inner;
        Tracked* parent = ph::autorelease(new Tracked("parent"));
        // When the inner pool drains, the parent dies and autoreleases this child. By then the
        // inner pool must no longer be current, so the child lands in the outer one and dies after
        // the marker.
        parent->child = new Tracked("child");
    }
    EXPECT_EQ(outer.size(), 1u);
    deaths.push_back("inner ended");
}

void retainedObjectOutlivesThePool()
{
    // Declared outside the pool's block: the pool's release takes the count from 2 to 1, and the
    // object dies when this function returns.
    ph::Pointer<Tracked> owner;
    {
        ph::AutoreleasePool pool;
        owner = ph::autorelease(new Tracked("kept"));
    }
    deaths.push_back("pool ended");
    EXPECT_EQ(owner->refCount(), 1);
}

void nullIsNotStored()
{
    ph::AutoreleasePool pool;
    EXPECT_EQ(ph::RefCounter::Autorelease(nullptr), nullptr);
    EXPECT_EQ(pool.size(), 0u);
}

TEST_F(RefCounterTest, PoolScenarios)
{
    const PoolScenario scenarios[] = {
        {"an object autoreleased twice is released twice", doubleAutorelease,
         {"pool ends", "a", "base:a"}},
        {"the inner pool releases its own objects and the outer one becomes current", nestedPools,
         {"inner-object", "base:inner-object", "inner ended", "outer-object", "base:outer-object"}},
        {"what a destructor autoreleases during the drain goes to the outer pool",
         destructorAutoreleasesWhileDraining,
         {"parent", "base:parent", "inner ended", "child", "base:child"}},
        {"a retained object lives on after its pool", retainedObjectOutlivesThePool,
         {"pool ended", "kept", "base:kept"}},
        {"null is returned and not stored", nullIsNotStored, {}},
    };
    for (const PoolScenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // Clears what the previous scenario recorded, so its deaths do not count here.
        deaths.clear();
        s.run();
        EXPECT_EQ(deaths, s.expectedDeaths);
        EXPECT_EQ(ph::AutoreleasePool::current, nullptr);
        EXPECT_TRUE(ph::AutoreleasePool::stack.empty());
    }
}

TEST_F(RefCounterTest, AutoreleaseWithoutAPoolKeepsTheReferenceAndLogsAnError)
{
    phtest::ScratchFolder folder;
    // Logging is stopped before the path changes, so that the expected error starts a new log in
    // the scratch folder.
    ph::stopLogging();
    const ph::string saved = ph::logFilePath;
    ph::logFilePath = folder / "Log.log";

    Tracked* t = new Tracked("orphan");
    EXPECT_EQ(ph::RefCounter::Autorelease(t), t);
    // With no pool to take it, the reference stays with the caller, who has to release it at the
    // end of this test.
    EXPECT_EQ(t->refCount(), 1);
    EXPECT_TRUE(deaths.empty());

    ph::stopLogging();
    ph::logFilePath = saved;
    const auto log = phtest::readFile(folder / "Log.log");
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("ERROR: Autorelease with no autorelease pool in place"), std::string::npos)
        << text;
    t->Release();
    EXPECT_EQ(deaths.size(), 2u);
}

}  // namespace
