/*
 * Declares the abstract surface through which an application drives the engine: settings, resource
 * files, INI values, sound, input and drawing. Settings are addressed by number, with a getter and
 * setter pair for each value type, and the application's own code is reached through function
 * pointers stored as such settings. Textures and render targets travel as opaque pointers and
 * sounds as integer handles, so the engine must be handed the same values again to use or release
 * them. Drawing calls name no target, because the target is chosen when the scene is begun.
 */
#pragma once
// The engine's interface: one shared GE_Impl per process, taken with GE_Acquire and given back
// with Interface_Release. The numbered states are the settings that the application sets and
// reads through System_Set*State / System_Get*State.

#include "compat/win32/windows.h"
#include "engine/GE_InputEvent.h"
#include "engine/GE_Quad.h"

#include <cstdint>

// Forward declarations are enough because only pointers appear below. Code that calls methods on
// the texture itself needs the Direct3D 8 header as well.
struct IDirect3DTexture8;
struct GE_RenderTarget;
// While this type is incomplete, a GE_Impl* does not convert to GE*. Code that calls the interface
// on the result of GE_Acquire needs the class definition too.
class GE_Impl;

// Every callback takes no argument and returns bool; null is "unset".
typedef bool (*GE_Callback)();

// Sound-layer handles (0 = none).
typedef std::uint32_t GE_Effect;
// The four handle names are aliases of one integer type, so the compiler accepts a music handle
// where a channel is expected. Keep them apart by hand.
typedef std::uint32_t GE_Music;
typedef std::uint32_t GE_Stream;
typedef std::uint32_t GE_Channel;

// The enum is unscoped inside a struct: names need the GE_BoolState:: prefix, yet convert silently
// to the unsigned that the accessors take. Numbers are unique across all five state structs, and a
// new state must keep that.
struct GE_BoolState {
    enum : unsigned {
        Windowed = 1,
        DepthBuffer = 2,
        LinearFiltering = 3,
        SoundEnabled = 4,
        RunWhenInactive = 5,
        HideSystemCursor = 6,
        Reserved7 = 7,
        // Numbering jumps here because 8 to 30 belong to the other state structs.
        ClampTextures = 51,
        AdaptivePacing = 52,
    };
};

struct GE_FuncState {
    enum : unsigned {
        FrameCallback = 8,
        RenderCallback = 9,
        FocusLostCallback = 10,
        FocusGainedCallback = 11,
        DeviceResetCallback = 12,
        CloseRequestCallback = 13,
        AfterModeSwitchCallback = 14,
        // Takes 53 because 15 starts the window states and 51 and 52 are bool states.
        BeforeModeSwitchCallback = 53,
    };
};

struct GE_HwndState {
    enum : unsigned {
        MainWindow = 15,
        ParentWindow = 16,
    };
};

struct GE_IntState {
    enum : unsigned {
        ScreenWidth = 17,
        ScreenHeight = 18,
        ColorDepth = 19,
        SampleRate = 20,
        EffectVolume = 21,
        MusicVolume = 22,
        StreamVolume = 23,
        TargetFps = 24,  // 0 no limit, -1 vertical sync, n > 0 at most n frames per second
        PowerStatus = 25,
    };
};

struct GE_StringState {
    enum : unsigned {
        IconResource = 26,
        WindowTitle = 27,
        IniPath = 28,
        LogPath = 29,
        BaseDirectory = 30,
    };
};

// The declaration order of the virtual methods fixes their vtable slots. Inserting or moving one
// requires rebuilding everything that calls through this class.
class GE {
public:
    // Pairs with exactly one GE_Acquire. After two acquires and one release, one reference is
    // still counted.
    virtual void Interface_Release() = 0;

    // System.
    virtual bool System_Initiate() = 0;
    virtual void System_Finish() = 0;
    virtual bool System_Start() = 0;
    virtual const char* System_GetErrorText() = 0;
    // The format indices are 2 and 3 because the implicit this counts as argument 1. The compiler
    // can then check the arguments against the format; text that may contain a percent sign should
    // be passed through "%s".
    __attribute__((format(printf, 2, 3))) virtual void System_WriteLog(const char* format, ...) = 0;
    virtual bool System_ShellOpen(const char* path) = 0;
    virtual void System_SaveScreenshot(const char* name) = 0;

    // The state is a plain unsigned, so passing GE_IntState::TargetFps here compiles. The caller
    // has to match the struct to the accessor.
    virtual void System_SetBoolState(unsigned state, bool value) = 0;
    virtual void System_SetFuncState(unsigned state, GE_Callback value) = 0;
    virtual void System_SetHwndState(unsigned state, HWND value) = 0;
    virtual void System_SetIntState(unsigned state, int value) = 0;
    virtual void System_SetStringState(unsigned state, const char* value) = 0;
    virtual bool System_GetBoolState(unsigned state) = 0;
    virtual GE_Callback System_GetFuncState(unsigned state) = 0;
    virtual HWND System_GetHwndState(unsigned state) = 0;
    virtual int System_GetIntState(unsigned state) = 0;
    virtual const char* System_GetStringState(unsigned state) = 0;

