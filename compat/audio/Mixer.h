#pragma once
// The mixer shared by a device and its sounds.
//
// One mutex guards the play state of every sound. The audio callback holds it while it mixes
// (which touches memory only, never a file); the decoding of streamed sounds reads the file
// outside it and takes it only to publish what it decoded. A device and its sounds share the
// mixer, so a sound stays safe to use after its device has shut down: it is merely detached.

#include "compat/audio/audiere.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace audiere::detail {

// One sound as the mixer sees it. Fields under "state" are guarded by Mixer::mutex.
struct Voice {
    // Fixed when the sound is opened.
    int channels = 1;
    int sampleRate = 44100;
    bool streamed = false;
    int length = 0;                  // frames; 0 when unknown (streams only)
    std::vector<std::int16_t> pcm;   // whole sounds: every frame, interleaved

    // Streams: the source and a ring of decoded frames, with one guard frame after the last
    // slot that repeats slot 0 so that interpolation never needs to wrap.
    SampleSourcePtr source;
    bool seekable = false;
    int capacity = 0;                // ring slots
    std::vector<std::int16_t> ring;  // (capacity + 1) * channels
    std::vector<std::int32_t> ringSource;  // source frame held in each slot
    std::mutex decodeMutex;          // one decoder at a time; taken before Mixer::mutex

    // State.
    bool attached = true;
    bool playing = false;
    bool repeat = false;
    float volume = 1.0f;
    std::uint64_t pos = 0;   // 32.32 fixed point: source frame (whole) or ring slot (stream)
    std::uint64_t step = 0;  // source frames per output frame, 32.32

    // Stream state: `available` decoded frames from the read slot on; `ending` marks the end
    // of the stream right after them. `pendingSeek` (>= 0) asks the decoder to seek the file
    // before it decodes on; `generation` changes whenever decoded data in flight must be
    // dropped.
    int available = 0;
    bool ending = false;
    bool atEof = false;       // the decoder reached the end of the file (or failed)
    bool failed = false;
    std::int64_t pendingSeek = -1;
    std::int64_t nextSource = 0;  // source frame that follows the decoded data
    std::uint32_t generation = 0;
};

class Mixer {
public:
    explicit Mixer(int sampleRate);

    const int sampleRate;

    std::mutex mutex;
    std::condition_variable wake;  // for the decoder thread of a real device
    bool wakeRequested = false;
    bool stopping = false;  // the decoder thread is to end
    bool alive = true;
    std::vector<std::shared_ptr<Voice>> voices;

    // Overwrites out with frameCount interleaved stereo frames.
    void mix(float* out, int frameCount);

    void add(const std::shared_ptr<Voice>& voice);
    void remove(Voice* voice);

    // Decodes ahead for every streamed sound (outside the audio callback).
    void decodeAll();
    // Decodes ahead for one streamed sound.
    void refill(Voice& voice);

    // Stops every sound and forgets them; later calls on them have no audible effect.
    void detachAll();

    // The following need `mutex` held.
    void clearStream(Voice& voice, std::int64_t seekTo);
    int positionOf(const Voice& voice) const;
    void requestDecode() { wakeRequested = true; }

    // Wakes the decoder thread after requestDecode (called without `mutex`).
    void notify() { wake.notify_one(); }

private:
    void mixWhole(Voice& voice, float* out, int frameCount);
    void mixStream(Voice& voice, float* out, int frameCount);
    void endStream(Voice& voice);
};

}  // namespace audiere::detail
