// The low-level keyboard hooks and the keyboard path that SDL key events and SendInput share:
// the hooks see each key first and may swallow it; otherwise the key state changes and the key
// message is posted to the window with the keyboard focus.
#include "compat/win32/Internals.h"
#include "compat/win32/KeyMap.h"
#include "compat/win32/WindowManager.h"

#include <algorithm>
#include <vector>

// Calls the newest low-level hook for a key and leaves it to that hook to reach the older ones
// through CallNextHookEx; a nonzero result stops the key before any state changes. The hook list,
// the nesting depth and the position in the list sit in one shared chain. Because a hook may
// unhook itself or another while it runs, removal inside a call just marks the hook, and the
// outermost call does the deleting.
struct HHOOK__ {
    HOOKPROC proc = nullptr;
    bool removed = false;
};

namespace compat::win32 {

namespace {

class HookChain {
public:
    std::vector<HHOOK> hooks;  // newest first
    std::vector<HHOOK> retired;  // unhooked while a call was running
    int depth = 0;
    size_t current = 0;  // index of the hook being called

    // Calls one hook, the first at or after index that is not marked removed. With hooks {B, A}, B
    // runs at index 0; its CallNextHookEx starts at 1 and runs A; A's own starts at 2, finds
    // nothing and gets 0, which means the key is not swallowed.
    LRESULT callFrom(size_t index, int code, WPARAM wParam, LPARAM lParam) {
        for (; index < hooks.size(); ++index) {
            if (hooks[index]->removed) continue;
            const size_t saved = current;
            current = index;
            ++depth;
            LRESULT result = hooks[index]->proc(code, wParam, lParam);
            --depth;
            // Restored so that a hook calling CallNextHookEx twice starts from its own position
            // both times.
            current = saved;
            if (depth == 0) collect();
            return result;
        }
        return 0;
    }

    // Runs at depth 0, when no hook is executing and no saved index is in use. The list is purged
    // before the deletes, because the purge reads the removed flag of each hook.
    void collect() {
        hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [](HHOOK h) { return h->removed; }),
                    hooks.end());
        for (HHOOK h : retired) delete h;
        retired.clear();
    }
};

HookChain& chain() {
    static HookChain c;
    return c;
}

}  // namespace

void keyboardInput(BYTE vk, BYTE scan, bool extended, bool up, bool repeat, bool injected) {
    auto& wm = WindowManager::instance();
    const bool altBefore = keyPhysicallyDown(VK_MENU);
    // The physical table still holds the state before this key, so the Alt key's own press is
    // worked out from the event.
    const bool altAfter = vk == VK_MENU ? !up : altBefore;
    const bool ctrl = keyPhysicallyDown(VK_CONTROL) || (vk == VK_CONTROL && !up);
    // A release uses the state before it, so letting go of Alt alone still gives WM_SYSKEYUP.
    const bool alt = up ? altBefore : altAfter;
    const bool sys = (alt && !ctrl) || vk == VK_F10;
    const UINT message = up ? (sys ? WM_SYSKEYUP : WM_KEYUP) : (sys ? WM_SYSKEYDOWN : WM_KEYDOWN);

    if (!chain().hooks.empty()) {
        KBDLLHOOKSTRUCT info{};
        info.vkCode = vk;
        info.scanCode = scan;
        info.flags = (extended ? LLKHF_EXTENDED : 0) | (injected ? LLKHF_INJECTED : 0) |
                     (alt ? LLKHF_ALTDOWN : 0) | (up ? LLKHF_UP : 0);
        info.time = timeGetTime();
        if (chain().callFrom(0, HC_ACTION, message, reinterpret_cast<LPARAM>(&info)) != 0) return;
    }

    // Reached when no hook swallowed the key. The table changes even if there is no window to post
    // to.
    const bool wasDown = keyboardPhysical(vk, !up, extended, scan);
    HWND target = wm.focus();
    if (!target) target = wm.activeWindow();
    if (!target) return;
    // Alt+F4 with scan 0x3E posts 0x203E0001: repeat count 1, the scan code in bits 16-23 and bit
    // 29 for Alt. Releasing F4 with Alt still held adds bits 30 and 31, giving 0xE03E0001.
    DWORD lParam = 1u | (static_cast<DWORD>(scan) << 16);
    if (extended) lParam |= 1u << 24;
    if (sys && alt) lParam |= 1u << 29;
    if (up || wasDown || repeat) lParam |= 1u << 30;
    if (up) lParam |= 1u << 31;
    queuePost(target, message, vk, static_cast<LPARAM>(lParam));
}

}  // namespace compat::win32

using compat::win32::chain;

HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
    if (idHook != WH_KEYBOARD_LL) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return nullptr;
    }
    if (!proc) {
        SetLastError(ERROR_INVALID_FILTER_PROC);
        return nullptr;
    }
    if (threadId != 0) {
        SetLastError(ERROR_GLOBAL_ONLY_HOOK);
        return nullptr;
    }
    auto* hook = new HHOOK__;
    hook->proc = proc;
    chain().hooks.insert(chain().hooks.begin(), hook);
    return hook;
}

LRESULT CallNextHookEx(HHOOK, int code, WPARAM wParam, LPARAM lParam) {
    auto& c = chain();
    if (c.depth == 0) return 0;
    return c.callFrom(c.current + 1, code, wParam, lParam);
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    auto& c = chain();
    auto it = std::find(c.hooks.begin(), c.hooks.end(), hook);
    // The handle is looked up before it is dereferenced, so a stale pointer is compared but not
    // read.
    if (!hook || it == c.hooks.end() || hook->removed) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    hook->removed = true;
    if (c.depth == 0) {
        c.hooks.erase(it);
        delete hook;
    } else {
        c.retired.push_back(hook);
    }
    return TRUE;
}

UINT SendInput(UINT count, LPINPUT inputs, int size) {
    if (!inputs || size != static_cast<int>(sizeof(INPUT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT sent = 0;
    for (UINT i = 0; i < count; ++i) {
        const INPUT& in = inputs[i];
        if (in.type != INPUT_KEYBOARD) continue;  // only keyboard input is synthesized
        const KEYBDINPUT& k = in.ki;
        if (k.dwFlags & ~(KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP | KEYEVENTF_SCANCODE)) continue;
        BYTE vk = static_cast<BYTE>(k.wVk);
        if (k.wVk == 0 || k.wVk > 254) continue;
        compat::win32::KeyCode code = compat::win32::keyFromVirtualKey(vk);
        const BYTE scan = k.wScan ? static_cast<BYTE>(k.wScan) : code.scan;
        const bool extended = (k.dwFlags & KEYEVENTF_EXTENDEDKEY) || code.extended;
        compat::win32::keyboardInput(vk, scan, extended, (k.dwFlags & KEYEVENTF_KEYUP) != 0, false, true);
        // Counts an input even when a hook swallowed it; skipped entries are not counted, so the
        // result can be below count.
        ++sent;
    }
    return sent;
}
