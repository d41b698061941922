// Damaged Ogg Opus and Vorbis files against the audio layer: whatever the damage, loading,
// streaming, looping, seeking and closing return, positions stay within the data, and a stream
// whose decoder fails ends with an error record. A watchdog turns a hang into a failure.

#include "compat/audio/ManualDevice.h"
#include "compat/audio/audiere.h"
#include "tests/compat/audio/BrokenOgg.h"
#include "tests/compat/audio/SoundFiles.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <climits>

using namespace audiere;
using namespace audiotest;

// The log and the leak suppressions come from AudioLayerTest.cpp, in the same program.

namespace {

// frames is the length of the undamaged data, from which the tests derive their position limits
// and playing times: 9600 frames at 48000 Hz last 0.2 s, 88200 at 44100 Hz last 2 s.
struct Format {
    const char* name;
    int subformat;
    long frames;
};

// The Opus entry has to stay first: DecodingErrorsAreRecordedAndEndTheStream takes formats[0]
// without looking at its subformat.
const Format formats[] = {
    {"Opus", SF_FORMAT_OPUS, 9600},
    {"Vorbis", SF_FORMAT_VORBIS, 88200},
};

class BrokenOgg : public ::testing::Test {
protected:
    void SetUp() override { device = OpenManualDevice(48000); }

    // Null means the file was refused, either when opening the source or when making a sound of
    // it; callers that accept a refusal check for both at once.
    OutputStreamPtr load(const std::string& path, bool streaming)
    {
        SampleSourcePtr source(AdrOpenSampleSource(path.c_str(), FF_AUTODETECT));
        if (!source)
            return nullptr;
        return AdrOpenSound(device.get(), source.get(), streaming);
    }

    // Mixes in blocks, letting streams decode ahead before each block; returns the lowest and
    // highest position seen after each block.
    std::pair<long, long> play(OutputStream& s, long frames, int block = 4096)
    {
        std::vector<float> out(std::size_t(block) * 2);
        // With frames at zero or below nothing is mixed and these start values come back, which
        // pass a "low >= 0" and a "high <= limit" check alike.
        long low = LONG_MAX, high = LONG_MIN;
        // Rounds up to whole blocks: 20000 frames in blocks of 4096 take 5 rounds, so 20480 frames
        // are mixed.
        for (; frames > 0; frames -= block) {
            device->update();
            device->mix(out.data(), block);
            long p = s.getPosition();
            low = std::min(low, p);
            high = std::max(high, p);
        }
        return {low, high};
    }

    std::string damaged(const Format& format, const OggDamage& damage)
    {
        std::string valid = dir.file(std::string(format.name) + ".ogg");
        // readBytes gives an empty string for a file that does not exist, so the valid file is
        // written on first use and shared by the later damages of the same test.
        if (readBytes(valid).empty())
            writeOgg(valid, format.subformat, format.frames);
        std::string path = dir.file(std::string(format.name) + " " + damage.name + ".ogg");
        writeDamaged(valid, path, damage);
        return path;
    }

    TempDir dir;
    // Declared after dir, so the fixture lets go of the device before the directory object is
    // destroyed.
    ManualDevicePtr device;
};

// Matches the exact text of the entry in oggDamages; if the name changes there, the strict limits
// apply to that damage too.
bool decodesFarMore(const OggDamage& damage)
{
    return damage.name == std::string("granules climb, the end falls back");
}

}  // namespace

TEST_F(BrokenOgg, FixturesAreValidBeforeTheDamage)
{
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        std::string path = dir.file(std::string(f.name) + ".ogg");
        writeOgg(path, f.subformat, f.frames);
        // Two header pages and at least three audio pages. The edits index page FirstAudioPage + 1
        // = 3 without a check, and with five pages that one is neither the first audio page nor
        // the last.
        EXPECT_GE(oggPages(readBytes(path)).size(), FirstAudioPage + 3) << "several audio pages";
        OutputStreamPtr s = load(path, false);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->getLength(), f.frames);
    }
}

