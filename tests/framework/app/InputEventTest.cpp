/*
 * Checks the conversion of engine input events into framework events. The type depends on the
 * engine type and, for mouse buttons, on the key; the position is divided by the scale of the
 * global render context when there is one, and the remaining fields are compared with what the
 * engine event held. The scale test swaps that global pointer, so it has to put the old one back.
 */
#include "framework/app/InputEvent.h"

#include "engine/GE_InputEvent.h"
#include "render/RenderContext.h"

#include <gtest/gtest.h>

namespace {

GE_InputEvent engineEvent(int type, int key, int flags = 0, float x = 0, float y = 0, int wheel = 0, int chr = 0)
{
    GE_InputEvent e;
    e.type = type;
    e.key = key;
    e.flags = flags;
    e.chr = chr;
    e.wheel = wheel;
    e.x = x;
    e.y = y;
    return e;
}

TEST(InputEventTest, EngineTypesMapToFrameworkTypes)
{
    struct Case {
        int engineType;
        int key;
        int expected;
    };
    // For button events the key selects the result: 1 is left, 2 is right, and 4 gives None.
    // Engine types without a mapping, including 0 and a negative one, also give None.
    const Case cases[] = {
        {GE_InputEventType::KeyDown, 'A', wf::InputEvent::KeyDown},
        {GE_InputEventType::KeyUp, 'A', wf::InputEvent::KeyUp},
        {GE_InputEventType::MouseDown, 1, wf::InputEvent::MouseDown},
        {GE_InputEventType::MouseDown, 2, wf::InputEvent::RightMouseDown},
        {GE_InputEventType::MouseDown, 4, wf::InputEvent::None},  // middle button
        {GE_InputEventType::MouseUp, 1, wf::InputEvent::MouseUp},
        {GE_InputEventType::MouseUp, 2, wf::InputEvent::RightMouseUp},
        {GE_InputEventType::MouseUp, 4, wf::InputEvent::None},
        {GE_InputEventType::MouseMove, 0, wf::InputEvent::MouseMove},
        {GE_InputEventType::MouseWheel, 0, wf::InputEvent::MouseWheel},
        {0, 0, wf::InputEvent::None},
        {7, 0, wf::InputEvent::None},
        {-3, 0, wf::InputEvent::None},
    };
    for (const Case& c : cases) {
        const wf::InputEvent e = wf::InputEvent::fromEngineEvent(engineEvent(c.engineType, c.key));
        EXPECT_EQ(e.type, c.expected) << "engine type " << c.engineType << " key " << c.key;
        // The key is kept even when the type becomes None.
        EXPECT_EQ(e.key, c.key);
    }
}

TEST(InputEventTest, FieldsAreCopiedUnchanged)
{
    // A left double click: button down with the repeat flag, still a plain MouseDown.
    wf::InputEvent e = wf::InputEvent::fromEngineEvent(
        engineEvent(GE_InputEventType::MouseDown, 1, GE_InputFlag::Repeat | GE_InputFlag::Shift, 10, 20));
    EXPECT_EQ(e.type, wf::InputEvent::MouseDown);
    // Both flag bits arrive together, so neither the repeat nor the shift bit is stripped.
    EXPECT_EQ(e.flags, 0x41);

    e = wf::InputEvent::fromEngineEvent(engineEvent(GE_InputEventType::MouseWheel, 0, 0, 5, 6, -1));
    EXPECT_EQ(e.wheel, -1);  // one notch towards the user

    e = wf::InputEvent::fromEngineEvent(engineEvent(GE_InputEventType::KeyDown, 0x41, GE_InputFlag::CapsLock, 0, 0, 0, 'A'));
    EXPECT_EQ(e.chr, 'A');
    EXPECT_EQ(e.flags, GE_InputFlag::CapsLock);
    // Assigning a new event over e twice has not disturbed its own reference count.
    EXPECT_EQ(e.refCount(), 1);
}

TEST(InputEventTest, PositionIsDividedByTheRenderScale)
{
    // Kept so that later tests see the context they expect.
    pr::RenderContext* saved = pr::renderContext;
    {
        // No render context: positions stay as they are.
        pr::renderContext = nullptr;
        const wf::InputEvent e = wf::InputEvent::fromEngineEvent(engineEvent(GE_InputEventType::MouseMove, 0, 0, 300, 200));
        EXPECT_FLOAT_EQ(e.x, 300);
        EXPECT_FLOAT_EQ(e.y, 200);
    }
    pr::RenderContext context;
    context.scaleX = 2.0f;
    context.scaleY = 2.0f;
    pr::renderContext = &context;
    wf::InputEvent e = wf::InputEvent::fromEngineEvent(engineEvent(GE_InputEventType::MouseMove, 0, 0, 300, 200));
    EXPECT_FLOAT_EQ(e.x, 150);
    EXPECT_FLOAT_EQ(e.y, 100);

    // Different factors show that each axis uses its own scale: 10 / 0.5 = 20 and 50 / 1.25 = 40.
    // The conversion reads the context on each call, so changing it in place is enough.
    context.scaleX = 0.5f;
    context.scaleY = 1.25f;
    e = wf::InputEvent::fromEngineEvent(engineEvent(GE_InputEventType::KeyDown, 'Q', 0, 10, 50));
    EXPECT_FLOAT_EQ(e.x, 20);  // key events are divided the same way
    EXPECT_FLOAT_EQ(e.y, 40);
    // Must happen before the local context goes out of scope, or the global would point at a dead
    // object.
    pr::renderContext = saved;
}

}  // namespace
