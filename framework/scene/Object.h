#pragma once
// wf::Object: the base of everything that lives in the scene tree. A reference-counted node
// with a name, a z order among its siblings, visibility and pause state, a dead flag and a
// non-owning link to its parent. wf::CompositeObject (CompositeObject.h) owns the children.

#include "framework/scene/WeakPointer.h"
#include "platform/Pointer.h"
#include "platform/RefCounter.h"
#include "platform/String.h"

#include <cstdint>

namespace pr {
class RenderClipper;
}

namespace wf {

class CompositeObject;

class Object : public ph::RefCounter {
public:
    Object() = default;
    ~Object() override;

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Advances the object by dt seconds; false asks the parent to remove it.
    virtual bool update(float dt);
    // Brings the transform up to date for this frame, then draws.
    virtual void render(int frameStamp);
    // The object's own image only, never its children.
    virtual void draw();
    virtual void Add(Object* child);
    virtual void insertAt(Object* child, unsigned index);
    virtual void Remove(Object* child);
    virtual void Stop();
    virtual void Go();
    // True when the world transform was recomputed in this frame.
    virtual bool updateTransform(int frameStamp);
    virtual const CompositeObject* asCompositeObject() const;
    virtual CompositeObject* asCompositeObject();
    // Right after the object received a new parent.
    virtual void onAttached();

    // Marks the object dead and takes it out of its parent.
    void Destroy();
    const ph::string& GetName() const { return name; }
    void SetName(const ph::string& newName) { name = newName; }
    bool IsDead() const { return dead; }
    // True once the object or one of its ancestors was destroyed. Something may still hold it
    // (the application's hovered element, a drag in progress, a script), but a destroyed
    // control fires no action and plays no sound any more.
    bool isGone() const;
    bool IsVisible() const { return visible; }
    void SetVisible(bool on) { visible = on; }
    void Show() { visible = true; }
    void Hide() { visible = false; }
    bool IsPaused() const { return paused; }
    void SetPaused(bool on) { paused = on; }
    int GetZ() const { return order; }
    // A new value asks the parent to re-sort its children.
    void SetZ(int z);
    // newParent->Add(this); nothing for null.
    void AttachTo(Object* newParent);
    void Detach();
    CompositeObject* Parent() const { return parent; }

    // For weak pointers to this object (created on first use).
    ph::Pointer<LifeToken> lifeToken() const;

    bool dead = false;
    bool paused = false;
    bool visible = true;
    bool transformDirty = true;
    std::int32_t order = 0;
    ph::string name;
    CompositeObject* parent = nullptr;
    // Set by wf::Element: the passes ask this for every node, and a flag is cheaper than a
    // dynamic_cast.
    bool elementNode = false;
    // The node's clip-rectangle mix-in (null for none), looked up once on the node's first hit
    // test: the dynamic type never changes, and the hit test visits every node every frame.
    mutable const pr::RenderClipper* clipperNode = nullptr;
    mutable bool clipperKnown = false;

private:
    mutable ph::Pointer<LifeToken> token;
};

}  // namespace wf
