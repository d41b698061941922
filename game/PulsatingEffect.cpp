/*
 * Scales a widget along a sine wave for a set number of runs or without end. The effect holds the
 * settings and hands a copy to each instance it creates; attach records the widget's scale as the
 * base, and update derives every later scale from that base, so rounding never accumulates. Attach
 * therefore has to succeed before update can change anything.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game/PulsatingEffect.h"

#include "game/HalvexGUIElement.h"
#include "game_framework/NumberArguments.h"
#include "script_api/ScriptArguments.h"

#include <luabind/luabind.hpp>

#include <cmath>

namespace {

// The duration, once both values are known to be finite: a NaN or an infinity would leave the
// widget's scale NaN for good. Checked before the effect takes its id.
float checkedDuration(float amplitude, float duration)
{
    gf::requireFinite("PulsatingEffect", "amplitude", amplitude);
    return gf::requireFinite("PulsatingEffect", "duration", duration);
}

}  // namespace

PulsatingEffect::PulsatingEffect(float amplitude, float duration, int repeatCount, bool looped)
    : GUIEffect(checkedDuration(amplitude, duration), repeatCount, looped), amplitude(amplitude)
{
}

GUIEffectInstance* PulsatingEffect::createInstance()
{
    // Settings are copied here, so a later SetFading affects only instances created afterwards.
    return new PulsatingEffectInstance(this, repeatCount, amplitude, duration, fading, looped);
}

PulsatingEffectInstance::PulsatingEffectInstance(GUIEffect* effect, int repeatCount, float amplitude, float duration,
                                                 bool fading, bool looped)
    : GUIEffectInstance(effect, repeatCount, duration, looped), amplitude(amplitude), fading(fading)
{
}

void PulsatingEffectInstance::restart()
{
    if (target)
        target->setScale(baseScale);
}

void PulsatingEffectInstance::update(float dt)
{
    if (!target)
        return;
    // Past this check duration is positive, and repeatCount is too unless looped, so neither
    // division below can be by zero.
    const bool runs = duration > 0.0f && (looped || repeatCount > 0);
    if (!runs) {
        finish();
        target->setScale(baseScale);
        return;
    }
    time += dt;
    if (time >= duration) {
        if (looped || repeatCount - count > 0) {
            restart();
            ++count;
            // Time beyond the duration is dropped, so the new run begins at sine 0, exactly the
            // base scale.
            time = 0.0f;
        } else {
            finish();
        }
    }
    float a = amplitude;
    // With amplitude 0.2, repeatCount 4 and count 3, this gives 0.2 - 0.2 * 2 / 4 = 0.1.
    if (!looped && fading)
        a = a - a * static_cast<float>(count - 1) / static_cast<float>(repeatCount);
    const float s = a * std::sin(2.0f * 3.1415927f * time / duration);
    target->setScale(ph::Vector<float>(baseScale.x * (1.0f + s), baseScale.y * (1.0f + s)));
}

bool PulsatingEffectInstance::attach(HalvexGUIElement* element)
{
    if (!element)
        return false;
    target = element;
    baseScale = element->getScale();
    return true;
}

bool bindPulsatingEffect(lua_State* L)
{
    using namespace luabind;
    wf::registerScriptArgumentErrors();
    // The base class must already be registered with luabind, so bindGUIEffect has to run first.
    module(L)[
        class_<PulsatingEffect, bases<GUIEffect>, ph::AdoptingHolder>("PulsatingEffect")
            .def(constructor<float, float, int, bool>())
            .def("SetFading", &PulsatingEffect::SetFading)
            .def("IsFading", &PulsatingEffect::IsFading)
    ];
    return true;
}