TEST_F(BrokenOgg, DamagedFilesNeverHangLoadingStreamingOrSeeking)
{
    Watchdog watchdog;
    for (const Format& f : formats) {
        for (const OggDamage& damage : oggDamages()) {
            const std::string what = std::string(f.name) + ", " + damage.name;
            SCOPED_TRACE(what);
            const std::string path = damaged(f, damage);
            // The real data; Opus may decode up to a packet more than it was given.
            const long real = decodesFarMore(damage) ? long(INT_MAX) : f.frames + 960;

            watchdog.step(what + ": loaded whole");
            // Lives until the end of this round, so the check at the bottom sees errors recorded
            // by the whole load as well as by the stream.
            LogCapture log;
            OutputStreamPtr whole = load(path, false);
            if (whole) {
                // For Opus the limit is 9600 + 960 = 10560 frames. With the climbing granules it
                // is INT_MAX, and what counts there is that the calls return.
                EXPECT_LE(whole->getLength(), real);
                whole->play();
                // The device runs at 48000 Hz, so 88200 Vorbis frames fill 96000 device frames;
                // twice the length plus a block is enough to reach the end.
                play(*whole, 2 * long(whole->getLength()) + 4096);
                EXPECT_FALSE(whole->isPlaying());
            } else {
                EXPECT_TRUE(log.contains(path)) << "a refused file is named in the log";
            }
            // Only Opus has to be refused here; for Vorbis either outcome passes.
            if (decodesFarMore(damage) && f.subformat == SF_FORMAT_OPUS) {
                EXPECT_FALSE(whole) << "a few kilobytes that decode to hours of sound are refused";
            }

            watchdog.step(what + ": streamed and looped");
            OutputStreamPtr s = load(path, true);
            if (!s) {
                EXPECT_TRUE(log.contains(path));
                continue;
            }
            s->setRepeat(true);
            s->play();
            // For Opus 28800 frames become 8 blocks, 32768 frames, which take a looping stream
            // past the end of 9600 frames three times.
            auto [low, high] = play(*s, 3 * f.frames);
            EXPECT_GE(low, 0);
            EXPECT_LE(high, real);

            // The middle, the last announced frame and a position near the int limit. A damaged
            // header can put the first two far beyond the real data, and a reported length of 0
            // would make the second target -1.
            for (long target : {long(s->getLength()) / 2, long(s->getLength()) - 1, long(INT_MAX) - 1}) {
                watchdog.step(what + ": seek to " + std::to_string(target));
                s->setPosition(int(target));
                auto [seekLow, seekHigh] = play(*s, 20000);
                EXPECT_GE(seekLow, 0) << "after a seek to " << target;
                EXPECT_LE(seekHigh, real) << "after a seek to " << target;
            }

            watchdog.step(what + ": played to its end");
            // Repeating has to be off before the last run, or the stream would loop and never
            // reach a stop.
            s->setRepeat(false);
            s->reset();
            // Some 2^31 frames would last over 12 hours at 48000 Hz, so that damage gets a short
            // run and no check that playing has ended.
            play(*s, decodesFarMore(damage) ? 20000 : 2 * f.frames);
            if (!decodesFarMore(damage)) {
                EXPECT_FALSE(s->isPlaying());
            }
            if (log.contains("Error decoding sound file \"" + path + "\"")) {
                EXPECT_FALSE(s->isPlaying()) << "a stream whose decoder failed does not go on";
            }
        }
    }
}

TEST_F(BrokenOgg, DecodingErrorsAreRecordedAndEndTheStream)
{
    Watchdog watchdog;
    for (const char* name : {"page of another version", "invalid packet"}) {
        SCOPED_TRACE(name);
        const std::string path = damaged(formats[0], oggDamage(name));
        watchdog.step(std::string(name) + ": loaded whole");
        {
            // A log of its own for the whole load, so that its record cannot satisfy the check on
            // the stream below.
            LogCapture log;
            EXPECT_FALSE(load(path, false));
            EXPECT_TRUE(log.contains("Error decoding sound file \"" + path + "\": Unspecified internal error"));
        }
        watchdog.step(std::string(name) + ": streamed");
        LogCapture log;
        OutputStreamPtr s = load(path, true);
        // Streaming opens where the whole load is refused: the damage sits in the second audio
        // page and is met only as decoding gets there.
        ASSERT_TRUE(s);
        s->setRepeat(true);
        s->play();
        play(*s, 3 * formats[0].frames);
        EXPECT_FALSE(s->isPlaying()) << "a looping stream whose decoder failed ends";
        EXPECT_TRUE(log.contains("Error decoding sound file \"" + path + "\""));
    }
}

