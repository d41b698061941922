/*
 * Advances a sequence's clock each frame and keeps its children in step with it. A step of
 * update() has to get past the start delay, the pause flag and the visibility test before it
 * reaches the clock, and then the base update. Play() lengthens the children's timelines for a
 * timed run, rewinds to 0 and starts; rewinding moves the sequence's own effector through the base
 * class and the children through forEachChild().
 */
#include "framework/scene/CompositionSequence.h"

#include "framework/scene/Element.h"
#include "render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wf {

CompositionSequence::CompositionSequence()
{
    // This switch is separate from Flag::Paused, so IsPaused() is false on a new sequence and
    // Resume() starts it through Play().
    paused = true;
}

CompositionSequence::~CompositionSequence() = default;

void CompositionSequence::setFlag(std::uint32_t flag, bool on)
{
    if (on)
        sequenceFlags |= flag;
    else
        sequenceFlags &= ~flag;
}

// Walks the direct children with the list held still and each child retained for its call, so
// a child that changes the tree meanwhile cannot pull the entry from under the walk.
template <class F>
void CompositionSequence::forEachChild(F&& apply)
{
    // Declared before the scope so that it is released after it: ~PassScope still writes
    // activePasses in this object, even when a callback dropped the last outside reference.
    ph::Pointer<CompositeObject> self(this);
    PassScope pass(*this);
    // The size is read again on each step, so children appended by a callback are visited too.
    for (std::size_t i = 0; i < children.size(); ++i) {
        ph::Pointer<Object> child = children[i];
        if (child)
            apply(child.get());
    }
}

void CompositionSequence::Play()
{
    extendChildDurations();
    Rewind(0.0f);
    Go();
}

void CompositionSequence::PlayAt(float seconds)
{
    sequenceFlags |= Flag::DelayPending;
    delay = seconds;
    Play();
}

void CompositionSequence::Resume()
{
    if (sequenceFlags & Flag::Paused) {
        sequenceFlags &= ~static_cast<std::uint32_t>(Flag::Paused);
        return;
    }
    Play();
}

void CompositionSequence::SetDuration(float seconds)
{
    sequenceFlags |= Flag::Timed;
    duration = seconds;
}

void CompositionSequence::SetZeroDuration()
{
    sequenceFlags &= ~static_cast<std::uint32_t>(Flag::Timed);
    duration = 0.0f;
}

void CompositionSequence::SetSpeed(float factor)
{
    if (factor == speed)
        return;
    speed = factor;
    sequenceFlags |= Flag::SpeedSet;
}

void CompositionSequence::RewindChildren(bool toEnd)
{
    // The cast passes over the effector, which is also in the child list; the base Rewind() is
    // what moves that one.
    forEachChild([toEnd](Object* child) {
        if (auto* element = dynamic_cast<CompositionElement*>(child))
            element->Rewind(toEnd);
    });
}

void CompositionSequence::RewindChildren(float time)
{
    forEachChild([time](Object* child) {
        if (auto* element = dynamic_cast<CompositionElement*>(child))
            element->Rewind(time);
    });
}

void CompositionSequence::extendChildDurations()
{
    if (!(sequenceFlags & Flag::Timed))
        return;
    const float length = duration;
    forEachChild([length](Object* child) {
        // Timelines grow but are not cut: with a duration of 2, a child of 1 becomes 2 and a child
        // of 3 stays at 3.
        auto* element = dynamic_cast<CompositionElement*>(child);
        if (element && element->effector)
            element->effector->duration = std::max(element->effector->duration, length);
    });
}

void CompositionSequence::Rewind(bool toEnd)
{
    CompositionElement::Rewind(toEnd);
    RewindChildren(toEnd);
    // With the clock on the duration, the next positive step of a timed run goes past it and ends
    // or restarts the run.
    currentTime = toEnd ? duration : 0.0f;
}

void CompositionSequence::Rewind(float time)
{
    // Infinity and NaN name no point of the timeline; they mean its end.
    if (std::isnan(time) || time == std::numeric_limits<float>::infinity()) {
        rewindToEnd();
        return;
    }
    // The sequence's own effector gets the time as given; life start and wrapping apply to the
    // clock and the children.
    CompositionElement::Rewind(time);
    float t = time;
    if (effector && (effector->animatorFlags & Animator::HasLifeTime))
        t -= effector->lifeStart;
    // A time of 1 with a life start of 2 gives -1, which counts as the start; so does minus
    // infinity.
    t = std::max(t, 0.0f);
    // For a duration of 2, a time of 5 becomes 1, 4 becomes 2, and 2 itself is left alone.
    if ((sequenceFlags & Flag::Timed) && duration > 0.0f && t > duration) {
        // The remainder of taking the duration off while the time exceeds it, without a loop
        // whose length grows with the time: an exact multiple ends on the duration itself.
        float r = std::fmod(t, duration);
        if (r == 0.0f)
            r = duration;
        t = r;
    }
    currentTime = t;
    RewindChildren(t);
}

