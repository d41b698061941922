#include "framework/scene/CompositionElement.h"

namespace wf {

CompositionElement::CompositionElement(pr::Animation* animation)
{
    // The element keeps the creation reference besides the pointer's; the child list takes a
    // third. Scripts may detach the effector, and it must still outlive the element's calls.
    Animator* created = new Animator;
    effector = created;
    SetAnimation(animation);
    SetIgnoresMouse(true);
    Add(created);
}

CompositionElement::~CompositionElement()
{
    Animator* own = effector.get();
    effector.reset();
    if (own)
        own->Release();
}

void CompositionElement::Rewind(bool toEnd)
{
    if (!effector)
        return;
    if (toEnd) {
        effector->SetToFinish();
    } else {
        if (animation && animation->GetFrames() > 1)
            animation->SetFrame(0);
        effector->SetToStart();
    }
    effector->Go();
}

void CompositionElement::Rewind(float time)
{
    if (time == 0.0f && animation && animation->GetFrames() > 1)
        animation->Play();
    if (effector)
        effector->seek(time);
}

}  // namespace wf
