#include "compat/audio/Mixer.h"

#include "compat/audio/SndFileSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace audiere::detail {

namespace {

// 1.0 in 32.32 fixed point: the high 32 bits count frames and the low 32 hold the fraction, so
// 0x180000000 is frame 1.5.
constexpr std::uint64_t One = std::uint64_t(1) << 32;
constexpr std::uint64_t FracMask = One - 1;
constexpr float FracScale = 1.0f / 4294967296.0f;

// Adds count output frames taken from d (interleaved, `stride` samples a frame) starting at the
// fixed-point frame position pos, advancing pos by step per frame. The caller guarantees that
// frame (pos >> 32) + 1 exists for every frame mixed. CH is 1 (mono), 2 (stereo) or 0 (more
// channels: the first two are played).
template <int CH>
void mixSpan(const std::int16_t* d, int stride, std::uint64_t& pos, std::uint64_t step, int count,
             float gain, float* out)
{
    if (CH)
        stride = CH;
    // On a whole frame at step One every fraction would be 0, so scaling alone gives the same
    // result. A start between two frames must interpolate even at step One.
    if (step == One && (pos & FracMask) == 0) {
        const std::int16_t* p = d + (pos >> 32) * stride;
        for (int j = 0; j < count; ++j, p += stride) {
            float l = p[0] * gain;
            float r = CH == 1 ? l : p[1] * gain;
            out[2 * j] += l;
            out[2 * j + 1] += r;
        }
        pos += std::uint64_t(count) << 32;
        return;
    }
#if defined(__SSE2__)
    if (CH == 2) {
        // Both channels of a frame and of its successor in one register: [l0 r0 l1 r1].
        const __m128 g = _mm_set1_ps(gain);
        std::uint64_t p = pos;
        int j = 0;
        // Two output frames per round: [l0 r0 l1 r1] of each, blended into one register.
        for (; j + 1 < count; j += 2) {
            const std::int16_t* a = d + (p >> 32) * 2;
            float fa = float(std::uint32_t(p)) * FracScale;
            p += step;
            const std::int16_t* b = d + (p >> 32) * 2;
            float fb = float(std::uint32_t(p)) * FracScale;
            p += step;
            __m128i both = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
            // Pairing each sample with itself puts it in the upper half of a 32-bit lane; the
            // arithmetic shift brings it down with its sign.
            __m128 sa = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(both, both), 16));
            __m128 sb = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(both, both), 16));
            // cur takes [l0 r0] of a and b, next takes their [l1 r1]. _mm_set_ps lists lanes from
            // the top, so fa lands on the lanes of a.
            __m128 cur = _mm_movelh_ps(sa, sb);
            __m128 next = _mm_movehl_ps(sb, sa);
            __m128 f = _mm_set_ps(fb, fb, fa, fa);
            __m128 v = _mm_mul_ps(_mm_add_ps(cur, _mm_mul_ps(_mm_sub_ps(next, cur), f)), g);
            _mm_storeu_ps(out + 2 * j, _mm_add_ps(_mm_loadu_ps(out + 2 * j), v));
        }
        for (; j < count; ++j) {
            const std::int16_t* a = d + (p >> 32) * 2;
            __m128i raw = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a));
            __m128 s = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(raw, raw), 16));
            __m128 next = _mm_movehl_ps(s, s);
            __m128 f = _mm_set1_ps(float(std::uint32_t(p)) * FracScale);
            __m128 v = _mm_mul_ps(_mm_add_ps(s, _mm_mul_ps(_mm_sub_ps(next, s), f)), g);
            // Loads and stores two floats only: this may be the last frame of out, and a 16-byte
            // access would run past it.
            __m128 o = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + 2 * j)));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * j), _mm_castps_si128(_mm_add_ps(o, v)));
            p += step;
        }
        pos = p;
        return;
    }