TEST_F(BrokenOgg, ASeekPastTheRealDataKeepsThePositionInIt)
{
    Watchdog watchdog;
    for (const Format& f : formats) {
        const std::string path = damaged(f, oggDamage("end announced at 2^31 - 1 frames"));
        for (bool repeat : {false, true}) {
            const std::string what = std::string(f.name) + (repeat ? ", repeating" : ", once");
            SCOPED_TRACE(what);
            watchdog.step("seek past the data: " + what);
            OutputStreamPtr s = load(path, true);
            ASSERT_TRUE(s);
            EXPECT_EQ(s->getLength(), INT_MAX) << "what the damaged header announces";
            s->setRepeat(repeat);
            s->play();
            // Gets the stream decoding from its start, so the seek hits one already in progress.
            play(*s, 4096);
            s->setPosition(INT_MAX - 1);
            // These 20480 frames are far fewer than the Vorbis data needs, so a non-repeating
            // stream that wrongly went on from frame 0 would still be playing at the check below.
            auto [low, high] = play(*s, 5 * 4096);
            EXPECT_GE(low, 0);
            EXPECT_LE(high, f.frames + 960);
            EXPECT_EQ(s->isPlaying(), repeat) << "the sound ends there, or loops back to its start";
        }
    }
}

namespace {

// A source of `frames` ramp frames that announces INT_MAX of them: a seek beyond its data
// stops at its end, as a decoder that runs out does.
class OverlongSource : public RefImplementation<SampleSource> {
public:
    explicit OverlongSource(int f) : frames(f) {}
    void getFormat(int& c, int& r, SampleFormat& s) override { c = 1; r = 48000; s = SF_S16; }
    int read(int count, void* buffer) override
    {
        // position stays within 0 to frames, so this is the rest of the data at most: at 29000 of
        // 30000 a request for 4096 gives 1000, and the next one gives 0, the end.
        int n = std::max(0, std::min(count, frames - position));
        auto* out = static_cast<std::int16_t*>(buffer);
        for (int k = 0; k < n; ++k)
            out[k] = rampValue(position + k);
        position += n;
        calls.push_back("read");
        return n;
    }
    void reset() override { position = 0; calls.push_back("reset"); }
    bool isSeekable() override { return true; }
    int getLength() override { return INT_MAX; }
    // Clamps instead of failing: a seek to INT_MAX - 1 in 30000 frames lands on 30000, and
    // getPosition tells the caller so.
    void setPosition(int p) override { position = std::min(std::max(p, 0), frames); calls.push_back("seek"); }
    int getPosition() override { return position; }