void CompositionSequence::rewindToEnd()
{
    CompositionElement::Rewind(effector ? effector->duration : 0.0f);
    if ((sequenceFlags & Flag::Timed) && duration > 0.0f) {
        currentTime = duration;
        RewindChildren(duration);
        return;
    }
    // Untimed: every child goes to its own end, and the sequence's time is the latest of them.
    float end = 0.0f;
    forEachChild([&end](Object* child) {
        // Sequences are tested first because they are composition elements too. Their Rewind()
        // takes the life start off, so it is added back here to compare ends on this clock: a life
        // start of 1 and a child time of 2 count as 3.
        if (auto* sequence = dynamic_cast<CompositionSequence*>(child)) {
            sequence->rewindToEnd();
            float childEnd = sequence->currentTime;
            if (sequence->effector && (sequence->effector->animatorFlags & Animator::HasLifeTime))
                childEnd += sequence->effector->lifeStart;
            end = std::max(end, childEnd);
        } else if (auto* element = dynamic_cast<CompositionElement*>(child)) {
            const float childEnd = element->effector ? element->effector->duration : 0.0f;
            element->Rewind(childEnd);
            end = std::max(end, childEnd);
        }
    });
    currentTime = end;
}

void CompositionSequence::runEndAction()
{
    // Held for the call: the action may clear or replace itself, or destroy the sequence.
    ph::Pointer<InvocationArg<CompositionSequence*>> action = endAction;
    if (action)
        action->invoke(this);
}

bool CompositionSequence::update(float dt)
{
    if (sequenceFlags & Flag::DelayPending) {
        // The step that uses up the delay goes on in full: with 0.5 left and steps of 0.3, the
        // first leaves 0.2 and returns, the second reaches -0.1 and passes on all of its 0.3.
        delay -= dt;
        if (delay > 0.0f)
            return true;
        sequenceFlags &= ~static_cast<std::uint32_t>(Flag::DelayPending);
    }
    // Tested after the delay, so a start delay keeps running down while the sequence is frozen.
    if (sequenceFlags & Flag::Paused)
        return true;
    // The delay above is counted in unscaled time; the clock, the effector and the children get
    // the scaled step.
    if (sequenceFlags & Flag::SpeedSet)
        dt *= speed;
    if (!visible) {
        // An effector with a life window is what shows the sequence again.
        if (effector)
            effector->update(dt);
        return true;
    }
    if (sequenceFlags & Flag::Timed) {
        currentTime += dt;
        if (currentTime > duration) {
            ph::Pointer<CompositionSequence> self(this);
            // Cyclic wins over DestroysOnEnd and runs no end action. The overshoot is dropped:
            // with a duration of 2, a clock at 2.1 restarts at 0, not at 0.1.
            if (sequenceFlags & Flag::Cyclic) {
                RewindChildren(0.0f);
                currentTime = 0.0f;
                Go();
                return true;
            }
            if (sequenceFlags & Flag::DestroysOnEnd) {
                runEndAction();
                return false;
            }
            // Stopping comes before the action, so that an action which calls Play() keeps its new
            // run.
            Stop();
            runEndAction();
            return true;
        }
    }
    return CompositionElement::update(dt);
}

void CompositionSequence::render(int frameStamp)
{
    // One pointer decides both calls, so the clip is reset even if clipping is switched off while
    // the children draw.
    pr::RenderContext* context = isClipping() ? pr::renderContext : nullptr;
    if (context)
        context->setClipRect(clippingRect());
    CompositionElement::render(frameStamp);
    if (context)
        context->resetClipRect();
}

void CompositionSequence::SetBlendColor(unsigned long argb)
{
    SpriteElement::SetBlendColor(argb);
    forEachChild([argb](Object* child) {
        if (auto* sprite = dynamic_cast<SpriteElement*>(child))
            sprite->SetBlendColor(argb);
    });
}

void CompositionSequence::RegisterParentInfo(const ph::string& childName, const ph::string& parentName)
{
    // Just the names are kept, so either child may be added later, up to the call of
    // ResolveParentInformation().
    parentInfos.push_back(ParentInfo{childName, parentName});
}

void CompositionSequence::ResolveParentInformation()
{
    // The lookup returns the first match in list order, so among children of equal name the sort
    // decides which one is linked.
    if (needsSort && activePasses == 0) {
        compactChildren();
        sortChildren();
    }
    for (const ParentInfo& info : parentInfos) {
        Element* child = asElement(GetChildByName(info.childName, false));
        Element* parentElement = asElement(GetChildByName(info.parentName, false));
        if (child && parentElement)
            child->LinkTo(parentElement);
    }
    parentInfos.clear();
}

Element* CompositionSequence::GetElementByName(const ph::string& name) const
{
    return asElement(GetChildByName(name, true));
}

}  // namespace wf
