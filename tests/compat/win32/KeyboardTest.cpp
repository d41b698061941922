/*
 * Checks two translations that need no window: SDL scancodes to Windows virtual keys with their
 * scan codes, and virtual keys with a key state to US-layout characters through ToAscii. Each test
 * walks a table of cases and names the key in a failure. The key state for ToAscii is built by the
 * test for each case, so the real keyboard has no influence on the result.
 */
#include "compat/win32/KeyMap.h"
#include "compat/win32/windows.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using compat::win32::KeyCode;
using compat::win32::keyFromScancode;

// One SDL key and the result it must give. The extended flag tells apart keys that share a scan
// code: Return and keypad Enter are both 0x1C, and left and right Ctrl are both 0x1D.
struct ScanCase {
    SDL_Scancode sdl;
    bool numLock;
    int vk;
    int scan;
    bool extended;
};

// Both Shift keys give VK_SHIFT, so only the scan codes 0x2A and 0x36 separate them. Num Lock
// changes the virtual key of a keypad key but not its scan code: keypad 7 is VK_NUMPAD7 or
// VK_HOME, at 0x47 both times and never extended, while the real Home key is 0x47 with the
// extended flag.
TEST(KeyMapTest, ScancodesGiveWindowsVirtualKeysAndScanCodes) {
    const ScanCase cases[] = {
        {SDL_SCANCODE_A, false, 'A', 0x1E, false},
        {SDL_SCANCODE_Z, false, 'Z', 0x2C, false},
        {SDL_SCANCODE_1, false, '1', 0x02, false},
        {SDL_SCANCODE_0, false, '0', 0x0B, false},
        {SDL_SCANCODE_F1, false, VK_F1, 0x3B, false},
        {SDL_SCANCODE_F12, false, VK_F12, 0x58, false},
        {SDL_SCANCODE_RETURN, false, VK_RETURN, 0x1C, false},
        {SDL_SCANCODE_KP_ENTER, false, VK_RETURN, 0x1C, true},
        {SDL_SCANCODE_ESCAPE, false, VK_ESCAPE, 0x01, false},
        {SDL_SCANCODE_BACKSPACE, false, VK_BACK, 0x0E, false},
        {SDL_SCANCODE_TAB, false, VK_TAB, 0x0F, false},
        {SDL_SCANCODE_SPACE, false, VK_SPACE, 0x39, false},
        {SDL_SCANCODE_LEFT, false, VK_LEFT, 0x4B, true},
        {SDL_SCANCODE_UP, false, VK_UP, 0x48, true},
        {SDL_SCANCODE_HOME, false, VK_HOME, 0x47, true},
        {SDL_SCANCODE_DELETE, false, VK_DELETE, 0x53, true},
        {SDL_SCANCODE_PAGEDOWN, false, VK_NEXT, 0x51, true},
        {SDL_SCANCODE_GRAVE, false, 192, 0x29, false},
        {SDL_SCANCODE_SEMICOLON, false, VK_OEM_1, 0x27, false},
        {SDL_SCANCODE_EQUALS, false, VK_OEM_PLUS, 0x0D, false},
        {SDL_SCANCODE_MINUS, false, VK_OEM_MINUS, 0x0C, false},
        {SDL_SCANCODE_LEFTBRACKET, false, VK_OEM_4, 0x1A, false},
        {SDL_SCANCODE_APOSTROPHE, false, VK_OEM_7, 0x28, false},
        {SDL_SCANCODE_LSHIFT, false, VK_SHIFT, 0x2A, false},
        {SDL_SCANCODE_RSHIFT, false, VK_SHIFT, 0x36, false},
        {SDL_SCANCODE_LCTRL, false, VK_CONTROL, 0x1D, false},
        {SDL_SCANCODE_RCTRL, false, VK_CONTROL, 0x1D, true},
        {SDL_SCANCODE_LALT, false, VK_MENU, 0x38, false},
        {SDL_SCANCODE_LGUI, false, VK_LWIN, 0x5B, true},
        {SDL_SCANCODE_RGUI, false, VK_RWIN, 0x5C, true},
        {SDL_SCANCODE_CAPSLOCK, false, VK_CAPITAL, 0x3A, false},
        {SDL_SCANCODE_NUMLOCKCLEAR, false, VK_NUMLOCK, 0x45, true},
        {SDL_SCANCODE_SCROLLLOCK, false, VK_SCROLL, 0x46, false},
        {SDL_SCANCODE_KP_7, true, VK_NUMPAD7, 0x47, false},
        {SDL_SCANCODE_KP_7, false, VK_HOME, 0x47, false},
        {SDL_SCANCODE_KP_0, true, VK_NUMPAD0, 0x52, false},
        {SDL_SCANCODE_KP_0, false, VK_INSERT, 0x52, false},
        {SDL_SCANCODE_KP_PERIOD, true, VK_DECIMAL, 0x53, false},
        {SDL_SCANCODE_KP_MULTIPLY, false, VK_MULTIPLY, 0x37, false},
        {SDL_SCANCODE_KP_DIVIDE, false, VK_DIVIDE, 0x35, true},
    };
    for (const ScanCase& c : cases) {
        const KeyCode k = keyFromScancode(c.sdl, c.numLock);
        EXPECT_EQ(k.vk, c.vk) << SDL_GetScancodeName(c.sdl) << " numLock " << c.numLock;
        EXPECT_EQ(k.scan, c.scan) << SDL_GetScancodeName(c.sdl);
        EXPECT_EQ(k.extended, c.extended) << SDL_GetScancodeName(c.sdl);
    }
    // A scancode without a Windows key gives virtual key 0 instead of an error.
    EXPECT_EQ(keyFromScancode(SDL_SCANCODE_UNKNOWN, false).vk, 0);
}

