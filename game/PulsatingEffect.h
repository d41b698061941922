#pragma once
// The pulsating effect: the widget's scale follows a sine wave, one full wave per run, for a
// number of runs (or for ever), each later run weaker when fading is on.

#include "game/GUIEffect.h"
#include "platform/Vector.h"

class PulsatingEffect : public GUIEffect {
public:
    // Fading is on. A non-finite amplitude or duration is a script error
    // (wf::ScriptArgumentError naming the argument).
    PulsatingEffect(float amplitude, float duration, int repeatCount, bool looped);

    GUIEffectInstance* createInstance() override;

    void SetFading(bool on) { fading = on; }
    bool IsFading() const { return fading; }

    float amplitude;
    bool fading = true;
};

class PulsatingEffectInstance : public GUIEffectInstance {
public:
    PulsatingEffectInstance(GUIEffect* effect, int repeatCount, float amplitude, float duration, bool fading,
                            bool looped);

    // Back to the scale the widget had when the instance was attached.
    void restart() override;
    // Scale = (1 + a * sin(2 pi t / duration)) times the base scale. A duration of 0 or less,
    // or no run at all (a repeat count of 0 or less without looping), gives no pulse: the
    // instance finishes at once.
    void update(float dt) override;
    bool attach(HalvexGUIElement* element) override;

    ph::Vector<float> baseScale{1.0f, 1.0f};
    float amplitude;
    bool fading;
};

// Registers the Lua class "PulsatingEffect" (base "BaseEffect", constructor
// PulsatingEffect(amplitude, duration, repeatCount, looped)). Always true.
bool bindPulsatingEffect(lua_State* L);
