#include "framework/app/Timer.h"

namespace wf {

Timer::Timer(Invocation* invocation, float time)
    : period(time), remaining(time), invocation(ph::retain(invocation))
{
}

Timer::Timer(InvocationArg<Timer*>* echoInvocation, float time)
    : period(time), remaining(time), echoInvocation(ph::retain(echoInvocation))
{
}

Timer::~Timer()
{
    invocation = nullptr;
    echoInvocation = nullptr;
}

bool Timer::update(float dt)
{
    remaining -= dt;
    if (remaining > 0.0f)
        return !dead;

    // A callback may take the timer out of the tree (Destroy, Detach) or replace nothing but
    // its last holder: keep both alive until this update is over.
    ph::Pointer<Timer> keep = ph::retain(this);
    if (invocation) {
        ph::Pointer<Invocation> call = invocation;
        call->invoke();
    }
    if (echoInvocation) {
        ph::Pointer<InvocationArg<Timer*>> call = echoInvocation;
        call->invoke(this);
    }

    if (cyclic) {
        // Once per update: a frame longer than the period fires once, and the next update
        // fires again.
        remaining += period;
        return !dead;
    }
    return false;
}

}  // namespace wf
