#pragma once
// wf::CompositionSequence: a composition element that runs the composition elements among its
// children on a common clock: a start delay, a speed factor, an optional duration after which
// the run starts again (cyclic) or ends (end action, then the sequence stops or leaves the
// tree), pause and resume, rewinding of all children to a time, parent links between children
// declared by name, and an optional clip rectangle.
//
// A new sequence is paused (it does nothing until Play), untimed, leaves the tree when a timed
// run ends and has no animation of its own.

#include "framework/app/Invocation.h"
#include "framework/scene/CompositionElement.h"
#include "platform/Pointer.h"
#include "platform/String.h"
#include "render/RenderClipper.h"

#include <cstdint>
#include <vector>

namespace wf {

class Element;

class CompositionSequence : public CompositionElement, public pr::RenderClipper {
public:
    // The bits of sequenceFlags (in a scope of their own: DestroysOnEnd is also a method).
    struct Flag {
        enum : std::uint32_t {
            SpeedSet = 1,
            Timed = 2,
            Cyclic = 4,
            DelayPending = 8,
            DestroysOnEnd = 16,
            Paused = 32,
        };
    };

    struct ParentInfo {
        ph::string childName;
        ph::string parentName;
    };

    CompositionSequence();
    ~CompositionSequence() override;

    // Nothing moves while a start delay is left or the sequence is frozen. A timed run that
    // passes its duration starts again (cyclic) or ends; false then asks the parent to remove
    // the sequence (DestroysOnEnd).
    bool update(float dt) override;
    // Draws the children inside the clip rectangle while clipping is on. The rectangle is in
    // screen coordinates and the clip is reset to the whole target afterwards, so an enclosing
    // sequence's clip is not restored.
    void render(int frameStamp) override;
    // Tints the sequence and every sprite child, nested sequences passing it on.
    void SetBlendColor(unsigned long argb) override;
    void Rewind(bool toEnd) override;
    // The time is taken relative to the effector's life window and wrapped into the duration
    // of a timed run (as a remainder, so any time takes the same few steps) before the children
    // are rewound to it. Infinity and NaN rewind to the end: the duration of a timed run, else
    // each child's own end.
    void Rewind(float time) override;

    // Rewinds to 0 and runs. A frozen sequence stays frozen (at its start) until Resume.
    void Play();
    void PlayAt(float delay);
    void Pause() { sequenceFlags |= Flag::Paused; }
    // Unfreezes a paused sequence; any other sequence restarts as with Play.
    void Resume();
    bool IsPaused() const { return (sequenceFlags & Flag::Paused) != 0; }

    void SetDuration(float seconds);
    void SetZeroDuration();
    float GetDuration() const { return duration; }
    void SetSpeed(float factor);
    float GetSpeed() const { return speed; }
    void SetCyclic(bool on) { setFlag(Flag::Cyclic, on); }
    bool IsCyclic() const { return (sequenceFlags & Flag::Cyclic) != 0; }
    void SetDestroysOnEnd(bool on) { setFlag(Flag::DestroysOnEnd, on); }
    bool DestroysOnEnd() const { return (sequenceFlags & Flag::DestroysOnEnd) != 0; }
    float GetCurrentTime() const { return currentTime; }
    void ClearEndAction() { endAction.reset(); }

    // The same Rewind on every direct child that is a composition element, in list order.
    void RewindChildren(bool toEnd);
    void RewindChildren(float time);
    // Lengthens the children's effector timelines to the duration of a timed run, so that they
    // do not stop before the sequence does.
    void extendChildDurations();

    // Links made by ResolveParentInformation between direct children found by name.
    void RegisterParentInfo(const ph::string& childName, const ph::string& parentName);
    // Makes the registered links (pairs with a missing name are skipped) and forgets them.
    void ResolveParentInformation();

    // Searches the whole subtree; objects that are not elements count as not found.
    Element* GetElementByName(const ph::string& name) const;
    void AddElement(CompositionElement* element) { Add(element); }

    std::uint32_t sequenceFlags = Flag::DestroysOnEnd;
    std::vector<ParentInfo> parentInfos;
    float duration = 1.0f;
    float currentTime = 0.0f;
    float speed = 1.0f;
    float delay = 0.0f;
    // Called with the sequence when a timed run ends.
    ph::Pointer<InvocationArg<CompositionSequence*>> endAction;

private:
    void rewindToEnd();
    void setFlag(std::uint32_t flag, bool on);
    void runEndAction();
    template <class F>
    void forEachChild(F&& apply);
};

}  // namespace wf
