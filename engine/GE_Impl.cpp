// The engine singleton, its numbered settings, the frame loop, focus changes, the
// windowed/full-screen switch, start-up and shutdown.

#include "engine/GE_Impl.h"

#include "compat/win32/windows.h"
#include "platform/LogRecord.h"
#include "platform/PathResolver.h"

#include <cstdarg>
#include <cstdio>
#include <new>

namespace {

// Null whenever no engine exists: GE_Acquire creates it and the last Interface_Release clears it.
// The window procedure reads it without touching the count, so a message can never keep the engine
// alive.
GE_Impl* geInstance = nullptr;
int geReferenceCount = 0;
// One-shot: GE_Acquire looks at it only when it has to create an engine and clears it as it fails.
// Set while an engine exists, it waits for the next creation.
bool geFailNextAllocation = false;

typedef BOOL(WINAPI* GetSystemPowerStatusFunction)(LPSYSTEM_POWER_STATUS);

}  // namespace

void GE_FailNextAllocation()
{
    geFailNextAllocation = true;
}

// The count goes up only once an instance exists, so a failed acquire needs no matching
// Interface_Release. Only std::bad_alloc turns into a null result; any other exception from the
// constructor reaches the caller.
GE_Impl* GE_Acquire()
{
    if (!geInstance) {
        if (geFailNextAllocation) {
            geFailNextAllocation = false;
            return nullptr;
        }
        try {
            geInstance = new GE_Impl();
        } catch (const std::bad_alloc&) {
            geInstance = nullptr;
        }
        // Without an engine there is nothing to count: a later acquire starts afresh.
        if (!geInstance)
            return nullptr;
    }
    ++geReferenceCount;
    return geInstance;
}

int GE_ReferenceCount()
{
    return geReferenceCount;
}

LRESULT CALLBACK GE_Impl::System_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // No reference is taken here: the window is destroyed while the last reference is being
    // given back.
    if (!geInstance)
        return DefWindowProcA(window, message, wParam, lParam);
    return geInstance->System_HandleMessage(window, message, wParam, lParam);
}

GE_Impl::GE_Impl()
{
    moduleHandle = GetModuleHandleA(nullptr);
    baseDirectory = ph::programFolder() + "/";
    cursorHandle = LoadCursorA(nullptr, IDC_ARROW);
    // The result buffers keep their storage, so a pointer handed out earlier shows the next
    // result instead of dangling.
    iniBuffer.reserve(iniValueLength + 1);
    pathBuffer.reserve(maxPathLength + 1);
    D3DXMatrixIdentity(&viewMatrix);
    D3DXMatrixIdentity(&projectionMatrix);
}

// After System_Finish the device is released here a second time, so Gfx_ReleaseDevice has to cope
// with having nothing left to release.
GE_Impl::~GE_Impl()
{
    // A device made without a window of ours (as tests do) still goes with the engine.
    Gfx_ReleaseDevice();
    Input_ResetFrame();
}

// System_Finish must run while geInstance is still set, because destroying the window sends
// messages that System_WindowProc passes to this object. The pointer is cleared before the delete,
// so later messages fall through to DefWindowProcA. A call with the count already at zero changes
// nothing.
void GE_Impl::Interface_Release()
{
    if (geReferenceCount <= 0)
        return;
    if (--geReferenceCount > 0)
        return;
    if (hwnd)
        System_Finish();
    Resource_ClearArchives();
    if (geInstance == this)
        geInstance = nullptr;
    delete this;
}

// ---- errors and the engine log -----------------------------------------------------------

void GE_Impl::System_ReportError(const ph::string& text)
{
    // The text goes through "%s" because it may hold a path with percent signs, which must not be
    // read as a format.
    System_WriteLog("%s", text.c_str());
    errorText = text;
}

const char* GE_Impl::System_GetErrorText()
{
    return errorText.c_str();
}

// The file is opened and closed for each entry, so what was logged stays on disk if the program
// dies later. An empty logPath means logging is off. A newline is always added, so a format that
// ends in one leaves a blank line.
void GE_Impl::System_WriteLog(const char* format, ...)
{
    if (logPath.empty() || !format)
        return;
    std::FILE* file = std::fopen(ph::resolvePath(logPath).c_str(), "a");
    if (!file)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    std::fputc('\n', file);
    std::fclose(file);
}

