#pragma once
// GUI effects: small reusable animations that a script attaches to a game widget for an event
// type (HalvexGUIElement::SetEffect). When the widget dispatches an event of that type, the
// effect starts a running instance on it; the effects manager advances the running instances
// once per frame.
//
// GUIEffect is an event listener; GUIEffectInstance is one run of an effect on one widget.

#include "framework/app/LuaPointer.h"
#include "framework/app/Invocation.h"
#include "game_framework/Event.h"
#include "platform/Pointer.h"
#include "platform/RefCounter.h"
#include "platform/String.h"

struct lua_State;

class HalvexGUIElement;
class GUIEffectInstance;

namespace ph {

// The holder of script-built effects: it takes over the creation reference, so the effect
// belongs to the script until the script value is collected; a widget that listens with the
// effect keeps it alive with its own reference.
class AdoptingHolder : public Pointer<RefCounter> {
public:
    AdoptingHolder() = default;
    explicit AdoptingHolder(RefCounter* object) : Pointer<RefCounter>(object, adoptRef) {}
};

}  // namespace ph

class GUIEffect : public wf::InvocationArg<gf::Event*> {
public:
    // Takes the next id of the process-wide counter. Trace record "+++++ GUIEffect[...]".
    GUIEffect(float duration, int repeatCount, bool looped);
    // Trace record "----- GUIEffect[...]".
    ~GUIEffect() override;

    // Starts a new instance on the widget that dispatched the event (nothing for any other
    // origin); the effects manager keeps it while it runs.
    void invoke(gf::Event* event) override;
    // A new instance (count 1, the caller's).
    virtual GUIEffectInstance* createInstance() = 0;

    bool IsSuspendTarget() const { return suspendTarget; }
    float GetDuration() const { return duration; }
    // -1 for a looped effect.
    int GetRepeatCount() const { return looped ? -1 : repeatCount; }
    bool IsLooped() const { return looped; }

    static int nextId;

    bool suspendTarget = false;
    float duration;
    int repeatCount;
    bool looped;
    int id;
    // "NodeEvent.Detach": a finished instance takes its widget out of the scene.
    ph::string finishAction;
};

class GUIEffectInstance : public ph::RefCounter {
public:
    GUIEffectInstance(GUIEffect* effect, int repeatCount, float duration, bool looped);
    // Finishes a running instance, then lets go of the effect and the target.
    ~GUIEffectInstance() override;

    virtual void restart() = 0;
    virtual void update(float dt) = 0;
    // Binds the instance to a widget; false when it cannot run on it.
    virtual bool attach(HalvexGUIElement* element) = 0;

    void start();
    void finish();
    bool isActive() const { return active; }

    float duration;
    float time = 0.0f;
    bool looped;
    int repeatCount;
    int count = 0;
    bool suspendTarget = false;
    bool active = false;
    ph::Pointer<HalvexGUIElement> target;
    ph::Pointer<GUIEffect> effect;
};

// Registers the Lua class "BaseEffect" (no constructor). Always true.
bool bindGUIEffect(lua_State* L);
