#pragma once
// wf::Animator: the keyframe animator of the scene. Attached as a child of the element it
// animates, it drives up to seven of the element's properties from time-stamped keys with
// linear interpolation, with a start delay, a frame-rate throttle, play-once, reverse, loop and
// ping-pong modes, and a life window that shows the element only during part of the timeline.
//
// A new animator is paused (its parent's update pass skips it until Play) and invisible. The
// element is held weakly: once it is gone the setters do nothing.

#include "framework/app/Invocation.h"
#include "framework/scene/Object.h"
#include "framework/scene/WeakPointer.h"
#include "platform/Pointer.h"
#include "platform/Vector.h"

#include <cfloat>
#include <cstdint>
#include <vector>

struct lua_State;

namespace wf {

class Element;

// A track; the value - 1 is the track index.
enum AnimationTraceID : int {
    PositionX = 1,  // SetX
    PositionY = 2,  // SetY
    Angle = 3,      // SetAngle (radians)
    Opacity = 4,    // SetOpacity
    Scale = 5,      // SetScale (both axes)
    ScaleX = 6,     // SetScaleX
    ScaleY = 7,     // SetScaleY
};

class Animator : public Object {
public:
    enum PlayMode : int {
        Reverse = 1,
        Loop = 4,
        PingPong = 8,
    };
    enum : std::uint32_t {
        DelayPending = 1,
        HasLifeTime = 2,
    };
    static constexpr int TrackCount = 7;

    struct Key {
        float time;
        float value;
    };

    struct KeyTrack {
        bool unsorted = false;
        float minTime = FLT_MAX;
        float maxTime = 0.0f;
        unsigned count = 0;
        unsigned cursor = 0;
        std::vector<Key> keys;
        ph::Pointer<InvocationArg<float>> setter;
    };

    Animator();
    ~Animator() override;

    bool update(float dt) override;
    // Binds the setters to the new parent when it is an element.
    void onAttached() override;

    // frameStep = 1 / fps: the animator advances only once that much time has gathered.
    void setFPS(float fps);
    void SetMode(int newMode) { mode = newMode; }
    int GetMode() const { return mode; }
    // Ids outside 1..7 are ignored.
    void SetKey(int traceId, float time, float value);
    // From the start (the end in Reverse mode); nothing without a parent.
    void Play();
    void PlayAt(float delay);
    void SetLifeTime(float start, float end);
    void SetAnimationTime(float seconds) { duration = seconds; }
    float GetAnimationTime() const { return duration; }
    void SetToStart();
    void SetToFinish();
    void Shift(float dt);
    // Room for count keys; an id outside 1..7 or a negative count is refused.
    void reserve(int traceId, int count);
    void EraseAllKeys();
    // Jumps to a time of the timeline (wrapping in the Loop and PingPong modes) without
    // changing the pause state.
    void seek(float time);

    float getCurrentTime() const { return currentTime; }
    const KeyTrack& track(int traceId) const { return tracks[traceId - 1]; }
    // The element the setters drive, or null.
    Element* boundElement() const { return element.get(); }

    std::uint32_t animatorFlags = 0;
    float duration = 0.0f;
    float currentTime = 0.0f;
    float accumulator = 0.0f;
    float frameStep = 0.0f;
    float startDelay = 0.0f;
    float lifeStart = 0.0f;
    float lifeEnd = 0.0f;
    int mode = 0;
    KeyTrack tracks[TrackCount];

private:
    void advance(float dt);
    void applyLifeWindow();
    void applyTrack(KeyTrack& track, float t);
    void applyAll(float t);
    static bool evaluate(KeyTrack& track, float t, float& value);

    WeakPointer<Element> element;
};

// Keys on tracks 1 and 2 along the cubic Bezier curve p0, p1, p2, p3, at steps + 1 evenly spaced
// parameters; key time = t * timeScale + timeOffset. Note the argument order: the third point
// is the end point and the fourth the second control point. A null animator or a negative
// step count does nothing.
void MakePositionKeysBySpline(Animator* animator, const ph::Vector<float>& p0, const ph::Vector<float>& p1,
                              const ph::Vector<float>& p3, const ph::Vector<float>& p2, int steps,
                              float timeScale, float timeOffset);

// A new animator handed to the current autorelease pool.
Animator* CreateAnimator();

// Registers the Lua class "Animator" (base "Object", which must be registered already) and
// the globals CreateAnimator and MakePositionKeysBySpline.
void bindAnimator(lua_State* L);

}  // namespace wf
