// GUI effects on the game's widgets: the pulsating effect's scale over its runs, triggers while
// it runs and after it has finished, and the manager that the application drives each frame.

#include "WidgetFixture.h"

#include "game/GUIEffect.h"
#include "game/PulsatingEffect.h"
#include "game/SimpleLabel.h"
#include "game_framework/Event.h"

#include <cmath>
#include <string>

namespace {

using EffectTest = gametest::WidgetFixture;

// Drives pulsating effects with real label events and fixed time steps, then reads back the
// label's scale and the number of running effects. Most tests attach an effect with SetEffect,
// fire its event type through trigger() and advance time with frame(); the last one does the same
// from Lua and follows the effect's reference count. Running effects are counted in the shared
// CGUIEffectsManager, so the exact sizes expected here hold only if it is empty when a test
// begins.
class Widget {
public:
    explicit Widget(HalvexApp* app) : label(ph::adopt(new SimpleLabel("pulse")))
    {
        app->Add(label.get());
    }
    void trigger(const char* type = "hover")
    {
        // The event is autoreleased, so a pool of its own lets it go as soon as the dispatch is
        // over.
        ph::AutoreleasePool step;
        label->dispatchEvent(ph::autorelease(new gf::Event(type)));
    }
    ph::Pointer<SimpleLabel> label;
};

TEST_F(EffectTest, APulseFadesOverItsRunsAndEndsAtTheBaseScale)
{
    Widget w(app);
    // A base other than 1 shows that the pulse multiplies the widget's own scale: a factor of 1.2
    // must give 2.4.
    w.label->SetScale(2);
    const ph::Pointer<PulsatingEffect> effect = ph::adopt(new PulsatingEffect(0.2f, 1.0f, 3, false));
    w.label->SetEffect("hover", effect.get());
    w.trigger();
    EXPECT_EQ(CGUIEffectsManager::instance().size(), 1u);
    // The trigger alone leaves the scale as it was; only frames move it.
    EXPECT_EQ(w.label->GetScaleX(), 2.0f);

    // Quarter steps: the peak of run n is 1 + 0.2 * (1 - (n - 1) / 3).
    struct Step {
        // Counted from the trigger, not from the previous entry.
        int quarters;
        float factor;
    };
    // Entry 5 is the first quarter of run 2: 1 + 0.2 * (1 - 1/3) = 1.1333, so the label's scale is
    // 2.2667. Entry 7 is the trough of the same run, 0.8667.
    const Step steps[] = {{1, 1.2f}, {2, 1.0f}, {3, 0.8f}, {4, 1.0f}, {5, 1.0f + 0.2f * 2 / 3},
                          {7, 1.0f - 0.2f * 2 / 3}, {9, 1.0f + 0.2f / 3}, {11, 1.0f - 0.2f / 3}};
    // Carried across the entries, so going from 5 to 7 runs just two more frames.
    int done = 0;
    for (const Step& s : steps) {
        for (; done < s.quarters; ++done)
            frame(0.25f);
        EXPECT_NEAR(w.label->GetScaleX(), 2.0f * s.factor, 1e-4f) << s.quarters;
        EXPECT_EQ(w.label->GetScaleY(), w.label->GetScaleX());
    }
    // The twelfth quarter completes the third run of one second.
    frame(0.25f);
    EXPECT_NEAR(w.label->GetScaleX(), 2.0f, 1e-5f);
    EXPECT_EQ(CGUIEffectsManager::instance().size(), 0u);
    frame(0.25f);
    EXPECT_NEAR(w.label->GetScaleX(), 2.0f, 1e-5f);
}

TEST_F(EffectTest, ATriggerWhileTheEffectRunsIsIgnoredAndOneAfterItEndsPulsesAgain)
{
    Widget w(app);
    const ph::Pointer<PulsatingEffect> effect = ph::adopt(new PulsatingEffect(0.5f, 1.0f, 1, false));
    w.label->SetEffect("hover", effect.get());
    w.trigger();
    frame(0.25f);
    EXPECT_NEAR(w.label->GetScaleX(), 1.5f, 1e-4f);
    // A restart here would put the next frame at the peak of 1.5 again instead of at 1.0, the
    // middle of the run.
    w.trigger();
    EXPECT_EQ(CGUIEffectsManager::instance().size(), 1u);
    frame(0.25f);
    EXPECT_NEAR(w.label->GetScaleX(), 1.0f, 1e-4f);  // the first run goes on
    // 0.25 + 0.25 + 0.5 makes up the whole second of the single run.
    frame(0.5f);
    EXPECT_EQ(CGUIEffectsManager::instance().size(), 0u);
    w.trigger();
    frame(0.25f);
    EXPECT_NEAR(w.label->GetScaleX(), 1.5f, 1e-4f);

    // Another event type, or an origin that is not a game widget, starts nothing more.
    w.trigger("other");
    gf::EventDispatcher plain;
    plain.addEventListener("hover", effect.get());
    {
        ph::AutoreleasePool step;
        plain.dispatchEvent(ph::autorelease(new gf::Event("hover")));
    }
    // The one entry is the pulse triggered again above, only a quarter into its run.
    EXPECT_EQ(CGUIEffectsManager::instance().size(), 1u);
}

TEST_F(EffectTest, TheSameEffectTwiceForOneTypeIsInvokedTwiceButRunsOnce)
{
    Widget w(app);
    const ph::Pointer<PulsatingEffect> effect = ph::adopt(new PulsatingEffect(0.5f, 1.0f, 1, true));
    w.label->SetEffect("hover", effect.get());
    w.label->SetEffect("hover", effect.get());
    // A null effect adds no listener and does not clear the two already there.
    w.label->SetEffect("hover", nullptr);
    EXPECT_EQ(w.label->listeners["hover"].size(), 2u);
    w.trigger();
    EXPECT_EQ(CGUIEffectsManager::instance().size(), 1u);
    // Looped: it never ends by itself; the application's shutdown empties the manager.
    frame(5.25f);
    // More than five runs' time has passed, although the repeat count given was 1.
    EXPECT_EQ(CGUIEffectsManager::instance().size(), 1u);
}

TEST_F(EffectTest, ZeroDurationsAndRepeatCountsGiveNoPulse)
{
    Widget w(app);
    const ph::Pointer<PulsatingEffect> zeroTime = ph::adopt(new PulsatingEffect(0.5f, 0.0f, 2, false));
    const ph::Pointer<PulsatingEffect> noRuns = ph::adopt(new PulsatingEffect(0.5f, 1.0f, 0, false));
    w.label->SetEffect("a", zeroTime.get());
    w.label->SetEffect("b", noRuns.get());
    for (const char* type : {"a", "b"}) {
        w.trigger(type);
        frame(0.25f);
        EXPECT_EQ(w.label->GetScaleX(), 1.0f) << type;
        // Read only after a frame, so this holds whether the effect never starts or is dropped on
        // its first update.
        EXPECT_EQ(CGUIEffectsManager::instance().size(), 0u) << type;
    }
}

TEST_F(EffectTest, ScriptsBuildEffectsThatTheirWidgetsKeep)
{
    // The effect and the widget are Lua globals, so that C++ can fetch the effect and the next
    // chunk can drop both. A looped effect reports -1 whatever count it was built with.
    ASSERT_TRUE(run(R"(
        local looped = PulsatingEffect(0.2, 1.0, 3, true)
        assert(looped:GetRepeatCount() == -1 and looped:IsLooped())
        effect = PulsatingEffect(0.2, 1.5, 3, false)
        assert(effect:GetRepeatCount() == 3 and effect:GetDuration() == 1.5)
        assert(effect:IsFading() and not effect:IsSuspendTarget())
        effect:SetFading(false)
        assert(not effect:IsFading())
        widget = CreateSimpleLabel('w')
        GetApplication():Add(widget)
        widget:SetEffect('hover', effect)
    )"));
    GUIEffect* effect = luabind::object_cast<GUIEffect*>(luabind::globals(L)["effect"]);
    ASSERT_NE(effect, nullptr);
    // The script's reference and the widget's.
    EXPECT_EQ(effect->refCount(), 2);
    // Keeps the effect alive for the count below even if the widget failed to hold it.
    const ph::Pointer<GUIEffect> watch(effect);
    // The event is dispatched before the widget's variable is cleared, so an instance is already
    // running when the script lets go.
    ASSERT_TRUE(run("effect = nil widget:dispatchEvent(Event('hover'):Autorelease()) widget = nil"));
    // Lua finalizes a userdata in one cycle and frees it in a later one, hence two full
    // collections.
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    // The widget's reference, the running instance's and this test's.
    EXPECT_EQ(effect->refCount(), 3);
    frame(0.375f);  // a quarter of the run: the peak
    auto* widget = dynamic_cast<SimpleLabel*>(app->GetChildByName("w", false));
    ASSERT_NE(widget, nullptr);
    // The first run has the full 0.2 with or without fading, so SetFading(false) makes no
    // difference to this value.
    EXPECT_NEAR(widget->GetScaleX(), 1.2f, 1e-4f);
}

// A pulse of NaN or infinite amplitude or duration would leave its widget at a NaN scale for
// good: the script error names the argument, and no effect is made (no id is taken).
TEST_F(EffectTest, NonFiniteAmplitudesAndDurationsAreScriptErrors)
{
    const struct {
        const char* code;
        const char* message;
    } cases[] = {
        {"PulsatingEffect(0/0, 1, 2, false)", "bad argument 'amplitude' to 'PulsatingEffect' (finite number expected, got nan)"},
        {"PulsatingEffect(1/0, 1, 2, false)", "bad argument 'amplitude' to 'PulsatingEffect' (finite number expected, got inf)"},
        {"PulsatingEffect(-1/0, 1, 2, true)", "bad argument 'amplitude' to 'PulsatingEffect' (finite number expected, got -inf)"},
        {"PulsatingEffect(0.2, 0/0, 2, false)", "bad argument 'duration' to 'PulsatingEffect' (finite number expected, got nan)"},
        {"PulsatingEffect(0.2, 1/0, 2, false)", "bad argument 'duration' to 'PulsatingEffect' (finite number expected, got inf)"},
        {"PulsatingEffect(0.2, -1/0, 2, true)", "bad argument 'duration' to 'PulsatingEffect' (finite number expected, got -inf)"},
    };
    const int ids = GUIEffect::nextId;
    for (const auto& c : cases) {
        EXPECT_FALSE(run(std::string("effect = ") + c.code)) << c.code;
        bool named = false;
        for (const std::string& m : log.messages())
            named = named || m.find(c.message) != std::string::npos;
        EXPECT_TRUE(named) << c.code;
    }
    EXPECT_EQ(GUIEffect::nextId, ids);
    ASSERT_TRUE(run("assert(effect == nil)"));
}

}  // namespace
