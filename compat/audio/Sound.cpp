#include "compat/audio/Sound.h"

#include "compat/audio/SndFileSource.h"

#include "platform/LogRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace audiere::detail {

namespace {

// Decoded ahead per stream: about a third of a second at 44.1 kHz, several SDL buffers.
constexpr int StreamCapacity = 16384;
constexpr int DecodeChunk = 16384;

std::string describe(SampleSource* source)
{
    if (auto* file = dynamic_cast<SndFileSource*>(source))
        return "\"" + file->path() + "\"";
    return "(sample source)";
}

void logError(SampleSource* source, const std::string& what)
{
    PH_LOG(ph::LogError) << "Cannot play sound " << describe(source) << ": " << what;
}

bool decodeWhole(SampleSource* source, Voice& v)
{
    // Reading starts at the first frame. The source is not rewound afterwards: the samples
    // are in memory now, and a seek on a damaged file can hang its decoder.
    source->reset();
    auto* file = dynamic_cast<SndFileSource*>(source);
    // A damaged header can make the decoder deliver far more than the file holds; such a
    // decode is cut off rather than filling the memory.
    std::int64_t most = INT32_MAX;
    if (file && file->mostFrames() >= 0)
        most = std::min(most, file->mostFrames());
    const int ch = v.channels;
    std::size_t frames = 0;
    bool tooLong = false;
    for (;;) {
        v.pcm.resize((frames + DecodeChunk) * ch);
        int got = source->read(DecodeChunk, v.pcm.data() + frames * ch);
        if (got <= 0)
            break;
        frames += std::size_t(got);
        if (std::int64_t(frames) > most) {
            tooLong = true;
            break;
        }
    }
    v.pcm.resize(frames * ch);
    v.pcm.shrink_to_fit();

    if (file && file->hasFailed()) {
        logError(source, "decoding failed");
        return false;
    }
    if (tooLong) {
        v.pcm.clear();
        v.pcm.shrink_to_fit();
        logError(source, frames > std::size_t(INT32_MAX) ? "the sound is too long"
                                                         : "the file decodes to more sound than it can hold");
        return false;
    }
    if (frames == 0) {
        logError(source, "the file holds no sound");
        return false;
    }
    // Formats with an exact length that decode clearly less than it lost their end.
    std::size_t announced = std::size_t(std::max(0, source->getLength()));
    if (file && file->lengthIsExact() && frames + std::max<std::size_t>(4096, announced / 50) < announced) {
        logError(source, "the file is truncated (" + std::to_string(frames) + " of " +
                             std::to_string(source->getLength()) + " frames)");
        return false;
    }
    v.length = int(frames);
    return true;
}

}  // namespace

Sound* Sound::open(DeviceCore& device, SampleSource* source, bool streaming)
{
    if (!source)
        return nullptr;
    std::shared_ptr<Mixer> mixer = device.mixer();
    auto v = std::make_shared<Voice>();
    SampleFormat format = SF_S16;
    source->getFormat(v->channels, v->sampleRate, format);
    if (v->channels <= 0 || v->sampleRate <= 0 || format != SF_S16) {
        logError(source, "unsupported sample format");
        return nullptr;
    }
    // Source frames per output frame: 22050 Hz on a 44100 Hz device gives 0x80000000, half a
    // frame.
    v->step = (std::uint64_t(v->sampleRate) << 32) / std::uint64_t(mixer->sampleRate);
    // A source that cannot seek is streamed even if the caller asked for a whole sound.
    v->streamed = streaming || !source->isSeekable();
    if (v->streamed) {
        v->source = source;
        v->seekable = source->isSeekable();
        v->length = std::max(0, source->getLength());
        v->capacity = StreamCapacity;
        // The extra frame is the guard behind the last slot.
        v->ring.assign(std::size_t(v->capacity + 1) * v->channels, 0);
        v->ringSource.assign(std::size_t(v->capacity), 0);
        // Makes the first refill() rewind a seekable source; any other is read from where it
        // stands.
        v->pendingSeek = v->seekable ? 0 : -1;
        mixer->add(v);
        // Decode the first part now, so that play starts at once.
        mixer->refill(*v);
        if (v->available == 0) {
            mixer->remove(v.get());
            logError(source, "the stream holds no sound");
            return nullptr;
        }
    } else {
        if (!decodeWhole(source, *v))
            return nullptr;
        // Added only after decoding, so the audio callback does not see a half-filled pcm.
        mixer->add(v);
    }
    return new Sound(std::move(mixer), std::move(v));
}

