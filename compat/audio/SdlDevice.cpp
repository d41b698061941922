#include "compat/audio/SdlDevice.h"

#include "platform/LogRecord.h"

#include <chrono>

namespace audiere::detail {

namespace {
constexpr int PreferredRate = 44100;
constexpr int BufferFrames = 1024;
constexpr auto DecodePeriod = std::chrono::milliseconds(10);
// How long closing the device waits for the decoder thread to finish what it reads.
constexpr auto DecoderStopWait = std::chrono::seconds(2);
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
    id = SDL_OpenAudioDevice(sdlName, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0)
        return false;
    if (have.freq <= 0) {
        SDL_CloseAudioDevice(id);
        id = 0;
        return false;
    }
    name = sdlName ? sdlName : "";
    // The device stays paused (silent) until the mixer exists.
    mixerCore = std::make_shared<Mixer>(have.freq);
    decoderEnd = std::make_shared<DecoderEnd>();
    decoder = std::thread([mixer = mixerCore, end = decoderEnd]() mutable {
        decodeLoop(*mixer);
        mixer.reset();  // a decoder left behind lets go of the mixer and its sounds first
        std::lock_guard<std::mutex> lock(end->mutex);
        end->done = true;
        end->ended.notify_all();
    });
    SDL_PauseAudioDevice(id, 0);
    return true;
}

SdlDevice::~SdlDevice()
{
    if (id != 0)
        SDL_CloseAudioDevice(id);  // waits for a running callback
    if (mixerCore) {
        {
            std::lock_guard<std::mutex> lock(mixerCore->mutex);
            mixerCore->stopping = true;
        }
        mixerCore->notify();
        if (decoder.joinable()) {
            bool ended;
            {
                std::unique_lock<std::mutex> lock(decoderEnd->mutex);
                ended = decoderEnd->ended.wait_for(lock, DecoderStopWait, [this] { return decoderEnd->done; });
            }
            if (ended) {
                decoder.join();
            } else {
                // A decoder caught in a broken file must not keep the program from ending. The
                // thread holds its own references to the mixer and the sound it decodes.
                PH_LOG(ph::LogError) << "The audio decoder does not stop; closing the audio device without it";
                decoder.detach();
            }
        }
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

void SdlDevice::decodeLoop(Mixer& m)
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m.mutex);
            m.wake.wait_for(lock, DecodePeriod, [&] { return m.wakeRequested || m.stopping; });
            if (m.stopping)
                return;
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