bool GE_Impl::System_ShellOpen(const char* path)
{
    if (!path)
        return false;
    // ShellExecute reports success by a value above 32; smaller values are error codes.
    return reinterpret_cast<INT_PTR>(ShellExecuteA(hwnd, "open", path, nullptr, nullptr, SW_SHOWMAXIMIZED)) > 32;
}

void GE_Impl::System_SaveScreenshot(const char* name)
{
    ph::string file;
    if (name) {
        file = name;
    } else {
        // The default name is numbered by the count of matching files: with shot000 to shot002
        // present the count is 3 and the new file is shot003.bmp. A name given by the caller skips
        // Resource_BuildPath.
        int count = 0;
        for (const char* found = Resource_FindFiles(Resource_BuildPath("shot???.bmp")); found; found = Resource_FindFiles(nullptr))
            ++count;
        char shot[32];
        std::snprintf(shot, sizeof shot, "shot%03d.bmp", count);
        file = Resource_BuildPath(shot);
    }
    if (device && !file.empty()) {
        IDirect3DSurface8* surface = nullptr;
        if (SUCCEEDED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface)) && surface) {
            D3DXSaveSurfaceToFileA(ph::resolvePath(file).c_str(), D3DXIFF_BMP, surface, nullptr, nullptr);
            // GetBackBuffer hands out a reference of its own. Keeping it would make a later device
            // reset fail.
            surface->Release();
        }
    }
}

// ---- states --------------------------------------------------------------------------------

void GE_Impl::System_SetBoolState(unsigned state, bool value)
{
    switch (state) {
    case GE_BoolState::Windowed:
        setWindowed(value);
        break;
    case GE_BoolState::DepthBuffer:
        // The depth buffer can be chosen only before the device exists; a later change is ignored
        // without an error.
        if (!device)
            depthBuffer = value;
        break;
    case GE_BoolState::LinearFiltering:
        linearFiltering = value;
        if (device) {
            // Quads already queued were submitted under the old filter, so they are drawn before
            // it changes. ClampTextures below flushes for the same reason.
            Gfx_FlushBatch(false);
            applyTextureFilter();
        }
        break;
    case GE_BoolState::SoundEnabled:
        if (soundEnabled != value) {
            soundEnabled = value;
            // Without a window only the flag is kept. System_Initiate calls Sound_Init itself once
            // the window is there.
            if (hwnd) {
                if (value)
                    Sound_Init();
                else
                    Sound_Done();
            }
        }
        break;
    case GE_BoolState::RunWhenInactive:
        runWhenInactive = value;
        break;
    case GE_BoolState::HideSystemCursor:
        hideSystemCursor = value;
        break;
    case GE_BoolState::ClampTextures:
        if (clampTextures != value) {
            clampTextures = value;
            if (device) {
                Gfx_FlushBatch(false);
                applyTextureAddress();
            }
        }
        break;
    case GE_BoolState::AdaptivePacing:
        adaptivePacing = value;
        // Clearing the extra delay puts the frame loop back on the fixed period at once. The
        // running average in pacingState is kept for the next time pacing is switched on.
        if (!value)
            pacingExtraMs = 0;
        break;
    default:  // Reserved7 and every unknown number
        break;
    }
}

void GE_Impl::setWindowed(bool value)
{
    // A non-null vertexArray means a scene is open with the vertex buffer locked, and the device
    // can't be reset then. An engine inside a parent window stays windowed; System_Initiate sets
    // the flag directly for that case.
    if (vertexArray || parentWindow)
        return;
    if (!device) {
        windowed = value;
        return;
    }
    if (windowed == value)
        return;
    // Both parameter sets must hold a known back-buffer format, or there may be no mode to switch
    // to or back from.
    if (windowedParams.BackBufferFormat == D3DFMT_UNKNOWN || fullscreenParams.BackBufferFormat == D3DFMT_UNKNOWN)
        return;
    // The flag still holds the old mode here, so the rectangle is saved only on leaving windowed
    // mode and before the style changes. It keeps the place where the user last had the window.
    if (windowed && hwnd)
        GetWindowRect(hwnd, &windowedRect);
    windowed = value;
    currentParams = windowed ? &windowedParams : &fullscreenParams;
    colorDepth = Gfx_RankFormat(currentParams->BackBufferFormat) >= 4 ? 32 : 16;
    if (hwnd)
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(windowed ? windowedStyle : fullscreenStyle));
    Gfx_ResetDevice();
    Gfx_ApplyWindowStyle();
}

