#pragma once
// The state bits that GUI elements and controls keep in their state word.

#include <cstdint>

namespace wf {

struct GUIState {
    enum : std::uint32_t {
        enabled = 0x1,
        mouseInside = 0x2,
        leftPressed = 0x4,
        rightPressed = 0x8,
    };
};

}  // namespace wf