#endif
    std::uint64_t p = pos;
    for (int j = 0; j < count; ++j) {
        const std::int16_t* a = d + (p >> 32) * stride;
        float f = float(std::uint32_t(p)) * FracScale;
        float l0 = a[0];
        float l = (l0 + (a[stride] - l0) * f) * gain;
        float r = l;
        if (CH != 1) {
            float r0 = a[1];
            r = (r0 + (a[stride + 1] - r0) * f) * gain;
        }
        out[2 * j] += l;
        out[2 * j + 1] += r;
        p += step;
    }
    pos = p;
}

void dispatchSpan(int channels, const std::int16_t* d, std::uint64_t& pos, std::uint64_t step,
                  int count, float gain, float* out)
{
    if (channels == 1)
        mixSpan<1>(d, 1, pos, step, count, gain, out);
    else if (channels == 2)
        mixSpan<2>(d, 2, pos, step, count, gain, out);
    else
        mixSpan<0>(d, channels, pos, step, count, gain, out);
}

// One output frame from frame a alone (the last frame of a sound that does not go on).
void mixHeld(int channels, const std::int16_t* a, float gain, float* out)
{
    float l = a[0] * gain;
    float r = channels == 1 ? l : a[1] * gain;
    out[0] += l;
    out[1] += r;
}

// One output frame interpolated between frames a and b.
void mixPair(int channels, const std::int16_t* a, const std::int16_t* b, std::uint64_t pos,
             float gain, float* out)
{
    float f = float(pos & FracMask) * FracScale;
    float l = (a[0] + (b[0] - a[0]) * f) * gain;
    float r = l;
    if (channels != 1)
        r = (a[1] + (b[1] - a[1]) * f) * gain;
    out[0] += l;
    out[1] += r;
}

// Output frames, starting at pos, whose frame index stays below limit.
int framesBelow(std::uint64_t pos, std::uint64_t limit, std::uint64_t step, int most)
{
    std::uint64_t end = limit << 32;
    if (pos >= end)
        return 0;
    // Rounds up, since the frame at pos itself counts. From pos 0 with limit 3 and step 1.5 the
    // result is 2, for positions 0 and 1.5; the next would be 3.0.
    std::uint64_t k = (end - pos + step - 1) / step;
    return int(std::min<std::uint64_t>(k, std::uint64_t(most)));
}

}  // namespace

Mixer::Mixer(int rate) : sampleRate(rate) {}

void Mixer::add(const std::shared_ptr<Voice>& voice)
{
    std::lock_guard<std::mutex> lock(mutex);
    // After detachAll() a new voice is marked detached and not stored, so it is not mixed.
    if (!alive) {
        voice->attached = false;
        return;
    }
    voices.push_back(voice);
}

void Mixer::remove(Voice* voice)
{
    std::lock_guard<std::mutex> lock(mutex);
    voice->attached = false;
    voice->playing = false;
    auto it = std::find_if(voices.begin(), voices.end(),
                           [voice](const std::shared_ptr<Voice>& v) { return v.get() == voice; });
    if (it != voices.end())
        voices.erase(it);
}

void Mixer::detachAll()
{
    std::lock_guard<std::mutex> lock(mutex);
    alive = false;
    for (auto& v : voices) {
        v->attached = false;
        v->playing = false;
    }
    voices.clear();
}