// Ignored while a scene is open. The device is reset only when the sign changes: 30 to 60 just
// changes the period, while 60 to -1 switches both parameter sets to vertical sync and resets.
void GE_Impl::setTargetFps(int value)
{
    if (vertexArray)
        return;
    if (device && ((targetFps < 0) != (value < 0))) {
        if (value == -1) {
            windowedParams.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
            fullscreenParams.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
            fullscreenParams.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
        } else {
            windowedParams.SwapEffect = D3DSWAPEFFECT_COPY;
            fullscreenParams.SwapEffect = D3DSWAPEFFECT_FLIP;
            fullscreenParams.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        }
        Gfx_ResetDevice();
    }
    targetFps = value;
    // Integer division: 60 frames per second give 16 ms. A period of 0 means no limit, which is
    // what 0, negative values and anything above 1000 lead to.
    fixedPeriodMs = value > 0 ? static_cast<unsigned>(1000 / value) : 0;
}

void GE_Impl::System_SetFuncState(unsigned state, GE_Callback value)
{
    switch (state) {
    case GE_FuncState::FrameCallback: frameCallback = value; break;
    case GE_FuncState::RenderCallback: renderCallback = value; break;
    case GE_FuncState::FocusLostCallback: focusLostCallback = value; break;
    case GE_FuncState::FocusGainedCallback: focusGainedCallback = value; break;
    case GE_FuncState::DeviceResetCallback: deviceResetCallback = value; break;
    case GE_FuncState::CloseRequestCallback: closeRequestCallback = value; break;
    case GE_FuncState::AfterModeSwitchCallback: afterModeSwitchCallback = value; break;
    case GE_FuncState::BeforeModeSwitchCallback: beforeModeSwitchCallback = value; break;
    default: break;
    }
}

void GE_Impl::System_SetHwndState(unsigned state, HWND value)
{
    // The parent is used when the window is created, so it is fixed from then on. MainWindow can
    // be read but not set here.
    if (state == GE_HwndState::ParentWindow && !hwnd)
        parentWindow = value;
}

void GE_Impl::System_SetIntState(unsigned state, int value)
{
    switch (state) {
    case GE_IntState::ScreenWidth:
        if (!device)
            screenWidth = value;
        break;
    case GE_IntState::ScreenHeight:
        if (!device)
            screenHeight = value;
        break;
    case GE_IntState::ColorDepth:
        if (!device)
            colorDepth = value;
        break;
    case GE_IntState::SampleRate:
        // The sample rate can't change once the sound library is loaded. The volumes below are
        // only stored; nothing is applied to playing channels here.
        if (!soundLibrary)
            sampleRate = value;
        break;
    case GE_IntState::EffectVolume:
        effectVolume = value;
        break;
    case GE_IntState::MusicVolume:
        musicVolume = value;
        break;
    case GE_IntState::StreamVolume:
        streamVolume = value;
        break;
    case GE_IntState::TargetFps:
        setTargetFps(value);
        break;
    default:
        break;
    }
}

// Accepts up to 259 characters; at 260 the error is reported and the field keeps its old value.
// The value must not be null, which the callers check first.
bool GE_Impl::setPathState(ph::string& field, const char* value, const char* what)
{
    ph::string path = value;
    if (path.size() > maxPathLength) {
        System_ReportError(ph::string(what) + ": path too long, refused: " + path);
        return false;
    }
    field = path;
    return true;
}

