/*
 * Opens an SDL output device and ties two threads to one mixer. SDL's audio thread pulls blocks
 * through callback(), while decodeLoop() refills the rings of streamed sounds. The mixer must
 * exist before the device is unpaused, and on destruction the callbacks must end before the
 * decoder is joined and the sounds are detached.
 */
#include "compat/audio/SdlDevice.h"

#include "platform/LogRecord.h"

#include <chrono>

namespace audiere::detail {

namespace {
constexpr int PreferredRate = 44100;
constexpr int BufferFrames = 1024;
constexpr auto DecodePeriod = std::chrono::milliseconds(10);
}  // namespace

SdlDevice* SdlDevice::open(const char* deviceName)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        PH_LOG(ph::LogError) << "Cannot open the audio device: " << SDL_GetError();
        return nullptr;
    }
    auto* device = new SdlDevice();
    if (!device->start(deviceName && *deviceName ? deviceName : nullptr)) {
        PH_LOG(ph::LogError) << "Cannot open the audio device: " << SDL_GetError();
        delete device;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return device;
}

bool SdlDevice::start(const char* sdlName)
{
    SDL_AudioSpec want{};
    want.freq = PreferredRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = BufferFrames;
    want.callback = &SdlDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL may pick another rate, so the mixer is built with have.freq; format and channel count
    // stay as requested.
    id = SDL_OpenAudioDevice(sdlName, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0)
        return false;
    if (have.freq <= 0) {
        SDL_CloseAudioDevice(id);
        // With id at 0 the destructor makes no SDL calls, which leaves open() to quit the
        // subsystem once.
        id = 0;
        return false;
    }
    name = sdlName ? sdlName : "";
    // The device stays paused (silent) until the mixer exists.
    mixerCore = std::make_shared<Mixer>(have.freq);
    decoder = std::thread([this] { decodeLoop(); });
    SDL_PauseAudioDevice(id, 0);
    return true;
}

SdlDevice::~SdlDevice()
{
    if (id != 0)
        SDL_CloseAudioDevice(id);  // waits for a running callback
    if (mixerCore) {
        {
            // Set under the mutex, so the notification cannot fall between the decoder's test and
            // its wait.
            std::lock_guard<std::mutex> lock(mixerCore->mutex);
            mixerCore->stopping = true;
        }
        mixerCore->notify();
        if (decoder.joinable())
            decoder.join();
        mixerCore->detachAll();
    }
    if (id != 0)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL SdlDevice::callback(void* user, Uint8* stream, int length)
{
    auto* self = static_cast<SdlDevice*>(user);
    // A frame is 8 bytes, so 8192 bytes make 1024 frames.
    self->mixerCore->mix(reinterpret_cast<float*>(stream), length / int(2 * sizeof(float)));
}

void SdlDevice::decodeLoop()
{
    Mixer& m = *mixerCore;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m.mutex);
            m.wake.wait_for(lock, DecodePeriod, [&] { return m.wakeRequested || m.stopping; });
            if (m.stopping)
                return;
            // Cleared before decoding, so a request made during decodeAll() starts another round.
            m.wakeRequested = false;
        }
        m.decodeAll();
    }
}

void SdlDevice::update()
{
    mixerCore->decodeAll();
}

const char* SdlDevice::getName()
{
    return "sdl";
}

}  // namespace audiere::detail
