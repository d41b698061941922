/*
 * Keeps a node's children and walks them for update and rendering while their callbacks may add or
 * remove nodes. Removing a child only empties its slot, so the indices of a running pass stay
 * valid; compactChildren closes the gaps once no pass is active. Sorting is put off in the same
 * way, through needsSort, until a render outside any pass. The list holds the owning references,
 * and each child's parent is a plain back pointer that must be cleared whenever the child leaves.
 */
#include "framework/scene/CompositeObject.h"

#include "platform/LogRecord.h"

#include <algorithm>

namespace wf {

CompositeObject::~CompositeObject()
{
    // A child that outlives us (a script or another owner holds it) must not point back here.
    for (const ph::Pointer<Object>& child : children) {
        if (child && child->parent == this)
            child->parent = nullptr;
    }
}

// The walk starts at this node itself, so insertAt refuses both adding a node to itself and adding
// one of its ancestors, either of which would close a cycle.
bool CompositeObject::isSelfOrAncestor(const Object* object) const
{
    for (const Object* p = this; p; p = p->parent) {
        if (p == object)
            return true;
    }
    return false;
}

void CompositeObject::Add(Object* child)
{
    insertAt(child, static_cast<unsigned>(children.size()));
}

void CompositeObject::insertAt(Object* child, unsigned index)
{
    // A child already in this list stays where it is, so this call cannot move it to another
    // index.
    if (!child || child->parent == this)
        return;
    if (isSelfOrAncestor(child)) {
        PH_LOG(ph::LogError) << "object \"" << child->GetName()
                             << "\" cannot become a child of itself or of one of its descendants";
        return;
    }
    // Keeps the child alive while its old parent gives up the reference.
    ph::Pointer<Object> hold(child);
    if (child->parent)
        child->parent->Remove(child);
    if (index > children.size())
        index = static_cast<unsigned>(children.size());
    children.insert(children.begin() + index, ph::Pointer<Object>(child));
    child->parent = this;
    // The parent must be set first: Animator::onAttached reads it to bind its setters.
    child->onAttached();
    needsSort = true;
}

void CompositeObject::Remove(Object* child)
{
    if (!child)
        return;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i].get() == child) {
            removeChildAt(static_cast<unsigned>(i));
            return;
        }
    }
}

void CompositeObject::removeChildAt(unsigned index)
{
    if (index >= children.size() || !children[index])
        return;
    // Takes the reference out without releasing it and leaves an empty slot; erasing the entry
    // would shift the children behind it under a running loop.
    Object* child = children[index].detach();
    if (child->parent == this)
        child->parent = nullptr;
    // The reference lives on until the current step ends: whoever removed the child may be
    // running inside it.
    ph::RefCounter::Autorelease(child);
    needsCompaction = true;
}

bool CompositeObject::update(float dt)
{
    if (dead)
        return false;
    // The pass inside has ended when this returns, so compaction can run unless an outer pass over
    // this node is still active.
    updateChildren(dt);
    compactChildren();
    return !dead;
}

void CompositeObject::updateChildren(float dt)
{
    if (children.empty())
        return;
    // A child's callback may drop the last outside reference to this node; this one keeps it alive
    // to the end of the pass.
    ph::Pointer<CompositeObject> self(this);
    PassScope pass(*this);
    const std::size_t n = children.size();
    // The count is fixed at the start so that children added by callbacks cannot prolong the pass
    // without end. The size is tested again because removeAllChildren may have emptied the list.
    for (std::size_t i = 0; i < n && i < children.size(); ++i) {
        prefetchNode(children, i + kPrefetchAhead);
        Object* child = children[i].get();
        if (!child)
            continue;
        // Tested before paused, so a dead child is removed even when it is paused.
        if (child->dead) {
            removeChildAt(static_cast<unsigned>(i));
            continue;
        }
        if (child->paused)
            continue;
        ph::Pointer<Object> hold(child);
        if (!child->update(dt)) {
            // The callback may have reshaped the list: remove the child where it is now.
            if (i < children.size() && children[i].get() == child)
                removeChildAt(static_cast<unsigned>(i));
            else if (child->parent == this)
                Remove(child);
        }
    }
}

