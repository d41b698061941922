#pragma once
// GE_Impl: the engine core behind GE. It owns the main window's state, the Direct3D 8 device
// and the quad batch, the input queue, the frame clock, the INI file access, the random
// numbers and the numbered settings.
//
// The application's window shell does the window set-up itself and then fills the window
// fields below directly; in this order it must: register the window class "GE__WNDCLASS" with
// a procedure that feeds the engine as System_HandleMessage does; fill windowedRect,
// windowedStyle, fullscreenRect and fullscreenStyle; create and show the window and store it
// in hwnd; call timeBeginPeriod(1), Random_SetSeed(0), load "kernel32.dll" into kernelLibrary
// and look up "GetSystemPowerStatus" into getPowerStatus, System_PollPowerStatus,
// Input_Prepare, Gfx_CreateDevice (System_Finish on failure); and finally System_ResetClock.

#include "compat/d3d8/d3d8.h"
#include "compat/d3d8/d3dx8.h"
#include "compat/win32/windows.h"
#include "engine/GE.h"
#include "engine/GE_InputEvent.h"
#include "engine/GE_Quad.h"
#include "platform/String.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

struct GE_RenderTarget {
    int width = 0, height = 0;
    IDirect3DTexture8* texture = nullptr;
    IDirect3DSurface8* depth = nullptr;
    GE_RenderTarget* next = nullptr;
    bool hasDepth = false;  // recreate the depth surface after a reset
};

struct GE_TextureRecord {
    IDirect3DTexture8* texture = nullptr;
    int width = 0, height = 0;  // the size of the decoded image
    GE_TextureRecord* next = nullptr;
};

// Adaptive pacing: a running average of the frame time in milliseconds.
struct GE_PacingState {
    float average = 0.0f;
};

// Test seam: the next allocation of the engine by GE_Acquire fails.
void GE_FailNextAllocation();
// The number of outstanding engine references.
int GE_ReferenceCount();

// The extra milliseconds per frame that adaptive pacing asks for.
unsigned gePacingDelay(unsigned frameTimeMs, GE_PacingState* state, unsigned fixedPeriodMs);

class GE_Impl final : public GE {
public:
    // Longest path that the path settings and Resource_BuildPath accept; a longer one is
    // refused with an error, never cut.
    static constexpr std::size_t maxPathLength = 259;
    static constexpr std::size_t iniValueLength = 255;  // longest text Ini_ReadString gives
    static constexpr int maxBatchQuads = 1000;
    static constexpr int vertexBufferSize = 4000;  // vertices

    // ---- GE ----------------------------------------------------------------------------
    void Interface_Release() override;

    bool System_Initiate() override;
    void System_Finish() override;
    bool System_Start() override;
    const char* System_GetErrorText() override;
    __attribute__((format(printf, 2, 3))) void System_WriteLog(const char* format, ...) override;
    bool System_ShellOpen(const char* path) override;
    void System_SaveScreenshot(const char* name) override;
    void System_SetBoolState(unsigned state, bool value) override;
    void System_SetFuncState(unsigned state, GE_Callback value) override;
    void System_SetHwndState(unsigned state, HWND value) override;
    void System_SetIntState(unsigned state, int value) override;
    void System_SetStringState(unsigned state, const char* value) override;
    bool System_GetBoolState(unsigned state) override;
    GE_Callback System_GetFuncState(unsigned state) override;
    HWND System_GetHwndState(unsigned state) override;
    int System_GetIntState(unsigned state) override;
    const char* System_GetStringState(unsigned state) override;

    void* Resource_LoadFile(const char* name, unsigned* size = nullptr) override;
    void Resource_FreeFile(void* buffer) override;
    bool Resource_AddArchive(const char* name, const char* password = nullptr) override;
    void Resource_RemoveArchive(const char* name) override;
    void Resource_ClearArchives() override;
    const char* Resource_BuildPath(const char* name) override;
    const char* Resource_FindFiles(const char* pattern) override;
    const char* Resource_FindFolders(const char* pattern) override;