// The modifiers and locks in force when the key is translated, and the character that must come
// out.
struct AsciiCase {
    int vk;
    bool shift, caps, ctrl, alt, numLock;
    int expected;  // 0: no character
};

// Shift and Caps Lock cancel each other for letters, so 'A' with both gives 'a'. Ctrl turns a
// letter into its place in the alphabet, 1 for A and 26 for Z, with or without Shift. Alt alone
// changes nothing, but Ctrl with Alt gives no character.
TEST(ToAsciiTest, UsLayoutCharacters) {
    const AsciiCase cases[] = {
        {'A', false, false, false, false, false, 'a'},
        {'A', true, false, false, false, false, 'A'},
        {'A', false, true, false, false, false, 'A'},
        {'A', true, true, false, false, false, 'a'},
        {'1', false, true, false, false, false, '1'},  // Caps Lock leaves digits alone
        {'1', true, false, false, false, false, '!'},
        {'2', true, false, false, false, false, '@'},
        {'0', true, false, false, false, false, ')'},
        {VK_BACK, false, false, false, false, false, 8},
        {VK_TAB, false, false, false, false, false, 9},
        {VK_RETURN, false, false, false, false, false, 13},
        {VK_ESCAPE, false, false, false, false, false, 27},
        {VK_SPACE, true, false, false, false, false, 32},
        {'A', false, false, true, false, false, 1},
        {'Z', true, false, true, false, false, 26},
        {'C', false, false, true, true, false, 0},  // no AltGr characters
        {'X', false, false, false, true, false, 'x'},
        {VK_OEM_1, false, false, false, false, false, ';'},
        {VK_OEM_1, true, false, false, false, false, ':'},
        {VK_OEM_3, false, false, false, false, false, '`'},
        {VK_OEM_3, true, false, false, false, false, '~'},
        {VK_OEM_7, true, false, false, false, false, '"'},
        {VK_OEM_PLUS, false, false, false, false, false, '='},
        {VK_OEM_2, true, false, false, false, false, '?'},
        {VK_NUMPAD5, false, false, false, false, true, '5'},
        {VK_ADD, false, false, false, false, false, '+'},
        {VK_DECIMAL, false, false, false, false, true, '.'},
        {VK_F1, false, false, false, false, false, 0},
        {VK_LEFT, false, false, false, false, false, 0},
        {VK_SHIFT, true, false, false, false, false, 0},
        {300, false, false, false, false, false, 0},
    };
    for (const AsciiCase& c : cases) {
        BYTE state[256];
        std::memset(state, 0, sizeof state);
        // A held key has the high bit 0x80 in its byte, a lock that is on has the low bit 0x01. A
        // held modifier is set under both its general and its left-hand code, as Windows does.
        if (c.shift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
        if (c.ctrl) state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
        if (c.alt) state[VK_MENU] = state[VK_LMENU] = 0x80;
        if (c.caps) state[VK_CAPITAL] = 0x01;
        if (c.numLock) state[VK_NUMLOCK] = 0x01;
        // The bit is added with |= so that a lock bit in the same byte survives. The case with key
        // 300 lies outside the 256 bytes and must not be written.
        if (c.vk < 256) state[c.vk] |= 0x80;
        // A starting value that no case expects shows whether ToAscii wrote the character at all.
        WORD out = 0xFFFF;
        const int n = ToAscii(static_cast<UINT>(c.vk), 0, state, &out, 0);
        if (c.expected) {
            EXPECT_EQ(n, 1) << "vk " << c.vk;
            // The whole word is compared, so the high byte must have been cleared as well.
            EXPECT_EQ(out, c.expected) << "vk " << c.vk << " shift " << c.shift << " caps " << c.caps;
        } else {
            EXPECT_EQ(n, 0) << "vk " << c.vk;
        }
    }
    BYTE state[256] = {};
    WORD out = 0;
    // Bit 0x8000 of the scan code marks a release, and releases produce no characters.
    EXPECT_EQ(ToAscii('A', 0x8000, state, &out, 0), 0);  // a key-up scan code
    EXPECT_EQ(ToAscii('A', 0, nullptr, &out, 0), 0);
}

}  // namespace
