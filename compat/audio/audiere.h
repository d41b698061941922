#pragma once
// Audio device, sample sources and sounds: the small audio library the program plays through.
//
// Output goes to SDL2 audio (float, stereo, the device's own rate) and is mixed by our mixer on
// the SDL audio thread; files are decoded with libsndfile (WAV, AIFF, FLAC, Ogg Vorbis, Opus,
// MP3). Every object is reference counted. Objects returned by the Adr... functions carry no
// reference yet: hold them in a RefPtr (or call ref()) at once and give every reference back
// with unref().
//
//     audiere::AudioDevicePtr device(audiere::AdrOpenDevice(nullptr, ""));
//     audiere::SampleSourcePtr source(audiere::AdrOpenSampleSource("music.ogg", audiere::FF_AUTODETECT));
//     audiere::OutputStreamPtr sound(audiere::AdrOpenSound(device.get(), source.get(), true));
//     sound->play();
//
// All operations may be called from any one thread while the device mixes on its own threads.

#include <atomic>

namespace audiere {

class RefCounted {
public:
    virtual void ref() = 0;
    virtual void unref() = 0;

protected:
    virtual ~RefCounted() = default;
};

// Thread-safe count that starts at 0; the object deletes itself when the last reference goes.
template <class Interface>
class RefImplementation : public Interface {
public:
    void ref() override { count.fetch_add(1, std::memory_order_relaxed); }
    void unref() override
    {
        if (count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

protected:
    RefImplementation() = default;
    ~RefImplementation() override = default;

private:
    std::atomic<int> count{0};
};

// Strong reference to a RefCounted object.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* object) : ptr(object) { if (ptr) ptr->ref(); }
    RefPtr(const RefPtr& other) : RefPtr(other.ptr) {}
    RefPtr(RefPtr&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
    ~RefPtr() { if (ptr) ptr->unref(); }

    RefPtr& operator=(T* object)
    {
        if (object)
            object->ref();
        T* old = ptr;
        ptr = object;
        if (old)
            old->unref();
        return *this;
    }
    RefPtr& operator=(const RefPtr& other) { return *this = other.ptr; }
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = ptr;
            ptr = other.ptr;
            other.ptr = nullptr;
            if (old)
                old->unref();
        }
        return *this;
    }

    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    explicit operator bool() const { return ptr != nullptr; }

private:
    T* ptr = nullptr;
};

enum SampleFormat {
    SF_U8,
    SF_S16,
};

// The format argument of AdrOpenSampleSource. The format is always detected from the file's
// contents; the value is accepted for compatibility.
enum FileFormat {
    FF_AUTODETECT,
    FF_WAV,
    FF_OGG,
    FF_FLAC,
    FF_MP3,
    FF_MOD,
    FF_AIFF,
    FF_SPEEX,
};

// A decoder of interleaved sample frames.
class SampleSource : public RefCounted {
public:
    virtual void getFormat(int& channelCount, int& sampleRate, SampleFormat& sampleFormat) = 0;
    // Reads up to frameCount frames into buffer; returns the number read (0 at the end).
    virtual int read(int frameCount, void* buffer) = 0;
    // Back to the first frame.
    virtual void reset() = 0;
    virtual bool isSeekable() = 0;
    // Length in frames (0 when unknown).
    virtual int getLength() = 0;
    virtual void setPosition(int position) = 0;
    virtual int getPosition() = 0;
};

// A playable sound: decoded whole into memory, or streamed from its source.
class OutputStream : public RefCounted {
public:
    // Starts playback from the current position; nothing when already playing.
    virtual void play() = 0;
    // Halts playback and keeps the position.
    virtual void stop() = 0;
    virtual bool isPlaying() = 0;
    // Back to the first frame (playback goes on when playing).
    virtual void reset() = 0;
    // Seamless loop back to the start at the end. Without it a sound that reaches its end
    // stops and rewinds to 0.
    virtual void setRepeat(bool repeat) = 0;
    virtual bool getRepeat() = 0;
    // 0 (silent) to 1 (full); outside values are clamped. getVolume returns the stored value.
    virtual void setVolume(float volume) = 0;
    virtual float getVolume() = 0;
    virtual bool isSeekable() = 0;
    // Length in frames of the source's rate (0 when unknown).
    virtual int getLength() = 0;
    // The audible position, in frames of the source's rate.
    virtual void setPosition(int position) = 0;
    virtual int getPosition() = 0;
};

class AudioDevice : public RefCounted {
public:
    // Decodes ahead for the device's streamed sounds. The SDL device does this on a thread of
    // its own; calling it as well does no harm.
    virtual void update() = 0;
    virtual const char* getName() = 0;
};

using AudioDevicePtr = RefPtr<AudioDevice>;
using SampleSourcePtr = RefPtr<SampleSource>;
using OutputStreamPtr = RefPtr<OutputStream>;

// The SDL output device: name null or empty for the default device, else an SDL output device
// name. The parameter text ("key=value,...") is accepted and ignored. Null when no device can
// be opened.
AudioDevice* AdrOpenDevice(const char* name, const char* parameters);

// A decoder for the file at path, or null (with an error record) when the file is missing,
// empty or not a sound file libsndfile can read.
SampleSource* AdrOpenSampleSource(const char* path, FileFormat format);

// A sound on device that plays source: streamed (decoded while playing) when streaming is set
// or the source cannot seek, otherwise decoded whole into memory. Null on failure.
OutputStream* AdrOpenSound(AudioDevice* device, SampleSource* source, bool streaming);

}  // namespace audiere