    void Ini_WriteInt(const char* section, const char* key, int value) override;
    int Ini_ReadInt(const char* section, const char* key, int defaultValue) override;
    void Ini_WriteFloat(const char* section, const char* key, float value) override;
    float Ini_ReadFloat(const char* section, const char* key, float defaultValue) override;
    void Ini_WriteString(const char* section, const char* key, const char* value) override;
    const char* Ini_ReadString(const char* section, const char* key, const char* defaultValue) override;

    void Random_SetSeed(unsigned seed) override;
    int Random_NextInt(int min, int max) override;
    float Random_NextFloat(float min, float max) override;
    float Timer_GetElapsed() override;
    float Timer_GetFrameDelta() override;
    int Timer_GetFrameRate() override;

    GE_Effect Effect_Load(const char* name, unsigned size = 0) override;
    void Effect_Free(GE_Effect effect) override;
    GE_Channel Effect_Play(GE_Effect effect) override;
    GE_Channel Effect_PlayEx(GE_Effect effect, int volume = 100, int pan = 0, float pitch = 1.0f, bool loop = false) override;
    GE_Music Music_Load(const char* name, unsigned size = 0) override;
    void Music_Free(GE_Music music) override;
    GE_Channel Music_Play(GE_Music music, bool loop, int volume = 100, int order = -1, int row = -1) override;
    void Music_SetAmplification(GE_Music music, int amplification) override;
    int Music_GetAmplification(GE_Music music) override;
    int Music_GetLength(GE_Music music) override;
    void Music_SetPos(GE_Music music, int order, int row) override;
    bool Music_GetPos(GE_Music music, int* order, int* row) override;
    void Music_SetInstrVolume(GE_Music music, int instrument, int volume) override;
    int Music_GetInstrVolume(GE_Music music, int instrument) override;
    void Music_SetChannelVolume(GE_Music music, int channel, int volume) override;
    int Music_GetChannelVolume(GE_Music music, int channel) override;
    GE_Stream Stream_Load(const char* name, unsigned size = 0) override;
    void Stream_Free(GE_Stream stream) override;
    GE_Channel Stream_Play(GE_Stream stream, bool loop, int volume = 100) override;
    void Channel_SetPanning(GE_Channel channel, int pan) override;
    void Channel_SetVolume(GE_Channel channel, int volume) override;
    void Channel_SetPitch(GE_Channel channel, float pitch) override;
    void Channel_Pause(GE_Channel channel) override;
    void Channel_Resume(GE_Channel channel) override;
    void Channel_Stop(GE_Channel channel) override;
    void Channel_PauseAll() override;
    void Channel_ResumeAll() override;
    void Channel_StopAll() override;
    bool Channel_IsPlaying(GE_Channel channel) override;
    float Channel_GetLength(GE_Channel channel) override;
    float Channel_GetPos(GE_Channel channel) override;
    void Channel_SetPos(GE_Channel channel, float seconds) override;
    void Channel_SlideTo(GE_Channel channel, float time, int volume, int pan = -101, float pitch = -1.0f) override;
    bool Channel_IsSliding(GE_Channel channel) override;

    void Input_GetMouseXY(float* x, float* y) override;
    void Input_SetMouseXY(float x, float y) override;
    int Input_GetWheelDelta() override;
    bool Input_IsMouseInside() override;
    bool Input_WasKeyPressed(int key) override;
    bool Input_WasKeyReleased(int key) override;
    bool Input_IsKeyHeld(int virtualKey) override;
    const char* Input_GetKeyLabel(int key) override;
    int Input_GetLastKey() override;
    int Input_GetLastChar() override;
    bool Input_PopEvent(GE_InputEvent* out) override;
    void Input_SetCursorHandle(HCURSOR cursor) override;

