// The clipboard in text format over the SDL clipboard. SDL holds UTF-8, and so does the program
// (its text functions take UTF-8), so the text is handed over as it is.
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
    block->bytes = text;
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