    // Resources. Buffers of Resource_LoadFile are given back with Resource_FreeFile.
    virtual void* Resource_LoadFile(const char* name, unsigned* size = nullptr) = 0;
    // Takes only the address. The length is reported just once, through the optional size pointer
    // of Resource_LoadFile, so keep it from there if the data needs it.
    virtual void Resource_FreeFile(void* buffer) = 0;
    virtual bool Resource_AddArchive(const char* name, const char* password = nullptr) = 0;
    virtual void Resource_RemoveArchive(const char* name) = 0;
    virtual void Resource_ClearArchives() = 0;
    virtual const char* Resource_BuildPath(const char* name) = 0;
    virtual const char* Resource_FindFiles(const char* pattern) = 0;
    virtual const char* Resource_FindFolders(const char* pattern) = 0;

    // INI file (the IniPath state).
    virtual void Ini_WriteInt(const char* section, const char* key, int value) = 0;
    virtual int Ini_ReadInt(const char* section, const char* key, int defaultValue) = 0;
    virtual void Ini_WriteFloat(const char* section, const char* key, float value) = 0;
    virtual float Ini_ReadFloat(const char* section, const char* key, float defaultValue) = 0;
    virtual void Ini_WriteString(const char* section, const char* key, const char* value) = 0;
    virtual const char* Ini_ReadString(const char* section, const char* key, const char* defaultValue) = 0;

    // Random numbers and timer.
    virtual void Random_SetSeed(unsigned seed) = 0;
    virtual int Random_NextInt(int min, int max) = 0;
    virtual float Random_NextFloat(float min, float max) = 0;
    virtual float Timer_GetElapsed() = 0;
    virtual float Timer_GetFrameDelta() = 0;
    virtual int Timer_GetFrameRate() = 0;

    // Sound layer. Without the sound library every operation does nothing and answers 0 for
    // handles, false for queries and -1 for attributes, lengths and positions.
    virtual GE_Effect Effect_Load(const char* name, unsigned size = 0) = 0;
    virtual void Effect_Free(GE_Effect effect) = 0;
    virtual GE_Channel Effect_Play(GE_Effect effect) = 0;
    // Default arguments of virtual functions come from the static type of the pointer, not from
    // the override. Implementations should repeat the same defaults or none, or the same call
    // would differ between GE* and GE_Impl*.
    virtual GE_Channel Effect_PlayEx(GE_Effect effect, int volume = 100, int pan = 0, float pitch = 1.0f, bool loop = false) = 0;
    virtual GE_Music Music_Load(const char* name, unsigned size = 0) = 0;
    virtual void Music_Free(GE_Music music) = 0;
    // loop has no default and precedes volume. Music_Play(m, 50) therefore converts 50 to loop =
    // true and leaves the volume at 100.
    virtual GE_Channel Music_Play(GE_Music music, bool loop, int volume = 100, int order = -1, int row = -1) = 0;
    virtual void Music_SetAmplification(GE_Music music, int amplification) = 0;
    virtual int Music_GetAmplification(GE_Music music) = 0;
    virtual int Music_GetLength(GE_Music music) = 0;
    virtual void Music_SetPos(GE_Music music, int order, int row) = 0;
    virtual bool Music_GetPos(GE_Music music, int* order, int* row) = 0;
    virtual void Music_SetInstrVolume(GE_Music music, int instrument, int volume) = 0;
    virtual int Music_GetInstrVolume(GE_Music music, int instrument) = 0;
    virtual void Music_SetChannelVolume(GE_Music music, int channel, int volume) = 0;
    virtual int Music_GetChannelVolume(GE_Music music, int channel) = 0;
    virtual GE_Stream Stream_Load(const char* name, unsigned size = 0) = 0;
    virtual void Stream_Free(GE_Stream stream) = 0;
    virtual GE_Channel Stream_Play(GE_Stream stream, bool loop, int volume = 100) = 0;
    virtual void Channel_SetPanning(GE_Channel channel, int pan) = 0;
    virtual void Channel_SetVolume(GE_Channel channel, int volume) = 0;
    virtual void Channel_SetPitch(GE_Channel channel, float pitch) = 0;
    virtual void Channel_Pause(GE_Channel channel) = 0;
    virtual void Channel_Resume(GE_Channel channel) = 0;
    virtual void Channel_Stop(GE_Channel channel) = 0;
    virtual void Channel_PauseAll() = 0;
    virtual void Channel_ResumeAll() = 0;
    virtual void Channel_StopAll() = 0;
    virtual bool Channel_IsPlaying(GE_Channel channel) = 0;
    // Test for a negative result before computing progress: without the sound library, position /
    // length is -1 / -1 = 1, which looks like a finished sound.
    virtual float Channel_GetLength(GE_Channel channel) = 0;
    virtual float Channel_GetPos(GE_Channel channel) = 0;
    virtual void Channel_SetPos(GE_Channel channel, float seconds) = 0;
    // Omitting pan or pitch passes -101 or -1.0f, not the 0 and 1.0f that Effect_PlayEx uses by
    // default.
    virtual void Channel_SlideTo(GE_Channel channel, float time, int volume, int pan = -101, float pitch = -1.0f) = 0;
    virtual bool Channel_IsSliding(GE_Channel channel) = 0;