    bool Gfx_BeginScene(GE_RenderTarget* target = nullptr) override;
    void Gfx_FinishScene() override;
    void Gfx_ClearTarget(std::uint32_t argbColor) override;
    void Gfx_DrawLine(float x1, float y1, float x2, float y2, std::uint32_t color = 0xFFFFFFFF, float z = 0.5f) override;
    void Gfx_DrawTriangle(const GE_Triangle* triangle) override;
    void Gfx_DrawQuad(const GE_Quad* quad) override;
    void Gfx_SubmitQuad(const GE_Quad* quad) override;
    GE_Vertex* Gfx_OpenBatch(int primType, IDirect3DTexture8* texture, IDirect3DTexture8* texture2, int blend, int* maxPrims) override;
    void Gfx_CloseBatch(int count) override;
    void Gfx_SetClipRect(int x = 0, int y = 0, int w = 0, int h = 0) override;
    void Gfx_SetViewTransform(float x = 0, float y = 0, float dx = 0, float dy = 0, float rotation = 0, float hscale = 0, float vscale = 0) override;

    GE_RenderTarget* RenderTarget_Create(int width, int height, bool depth) override;
    void RenderTarget_Release(GE_RenderTarget* target) override;
    IDirect3DTexture8* RenderTarget_GetTexture(GE_RenderTarget* target) override;
    IDirect3DTexture8* Texture_New(int width, int height) override;
    IDirect3DTexture8* Texture_LoadFile(const char* name, unsigned size = 0, bool mipmaps = false) override;
    void Texture_Release(IDirect3DTexture8* texture) override;
    int Texture_QueryWidth(IDirect3DTexture8* texture, bool recorded = false) override;
    int Texture_QueryHeight(IDirect3DTexture8* texture, bool recorded = false) override;
    std::uint32_t* Texture_LockRect(IDirect3DTexture8* texture, bool readOnly = true, int x = 0, int y = 0, int w = 0, int h = 0) override;
    void Texture_UnlockRect(IDirect3DTexture8* texture) override;

    // ---- members for the window set-up, the window procedure and the frame loop --------
    // Keeps the text as the last error (and writes it to the engine log). Never a format.
    void System_ReportError(const ph::string& text);
    // Sets active and calls the focus-gained or focus-lost callback; its answer (or false).
    bool System_OnFocusChange(bool isActive);
    // Switches between windowed and full screen (through the before/after callbacks).
    // True also when the switch itself was refused silently (a scene open, no back-buffer
    // format).
    bool System_ToggleWindowed();
    void System_PollPowerStatus();
    // The clock reset that ends the window set-up.
    void System_ResetClock();
    // The engine's own window procedure (registered by System_Initiate only).
    LRESULT System_HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK System_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void paintClientBlack(HWND window);

    // Queues one event. The four-argument form is for events that have no position of their
    // own (keys): they take the current mouse position. Mouse events give theirs (client
    // pixels; wheel events screen pixels), clamped to the screen; a mouse-up always reports
    // the last known position. Key events never carry a position, whichever form is used.
    void Input_QueueEvent(int type, int key, int scanCode, int flags);
    void Input_QueueEvent(int type, int key, int scanCode, int flags, int x, int y);
    void Input_Prepare();
    void Input_UpdateMouseInside();
    void Input_ResetFrame();

    bool Gfx_CreateDevice();
    bool Gfx_InitDeviceObjects();
    bool Gfx_ResetDevice();
    void Gfx_ReleaseDevice();
    void Gfx_Resize(int width, int height);
    void Gfx_ApplyWindowStyle();
    void Gfx_FlushBatch(bool endScene);
    void Gfx_ApplyBlend(int flags);
    void Gfx_BuildProjection(int width, int height);
    static int Gfx_RankFormat(D3DFORMAT format);
    static const char* Gfx_FormatName(D3DFORMAT format);

    bool Sound_Init();
    void Sound_Done();

    // ---- fields --------------------------------------------------------------------------
    HINSTANCE moduleHandle = nullptr;
    HWND hwnd = nullptr;
    bool active = false;
    ph::string errorText;
    ph::string baseDirectory;
    ph::string iniBuffer;

    GE_Callback frameCallback = nullptr;
    GE_Callback renderCallback = nullptr;
    GE_Callback focusLostCallback = nullptr;
    GE_Callback focusGainedCallback = nullptr;
    GE_Callback deviceResetCallback = nullptr;
    GE_Callback closeRequestCallback = nullptr;
    GE_Callback afterModeSwitchCallback = nullptr;
    GE_Callback beforeModeSwitchCallback = nullptr;

