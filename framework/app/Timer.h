#pragma once
// wf::Timer: a scene object that counts down by the frame time and then fires a callback, once
// or periodically. A timer runs only while the scene tree's update reaches it: a script adds it
// as a child of any composite object, it pauses with its parent, and a one-shot timer that has
// fired asks its parent to remove it.
//
// A callback may change the timer while it fires: a new time to fire or the cyclic flag apply
// at once (a cyclic timer then adds its new period to the remaining time).

#include "framework/app/Invocation.h"
#include "framework/scene/Object.h"
#include "platform/Pointer.h"

struct lua_State;

namespace wf {

class Timer : public Object {
public:
    // Retain the invocation; period = remaining = time; not cyclic.
    Timer(Invocation* invocation, float time);
    // The echo form: the callback receives the timer itself.
    Timer(InvocationArg<Timer*>* echoInvocation, float time);
    ~Timer() override;

    bool update(float dt) override;

    float GetTimeToFire() const { return remaining; }
    // Restarts the countdown with t as the new period.
    void SetTimeToFire(float t) { period = remaining = t; }
    bool isCyclic() const { return cyclic; }
    void setCyclic(bool on) { cyclic = on; }

    bool cyclic = false;
    float period = 0.0f;
    float remaining = 0.0f;
    ph::Pointer<Invocation> invocation;
    ph::Pointer<InvocationArg<Timer*>> echoInvocation;
};

// Registers the Lua class "Timer" (base "Object") and the factories CreateTimer and
// CreateEchoTimer.
bool bindTimer(lua_State* L);

}  // namespace wf
