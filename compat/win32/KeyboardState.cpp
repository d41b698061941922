// Key and mouse-button state as Windows keeps it: the physical ("async") state, updated as input
// arrives, and the state of the message reader, updated as key messages leave the queue.
#include "compat/win32/Internals.h"

#include <SDL.h>

#include <cstring>

namespace compat::win32 {

namespace {

// Keeps two tables of the same layout and changes key entries in both through press and setKey.
// Input enters the physical table at once through keyboardPhysical; the same key enters the
// logical table when the message queue removes its message and calls keyboardLogical. Between the
// two, GetAsyncKeyState can report a key as down while GetKeyState still shows it up. keyboardInit
// seeds the lock-key toggles and keyboardReset wipes them with the rest, so a reset needs a new
// init for them to match the desktop again. ToAscii reads neither table, just the array its caller
// passes.
class KeyboardState {
public:
    BYTE physical[256] = {};  // 0x80 down, 0x01 toggled
    bool pressedSince[256] = {};  // went down since the last GetAsyncKeyState
    BYTE logical[256] = {};

    // An entry starting at 0x00 goes to 0x81 on press, 0x01 on release, 0x80 on the next press and
    // 0x00 on its release. Auto-repeat finds 0x80 already set and leaves the toggle alone.
    static void press(BYTE* table, BYTE vk, bool down) {
        const bool wasDown = (table[vk] & 0x80) != 0;
        if (down) {
            if (!wasDown) table[vk] ^= 0x01;  // every press flips the toggle bit
            table[vk] |= 0x80;
        } else {
            table[vk] &= static_cast<BYTE>(~0x80);
        }
    }

