#pragma once
// wf::InputEvent: the input record every responder receives. The run loop converts each engine
// event into one; the application builds synthetic ones (mouse entered and exited) with key and
// chr at -1.
//
// Positions are logical coordinates: the engine's client pixels divided by the render
// context's scale, so elements never see the size of the real screen.

#include "platform/RefCounter.h"

#include <cstdint>

struct GE_InputEvent;

namespace wf {

class InputEvent : public ph::RefCounter {
public:
    enum Type : std::int32_t {
        None = 0,
        MouseDown = 1,  // left button down, also a left double click (Repeat flag)
        MouseUp = 2,
        RightMouseDown = 3,
        RightMouseUp = 4,
        MouseMove = 5,
        MouseWheel = 6,
        KeyDown = 7,
        KeyUp = 8,
    };

    // The engine's flag bits, carried unchanged.
    enum Flag : std::int32_t {
        Shift = 0x1,
        Ctrl = 0x2,
        Alt = 0x4,
        CapsLock = 0x8,
        ScrollLock = 0x10,
        NumLock = 0x20,
        Repeat = 0x40,  // an auto-repeated key-down or a double click
    };

    InputEvent() = default;
    InputEvent(std::int32_t type, float x, float y, std::int32_t key = -1, std::int32_t chr = -1,
               std::int32_t flags = 0, std::int32_t wheel = 0)
        : x(x), y(y), type(type), wheel(wheel), key(key), chr(chr), flags(flags) {}

    // Middle-button events (and anything the table does not know) become None, which no
    // responder handles. Without a render context the scale is 1.
    static InputEvent fromEngineEvent(const GE_InputEvent& event);

    float x = 0.0f;
    float y = 0.0f;
    std::int32_t type = None;
    std::int32_t wheel = 0;  // notches, positive away from the user
    std::int32_t key = 0;    // virtual-key code, or button code 1 left, 2 right, 4 middle
    std::int32_t chr = 0;    // the character a key event produces, 0 when none
    std::int32_t flags = 0;
};

}  // namespace wf
