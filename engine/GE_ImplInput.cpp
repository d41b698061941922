// The input queue, the per-frame input state and the engine's own window procedure.

#include "engine/GE_Impl.h"

#include "compat/win32/windows.h"

namespace {

// Indexed directly by virtual-key code, so position is meaning: Escape sits at 27 and Semicolon at
// 186. Inserting or dropping an entry shifts every label after it. Codes without a label hold "?",
// the same text Input_GetKeyLabel gives for a code out of range.
const char* const keyNames[256] = {
    "?", "Left Mouse Button", "Right Mouse Button", "?", "Middle Mouse Button", "?", "?", "?",
    "Backspace", "Tab", "?", "?", "?", "Enter", "?", "?",
    "Shift", "Ctrl", "Alt", "Pause", "Caps Lock", "?", "?", "?",
    "?", "?", "?", "Escape", "?", "?", "?", "?",
    "Space", "Page Up", "Page Down", "End", "Home", "Left Arrow", "Up Arrow", "Right Arrow",
    "Down Arrow", "?", "?", "?", "?", "Insert", "Delete", "?",
    "0", "1", "2", "3", "4", "5", "6", "7",
    "8", "9", "?", "?", "?", "?", "?", "?",
    "?", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "Left Win", "Right Win", "Application", "?", "?",
    "NumPad 0", "NumPad 1", "NumPad 2", "NumPad 3", "NumPad 4", "NumPad 5", "NumPad 6", "NumPad 7",
    "NumPad 8", "NumPad 9", "Multiply", "Add", "?", "Subtract", "Decimal", "Divide",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
    "F9", "F10", "F11", "F12", "?", "?", "?", "?",
    "?", "?", "?", "?", "?", "?", "?", "?",
    "?", "?", "?", "?", "?", "?", "?", "?",
    "Num Lock", "Scroll Lock", "?", "?", "?", "?", "?", "?",
    "?", "?", "?", "?", "?", "?", "?", "?",
    "?", "?", "?", "?", "?", "?", "?", "?",
    "?", "?", "?", "?", "?", "?", "?", "?",
    "?", "?", "?", "?", "?", "?", "?", "?",
    "?", "?", "Semicolon", "Equals", "Comma", "Minus", "Period", "Slash",
    "Grave", "?", "?", "?", "?", "?", "?", "?",
    "?", "?", "?", "?", "?", "?", "?", "?",
    "?", "?", "?", "?", "?", "?", "?", "?",
    "?", "?", "?", "Left bracket", "Backslash", "Right bracket", "Apostrophe", "?",
    "?", "?", "?", "?", "?", "?", "?", "?",
    "?", "?", "?", "?", "?", "?", "?", "?",
    "?", "?", "?", "?", "?", "?", "?", "?",
    "?", "?", "?", "?", "?", "?", "?", "?",
};

// Guards both keyNames and keyTable against indexes outside 0 to 255.
bool validKey(int key)
{
    return key >= 0 && key < 256;
}

// Limits a coordinate to 0 through size - 1, so with size 800 a value of 900 becomes 799 and -5
// becomes 0. A size of 0 or less gives 0 rather than a negative limit.
int clampTo(int value, int size)
{
    if (value < 0)
        return 0;
    if (value > size - 1)
        return size - 1 > 0 ? size - 1 : 0;
    return value;
}

}  // namespace

// Either pointer may be null when the caller wants just one coordinate. The values are client
// coordinates, as last stored by Input_Prepare or a MouseMove event.
void GE_Impl::Input_GetMouseXY(float* x, float* y)
{
    if (x)
        *x = mouseX;
    if (y)
        *y = mouseY;
}

// Moves the system cursor only. mouseX and mouseY keep their old values until a MouseMove event or
// Input_Prepare refreshes them. Fractions are cut off, and without a window the point is used as
// screen coordinates.
void GE_Impl::Input_SetMouseXY(float x, float y)
{
    POINT pt = {static_cast<LONG>(x), static_cast<LONG>(y)};
    if (hwnd)
        ClientToScreen(hwnd, &pt);
    SetCursorPos(pt.x, pt.y);
}

int GE_Impl::Input_GetWheelDelta()
{
    return wheelDelta;
}

bool GE_Impl::Input_IsMouseInside()
{
    return mouseInside;
}

// Bit 1 of a keyTable entry means pressed and bit 2 released. Both can be set at once when a key
// goes down and up before Input_ResetFrame clears the table.
bool GE_Impl::Input_WasKeyPressed(int key)
{
    return validKey(key) && (keyTable[key] & 1) != 0;
}