void GE_Impl::System_SetStringState(unsigned state, const char* value)
{
    switch (state) {
    case GE_StringState::IconResource:
        // Only the pointer is kept, and System_Initiate and the getter use it later, so the
        // caller's string must outlive the engine's use of it. The title below is copied instead.
        iconResource = value;
        if (hwnd) {
            HICON icon = LoadIconA(moduleHandle, value);
            // The layer keeps no class icons of its own: the window takes the icon directly.
            if (icon)
                SendMessageA(hwnd, WM_SETICON, 1 /* big icon */, reinterpret_cast<LPARAM>(icon));
        }
        break;
    case GE_StringState::WindowTitle:
        windowTitle = value ? value : "";
        if (hwnd)
            SetWindowTextA(hwnd, windowTitle.c_str());
        break;
    case GE_StringState::IniPath:
        if (!value) {
            iniPath.clear();
        } else {
            ph::string built = Resource_BuildPath(value);
            // An empty or overlong result leaves the previous INI path in force, unlike LogPath,
            // where a failure switches logging off.
            if (!built.empty())
                setPathState(iniPath, built.c_str(), "IniPath");
        }
        break;
    case GE_StringState::LogPath: {
        if (!value) {
            logPath.clear();
            break;
        }
        ph::string built = Resource_BuildPath(value);
        // When the path is too long, the error is written while logPath still names the previous
        // log, so the message lands there before logging is switched off.
        if (built.empty() || !setPathState(logPath, built.c_str(), "LogPath")) {
            logPath.clear();
            break;
        }
        // Opening with "w" empties the log of an earlier run and proves that the file can be
        // written. System_WriteLog only appends afterwards.
        std::FILE* file = std::fopen(ph::resolvePath(logPath).c_str(), "w");
        if (file)
            std::fclose(file);
        else
            logPath.clear();
        break;
    }
    case GE_StringState::BaseDirectory:
        if (value)
            setPathState(baseDirectory, value, "BaseDirectory");
        break;
    default:
        break;
    }
}

bool GE_Impl::System_GetBoolState(unsigned state)
{
    switch (state) {
    case GE_BoolState::Windowed: return windowed;
    case GE_BoolState::DepthBuffer: return depthBuffer;
    case GE_BoolState::LinearFiltering: return linearFiltering;
    case GE_BoolState::SoundEnabled: return soundEnabled;
    case GE_BoolState::RunWhenInactive: return runWhenInactive;
    case GE_BoolState::HideSystemCursor: return hideSystemCursor;
    case GE_BoolState::ClampTextures: return clampTextures;
    case GE_BoolState::AdaptivePacing: return adaptivePacing;
    default: return false;
    }
}

GE_Callback GE_Impl::System_GetFuncState(unsigned state)
{
    switch (state) {
    case GE_FuncState::FrameCallback: return frameCallback;
    case GE_FuncState::RenderCallback: return renderCallback;
    case GE_FuncState::FocusLostCallback: return focusLostCallback;
    case GE_FuncState::FocusGainedCallback: return focusGainedCallback;
    case GE_FuncState::DeviceResetCallback: return deviceResetCallback;
    case GE_FuncState::CloseRequestCallback: return closeRequestCallback;
    case GE_FuncState::AfterModeSwitchCallback: return afterModeSwitchCallback;
    case GE_FuncState::BeforeModeSwitchCallback: return beforeModeSwitchCallback;
    default: return nullptr;
    }
}

HWND GE_Impl::System_GetHwndState(unsigned state)
{
    switch (state) {
    case GE_HwndState::MainWindow: return hwnd;
    case GE_HwndState::ParentWindow: return parentWindow;
    default: return nullptr;
    }
}

int GE_Impl::System_GetIntState(unsigned state)
{
    switch (state) {
    case GE_IntState::ScreenWidth: return screenWidth;
    case GE_IntState::ScreenHeight: return screenHeight;
    case GE_IntState::ColorDepth: return colorDepth;
    case GE_IntState::SampleRate: return sampleRate;
    case GE_IntState::EffectVolume: return effectVolume;
    case GE_IntState::MusicVolume: return musicVolume;
    case GE_IntState::StreamVolume: return streamVolume;
    case GE_IntState::TargetFps: return targetFps;
    // Has no counterpart in System_SetIntState; the value comes from System_PollPowerStatus alone.
    case GE_IntState::PowerStatus: return powerStatus;
    default: return 0;
    }
}

// The pointers lead into the engine's own strings, so they hold only until that setting changes.
// Unset paths come back as null, but an empty title comes back as an empty string.
const char* GE_Impl::System_GetStringState(unsigned state)
{
    switch (state) {
    case GE_StringState::IconResource: return iconResource;
    case GE_StringState::WindowTitle: return windowTitle.c_str();
    case GE_StringState::IniPath: return iniPath.empty() ? nullptr : iniPath.c_str();
    case GE_StringState::LogPath: return logPath.empty() ? nullptr : logPath.c_str();
    case GE_StringState::BaseDirectory: return baseDirectory.empty() ? nullptr : baseDirectory.c_str();
    default: return nullptr;
    }
}

// ---- frame loop ----------------------------------------------------------------------------

