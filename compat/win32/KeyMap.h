// The keyboard as Windows numbers it: SDL scancodes to virtual-key codes and the set-1 scan
// codes that WM_KEYDOWN carries in bits 16-23 of lParam (US layout positions).
#pragma once

#include "compat/win32/windows.h"

#include <SDL.h>

namespace compat::win32 {

struct KeyCode {
    BYTE vk = 0;        // 0: the key has no Windows code
    BYTE scan = 0;      // set-1 scan code
    bool extended = false;  // the E0-prefixed keys (bit 24 of lParam)
};

// The numeric keypad gives digits while Num Lock is on and editing keys while it is off. The
// Shift, Control and Alt keys give the generic codes VK_SHIFT, VK_CONTROL and VK_MENU.
KeyCode keyFromScancode(SDL_Scancode scancode, bool numLock);

// The scan code and extended flag of a virtual key (for synthesized input); scan 0 if none.
KeyCode keyFromVirtualKey(BYTE vk);

}  // namespace compat::win32
