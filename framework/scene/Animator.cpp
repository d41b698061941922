/*
 * Plays keyframe tracks onto an element's properties. SetKey gathers keys, Play sorts them and
 * puts the element on its first or last pose, and each update then runs through advance, which
 * moves currentTime and hands it to applyTrack, where evaluate interpolates and the bound setter
 * writes the value. Setters are bound in onAttached, so without an element as parent the keys
 * drive nothing. Adding keys after Play leaves them unsorted until the next Play. Stopping,
 * rewinding and wrapping all go through SetToStart and SetToFinish.
 */
#include "framework/app/LuaPointer.h"

#include "framework/scene/Animator.h"

#include "framework/scene/CompositeObject.h"
#include "framework/scene/Element.h"
#include "platform/LogRecord.h"

#include <luabind/luabind.hpp>

#include <algorithm>
#include <cmath>

namespace wf {

namespace {

typedef void (Element::*ElementSetter)(float);

// Indexed by trace id - 1, so the order must follow AnimationTraceID exactly: id 3 (Angle) takes
// entry 2, SetAngle.
const ElementSetter trackSetters[Animator::TrackCount] = {
    &Element::SetX,     &Element::SetY,      &Element::SetAngle,  &Element::SetOpacity,
    &Element::SetScale, &Element::SetScaleX, &Element::SetScaleY,
};

bool validTrace(int traceId)
{
    return traceId >= 1 && traceId <= Animator::TrackCount;
}

}  // namespace

Animator::Animator()
{
    paused = true;
    visible = false;
}

Animator::~Animator() = default;

void Animator::onAttached()
{
    // Runs again on a later attach, so moving the animator to another parent rebinds all the
    // tracks; a parent that is not an element clears them.
    Element* target = asElement(parent);
    element = target;
    for (int i = 0; i < TrackCount; ++i) {
        if (target)
            tracks[i].setter = InvocationImplArg<Element, float>::create(target, trackSetters[i]);
        else
            tracks[i].setter.reset();
    }
}

void Animator::setFPS(float fps)
{
    // 25 fps gives a step of 0.04 s. Without this call frameStep stays 0 and nothing is throttled.
    frameStep = 1.0f / fps;
}

void Animator::SetKey(int traceId, float time, float value)
{
    if (!validTrace(traceId))
        return;
    KeyTrack& t = tracks[traceId - 1];
    t.maxTime = std::max(t.maxTime, time);
    t.minTime = std::min(t.minTime, time);
    // Keys are appended in call order; the flag leaves the sorting to Play, so a long list is
    // sorted once and not on each insertion.
    t.keys.push_back(Key{time, value});
    t.count = static_cast<unsigned>(t.keys.size());
    t.unsorted = true;
    // The duration only grows here. To end before the last key, call SetAnimationTime after the
    // keys are set, or a later key stretches it again.
    duration = std::max(duration, time);
}

void Animator::reserve(int traceId, int count)
{
    if (!validTrace(traceId) || count < 0)
        return;
    tracks[traceId - 1].keys.reserve(static_cast<std::size_t>(count));
}

// Setters, duration and life window are kept, so shorter keys added afterwards still play over the
// old duration.
void Animator::EraseAllKeys()
{
    for (KeyTrack& t : tracks) {
        t.keys.clear();
        t.unsorted = false;
        t.minTime = FLT_MAX;
        t.maxTime = 0.0f;
        t.count = 0;
        t.cursor = 0;
    }
}

void Animator::Play()
{
    if (!parent)
        return;
    for (KeyTrack& t : tracks) {
        if (t.count > 0 && t.unsorted) {
            // A stable sort keeps keys of equal time in the order they were added. Such a pair
            // makes a jump: the curve arrives at the first value and leaves from the second.
            std::stable_sort(t.keys.begin(), t.keys.end(),
                             [](const Key& a, const Key& b) { return a.time < b.time; });
            t.unsorted = false;
        }
    }
    // Both calls end in Stop(), so Go() has to come after them.
    if (mode & Reverse)
        SetToFinish();
    else
        SetToStart();
    Go();
}

// Play poses the element at once, so it already shows the starting values while update waits out
// the delay.
void Animator::PlayAt(float delay)
{
    animatorFlags |= DelayPending;
    startDelay = delay;
    Play();
}

void Animator::SetLifeTime(float start, float end)
{
    animatorFlags |= HasLifeTime;
    lifeStart = start;
    lifeEnd = end;
    // Stretches the timeline to cover the window: with keys ending at 1 and a window of 0 to 3,
    // time runs on to 3 while the element holds its last values.
    duration = std::max(duration, end);
}

void Animator::SetToStart()
{
    for (KeyTrack& t : tracks) {
        if (t.count > 0) {
            t.cursor = 0;
            // A track whose first key lies at 0.5 starts on that key's value; one with keys from
            // -1 starts on its value at time 0.
            applyTrack(t, std::max(t.minTime, 0.0f));
        }
    }
    currentTime = 0.0f;
    accumulator = 0.0f;
    Stop();
    applyLifeWindow();
}

void Animator::SetToFinish()
{
    for (KeyTrack& t : tracks) {
        if (t.count > 0) {
            t.cursor = t.count - 1;
            // With keys up to 2 but a duration of 1, the finish pose is the value at 1, not the
            // last key.
            applyTrack(t, std::min(t.maxTime, duration));
        }
    }
    currentTime = duration;
    accumulator = 0.0f;
    Stop();
    applyLifeWindow();
}

// Keys of a track move together, so their order holds and no new sort is needed. Empty tracks keep
// their initial limits. The current time and the life window are not moved.
void Animator::Shift(float dt)
{
    for (KeyTrack& t : tracks) {
        if (t.count == 0)
            continue;
        for (Key& k : t.keys)
            k.time += dt;
        t.minTime += dt;
        t.maxTime += dt;
    }
    duration += dt;
}

// Both ends of the window are inclusive. Update passes test paused and not visible, so a hidden
// element's animator keeps running and can show it again.
void Animator::applyLifeWindow()
{
    if ((animatorFlags & HasLifeTime) && parent)
        parent->visible = lifeStart <= currentTime && currentTime <= lifeEnd;
}

bool Animator::update(float dt)
{
    if (animatorFlags & DelayPending) {
        // The update that uses up the delay advances by its whole dt: a delay of 0.1 with steps of
        // 0.06 waits once, then moves on by 0.06.
        startDelay -= dt;
        if (startDelay > 0.0f)
            return !dead;
        animatorFlags &= ~static_cast<std::uint32_t>(DelayPending);
    }
    advance(dt);
    applyLifeWindow();
    return !dead;
}

void Animator::advance(float dt)
{
    if (!parent)
        return;
    accumulator += dt;
    if (accumulator < frameStep)
        return;
    // The whole gathered time is used, so throttling loses none: with a frameStep of 0.04 and
    // updates of 0.016, the third one advances by 0.048.
    const float step = accumulator;
    accumulator = 0.0f;

    if (!(mode & Reverse)) {
        currentTime += step;
        // Landing exactly on the duration is still a normal step. Past it the overshoot is
        // dropped: with a duration of 1, a looping animator reaching 1.03 restarts at 0, not 0.03.
        if (currentTime > duration) {
            if (mode & PingPong) {
                // Assigning the mode outright turns the direction and clears other bits, such as
                // Loop. The pose call stops the animator, so Go() must follow to keep it running.
                mode = Reverse | PingPong;
                SetToFinish();
                Go();
            } else if (mode & Loop) {
                SetToStart();
                Go();
            } else {
                SetToFinish();
            }
        } else {
            applyAll(currentTime);
        }
    } else {
        currentTime -= step;
        if (currentTime < 0.0f) {
            if (mode & PingPong) {
                mode = PingPong;
                SetToStart();
                Go();
            } else if (mode & Loop) {
                SetToFinish();
                Go();
            } else {
                SetToStart();
            }
        } else {
            applyAll(currentTime);
        }
    }
}

void Animator::seek(float time)
{
    float t = time > 0.0f ? time : 0.0f;  // also NaN -> 0
    if (std::isinf(t)) {
        // No remainder exists: an endless time goes to the end, whatever the mode.
        t = duration;
    } else if ((mode & Loop) && duration > 0.0f) {
        // Same result as subtracting the duration while t exceeds it, without the loop: an
        // exact multiple ends on the duration itself, not on 0.
        if (t > duration) {
            // With a duration of 2, time 5 becomes 1 and time 4 becomes 2.
            float r = std::fmod(t, duration);
            if (r == 0.0f)
                r = duration;
            t = r;
        }
    } else if ((mode & PingPong) && duration > 0.0f) {
        if (t > duration) {
            float r = std::fmod(t, duration);
            if (r == 0.0f)
                r = duration;
            // Each duration taken off flips the direction once.
            const double flips = std::round((static_cast<double>(t) - r) / duration);
            // With a duration of 2, time 5 leaves r = 1 after two flips and keeps the direction;
            // time 4 leaves r = 2 after one flip and turns it.
            if (std::fmod(flips, 2.0) == 1.0)
                mode = (mode & Reverse) ? PingPong : (PingPong | Reverse);
            else if (flips >= 2.0)
                mode = (mode & Reverse) ? (PingPong | Reverse) : PingPong;
            t = r;
        }
    } else {
        t = std::min(t, duration);
    }

    for (KeyTrack& k : tracks) {
        if (k.count > 0)
            applyTrack(k, std::min(std::max(t, k.minTime), k.maxTime));
    }
    currentTime = t;
    accumulator = 0.0f;
    applyLifeWindow();
}

void Animator::applyAll(float t)
{
    for (KeyTrack& k : tracks) {
        if (k.count > 0)
            applyTrack(k, t);
    }
}

void Animator::applyTrack(KeyTrack& track, float t)
{
    float value;
    if (!evaluate(track, t, value))
        return;
    // The element is held weakly: a destroyed element is simply not driven any more.
    if (track.setter && element.get())
        track.setter->invoke(value);
}

// The cursor remembers the segment used last, so steady playback in either direction moves it by
// few steps instead of searching the list. It is only a hint: any starting value is clamped and
// walked to the right place.
bool Animator::evaluate(KeyTrack& track, float t, float& value)
{
    const unsigned count = static_cast<unsigned>(track.keys.size());
    if (count == 0)
        return false;
    const std::vector<Key>& keys = track.keys;
    if (t >= track.maxTime) {
        track.cursor = count - 1;
        value = keys[count - 1].value;
        return true;
    }
    if (t <= track.minTime) {
        track.cursor = 0;
        value = keys[0].value;
        return true;
    }
    // With one key, count - 2 below would wrap round to a huge unsigned index.
    if (count == 1) {
        value = keys[0].value;
        return true;
    }
    // Keys added since the last sort may break the order: every step stays inside the list.
    unsigned c = std::min(track.cursor, count - 2);
    while (c > 0 && keys[c].time > t)
        --c;
    while (c + 2 < count && keys[c + 1].time < t)
        ++c;
    track.cursor = c;
    const Key& k0 = keys[c];
    const Key& k1 = keys[c + 1];
    const float span = k1.time - k0.time;
    // Two keys at the same time would divide by zero; the one earlier in the list gives the value.
    if (span == 0.0f) {
        value = k0.value;
        return true;
    }
    // Keys (0, 10) and (2, 20) at t = 0.5 give 10 + 0.25 * 10 = 12.5.
    value = k0.value + (t - k0.time) / span * (k1.value - k0.value);
    return true;
}

void MakePositionKeysBySpline(Animator* animator, const ph::Vector<float>& p0, const ph::Vector<float>& p1,
                              const ph::Vector<float>& p3, const ph::Vector<float>& p2, int steps,
                              float timeScale, float timeOffset)
{
    if (!animator)
        return;
    if (steps < 0) {
        PH_LOG(ph::LogError) << "MakePositionKeysBySpline: negative step count " << steps;
        return;
    }
    // Zero steps make this infinite, but the loop then runs once, at t = 0, and sets a single key
    // on p0.
    const float s = static_cast<float>(1.0 / static_cast<double>(steps));
    float t = 0.0f;
    // The weights are those of a cubic Bezier curve, at t = 0.5: 0.125, 0.375, 0.375, 0.125. Four
    // steps with scale 2 and offset 1 give keys at 1, 1.5, 2, 2.5 and 3, added to those already on
    // the tracks.
    for (int i = 0; i <= steps; ++i) {
        const float u = 1.0f - t;
        const float w0 = u * u * u;
        const float w1 = 3.0f * t * u * u;
        const float w2 = 3.0f * t * t * u;
        const float w3 = t * t * t;
        const float x = w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x;
        const float y = w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y;
        const float keyTime = t * timeScale + timeOffset;
        animator->SetKey(PositionX, keyTime, x);
        animator->SetKey(PositionY, keyTime, y);
        t += s;
    }
}

Animator* CreateAnimator()
{
    // The caller owns no reference: the animator must be added to a parent or otherwise held
    // before the pool drains.
    return ph::autorelease(new Animator);
}

void bindAnimator(lua_State* L)
{
    using namespace luabind;
    // The mode and trace enums are not registered here, so scripts pass plain numbers: SetMode(9)
    // is ping-pong starting in reverse.
    module(L)[
        class_<Animator, bases<Object>, LuaHolder>("Animator")
            .def(constructor<>())
            .def("setFPS", &Animator::setFPS)
            .def("SetMode", &Animator::SetMode)
            .def("SetKey", &Animator::SetKey)
            .def("Play", &Animator::Play)
            .def("PlayAt", &Animator::PlayAt)
            .def("SetLifeTime", &Animator::SetLifeTime)
            .def("SetAnimationTime", &Animator::SetAnimationTime)
            .def("SetToStart", &Animator::SetToStart)
            .def("SetToFinish", &Animator::SetToFinish)
            .def("Shift", &Animator::Shift)
            .def("reserve", &Animator::reserve)
            .def("EraseAllKeys", &Animator::EraseAllKeys),
        def("CreateAnimator", &CreateAnimator),
        def("MakePositionKeysBySpline", &MakePositionKeysBySpline)
    ];
}

}  // namespace wf