    // Input.
    virtual void Input_GetMouseXY(float* x, float* y) = 0;
    virtual void Input_SetMouseXY(float x, float y) = 0;
    virtual int Input_GetWheelDelta() = 0;
    virtual bool Input_IsMouseInside() = 0;
    virtual bool Input_WasKeyPressed(int key) = 0;
    virtual bool Input_WasKeyReleased(int key) = 0;
    virtual bool Input_IsKeyHeld(int virtualKey) = 0;
    virtual const char* Input_GetKeyLabel(int key) = 0;
    virtual int Input_GetLastKey() = 0;
    virtual int Input_GetLastChar() = 0;
    virtual bool Input_PopEvent(GE_InputEvent* out) = 0;
    virtual void Input_SetCursorHandle(HCURSOR cursor) = 0;

    // Graphics.
    virtual bool Gfx_BeginScene(GE_RenderTarget* target = nullptr) = 0;
    virtual void Gfx_FinishScene() = 0;
    // Alpha is in the top byte: 0x80FF0000 is red at alpha 128, and 0xFF000000 is opaque black,
    // while plain 0 has zero alpha.
    virtual void Gfx_ClearTarget(std::uint32_t argbColor) = 0;
    virtual void Gfx_DrawLine(float x1, float y1, float x2, float y2, std::uint32_t color = 0xFFFFFFFF, float z = 0.5f) = 0;
    virtual void Gfx_DrawTriangle(const GE_Triangle* triangle) = 0;
    virtual void Gfx_DrawQuad(const GE_Quad* quad) = 0;
    virtual void Gfx_SubmitQuad(const GE_Quad* quad) = 0;
    // The caller writes vertices straight through the returned pointer. The limit in maxPrims
    // counts primitives, not vertices: 10 triangles take 30 vertices.
    virtual GE_Vertex* Gfx_OpenBatch(int primType, IDirect3DTexture8* texture, IDirect3DTexture8* texture2, int blend, int* maxPrims) = 0;
    // The engine cannot see how much was written through the batch pointer, so the count has to be
    // given here.
    virtual void Gfx_CloseBatch(int count) = 0;
    virtual void Gfx_SetClipRect(int x = 0, int y = 0, int w = 0, int h = 0) = 0;
    // The scales default to 0, not to a neutral 1. A call giving only x and y passes zero for
    // both, so write the scales out when setting a view.
    virtual void Gfx_SetViewTransform(float x = 0, float y = 0, float dx = 0, float dy = 0, float rotation = 0, float hscale = 0, float vscale = 0) = 0;

    // Render targets and textures.
    virtual GE_RenderTarget* RenderTarget_Create(int width, int height, bool depth) = 0;
    virtual void RenderTarget_Release(GE_RenderTarget* target) = 0;
    virtual IDirect3DTexture8* RenderTarget_GetTexture(GE_RenderTarget* target) = 0;
    virtual IDirect3DTexture8* Texture_New(int width, int height) = 0;
    virtual IDirect3DTexture8* Texture_LoadFile(const char* name, unsigned size = 0, bool mipmaps = false) = 0;
    virtual void Texture_Release(IDirect3DTexture8* texture) = 0;
    // recorded = false: the level-0 surface size; true: the image size recorded at load.
    virtual int Texture_QueryWidth(IDirect3DTexture8* texture, bool recorded = false) = 0;
    // If a 100 by 60 image sits in a 128 by 64 surface, the default gives 64 and recorded = true
    // gives 60. Texture coordinates need both: the image's lower edge is at 60 / 64 = 0.9375.
    virtual int Texture_QueryHeight(IDirect3DTexture8* texture, bool recorded = false) = 0;
    // readOnly defaults to true, so code that changes pixels must pass false explicitly.
    virtual std::uint32_t* Texture_LockRect(IDirect3DTexture8* texture, bool readOnly = true, int x = 0, int y = 0, int w = 0, int h = 0) = 0;
    // Needed after each successful lock, before the texture is drawn with or locked again.
    virtual void Texture_UnlockRect(IDirect3DTexture8* texture) = 0;

protected:
    // Protected so that delete on a GE* does not compile; the reference count alone decides the
    // lifetime of the shared object.
    virtual ~GE() = default;
};

// The shared engine: created by the first call, one reference more on every call. Null only
// when the engine cannot be allocated (and then no reference is counted).
GE_Impl* GE_Acquire();