    const char* iconResource = nullptr;
    ph::string windowTitle = "GE";
    int screenWidth = 800, screenHeight = 600, colorDepth = 32;
    bool windowed = false, depthBuffer = false, linearFiltering = true;
    ph::string iniPath, logPath;
    bool soundEnabled = true;
    int sampleRate = 44100, effectVolume = 100, musicVolume = 100, streamVolume = 100;
    int targetFps = 0;
    bool hideSystemCursor = true, runWhenInactive = false;
    HWND parentWindow = nullptr;
    HCURSOR cursorHandle = nullptr;
    bool clampTextures = false;
    int powerStatus = -2;
    HMODULE kernelLibrary = nullptr;
    FARPROC getPowerStatus = nullptr;

    RECT windowedRect = {}, fullscreenRect = {};
    DWORD windowedStyle = 0, fullscreenStyle = 0;
    D3DPRESENT_PARAMETERS* currentParams = nullptr;
    D3DPRESENT_PARAMETERS windowedParams = {}, fullscreenParams = {};

    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    IDirect3DIndexBuffer8* indexBuffer = nullptr;
    IDirect3DSurface8* screenSurface = nullptr;
    IDirect3DSurface8* screenDepthSurface = nullptr;
    D3DXMATRIX viewMatrix = {}, projectionMatrix = {};
    GE_RenderTarget* renderTargets = nullptr;
    GE_RenderTarget* currentTarget = nullptr;  // null = the screen
    GE_TextureRecord* loadedTextures = nullptr;
    GE_Vertex* vertexArray = nullptr;  // the locked vertex buffer while a scene is open
    int batchCount = 0;
    int batchPrimType = 4;  // vertices per primitive: 2 lines, 3 triangles, 4 quads
    int batchBlend = -1;    // flags last applied; -1 = none since set-up or reset
    IDirect3DTexture8* batchTexture = nullptr;
    IDirect3DTexture8* batchTexture2 = nullptr;
    // A clip rectangle cut to nothing: drawing is dropped until the clip changes.
    bool clipEmpty = false;

    HMODULE soundLibrary = nullptr;
    bool soundSilent = false;

    int lastKey = 0, lastChar = 0, wheelDelta = 0;
    float mouseX = 0, mouseY = 0;
    bool mouseInside = false, mouseCaptured = false;
    unsigned char keyTable[256] = {};  // bit 0 went down this frame, bit 1 went up
    std::deque<GE_InputEvent> eventQueue;  // oldest first

    ph::string pathBuffer;
    std::vector<ph::string> findResults;  // the open file search, next entry first
    std::size_t findPosition = 0;
    bool findOpen = false;
    ph::string findName;

    // The millisecond clock of the frame loop; tests put a clock here that moves on by itself
    // while the loop waits for the next millisecond.
    DWORD (*clockSource)() = &timeGetTime;
    float elapsed = 0, frameDelta = 0;
    unsigned fixedPeriodMs = 0;
    int framesPerSecond = 0;
    unsigned lastFrameMs = 0, fpsWindowStartMs = 0, frameMs = 0, fpsCounter = 0;
    bool adaptivePacing = false;
    unsigned pacingExtraMs = 0;
    int runDepth = 0;
    // A quit message ends the loop that took it and every loop around it.
    bool quitRequested = false;
    bool restoreFullscreenPending = false;
    float modeSwitchDeadline = -1.0f;
    std::unique_ptr<GE_PacingState> pacingState;

    GE_Impl();
    ~GE_Impl() override;
    GE_Impl(const GE_Impl&) = delete;
    GE_Impl& operator=(const GE_Impl&) = delete;

private:
    void setWindowed(bool value);
    void setTargetFps(int value);
    bool setPathState(ph::string& field, const char* value, const char* what);
    void applyTextureFilter();
    void applyTextureAddress();
    void setTexture2Transform(const GE_Quad& quad);
    // Flushes and binds what a quad that differs from the batch needs; false when the vertex
    // buffer is lost.
    bool startQuadBatch(const GE_Quad& quad);
    bool readDesktopFormat(D3DFORMAT& format);
    const char* findNext(bool folders);
};
