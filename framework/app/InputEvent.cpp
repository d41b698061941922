/*
 * Translates engine input events into the framework's own record, folding the mouse button into
 * the event type and dividing positions by the render scale. The remaining fields are copied as
 * they are.
 */
#include "framework/app/InputEvent.h"

#include "engine/GE_InputEvent.h"
#include "render/RenderContext.h"

namespace wf {

namespace {

std::int32_t convertType(const GE_InputEvent& event)
{
    switch (event.type) {
    case GE_InputEventType::KeyDown:
        return InputEvent::KeyDown;
    case GE_InputEventType::KeyUp:
        return InputEvent::KeyUp;
    case GE_InputEventType::MouseDown:
        // The engine reports one mouse-down type and puts the button in key: 1 is left, 2 is
        // right.
        return event.key == 1 ? InputEvent::MouseDown : event.key == 2 ? InputEvent::RightMouseDown : InputEvent::None;
    case GE_InputEventType::MouseUp:
        return event.key == 1 ? InputEvent::MouseUp : event.key == 2 ? InputEvent::RightMouseUp : InputEvent::None;
    case GE_InputEventType::MouseMove:
        return InputEvent::MouseMove;
    case GE_InputEventType::MouseWheel:
        return InputEvent::MouseWheel;
    default:
        return InputEvent::None;
    }
}

}  // namespace

InputEvent InputEvent::fromEngineEvent(const GE_InputEvent& event)
{
    float scaleX = 1.0f, scaleY = 1.0f;
    if (pr::renderContext) {
        scaleX = pr::renderContext->scaleX;
        scaleY = pr::renderContext->scaleY;
    }
    InputEvent result;
    // At a scale of 1.5, client x 600 becomes logical x 400. Events of type None are scaled and
    // filled in too.
    result.x = event.x / scaleX;
    result.y = event.y / scaleY;
    result.type = convertType(event);
    result.wheel = event.wheel;
    result.key = event.key;
    result.chr = event.chr;
    result.flags = event.flags;
    return result;
}

}  // namespace wf