void CompositeObject::compactChildren()
{
    if (!needsCompaction || activePasses > 0)
        return;
    std::vector<ph::Pointer<Object>> dropped;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        ph::Pointer<Object>& entry = children[i];
        if (!entry)
            continue;
        if (entry->dead) {
            if (entry->parent == this)
                entry->parent = nullptr;
            dropped.push_back(std::move(entry));
            continue;
        }
        // Survivors slide down in order: A, empty, dead C, D becomes A, D, with D moving from slot
        // 3 to 1. The test avoids moving an entry onto itself.
        if (kept != i)
            children[kept] = std::move(entry);
        ++kept;
    }
    children.resize(kept);
    // Reset before the release below, so that a removal set off by a dying child can raise the
    // flag again.
    needsCompaction = false;
    // Dead children are released only now, with the list already consistent.
    dropped.clear();
}

void CompositeObject::sortChildren()
{
    if (activePasses > 0) {
        needsSort = true;
        return;
    }
    // Highest order comes first, and both render walks go backwards, so the lowest order is drawn
    // first. Among equal orders the child earlier in the list is drawn later.
    std::stable_sort(children.begin(), children.end(),
                     [](const ph::Pointer<Object>& a, const ph::Pointer<Object>& b) {
                         const int za = a ? a->order : 0;
                         const int zb = b ? b->order : 0;
                         return za > zb;
                     });
    needsSort = false;
}

void CompositeObject::render(int frameStamp)
{
    if (needsSort && activePasses == 0) {
        // Empty slots go first, since the sort would otherwise place them among the children of
        // order 0.
        compactChildren();
        sortChildren();
    }
    ph::Pointer<CompositeObject> self(this);
    PassScope pass(*this);
    const std::size_t n = children.size();
    // Children are marked before any of them is rendered, so each sees the change in this same
    // frame.
    if (updateTransform(frameStamp)) {
        for (const ph::Pointer<Object>& child : children) {
            if (child)
                child->transformDirty = true;
        }
    }

    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(n) - 1;
    for (; i >= 0; --i) {
        if (static_cast<std::size_t>(i) >= children.size())
            continue;
        prefetchNode(children, static_cast<std::size_t>(i - kPrefetchAhead));
        Object* child = children[i].get();
        if (!child)
            continue;
        // Leaves i on this child, and the second loop resumes there. With orders 5, 0, -1 the
        // child at -1 is drawn, then this node itself, then 0 and 5.
        if (child->order >= 0)
            break;
        if (child->visible) {
            ph::Pointer<Object> hold(child);
            child->render(frameStamp);
        }
    }

    draw();

    for (; i >= 0; --i) {
        if (static_cast<std::size_t>(i) >= children.size())
            continue;
        prefetchNode(children, static_cast<std::size_t>(i - kPrefetchAhead));
        Object* child = children[i].get();
        if (child && child->visible) {
            ph::Pointer<Object> hold(child);
            child->render(frameStamp);
        }
    }
}

// Draws the children alone in list order from the back: no sorting, no transform update and no
// draw() of this node between negative and other orders.
void CompositeObject::renderChildren(int frameStamp)
{
    ph::Pointer<CompositeObject> self(this);
    PassScope pass(*this);
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(children.size()) - 1; i >= 0; --i) {
        if (static_cast<std::size_t>(i) >= children.size())
            continue;
        Object* child = children[i].get();
        if (child && child->visible) {
            ph::Pointer<Object> hold(child);
            child->render(frameStamp);
        }
    }
}

void CompositeObject::removeAllChildren()
{
    std::vector<ph::Pointer<Object>> old;
    // The list is empty before any child is released, so code run by a destructor finds no
    // half-cleared list and a running pass ends. Unlike removeChildAt, references are dropped at
    // once and not through the autorelease pool.
    old.swap(children);
    for (const ph::Pointer<Object>& child : old) {
        if (child && child->parent == this)
            child->parent = nullptr;
    }
    needsCompaction = false;
    old.clear();
}

// Searches depth first: a child's whole subtree comes before its next sibling, and the first match
// in list order wins. This node's own name is not tested.
Object* CompositeObject::GetChildByName(const ph::string& wanted, bool recursive) const
{
    for (const ph::Pointer<Object>& entry : children) {
        Object* child = entry.get();
        if (!child)
            continue;
        if (child->name == wanted)
            return child;
        if (recursive) {
            if (const CompositeObject* composite = child->asCompositeObject()) {
                if (Object* found = composite->GetChildByName(wanted, true))
                    return found;
            }
        }
    }
    return nullptr;
}

}  // namespace wf
