#pragma once
// The engine's input record, queued by the window procedure and popped by the run loop.

#include <cstdint>

struct GE_InputEventType {
    enum : int {
        KeyDown = 1,
        KeyUp = 2,
        MouseDown = 3,  // a double-click arrives as MouseDown with the Repeat flag
        MouseUp = 4,
        MouseMove = 5,
        MouseWheel = 6,
    };
};

// Set on every event from the keyboard state at the time it was queued.
struct GE_InputFlag {
    enum : int {
        Shift = 0x1,
        Ctrl = 0x2,
        Alt = 0x4,
        CapsLock = 0x8,
        ScrollLock = 0x10,
        NumLock = 0x20,
        Repeat = 0x40,  // an auto-repeated key-down, or a double-click
    };
};

// 28 bytes.
struct GE_InputEvent {
    std::int32_t type;   // GE_InputEventType
    std::int32_t key;    // key events: virtual-key code; buttons: 1 left, 2 right, 4 middle
    std::int32_t flags;  // GE_InputFlag bits
    std::int32_t chr;    // key events: the character the key produces (ToAscii), else 0
    std::int32_t wheel;  // wheel events: notches, positive away from the user
    float x, y;          // client pixels, clamped to the screen size
};
static_assert(sizeof(GE_InputEvent) == 28, "GE_InputEvent is a 28-byte record");