bool GE_Impl::Input_WasKeyReleased(int key)
{
    return validKey(key) && (keyTable[key] & 2) != 0;
}

// Asks the system for the current state instead of keyTable, so a key held over many frames still
// reads as held after Input_ResetFrame. The high bit of GetKeyState is the down state.
bool GE_Impl::Input_IsKeyHeld(int virtualKey)
{
    return validKey(virtualKey) && (GetKeyState(virtualKey) & 0x8000) != 0;
}

const char* GE_Impl::Input_GetKeyLabel(int key)
{
    return validKey(key) ? keyNames[key] : "?";
}

int GE_Impl::Input_GetLastKey()
{
    return lastKey;
}

int GE_Impl::Input_GetLastChar()
{
    return lastChar;
}

// Hands out events oldest first. A null out still removes the front event, and on an empty queue
// the function returns false and leaves out untouched.
bool GE_Impl::Input_PopEvent(GE_InputEvent* out)
{
    if (eventQueue.empty())
        return false;
    if (out)
        *out = eventQueue.front();
    eventQueue.pop_front();
    return true;
}

// The handle is only stored here; it shows at the next WM_SETCURSOR that does not hide the cursor.
void GE_Impl::Input_SetCursorHandle(HCURSOR cursor)
{
    cursorHandle = cursor;
}

// Form for events without a position. Key events ignore the two zeros and take the tracked mouse
// position instead.
void GE_Impl::Input_QueueEvent(int type, int key, int scanCode, int flags)
{
    Input_QueueEvent(type, key, scanCode, flags, 0, 0);
}

// Turns one window message into a queued event and updates the polled state with it: keyTable,
// lastKey, lastChar, wheelDelta, mouseX and mouseY. For MouseWheel, key carries the notch count
// and x, y are screen coordinates; for other mouse events they are client coordinates.
void GE_Impl::Input_QueueEvent(int type, int key, int scanCode, int flags, int x, int y)
{
    GE_InputEvent event = {};
    event.type = type;
    event.key = key;
    // One snapshot serves both the character translation and the modifier flags below, so the two
    // agree within an event.
    BYTE keyboard[256] = {};
    GetKeyboardState(keyboard);

    bool hasPosition = true;
    // ToAscii returns the number of characters made. One is cut to its low byte, two are returned
    // packed in the 16-bit word, and anything else, such as a key without a character or a dead
    // key, gives 0.
    auto character = [&]() -> int {
        if (!validKey(key))
            return 0;
        WORD buffer = 0;
        int produced = ToAscii(static_cast<UINT>(key), static_cast<UINT>(scanCode), keyboard, &buffer, 0);
        if (produced == 1)
            return buffer & 0xFF;
        if (produced == 2)
            return buffer;
        return 0;
    };

    switch (type) {
    case GE_InputEventType::KeyDown:
        // Auto-repeat still queues an event but does not set the pressed bit again, so holding a
        // key counts as one press.
        if (!(flags & GE_InputFlag::Repeat) && validKey(key))
            keyTable[key] |= 1;
        event.chr = character();
        hasPosition = false;
        break;
    case GE_InputEventType::KeyUp:
        if (validKey(key))
            keyTable[key] |= 2;
        event.chr = character();
        hasPosition = false;
        break;
    // The notch count arrives in key and moves to event.wheel. The position needs converting
    // because Windows reports wheel messages in screen coordinates, while the queue holds client
    // coordinates.
    case GE_InputEventType::MouseWheel: {
        event.key = 0;
        event.wheel = key;
        POINT pt = {x, y};
        if (hwnd)
            ScreenToClient(hwnd, &pt);
        x = pt.x;
        y = pt.y;
        break;
    }
    case GE_InputEventType::MouseDown:
        if (validKey(key))
            keyTable[key] |= 1;
        // Capture keeps move and button-up messages coming while the cursor is dragged outside the
        // window. mouseCaptured makes Input_UpdateMouseInside report inside for that time.
        if (hwnd)
            SetCapture(hwnd);
        mouseCaptured = true;
        break;
    case GE_InputEventType::MouseUp:
        if (validKey(key))
            keyTable[key] |= 2;
        ReleaseCapture();
        // With the system cursor hidden, it is put back at the last tracked position. The event
        // then reports that position as well, replacing the coordinates passed in.
        if (hideSystemCursor)
            Input_SetMouseXY(mouseX, mouseY);
        x = static_cast<int>(mouseX);
        y = static_cast<int>(mouseY);
        mouseCaptured = false;
        break;
    default:
        break;
    }

    // The high bit of a key state means held down and the low bit means toggled on, hence 0x80 for
    // Shift, Ctrl and Alt but 0x1 for the lock keys. The flags are added to those passed in, so
    // Repeat survives.
    if (keyboard[VK_SHIFT] & 0x80)
        flags |= GE_InputFlag::Shift;
    if (keyboard[VK_CONTROL] & 0x80)
        flags |= GE_InputFlag::Ctrl;
    if (keyboard[VK_MENU] & 0x80)
        flags |= GE_InputFlag::Alt;
    if (keyboard[VK_CAPITAL] & 0x1)
        flags |= GE_InputFlag::CapsLock;
    if (keyboard[VK_SCROLL] & 0x1)
        flags |= GE_InputFlag::ScrollLock;
    if (keyboard[VK_NUMLOCK] & 0x1)
        flags |= GE_InputFlag::NumLock;
    event.flags = flags;

    if (!hasPosition) {
        event.x = mouseX;
        event.y = mouseY;
    } else {
        // Captured drags can deliver points outside the client area; clamping keeps queued
        // positions, and the mouseX and mouseY taken from them, on the screen.
        event.x = static_cast<float>(clampTo(x, screenWidth));
        event.y = static_cast<float>(clampTo(y, screenHeight));
    }

    eventQueue.push_back(event);

    // A mouse button counts as the last key too, and resets lastChar to 0 because its event has no
    // character.
    if (type == GE_InputEventType::KeyDown || type == GE_InputEventType::MouseDown) {
        lastKey = key;
        lastChar = event.chr;
    }
    if (type == GE_InputEventType::MouseMove) {
        mouseX = event.x;
        mouseY = event.y;
    }
    // Notches add up until Input_ResetFrame, so events of 1 and 2 in one frame read as 3.
    if (type == GE_InputEventType::MouseWheel)
        wheelDelta += event.wheel;
}