unsigned gePacingDelay(unsigned frameTimeMs, GE_PacingState* state, unsigned fixedPeriodMs)
{
    if (!state)
        return 0;
    // The average follows slowdowns quickly and small gains hardly at all, so the pace doesn't
    // flutter. From an average of 20, a 30 ms frame moves it by 0.4 of the gap to 24, a 16 ms
    // frame by 0.001 to 19.996, and a 10 ms frame by 0.05 to 19.5.
    float d = static_cast<float>(frameTimeMs);
    float a = state->average;
    float rate;
    if (a * 1.1f < d && a > 15.0f)
        rate = 0.4f;
    else if (a > d && a * 0.75f < d)
        rate = 0.001f;
    else
        rate = 0.05f;
    state->average = a + rate * (d - a);

    long long g = 0;
    if (state->average != 0.0f) {
        g = static_cast<long long>(state->average);
        // Stretch the period so that whole periods fill the second. A period of a second or
        // more leaves nothing to stretch (and would divide by zero).
        if (g > 0 && g < 1000) {
            // For a period of 150 ms, six periods fill 900 ms and 100 ms are left over. The
            // divisor is 0.9, and the period becomes 166 ms.
            float divisor = 1.0f - static_cast<float>(1000 % g) / 1000.0f;
            g = static_cast<long long>(static_cast<float>(g) / divisor);
        }
    }
    // Only the part beyond the fixed period is returned, because the frame loop adds the two. With
    // 24 ms wanted and a fixed period of 16 ms the result is 8; a shorter wanted period gives 0,
    // not a wrapped negative number.
    return g > static_cast<long long>(fixedPeriodMs) ? static_cast<unsigned>(g - fixedPeriodMs) : 0;
}

// Returns false only when the window or the frame callback is missing. Every way out of the loop
// itself gives true, whether by a quit message, by the frame callback or after the single frame of
// a parented window.
bool GE_Impl::System_Start()
{
    if (!hwnd) {
        System_ReportError("System_Start: System_Initiate wasn't called");
        return false;
    }
    if (!frameCallback) {
        System_ReportError("System_Start: No frame function defined");
        return false;
    }

    // A callback may start a loop inside this one. The depth tells the outermost loop, which alone
    // clears active and quitRequested at the end.
    ++runDepth;
    active = true;

    for (;;) {
        if (quitRequested)
            break;
        // With a parent window the host pumps the messages, and this call returns after one frame.
        if (!parentWindow) {
            MSG msg;
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    quitRequested = true;
                    break;
                }
                DispatchMessageA(&msg);
                // Going back to the top empties the whole message queue before a frame is
                // considered, so the frame sees all input that has arrived.
                continue;
            }
        }

        Input_UpdateMouseInside();

        if (!active && !runWhenInactive) {
            // No frame takes this input: drop it instead of letting it pile up until the
            // window comes back.
            Input_ResetFrame();
            Sleep(1);
            continue;
        }

        unsigned now = clockSource();
        // Unsigned subtraction stays right when the millisecond clock wraps to zero. The loop
        // below waits for the next tick, so a frame never has a length of 0.
        frameMs = now - lastFrameMs;
        while (frameMs == 0) {
            now = clockSource();
            frameMs = now - lastFrameMs;
        }

        if (frameMs >= fixedPeriodMs + pacingExtraMs) {
            frameDelta = static_cast<float>(frameMs) / 1000.0f;
            // After a stall, such as time spent inactive, the step is replaced by one nominal
            // period: 0.016 s at a 16 ms period, 0.01 s without a limit. The application doesn't
            // jump ahead, but elapsed falls behind real time.
            if (frameDelta > 0.2f)
                frameDelta = fixedPeriodMs ? static_cast<float>(fixedPeriodMs) / 1000.0f : 0.01f;
            elapsed += frameDelta;

            lastFrameMs = now;
            // Runs about once a second, and only while frames are being run, so the power status
            // is refreshed at the same pace.
            if (now - fpsWindowStartMs > 1000) {
                framesPerSecond = static_cast<int>(fpsCounter);
                fpsCounter = 0;
                fpsWindowStartMs = now;
                System_PollPowerStatus();
            } else {
                ++fpsCounter;
            }

            // A true answer ends the loop at once, without rendering this frame.
            if (frameCallback && frameCallback())
                break;
            if (renderCallback)
                renderCallback();

            if (adaptivePacing) {
                if (!pacingState)
                    pacingState.reset(new GE_PacingState());
                // lastFrameMs was set at the start of this frame, so the difference is the time
                // the callbacks took. The result delays the next frame, not this one.
                pacingExtraMs = gePacingDelay(clockSource() - lastFrameMs, pacingState.get(), fixedPeriodMs);
            }

            if (parentWindow)
                break;
            // Input is dropped only after a frame has used it. Passes that find no frame due leave
            // it to collect.
            Input_ResetFrame();
        } else if (fixedPeriodMs && frameMs + 3 < fixedPeriodMs) {
            // Sleep can overshoot, so the last milliseconds are spent polling: at a 16 ms period
            // it sleeps up to 12 ms and spins from 13.
            Sleep(1);
        }

        // A deadline of -1 means that no switch is waiting.
        if (modeSwitchDeadline > 0.0f && Timer_GetElapsed() >= modeSwitchDeadline) {
            System_ToggleWindowed();
            modeSwitchDeadline = -1.0f;
        }
    }

    Input_ResetFrame();
    // Tests for zero or less because System_ResetClock sets runDepth to 0 even when called from
    // inside a loop, which would take the count to -1 here.
    if (--runDepth <= 0) {
        runDepth = 0;
        active = false;
        quitRequested = false;
    }
    return true;
}