    // Keeps the generic Shift, Control and Alt entries in step with their left and right keys.
    static void setKey(BYTE* table, BYTE vk, bool down, bool extended, BYTE scan) {
        // Stays 0 for keys without a left and right version. In the branches that take a sided
        // code, sided copies vk before vk is replaced by the generic code.
        BYTE sided = 0;
        if (vk == VK_SHIFT) sided = scan == 0x36 ? VK_RSHIFT : VK_LSHIFT;
        else if (vk == VK_CONTROL) sided = extended ? VK_RCONTROL : VK_LCONTROL;
        else if (vk == VK_MENU) sided = extended ? VK_RMENU : VK_LMENU;
        else if (vk == VK_LSHIFT || vk == VK_RSHIFT) sided = vk, vk = VK_SHIFT;
        else if (vk == VK_LCONTROL || vk == VK_RCONTROL) sided = vk, vk = VK_CONTROL;
        else if (vk == VK_LMENU || vk == VK_RMENU) sided = vk, vk = VK_MENU;
        if (!sided) {
            press(table, vk, down);
            return;
        }
        press(table, sided, down);
        const BYTE left = vk == VK_SHIFT ? VK_LSHIFT : vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        // The right-hand code directly follows the left one in each pair, hence left + 1. With
        // both Shift keys held, releasing the left one clears VK_LSHIFT, but VK_RSHIFT keeps
        // VK_SHIFT down.
        const bool any = ((table[left] | table[left + 1]) & 0x80) != 0;
        press(table, vk, any);
    }
};

KeyboardState& state() {
    static KeyboardState s;
    return s;
}

}  // namespace

void keyboardInit() {
    // Start from the lock keys as the desktop has them; SDL learns them anew on every focus gain.
    const SDL_Keymod mod = SDL_GetModState();
    auto& s = state();
    // Sets the toggle in both tables, so that both readers agree before the first key arrives; the
    // down bit is kept.
    auto setToggle = [&](BYTE vk, bool on) {
        s.physical[vk] = static_cast<BYTE>((s.physical[vk] & 0x80) | (on ? 1 : 0));
        s.logical[vk] = static_cast<BYTE>((s.logical[vk] & 0x80) | (on ? 1 : 0));
    };
    setToggle(VK_CAPITAL, (mod & KMOD_CAPS) != 0);
    setToggle(VK_NUMLOCK, (mod & KMOD_NUM) != 0);
}

// Returns whether the key was down before this event, which keyboardInput needs for bit 30 of
// lParam. Mouse buttons come through here too, with scan 0.
bool keyboardPhysical(BYTE vk, bool down, bool extended, BYTE scan) {
    auto& s = state();
    const bool wasDown = (s.physical[vk] & 0x80) != 0;
    KeyboardState::setKey(s.physical, vk, down, extended, scan);
    // A repeat does not count as a new press.
    if (down && !wasDown) s.pressedSince[vk] = true;
    return wasDown;
}

bool keyPhysicallyDown(int vk) { return vk >= 0 && vk < 256 && (state().physical[vk] & 0x80); }

bool keyToggled(int vk) { return vk >= 0 && vk < 256 && (state().physical[vk] & 0x01); }

// Runs when a message is removed from the queue, not when it is posted or merely peeked at.
// Messages sent straight to a window procedure do not pass through here.
void keyboardLogical(UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = state();
    const BYTE scan = static_cast<BYTE>((lParam >> 16) & 0xFF);
    const bool extended = (lParam >> 24) & 1;
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // PostMessageA accepts any wParam; without the bound, the cast would fold 0x141 onto 0x41,
        // the A key.
        if (wParam < 256) KeyboardState::setKey(s.logical, static_cast<BYTE>(wParam), true, extended, scan);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (wParam < 256) KeyboardState::setKey(s.logical, static_cast<BYTE>(wParam), false, extended, scan);
        break;
    case WM_LBUTTONDOWN:
    // A double-click message takes the place of the second button-down message, so it has to count
    // as a press.
    case WM_LBUTTONDBLCLK:
        KeyboardState::press(s.logical, VK_LBUTTON, true);
        break;
    case WM_LBUTTONUP:
        KeyboardState::press(s.logical, VK_LBUTTON, false);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        KeyboardState::press(s.logical, VK_RBUTTON, true);
        break;
    case WM_RBUTTONUP:
        KeyboardState::press(s.logical, VK_RBUTTON, false);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        KeyboardState::press(s.logical, VK_MBUTTON, true);
        break;
    case WM_MBUTTONUP:
        KeyboardState::press(s.logical, VK_MBUTTON, false);
        break;
    default:
        break;
    }
}

void keyboardReset() {
    auto& s = state();
    std::memset(s.physical, 0, sizeof s.physical);
    std::memset(s.logical, 0, sizeof s.logical);
    std::memset(s.pressedSince, 0, sizeof s.pressedSince);
}

}  // namespace compat::win32

using compat::win32::state;

// Bit 15 makes the SHORT negative, so callers can test for a value below zero. An entry of 0x81
// gives 0x8001: down and toggled.
SHORT GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    const BYTE v = state().logical[virtualKey];
    return static_cast<SHORT>(((v & 0x80) ? 0x8000 : 0) | (v & 0x01));
}

SHORT GetAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    auto& s = state();
    // The low bit here means pressed since the last call, not toggled. A key tapped between two
    // calls returns 1 although it is already up; a key held down returns 0x8001 and then 0x8000.
    const int result = ((s.physical[virtualKey] & 0x80) ? 0x8000 : 0) | (s.pressedSince[virtualKey] ? 1 : 0);
    // Reading consumes the flag, so two callers polling the same key take presses from each other.
    s.pressedSince[virtualKey] = false;
    return static_cast<SHORT>(result);
}

BOOL GetKeyboardState(PBYTE keyState) {
    if (!keyState) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The caller's buffer must have room for 256 bytes. The copy has the layout ToAscii expects.
    std::memcpy(keyState, state().logical, 256);
    return TRUE;
}

