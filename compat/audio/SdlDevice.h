#pragma once
// The output device: SDL2 audio, float stereo at the device's rate. SDL's audio thread runs the
// mixer; a thread of our own decodes streamed sounds ahead, so the audio callback never waits
// for a file.

#include "compat/audio/Device.h"
#include "compat/audio/audiere.h"

#include <SDL.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace audiere::detail {

class SdlDevice : public RefImplementation<AudioDevice>, public DeviceCore {
public:
    // Null, with an error record, when SDL cannot open an output device.
    static SdlDevice* open(const char* name);

    void update() override;
    const char* getName() override;
    std::shared_ptr<Mixer> mixer() override { return mixerCore; }

private:
    SdlDevice() = default;
    ~SdlDevice() override;
    bool start(const char* sdlName);

    static void SDLCALL callback(void* user, Uint8* stream, int length);
    // Runs on the decoder thread; it shares nothing with the device but the mixer and its own
    // end flag, so that a decoder stuck in a file can be left behind when the device goes.
    struct DecoderEnd {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    static void decodeLoop(Mixer& mixer);

    SDL_AudioDeviceID id = 0;
    std::string name;
    std::shared_ptr<Mixer> mixerCore;
    std::shared_ptr<DecoderEnd> decoderEnd;
    std::thread decoder;
};

}  // namespace audiere::detail