// Takes the starting mouse position from the system, since no move message may have arrived yet,
// and clears the press and release bits. The position is not clamped and the event queue is left
// alone.
void GE_Impl::Input_Prepare()
{
    POINT pt = {};
    GetCursorPos(&pt);
    if (hwnd)
        ScreenToClient(hwnd, &pt);
    mouseX = static_cast<float>(pt.x);
    mouseY = static_cast<float>(pt.y);
    std::fill(std::begin(keyTable), std::end(keyTable), 0);
}

void GE_Impl::Input_UpdateMouseInside()
{
    // During a drag the mouse counts as inside wherever it is.
    if (mouseCaptured) {
        mouseInside = true;
        return;
    }
    if (!hwnd) {
        mouseInside = false;
        return;
    }
    POINT cursor = {};
    GetCursorPos(&cursor);
    RECT client = {};
    GetClientRect(hwnd, &client);
    POINT topLeft = {client.left, client.top};
    POINT bottomRight = {client.right, client.bottom};
    ClientToScreen(hwnd, &topLeft);
    ClientToScreen(hwnd, &bottomRight);
    // The right and bottom edges are exclusive: an 800 pixel wide client area starting at screen x
    // 100 covers 100 to 899. The WindowFromPoint test below then rules out places where another
    // window lies on top.
    bool inRect = cursor.x >= topLeft.x && cursor.x < bottomRight.x && cursor.y >= topLeft.y && cursor.y < bottomRight.y;
    mouseInside = inRect && WindowFromPoint(cursor) == hwnd;
}

// Drops whatever was not popped, so events and press bits must be read before this runs. The mouse
// position and capture state carry over.
void GE_Impl::Input_ResetFrame()
{
    std::fill(std::begin(keyTable), std::end(keyTable), 0);
    eventQueue.clear();
    lastKey = 0;
    lastChar = 0;
    wheelDelta = 0;
}

// ---- the engine's window procedure ---------------------------------------------------------