// Returns 1 with one character stored, or 0 with chars left untouched. Bit 15 of scanCode marks a
// key release, which yields no character.
int ToAscii(UINT virtualKey, UINT scanCode, const BYTE* keyState, LPWORD chars, UINT) {
    // The US keyboard layout.
    if (!keyState || !chars || virtualKey > 255 || (scanCode & 0x8000)) return 0;
    auto down = [&](int vk) { return (keyState[vk] & 0x80) != 0; };
    const bool shift = down(VK_SHIFT) || down(VK_LSHIFT) || down(VK_RSHIFT);
    const bool ctrl = down(VK_CONTROL) || down(VK_LCONTROL) || down(VK_RCONTROL);
    const bool alt = down(VK_MENU) || down(VK_LMENU) || down(VK_RMENU);
    const bool caps = (keyState[VK_CAPITAL] & 0x01) != 0;
    const UINT vk = virtualKey;
    int c = 0;
    if (ctrl && alt) return 0;  // the US layout has no AltGr characters
    if (ctrl) {
        // Ctrl+A gives 1 and Ctrl+Z gives 26. Keys not listed in this branch, such as Ctrl+5,
        // leave c at 0 and produce nothing.
        if (vk >= 'A' && vk <= 'Z') c = static_cast<int>(vk - 'A' + 1);
        else if (vk == VK_OEM_4) c = 27;
        else if (vk == VK_OEM_5 || vk == VK_OEM_102) c = 28;
        else if (vk == VK_OEM_6) c = 29;
        else if (vk == VK_RETURN) c = 10;
        else if (vk == VK_BACK) c = 127;
        else if (vk == VK_SPACE) c = 32;
        else if (vk == VK_CANCEL) c = 3;
        else if (vk == VK_ESCAPE) c = 27;
    } else if (vk >= 'A' && vk <= 'Z') {
        // Letter key codes equal the uppercase ASCII codes. Shift and Caps Lock cancel each other
        // out, so both together give a lowercase letter.
        c = static_cast<int>((shift != caps) ? vk : vk - 'A' + 'a');
    } else if (vk >= '0' && vk <= '9') {
        // The string is indexed by the digit: Shift+2 picks index 2, which is '@'. Caps Lock has
        // no effect here.
        c = shift ? ")!@#$%^&*("[vk - '0'] : static_cast<int>(vk);
    } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        c = static_cast<int>('0' + (vk - VK_NUMPAD0));
    } else {
        switch (vk) {
        case VK_SPACE: c = ' '; break;
        case VK_BACK: c = 8; break;
        case VK_TAB: c = 9; break;
        case VK_RETURN: c = 13; break;
        case VK_ESCAPE: c = 27; break;
        case VK_CANCEL: c = 3; break;
        case VK_MULTIPLY: c = '*'; break;
        case VK_ADD: c = '+'; break;
        case VK_SUBTRACT: c = '-'; break;
        case VK_DECIMAL: c = '.'; break;
        case VK_DIVIDE: c = '/'; break;
        case VK_OEM_1: c = shift ? ':' : ';'; break;
        case VK_OEM_PLUS: c = shift ? '+' : '='; break;
        case VK_OEM_COMMA: c = shift ? '<' : ','; break;
        case VK_OEM_MINUS: c = shift ? '_' : '-'; break;
        case VK_OEM_PERIOD: c = shift ? '>' : '.'; break;
        case VK_OEM_2: c = shift ? '?' : '/'; break;
        case VK_OEM_3: c = shift ? '~' : '`'; break;
        case VK_OEM_4: c = shift ? '{' : '['; break;
        case VK_OEM_5:
        case VK_OEM_102: c = shift ? '|' : '\\'; break;
        case VK_OEM_6: c = shift ? '}' : ']'; break;
        case VK_OEM_7: c = shift ? '"' : '\''; break;
        default: break;
        }
    }
    if (!c) return 0;
    *chars = static_cast<WORD>(c);
    return 1;
}