    int frames;
    int position = 0;
    // The calls in order; the last entry shows what was done to the source last.
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(BrokenOgg, StreamFramesAreNumberedFromWhereTheSeekReallyLanded)
{
    for (bool repeat : {false, true}) {
        SCOPED_TRACE(repeat ? "repeating" : "once");
        auto* overlong = new OverlongSource(30000);
        SampleSourcePtr source(overlong);
        OutputStreamPtr s = AdrOpenSound(device.get(), source.get(), true);
        ASSERT_TRUE(s);
        s->setRepeat(repeat);
        s->play();
        play(*s, 4096);
        s->setPosition(INT_MAX - 1);
        EXPECT_EQ(s->getPosition(), INT_MAX - 1) << "asked for, not decoded yet";
        // The pending seek is carried out here. The stream has to number its frames from the
        // source's own position afterwards, not from the target.
        device->update();
        if (!repeat) {
            EXPECT_EQ(s->getPosition(), 30000) << "the end of the data, where the seek stopped";
            play(*s, 4096);
            EXPECT_FALSE(s->isPlaying());
            EXPECT_EQ(s->getPosition(), 0);
        } else {
            std::vector<float> out(200);
            device->mix(out.data(), 100);
            // Source and device both run at 48000 Hz, so output frame j is source frame j
            // unchanged; the left sample of each pair is compared.
            for (int j = 0; j < 100; ++j)
                ASSERT_NEAR(out[std::size_t(2 * j)], level(rampValue(j)), 1e-6f) << "loops back to frame 0";
            EXPECT_EQ(s->getPosition(), 100);
        }
    }
}

TEST_F(BrokenOgg, AWholeDecodeLeavesItsSourceWhereTheReadingEnded)
{
    // The plain pointer gives access to calls; the smart pointer below keeps the object alive
    // while it is used.
    auto* overlong = new OverlongSource(30000);
    SampleSourcePtr source(overlong);
    OutputStreamPtr s = AdrOpenSound(device.get(), source.get(), false);
    ASSERT_TRUE(s);
    // The length is what the reads delivered, not the INT_MAX the source announces.
    EXPECT_EQ(s->getLength(), 30000);
    ASSERT_FALSE(overlong->calls.empty());
    EXPECT_EQ(overlong->calls.back(), "read") << "no seek after the samples are in memory";
}

namespace {

// A stream source whose reads can be made to block until released, standing for a decoder
// caught in a broken file.
class BlockingSource : public RefImplementation<SampleSource> {
public:
    explicit BlockingSource(std::atomic<bool>& gone) : destroyed(gone) {}
    ~BlockingSource() override { destroyed = true; }
    void getFormat(int& c, int& r, SampleFormat& s) override { c = 1; r = 44100; s = SF_S16; }
    int read(int count, void* buffer) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (blocking) {
            entered = true;
            changed.notify_all();
            // Waiting gives up the mutex, which lets release() take it and clear the flag.
            changed.wait(lock, [this] { return !blocking; });
        }
        // The source is mono, so count frames are count samples. It never returns less than asked,
        // so the stream does not end by itself.
        std::fill_n(static_cast<std::int16_t*>(buffer), count, std::int16_t(100));
        return count;
    }
    void reset() override {}
    bool isSeekable() override { return false; }
    int getLength() override { return 0; }
    void setPosition(int) override {}
    int getPosition() override { return 0; }

    void block()
    {
        std::lock_guard<std::mutex> lock(mutex);
        blocking = true;
    }
    void waitUntilBlocked()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // entered is never cleared, so this waits only for the first blocked read; without a
        // block() before it and a reader on another thread it would not return.
        changed.wait(lock, [this] { return entered; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        blocking = false;
        changed.notify_all();
    }

private:
    std::atomic<bool>& destroyed;
    std::mutex mutex;
    std::condition_variable changed;
    bool blocking = false;
    bool entered = false;
};

}  // namespace

TEST(AudioDeviceClose, DoesNotWaitForEverForADecoderCaughtInAFile)
{
    Watchdog watchdog;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Outside the inner block because the source's destructor writes to it, possibly on the
    // decoder thread after that block has ended.
    std::atomic<bool> sourceGone{false};
    {
        AudioDevicePtr device(AdrOpenDevice(nullptr, ""));
        ASSERT_TRUE(device);
        auto* blocking = new BlockingSource(sourceGone);
        SampleSourcePtr source(blocking);
        OutputStreamPtr sound(AdrOpenSound(device.get(), source.get(), true));
        ASSERT_TRUE(sound);
        // Set after opening, so that a read made while opening cannot block this thread, and
        // before play(), so that the decoder thread runs into it.
        blocking->block();
        sound->play();
        watchdog.step("the decoder thread reaches the blocking read");
        blocking->waitUntilBlocked();

        watchdog.step("closing the device while its decoder is caught");
        LogCapture log;
        device = nullptr;
        EXPECT_TRUE(log.contains("audio decoder does not stop"));
        EXPECT_FALSE(sound->isPlaying()) << "the sound is detached from the closed device";

        watchdog.step("the decoder thread lets go of its sound");
        // The test's references go first, while the read is still blocked, leaving the source to
        // the decoder thread. The plain pointer stays usable for release() only because that
        // thread is still inside the object.
        sound = nullptr;
        source = nullptr;
        blocking->release();
    }
    // The decoder thread is not joined here, so the flag set by the source's destructor is the
    // sign that it has let go. The watchdog is still armed and ends the run if that never happens.
    while (!sourceGone)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}