void GE_Impl::System_ResetClock()
{
    elapsed = 0.0f;
    // Starting both times at the present keeps the first frame from seeing everything since the
    // clock's own zero as its length.
    lastFrameMs = fpsWindowStartMs = clockSource();
    fpsCounter = 0;
    frameMs = 0;
    framesPerSecond = 0;
    runDepth = 0;
}

// ---- focus, mode switch, power -----------------------------------------------------------

bool GE_Impl::System_OnFocusChange(bool isActive)
{
    // Set before the callback runs, so the callback already sees the new state.
    active = isActive;
    GE_Callback callback = isActive ? focusGainedCallback : focusLostCallback;
    return callback ? callback() : false;
}

bool GE_Impl::System_ToggleWindowed()
{
    // Pending requests are dropped first, so they are gone even when the callback below refuses
    // the switch by returning false.
    modeSwitchDeadline = -1.0f;
    restoreFullscreenPending = false;
    if (beforeModeSwitchCallback && !beforeModeSwitchCallback())
        return false;
    System_SetBoolState(GE_BoolState::Windowed, !windowed);
    if (afterModeSwitchCallback)
        afterModeSwitchCallback();
    return true;
}

void GE_Impl::System_PollPowerStatus()
{
    // -2 means unknown and stays when the query is unavailable, fails, or finds no battery or an
    // unknown battery state. -1 means mains power; otherwise the value is the charge in percent.
    powerStatus = -2;
    if (!getPowerStatus)
        return;
    SYSTEM_POWER_STATUS status = {};
    auto query = reinterpret_cast<GetSystemPowerStatusFunction>(reinterpret_cast<void (*)()>(getPowerStatus));
    if (!query(&status))
        return;
    if (status.ACLineStatus == 1)
        powerStatus = -1;
    else if (status.BatteryFlag < 128)
        powerStatus = status.BatteryLifePercent;
}

// The window class has no background brush, so the system doesn't erase the client area and it has
// to be filled here.
void GE_Impl::paintClientBlack(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT rc;
    GetClientRect(window, &rc);
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(window, &ps);
}

// ---- the engine's own start-up and shutdown ------------------------------------------------

