/*
 * Turns a widget event into a running effect and brackets that run. GUIEffect::invoke makes an
 * instance, attaches it to the event's widget, offers it to the effects manager under the effect's
 * id and starts it once accepted. start and finish are a pair: what start suspends, finish
 * releases, and finish may also take the widget out of the scene. Destroying an active instance
 * finishes it first.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game/GUIEffect.h"

#include "framework/scene/CompositeObject.h"
#include "game/CGUIEffectsManager.h"
#include "game/HalvexGUIElement.h"
#include "platform/LogRecord.h"

#include <luabind/luabind.hpp>

#include <cstdint>

// The first effect gets id 0 and the next one 1; destroying an effect does not give its id back.
int GUIEffect::nextId = 0;

namespace {

std::uintptr_t address(const void* object)
{
    return reinterpret_cast<std::uintptr_t>(object);
}

}  // namespace

GUIEffect::GUIEffect(float duration, int repeatCount, bool looped)
    : duration(duration), repeatCount(repeatCount), looped(looped), id(nextId++)
{
    // std::dec ends the hexadecimal output after the address; without it id 10 would be logged as
    // "a".
    PH_LOG(ph::LogTrace) << "+++++ GUIEffect[" << "0x" << std::hex << address(this) << std::dec
                         << "] created id: " << id;
}

GUIEffect::~GUIEffect()
{
    PH_LOG(ph::LogTrace) << "----- GUIEffect[" << "0x" << std::hex << address(this) << std::dec
                         << "] deleted id: " << id;
}

void GUIEffect::invoke(gf::Event* event)
{
    // Keeps this effect alive until the call ends, even if attaching or starting drops the last
    // outside reference.
    ph::Pointer<GUIEffect> keep(this);
    HalvexGUIElement* target = event ? dynamic_cast<HalvexGUIElement*>(event->GetOrigin()) : nullptr;
    if (!target)
        return;
    // Only the manager keeps the instance: one that does not attach, or that the manager does
    // not take (this effect still runs on some widget), goes when this call ends.
    const ph::Pointer<GUIEffectInstance> made = ph::adopt(createInstance());
    if (!made || !made->attach(target))
        return;
    // Starting comes after acceptance: a refused instance stays inactive, so its destructor does
    // not call finish and cannot unsuspend or detach the widget.
    if (CGUIEffectsManager::instance().add(id, made.get()))
        made->start();
}

GUIEffectInstance::GUIEffectInstance(GUIEffect* effect, int repeatCount, float duration, bool looped)
    : duration(duration), looped(looped), repeatCount(repeatCount), effect(effect)
{
}

GUIEffectInstance::~GUIEffectInstance()
{
    // The members are destroyed after this body, so finish can still use target and effect.
    if (active)
        finish();
}

void GUIEffectInstance::start()
{
    restart();
    time = 0.0f;
    ++count;
    if (suspendTarget && target)
        target->SetSuspended(true);
    PH_LOG(ph::LogTrace) << "Effect started";
    active = true;
}

void GUIEffectInstance::finish()
{
    // Mirrors the test in start, so suspendTarget and target must stay the same during a run or
    // the widget's flag is left wrong.
    if (suspendTarget && target)
        target->SetSuspended(false);
    time = duration;
    // Cleared before the removal below, so that if the instance is destroyed as a consequence,
    // finish does not run a second time.
    active = false;
    if (effect && effect->finishAction == "NodeEvent.Detach" && target) {
        // A separate reference keeps the widget valid through Remove, whatever happens to the
        // parent's reference or to target meanwhile.
        const ph::Pointer<HalvexGUIElement> keep = target;
        keep->dead = true;
        if (wf::CompositeObject* owner = keep->Parent())
            owner->Remove(keep.get());
    }
    PH_LOG(ph::LogTrace) << "Effect finished";
}

bool bindGUIEffect(lua_State* L)
{
    using namespace luabind;
    module(L)[
        class_<GUIEffect, bases<ph::RefCounter>, ph::AdoptingHolder>("BaseEffect")
            .def("IsSuspendTarget", &GUIEffect::IsSuspendTarget)
            .def("GetDuration", &GUIEffect::GetDuration)
            .def("GetRepeatCount", &GUIEffect::GetRepeatCount)
            .def("IsLooped", &GUIEffect::IsLooped)
    ];
    return true;
}
