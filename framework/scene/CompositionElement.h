#pragma once
// wf::CompositionElement: a sprite element that carries its own animator, the effector, as a
// child, so that keys set on the effector move, turn, scale and fade the element. Composition
// sequences (CompositionSequence.h) run such elements on a common clock and rewind them through
// the two Rewind slots.
//
// Composition elements ignore the mouse: the default hit test passes over them.

#include "framework/scene/Animator.h"
#include "framework/scene/SpriteElement.h"
#include "platform/Pointer.h"
#include "render/Animation.h"

namespace wf {

class CompositionElement : public SpriteElement {
public:
    // The animation may be null.
    explicit CompositionElement(pr::Animation* animation = nullptr);
    ~CompositionElement() override;

    Animator* GetEffector() const { return effector.get(); }

    // To the end (toEnd) or to the start of the effector's timeline, with the animation back on
    // its first frame; either way the effector runs afterwards.
    virtual void Rewind(bool toEnd);
    // Positions the effector at that time without changing whether it runs. At exactly 0 the
    // animation restarts.
    virtual void Rewind(float time);

    ph::Pointer<Animator> effector;
};

}  // namespace wf