LRESULT GE_Impl::System_HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The cast to short keeps the sign: 0xFFFF becomes -1, not 65535. Negative coordinates occur
    // while the mouse is captured and left of or above the client area.
    const int pointX = static_cast<short>(LOWORD(lParam));
    const int pointY = static_cast<short>(HIWORD(lParam));
    const int scanCode = static_cast<int>((static_cast<DWORD>(lParam) >> 16) & 0xFF);
    // Bit 30 of lParam says the key was already down before this message, which marks auto-repeat.
    // It has this meaning for key messages only.
    const int repeat = (static_cast<DWORD>(lParam) & 0x40000000u) ? GE_InputFlag::Repeat : 0;

    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT:
        // Drawing on demand is limited to windowed mode. Before a device exists the client area is
        // painted black. Both ways go on to DefWindowProcA, which validates the update region;
        // otherwise WM_PAINT would keep coming.
        if (direct3d && device) {
            if (renderCallback && windowed)
                renderCallback();
        } else {
            paintClientBlack(window);
        }
        break;
    case WM_SIZE:
        // Minimizing arrives with another wParam and a zero size, which must not reach Gfx_Resize.
        if (direct3d && wParam == SIZE_RESTORED)
            Gfx_Resize(LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_ACTIVATE: {
        // The high word is nonzero for a minimized window, so an activation in that state does not
        // count as active.
        bool nowActive = LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0;
        if (direct3d && nowActive != active)
            System_OnFocusChange(nowActive);
        // Gaining focus sets the deadline one second ahead, for example 13.5 at elapsed time 12.5.
        // Losing it while a deadline is pending minimizes the window. A value of -1 means no
        // deadline.
        if (restoreFullscreenPending && windowed) {
            if (nowActive) {
                modeSwitchDeadline = Timer_GetElapsed() + 1.0f;
            } else {
                if (modeSwitchDeadline > 0.0f)
                    ShowWindow(window, SW_MINIMIZE);
                modeSwitchDeadline = -1.0f;
            }
        } else {
            modeSwitchDeadline = -1.0f;
        }
        return 0;
    }
    case WM_SETCURSOR:
        if (active && LOWORD(lParam) == HTCLIENT && hideSystemCursor)
            SetCursor(nullptr);
        else
            SetCursor(cursorHandle);
        return 0;
    case WM_KEYDOWN:
        if (wParam != VK_LWIN && wParam != VK_RWIN)
            Input_QueueEvent(GE_InputEventType::KeyDown, static_cast<int>(wParam), scanCode, repeat);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 goes on to the default procedure when there is no callback or the callback
        // agrees; a refusal swallows the key. Alt+Enter below toggles the window mode and is not
        // queued.
        if (wParam == VK_F4) {
            if (!closeRequestCallback || closeRequestCallback())
                break;
            return 0;
        }
        if (wParam == VK_RETURN)
            return System_ToggleWindowed() ? 1 : 0;
        Input_QueueEvent(GE_InputEventType::KeyDown, static_cast<int>(wParam), scanCode, repeat);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        Input_QueueEvent(GE_InputEventType::KeyUp, static_cast<int>(wParam), scanCode, 0);
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of wParam internally, so they are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            if (closeRequestCallback && !closeRequestCallback())
                return 0;
            active = false;
        }
        break;
    case WM_MOUSEMOVE:
        Input_QueueEvent(GE_InputEventType::MouseMove, 0, 0, 0, pointX, pointY);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        SetFocus(window);
        Input_QueueEvent(GE_InputEventType::MouseDown,
                         message == WM_LBUTTONDOWN ? VK_LBUTTON : message == WM_RBUTTONDOWN ? VK_RBUTTON : VK_MBUTTON, 0, 0,
                         pointX, pointY);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        Input_QueueEvent(GE_InputEventType::MouseUp,
                         message == WM_LBUTTONUP ? VK_LBUTTON : message == WM_RBUTTONUP ? VK_RBUTTON : VK_MBUTTON, 0, 0,
                         pointX, pointY);
        return 0;
    // Windows sends this message in place of the second button-down of a double click. Queuing it
    // as MouseDown with Repeat keeps that press visible while letting readers tell it apart.
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        Input_QueueEvent(GE_InputEventType::MouseDown,
                         message == WM_LBUTTONDBLCLK ? VK_LBUTTON : message == WM_RBUTTONDBLCLK ? VK_RBUTTON : VK_MBUTTON, 0,
                         GE_InputFlag::Repeat, pointX, pointY);
        return 0;
    case WM_MOUSEWHEEL:
        // One wheel notch is 120 units. The signed cast keeps the direction: 240 gives 2 and -120
        // gives -1.
        Input_QueueEvent(GE_InputEventType::MouseWheel, static_cast<short>(HIWORD(wParam)) / 120, 0, 0, pointX, pointY);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