bool GE_Impl::System_Initiate()
{
    System_WriteLog("GE Started..\n");
    // Both numbers are printed in hexadecimal, so the line reads 1.80.
    System_WriteLog("GE version: %X.%X", 1, 0x80);
    SYSTEMTIME time;
    GetLocalTime(&time);
    System_WriteLog("Date: %02d.%02d.%d, %02d:%02d:%02d\n", time.wDay, time.wMonth, time.wYear, time.wHour,
                    time.wMinute, time.wSecond);
    System_WriteLog("Application: %s", windowTitle.c_str());
    OSVERSIONINFOA version = {};
    // GetVersionExA fails unless the structure's size is filled in first.
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    System_WriteLog("OS: Windows %ld.%ld.%ld", static_cast<long>(version.dwMajorVersion),
                    static_cast<long>(version.dwMinorVersion), static_cast<long>(version.dwBuildNumber));
    MEMORYSTATUS memory = {};
    GlobalMemoryStatus(&memory);
    System_WriteLog("Memory: %ldK total, %ldK free\n", static_cast<long>(memory.dwTotalPhys / 1024),
                    static_cast<long>(memory.dwAvailPhys / 1024));

    WNDCLASSA wc = {};
    wc.style = CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &GE_Impl::System_WindowProc;
    wc.hInstance = moduleHandle;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;
    wc.lpszClassName = "GE__WNDCLASS";
    wc.hIcon = iconResource ? LoadIconA(moduleHandle, iconResource) : LoadIconA(nullptr, IDI_APPLICATION);
    if (!RegisterClassA(&wc)) {
        System_ReportError("Can't register window class");
        return false;
    }

    // The window is enlarged by its frame and caption so that the client area keeps the requested
    // size, then centred. With a 3-pixel frame, 800 becomes 806, and on a 1024-pixel screen the
    // left edge is at 109.
    int width = screenWidth + GetSystemMetrics(SM_CXDLGFRAME) * 2;
    int height = screenHeight + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME) * 2;
    windowedRect.left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    windowedRect.top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    windowedRect.right = windowedRect.left + width;
    windowedRect.bottom = windowedRect.top + height;
    windowedStyle = WS_POPUP | WS_SYSMENU | WS_BORDER | WS_DLGFRAME | WS_MINIMIZEBOX | WS_VISIBLE;
    fullscreenRect = {0, 0, screenWidth, screenHeight};
    fullscreenStyle = WS_POPUP | WS_VISIBLE;
    if (parentWindow) {
        // A child window is placed relative to its parent and has no border, so the rectangle is
        // just the client size at the origin.
        windowedRect = {0, 0, screenWidth, screenHeight};
        windowedStyle = WS_CHILD | WS_VISIBLE;
        windowed = true;
    }

    if (windowed)
        hwnd = CreateWindowExA(0, "GE__WNDCLASS", windowTitle.c_str(), windowedStyle, windowedRect.left,
                               windowedRect.top, windowedRect.right - windowedRect.left,
                               windowedRect.bottom - windowedRect.top, parentWindow, nullptr, moduleHandle, nullptr);
    else
        hwnd = CreateWindowExA(WS_EX_TOPMOST, "GE__WNDCLASS", windowTitle.c_str(), fullscreenStyle, 0, 0, 0, 0,
                               nullptr, nullptr, moduleHandle, nullptr);
    if (!hwnd) {
        System_ReportError("Can't create window");
        return false;
    }

    paintClientBlack(hwnd);
    ShowWindow(hwnd, SW_SHOW);
    // Gives timeGetTime and the frame loop's Sleep(1) millisecond resolution. System_Finish makes
    // the matching timeEndPeriod call with the same value.
    timeBeginPeriod(1);
    Random_SetSeed(0);
    kernelLibrary = LoadLibraryA("kernel32.dll");
    if (kernelLibrary)
        getPowerStatus = GetProcAddress(kernelLibrary, "GetSystemPowerStatus");
    System_PollPowerStatus();
    Input_Prepare();

    // From here on a failure has a window, a timer period and a library to give back, so it goes
    // through System_Finish.
    if (!Gfx_CreateDevice()) {
        System_Finish();
        return false;
    }
    if (!Sound_Init()) {
        System_Finish();
        return false;
    }

    paintClientBlack(hwnd);
    System_WriteLog("Init done.\n");
    // Comes last, so the time spent on start-up doesn't count towards the first frame.
    System_ResetClock();
    return true;
}

// Undoes System_Initiate; the device goes before the window it draws into. Clearing hwnd keeps
// Interface_Release from finishing a second time.
void GE_Impl::System_Finish()
{
    System_WriteLog("\nFinishing..");
    timeEndPeriod(1);
    findResults.clear();
    findOpen = false;
    Input_ResetFrame();
    Sound_Done();
    Gfx_ReleaseDevice();
    if (kernelLibrary) {
        FreeLibrary(kernelLibrary);
        kernelLibrary = nullptr;
        // The function address points into the library just freed, so it is cleared too;
        // System_PollPowerStatus then reports unknown.
        getPowerStatus = nullptr;
    }
    if (hwnd) {
        DestroyWindow(hwnd);
        hwnd = nullptr;
    }
    // A class can be unregistered only after its windows are gone. Left registered, it would make
    // RegisterClassA fail in a later System_Initiate.
    UnregisterClassA("GE__WNDCLASS", moduleHandle);
    System_WriteLog("The End.");
}