void Mixer::mix(float* out, int frameCount)
{
    std::fill(out, out + 2 * std::size_t(frameCount), 0.0f);
    bool wakeDecoder = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& v : voices) {
            if (!v->playing)
                continue;
            if (v->streamed)
                mixStream(*v, out, frameCount);
            else
                mixWhole(*v, out, frameCount);
        }
        // Copied under the lock so that the decoder is woken after the mutex is free. The flag
        // stays set until the decoder thread clears it.
        wakeDecoder = wakeRequested;
    }
    if (wakeDecoder)
        wake.notify_one();
    for (int i = 0; i < 2 * frameCount; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::mixWhole(Voice& v, float* out, int frameCount)
{
    const float gain = v.volume / 32768.0f;
    const std::uint64_t n = std::uint64_t(v.length);
    const int ch = v.channels;
    const std::int16_t* d = v.pcm.data();
    int done = 0;
    while (done < frameCount) {
        std::uint64_t i = v.pos >> 32;
        if (i >= n) {
            if (v.repeat) {
                // Wraps the frame and keeps the fraction, so the loop stays in step: with 100
                // frames, 103.25 becomes 3.25. decodeWhole() refuses empty sounds, so n is not 0
                // here.
                v.pos = ((i % n) << 32) | (v.pos & FracMask);
                continue;
            }
            v.playing = false;
            v.pos = 0;
            return;
        }
        if (i + 1 < n) {
            // Stops short of the last frame, which has no successor in the buffer. Here i + 1 < n
            // and output room is left, so k is at least 1 and the loop advances.
            int k = framesBelow(v.pos, n - 1, v.step, frameCount - done);
            dispatchSpan(ch, d, v.pos, v.step, k, gain, out + 2 * done);
            done += k;
            continue;
        }
        // The last frame: a loop blends into the first one, otherwise it is held.
        const std::int16_t* a = d + i * ch;
        if (v.repeat)
            mixPair(ch, a, d, v.pos, gain, out + 2 * done);
        else
            mixHeld(ch, a, gain, out + 2 * done);
        v.pos += v.step;
        ++done;
    }
}

void Mixer::mixStream(Voice& v, float* out, int frameCount)
{
    const float gain = v.volume / 32768.0f;
    const int ch = v.channels;
    const std::uint64_t cap = std::uint64_t(v.capacity);
    const std::int16_t* d = v.ring.data();
    int done = 0;
    while (done < frameCount) {
        if (v.available == 0) {
            if (v.ending)
                endStream(v);
            // Otherwise the decoder is behind: stay silent until it catches up.
            return;
        }
        std::uint64_t i = v.pos >> 32;
        std::uint64_t before = i;
        if (v.available >= 2) {
            // Slot cap - 1 may still be mixed: its successor is the guard frame.
            std::uint64_t limit = std::min(cap, i + std::uint64_t(v.available) - 1);
            // With read slot 10 and 5 frames available, limit is 14: slot 13 is the last one whose
            // successor is already decoded.
            int k = framesBelow(v.pos, limit, v.step, frameCount - done);
            if (k == 0)
                k = 1;  // cannot happen with limit > i, kept as a guard against a stall
            dispatchSpan(ch, d, v.pos, v.step, k, gain, out + 2 * done);
            done += k;
        } else if (v.ending) {
            mixHeld(ch, d + i * ch, gain, out + 2 * done);
            v.pos += v.step;
            ++done;
        } else {
            return;  // one frame left and more to come: wait for the next one
        }
        std::uint64_t consumed = (v.pos >> 32) - before;
        if (consumed > std::uint64_t(v.available)) {
            // A large step ran past the decoded frames.
            consumed = std::uint64_t(v.available);
            // At slot 10 with 2 frames available, a step of 3 leads to slot 13; consumed is cut to
            // 2 and pos goes back to slot 12, where the decoder writes next.
            v.pos = ((before + consumed) << 32) | (v.pos & FracMask);
        }
        v.available -= int(consumed);
        // before is below cap and consumed is at most cap, so one subtraction is enough.
        if ((v.pos >> 32) >= cap)
            v.pos -= cap << 32;
        if (consumed)
            requestDecode();
    }
}

void Mixer::endStream(Voice& v)
{
    v.playing = false;
    clearStream(v, 0);
}

void Mixer::clearStream(Voice& v, std::int64_t seekTo)
{
    // Keeps the slot and drops the fraction. An empty ring may start at any slot, and refill()
    // writes from this one.
    v.pos &= ~FracMask;
    v.available = 0;
    v.ending = false;
    v.atEof = false;
    v.failed = false;
    v.pendingSeek = seekTo;
    v.nextSource = seekTo;
    // Makes a refill() that is decoding right now throw its frames away, as they belong to the old
    // position.
    ++v.generation;
    requestDecode();
}

int Mixer::positionOf(const Voice& v) const
{
    if (!v.streamed)
        return int(v.pos >> 32);
    if (v.available > 0)
        return v.ringSource[std::size_t(v.pos >> 32)];
    // With an empty ring the position is where decoding will go on: the seek target while it is
    // pending, otherwise nextSource.
    return int(v.pendingSeek >= 0 ? v.pendingSeek : v.nextSource);
}

void Mixer::decodeAll()
{
    // The copies keep the voices alive once the mutex is released. refill() locks the mutex
    // itself, so calling it with the lock held would deadlock.
    std::vector<std::shared_ptr<Voice>> streams;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& v : voices)
            if (v->streamed)
                streams.push_back(v);
    }
    for (auto& v : streams)
        refill(*v);
}