Sound::Sound(std::shared_ptr<Mixer> m, std::shared_ptr<Voice> v) : mixer(std::move(m)), voice(std::move(v)) {}

Sound::~Sound()
{
    // A decoder that still holds this voice keeps it alive and drops its result, as the voice is
    // now detached.
    mixer->remove(voice.get());
}

void Sound::play()
{
    std::lock_guard<std::mutex> lock(mixer->mutex);
    if (voice->attached)
        voice->playing = true;
}

void Sound::stop()
{
    std::lock_guard<std::mutex> lock(mixer->mutex);
    // The position is kept, so play() resumes from here.
    voice->playing = false;
}

bool Sound::isPlaying()
{
    std::lock_guard<std::mutex> lock(mixer->mutex);
    return voice->playing;
}

void Sound::reset()
{
    setPosition(0);
}

void Sound::setRepeat(bool repeat)
{
    {
        std::lock_guard<std::mutex> lock(mixer->mutex);
        Voice& v = *voice;
        if (v.repeat == repeat)
            return;
        v.repeat = repeat;
        if (!v.streamed)
            return;
        // Whatever the decoder has in flight was decoded under the old rule.
        ++v.generation;
        if (repeat) {
            if (v.atEof && !v.failed)
                v.ending = false;  // the decoder continues from the first frame
        } else {
            // Cut the decoded data where it loops back to the start.
            const int cap = v.capacity;
            int read = int(v.pos >> 32);
            for (int k = 1; k < v.available; ++k) {
                int prev = (read + k - 1) % cap;
                int cur = (read + k) % cap;
                // Source frames normally rise by one from slot to slot, and a loop shows as a
                // jump. For slots holding 998, 999, 0, 1 the test fails at k = 2, so 998 and 999
                // still play and then the stream ends.
                if (v.ringSource[std::size_t(cur)] != v.ringSource[std::size_t(prev)] + 1) {
                    v.available = k;
                    v.ending = true;
                    v.atEof = true;
                    break;
                }
            }
            // Covers a ring without a loop seam whose file end is already decoded, for example
            // when repeat was switched on and off again before the decoder ran.
            if (v.atEof)
                v.ending = true;
        }
        mixer->requestDecode();
    }
    mixer->notify();
}

bool Sound::getRepeat()
{
    std::lock_guard<std::mutex> lock(mixer->mutex);
    return voice->repeat;
}

void Sound::setVolume(float volume)
{
    // std::clamp would let NaN through, because its comparisons with NaN are false.
    if (std::isnan(volume))
        volume = 0.0f;
    volume = std::clamp(volume, 0.0f, 1.0f);
    std::lock_guard<std::mutex> lock(mixer->mutex);
    voice->volume = volume;
}

float Sound::getVolume()
{
    std::lock_guard<std::mutex> lock(mixer->mutex);
    return voice->volume;
}

bool Sound::isSeekable()
{
    // Needs no lock, as both fields are fixed once the sound is open.
    return !voice->streamed || voice->seekable;
}

int Sound::getLength()
{
    return voice->length;
}

void Sound::setPosition(int position)
{
    Voice& v = *voice;
    if (v.streamed && !v.seekable)
        return;
    position = std::max(position, 0);
    // A length of 0 means unknown, so there is no upper bound to apply.
    if (v.length > 0)
        position = std::min(position, v.length);
    {
        std::lock_guard<std::mutex> lock(mixer->mutex);
        if (!v.streamed) {
            // Seeking to the full length is allowed: the next mix then ends the sound, or wraps to
            // frame 0 when it repeats.
            v.pos = std::uint64_t(position) << 32;
            return;
        }
        if (position == mixer->positionOf(v))
            return;  // keep what is decoded: no gap when a paused sound resumes
        mixer->clearStream(v, position);
    }
    mixer->notify();
}

int Sound::getPosition()
{
    std::lock_guard<std::mutex> lock(mixer->mutex);
    return mixer->positionOf(*voice);
}

}  // namespace audiere::detail
