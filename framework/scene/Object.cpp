/*
 * Default behaviour of a scene node: a leaf that refuses children, draws nothing and stays until
 * marked dead. Changes to its place in the tree go through the parent, which owns the child list.
 */
#include "framework/scene/Object.h"

#include "framework/scene/CompositeObject.h"

namespace wf {

Object::~Object()
{
    if (token)
        token->alive = false;
}

bool Object::update(float)
{
    return !dead;
}

void Object::render(int frameStamp)
{
    updateTransform(frameStamp);
    draw();
}

void Object::draw() {}
void Object::Add(Object*) {}
void Object::insertAt(Object*, unsigned) {}
void Object::Remove(Object*) {}

void Object::Stop()
{
    paused = true;
}

void Object::Go()
{
    paused = false;
}

bool Object::updateTransform(int)
{
    return false;
}

const CompositeObject* Object::asCompositeObject() const
{
    return nullptr;
}

CompositeObject* Object::asCompositeObject()
{
    return nullptr;
}

void Object::onAttached() {}

void Object::Destroy()
{
    // Set even without a parent, so isGone also holds for a detached object and its descendants.
    dead = true;
    if (parent)
        parent->Remove(this);
}

bool Object::isGone() const
{
    for (const Object* p = this; p; p = p->Parent()) {
        if (p->dead)
            return true;
    }
    return false;
}

void Object::SetZ(int z)
{
    if (z == order)
        return;
    order = z;
    // Only flagged here, so the list keeps its order while a pass walks it.
    if (parent)
        parent->needsSort = true;
}

void Object::AttachTo(Object* newParent)
{
    if (newParent)
        newParent->Add(this);
}

void Object::Detach()
{
    if (parent)
        parent->Remove(this);
}

ph::Pointer<LifeToken> Object::lifeToken() const
{
    // All callers share one token, so the destructor's single write reaches every holder.
    if (!token)
        token = ph::adopt(new LifeToken);
    return token;
}

}  // namespace wf