void Mixer::refill(Voice& v)
{
    std::lock_guard<std::mutex> decodeLock(v.decodeMutex);
    std::int64_t seekTo = -1;
    bool wrap = false;
    int free = 0;
    int writeSlot = 0;
    std::uint32_t generation = 0;
    bool repeat = false;
    std::int64_t next = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!v.attached)
            return;
        if (v.pendingSeek >= 0) {
            seekTo = v.pendingSeek;
            v.pendingSeek = -1;
            v.nextSource = seekTo;
        } else if (v.atEof) {
            if (!v.repeat || v.failed || !v.seekable || v.ending)
                return;
            wrap = true;  // the loop continues seamlessly from the first frame
        }
        free = v.capacity - v.available;
        if (free <= 0 && seekTo < 0)
            return;
        writeSlot = int(((v.pos >> 32) + std::uint64_t(v.available)) % std::uint64_t(v.capacity));
        generation = v.generation;
        repeat = v.repeat;
        next = wrap ? 0 : v.nextSource;
    }

    SampleSource& src = *v.source;
    auto* sndFile = dynamic_cast<SndFileSource*>(&src);
    if (seekTo == 0 || wrap) {
        src.reset();
    } else if (seekTo > 0) {
        src.setPosition(int(seekTo));
        // A seek the source could not do leaves it elsewhere (at the end of its data, say):
        // the frames are numbered from where it really is.
        next = std::clamp<std::int64_t>(src.getPosition(), 0, INT32_MAX);
    }

    const int ch = v.channels;
    int written = 0;
    bool eof = false;
    bool error = false;
    bool rewound = wrap;
    while (written < free) {
        int slot = (writeSlot + written) % v.capacity;
        int want = std::min(free - written, v.capacity - slot);
        int got = src.read(want, v.ring.data() + std::size_t(slot) * ch);
        if (got > 0) {
            for (int j = 0; j < got; ++j)
                v.ringSource[std::size_t(slot + j)] = std::int32_t(std::min<std::int64_t>(next + j, INT32_MAX));
            if (slot == 0)
                std::memcpy(v.ring.data() + std::size_t(v.capacity) * ch, v.ring.data(),
                            sizeof(std::int16_t) * ch);
            written += got;
            next += got;
            rewound = false;
        }
        if (got < want) {
            if (sndFile && sndFile->hasFailed()) {
                error = true;
                eof = true;
                break;
            }
            if (repeat && v.seekable && !rewound) {
                src.reset();
                next = 0;
                rewound = true;
                continue;
            }
            eof = true;
            break;
        }
    }

    std::lock_guard<std::mutex> lock(mutex);
    if (!v.attached)
        return;
    if (v.generation != generation) {
        // A seek, a rewind or a change of repeat came in meanwhile: drop what was decoded and
        // put the file back where the kept data ends, unless somebody already said where.
        if (v.pendingSeek < 0 && !v.atEof)
            v.pendingSeek = v.nextSource;
        return;
    }
    v.available += written;
    v.nextSource = next;
    if (wrap)
        v.atEof = false;
    if (eof) {
        v.atEof = true;
        v.failed = error;
        v.ending = true;
    }
}

}  // namespace audiere::detail
