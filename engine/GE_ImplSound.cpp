// The engine's sound layer. The program plays its audio through its own audio manager and
// switches this layer off before the window exists, so the sound library is never loaded;
// without it every operation does nothing and answers its empty value.

#include "engine/GE_Impl.h"

#include "compat/win32/windows.h"

bool GE_Impl::Sound_Init()
{
    if (!soundEnabled || !hwnd || soundLibrary)
        return true;
    soundLibrary = LoadLibraryA("bass.dll");
    if (!soundLibrary) {
        System_ReportError("Can't load BASS.DLL");
        return false;
    }
    // No version of the library is supported on this platform.
    System_ReportError("Incorrect BASS.DLL version");
    FreeLibrary(soundLibrary);
    soundLibrary = nullptr;
    return false;
}

void GE_Impl::Sound_Done()
{
    if (soundLibrary) {
        FreeLibrary(soundLibrary);
        soundLibrary = nullptr;
    }
    soundSilent = false;
}

GE_Effect GE_Impl::Effect_Load(const char*, unsigned) { return 0; }
void GE_Impl::Effect_Free(GE_Effect) {}
GE_Channel GE_Impl::Effect_Play(GE_Effect) { return 0; }
GE_Channel GE_Impl::Effect_PlayEx(GE_Effect, int, int, float, bool) { return 0; }
GE_Music GE_Impl::Music_Load(const char*, unsigned) { return 0; }
void GE_Impl::Music_Free(GE_Music) {}
GE_Channel GE_Impl::Music_Play(GE_Music, bool, int, int, int) { return 0; }
void GE_Impl::Music_SetAmplification(GE_Music, int) {}
int GE_Impl::Music_GetAmplification(GE_Music) { return -1; }
int GE_Impl::Music_GetLength(GE_Music) { return -1; }
void GE_Impl::Music_SetPos(GE_Music, int, int) {}

bool GE_Impl::Music_GetPos(GE_Music, int* order, int* row)
{
    if (order)
        *order = -1;
    if (row)
        *row = -1;
    return false;
}

void GE_Impl::Music_SetInstrVolume(GE_Music, int, int) {}
int GE_Impl::Music_GetInstrVolume(GE_Music, int) { return -1; }
void GE_Impl::Music_SetChannelVolume(GE_Music, int, int) {}
int GE_Impl::Music_GetChannelVolume(GE_Music, int) { return -1; }
GE_Stream GE_Impl::Stream_Load(const char*, unsigned) { return 0; }
void GE_Impl::Stream_Free(GE_Stream) {}
GE_Channel GE_Impl::Stream_Play(GE_Stream, bool, int) { return 0; }
void GE_Impl::Channel_SetPanning(GE_Channel, int) {}
void GE_Impl::Channel_SetVolume(GE_Channel, int) {}
void GE_Impl::Channel_SetPitch(GE_Channel, float) {}
void GE_Impl::Channel_Pause(GE_Channel) {}
void GE_Impl::Channel_Resume(GE_Channel) {}
void GE_Impl::Channel_Stop(GE_Channel) {}
void GE_Impl::Channel_PauseAll() {}
void GE_Impl::Channel_ResumeAll() {}
void GE_Impl::Channel_StopAll() {}
bool GE_Impl::Channel_IsPlaying(GE_Channel) { return false; }
float GE_Impl::Channel_GetLength(GE_Channel) { return -1.0f; }
float GE_Impl::Channel_GetPos(GE_Channel) { return -1.0f; }
void GE_Impl::Channel_SetPos(GE_Channel, float) {}
void GE_Impl::Channel_SlideTo(GE_Channel, float, int, int, float) {}
bool GE_Impl::Channel_IsSliding(GE_Channel) { return false; }
