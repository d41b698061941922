// The clipboard in text format over the SDL clipboard. SDL holds UTF-8; the program reads the
// ANSI code page (Windows-1252), so the text is converted and what the code page lacks becomes '?'.
#include "compat/win32/Internals.h"
#include "compat/win32/WindowManager.h"

#include <SDL.h>

#include <memory>

// A global memory block: the clipboard's text only.
struct GlobalBlock {
    std::string bytes;
    int locks = 0;
};

namespace compat::win32 {

namespace {

class ClipboardState {
public:
    bool open = false;
    std::unique_ptr<GlobalBlock> text;
};

ClipboardState& clipboard() {
    static ClipboardState c;
    return c;
}

std::string utf8ToAnsi(const char* s) {
    static const char16_t high[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
                                      0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        unsigned c = *p;
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            out += '?';
            ++p;
            continue;
        }
        c = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        ++p;
        bool bad = false;
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
        }
        if (bad) {
            out += '?';
            continue;
        }
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (high[i] && high[i] == c) mapped = static_cast<char>(0x80 + i);
        out += mapped;
    }
    return out;
}

}  // namespace

}  // namespace compat::win32

using compat::win32::clipboard;

BOOL OpenClipboard(HWND owner) {
    if (owner && !compat::win32::WindowManager::instance().find(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (clipboard().open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!compat::win32::WindowManager::instance().ensureVideo()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    clipboard().open = true;
    return TRUE;
}

BOOL CloseClipboard() {
    if (!clipboard().open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    clipboard().open = false;
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format != CF_TEXT || !compat::win32::WindowManager::instance().ensureVideo()) return FALSE;
    return SDL_HasClipboardText() ? TRUE : FALSE;
}

HANDLE GetClipboardData(UINT format) {
    if (!clipboard().open) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (format != CF_TEXT || !SDL_HasClipboardText()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    char* text = SDL_GetClipboardText();
    if (!text) return nullptr;
    auto block = std::make_unique<GlobalBlock>();
    block->bytes = compat::win32::utf8ToAnsi(text);
    SDL_free(text);
    // The clipboard owns the block; it stays valid until the clipboard is read again.
    clipboard().text = std::move(block);
    return clipboard().text.get();
}

LPVOID GlobalLock(HGLOBAL mem) {
    GlobalBlock* block = clipboard().text.get();
    if (!mem || mem != block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++block->locks;
    return &block->bytes[0];
}

BOOL GlobalUnlock(HGLOBAL mem) {
    GlobalBlock* block = clipboard().text.get();
    if (!mem || mem != block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (block->locks > 0) --block->locks;
    SetLastError(ERROR_SUCCESS);
    return block->locks > 0 ? TRUE : FALSE;
}
