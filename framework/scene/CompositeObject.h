#pragma once
// wf::CompositeObject: a scene object with an owning, z-sorted list of children and the two
// passes the application runs over the tree every frame.
//
// The list is kept sorted by order, highest first (children of equal order keep the order in
// which they were added); the render pass walks it from the back, so lower orders are drawn
// first, and children with a negative order are drawn behind the object's own image.
//
// Removal never shifts entries: it empties the entry and hands the list's reference to the
// current autorelease pool, so an object may remove or destroy itself or a sibling in the
// middle of a pass. Compaction and sorting wait until no pass over the list is running, and
// the passes check every index against the current size, so callbacks may also add, sort or
// clear children of the list being walked.

#include "framework/scene/Object.h"
#include "platform/Pointer.h"

#include <cstdint>
#include <vector>

namespace wf {

constexpr int kPrefetchAhead = 4;

// Asks the processor to start loading a child a few steps ahead of a walk over a list: a
// scene of thousands of elements does not fit the caches, and each pass would otherwise wait
// for every element it visits. Only a hint: an index past the end or an emptied entry is skipped.
inline void prefetchNode(const std::vector<ph::Pointer<Object>>& list, std::size_t at)
{
    if (at >= list.size() || !list[at])
        return;
    // An element spans a few cache lines; those are the ones the passes read. The addresses
    // are only hints, so they are computed as numbers, not as pointers into the object.
    const std::uintptr_t node = reinterpret_cast<std::uintptr_t>(list[at].get());
    for (std::uintptr_t line = 0; line < 6; ++line)
        __builtin_prefetch(reinterpret_cast<const void*>(node + 64 * line));
}

class CompositeObject : public Object {
public:
    CompositeObject() = default;
    ~CompositeObject() override;

    bool update(float dt) override;
    void render(int frameStamp) override;
    // Appends the child (it moves to its place at the next sort). Null, the object itself and
    // any of its ancestors are refused.
    void Add(Object* child) override;
    void insertAt(Object* child, unsigned index) override;
    void Remove(Object* child) override;
    const CompositeObject* asCompositeObject() const override { return this; }
    CompositeObject* asCompositeObject() override { return this; }

    // The first child of that name in a depth-first, front-to-back walk.
    Object* GetChildByName(const ph::string& name, bool recursive) const;

    void updateChildren(float dt);
    void compactChildren();
    void sortChildren();
    void removeChildAt(unsigned index);
    // The visible children, back to front, without sorting, transform or own image.
    void renderChildren(int frameStamp);
    void removeAllChildren();

    bool needsSort = false;
    bool needsCompaction = false;
    std::vector<ph::Pointer<Object>> children;

protected:
    // Counts the passes walking the list right now; compaction and sorting wait for 0.
    int activePasses = 0;

    struct PassScope {
        explicit PassScope(CompositeObject& owner) : owner(owner) { ++owner.activePasses; }
        ~PassScope() { --owner.activePasses; }
        CompositeObject& owner;
    };

private:
    bool isSelfOrAncestor(const Object* object) const;
};

}  // namespace wf
