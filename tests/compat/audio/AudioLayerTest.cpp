// The audio layer against a manual device: the test runs the mixer itself and reads back the
// mixed samples, which for ramp fixtures encode the source frame they came from.

#include "compat/audio/ManualDevice.h"
#include "compat/audio/audiere.h"
#include "platform/LogRecord.h"
#include "tests/compat/audio/SoundFiles.h"

#include <gtest/gtest.h>
#include <log4cplus/initializer.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <cstdlib>
#include <fstream>

using namespace audiere;
using namespace audiotest;

// libsndfile leaks the Vorbis decoder state of an Ogg file it fails to open. The project's
// suppression list says so too; this keeps the test quiet however it is run.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this hook by its name, so it needs C linkage, and the "used" attribute
    // keeps it although nothing here calls it. The pattern matches any leak with libvorbis in its
    // stack.
    return "leak:libvorbis\n";
}

namespace {

// A static object, so logging is ready before the first test runs and stays up until the program
// ends.
log4cplus::Initializer logInit;

// Every test gets a fresh directory and a device of its own at 44100 Hz. No thread drives this
// device: time passes only when a test calls mix, and streams decode ahead when it calls update,
// so results are exact and repeatable.
class AudioLayer : public ::testing::Test {
protected:
    void SetUp() override { open(44100); }

    // Replaces the current device. Sounds opened on the old one are detached from it, so load them
    // again after a change of rate.
    void open(int rate) { device = OpenManualDevice(rate); }

    // Gives null when the file cannot be opened. The local source reference ends with this call,
    // so a stream that decodes later depends on the reference it holds itself.
    OutputStreamPtr load(const std::string& path, bool streaming)
    {
        SampleSourcePtr source(AdrOpenSampleSource(path.c_str(), FF_AUTODETECT));
        if (!source)
            return nullptr;
        return AdrOpenSound(device.get(), source.get(), streaming);
    }

    std::vector<float> mix(int frames)
    {
        // Two floats per frame, filled with 123, a value far outside the output range, so a sample
        // the mixer fails to write shows up in the checks.
        std::vector<float> out(std::size_t(frames) * 2, 123.0f);
        device->mix(out.data(), frames);
        return out;
    }

    // Mixes in blocks, letting streams decode ahead before each block, as the device's own
    // decoder would.
    std::vector<float> mixStreaming(int frames, int block)
    {
        std::vector<float> all;
        while (frames > 0) {
            // The last block takes the rest: 3500 frames in blocks of 256 are 13 full blocks and
            // one of 172.
            int n = std::min(block, frames);
            device->update();
            auto part = mix(n);
            all.insert(all.end(), part.begin(), part.end());
            frames -= n;
        }
        return all;
    }

    TempDir dir;
    // Declared after dir and therefore destroyed before it. Sounds local to a test body are gone
    // before both.
    ManualDevicePtr device;
};


// Checks that output frame j holds source frame (firstFrame + j) % length, with the right side the
// negative of the left as in the stereo ramp files. The modulo lets one call follow a loop: from
// 600 with length 1000, output frame 450 must be source frame 50. A failed ASSERT leaves only this
// helper; the calling test goes on.
void expectRampFrames(const std::vector<float>& out, long firstFrame, long count, long length,
                      float volume = 1.0f)
{
    for (long j = 0; j < count; ++j) {
        long i = (firstFrame + j) % length;
        float want = level(rampValue(i)) * volume;
        ASSERT_NEAR(out[std::size_t(2 * j)], want, 1e-6f) << "output frame " << j;
        ASSERT_NEAR(out[std::size_t(2 * j + 1)], -want, 1e-6f) << "output frame " << j;
    }
}

}  // namespace

TEST_F(AudioLayer, WholeSoundPlaysItsFramesThenStopsAndRewinds)
{
    writeRamp(dir.file("a.wav"), 1000, 2);
    OutputStreamPtr s = load(dir.file("a.wav"), false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getLength(), 1000);
    EXPECT_TRUE(s->isSeekable());
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(mix(10), std::vector<float>(20, 0.0f)) << "nothing plays before play()";

    s->play();
    auto out = mix(600);
    expectRampFrames(out, 0, 600, 1000);
    EXPECT_EQ(s->getPosition(), 600);

    // Only 400 frames are left, so samples 0 to 799 carry sound and the rest of the 1200 must be
    // zero. Reaching the end also rewinds, which is why the position reads 0 and not 1000.
    out = mix(600);
    expectRampFrames(out, 600, 400, 1000);
    for (std::size_t k = 800; k < out.size(); ++k)
        ASSERT_EQ(out[k], 0.0f) << "silence after the end";
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->getPosition(), 0);

    s->play();
    expectRampFrames(mix(5), 0, 5, 1000);
}

TEST_F(AudioLayer, PlayStopResetAndPositions)
{
    writeRamp(dir.file("a.wav"), 5000, 2);
    OutputStreamPtr s = load(dir.file("a.wav"), false);
    s->play();
    mix(100);
    s->play();  // already playing: no restart
    expectRampFrames(mix(10), 100, 10, 5000);
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    // 100 frames from the first mix and 10 from the second; the repeated play() must not have
    // moved the position.
    EXPECT_EQ(s->getPosition(), 110);
    EXPECT_EQ(mix(10), std::vector<float>(20, 0.0f));
    s->play();  // continues where it stopped
    expectRampFrames(mix(10), 110, 10, 5000);
    s->setPosition(3000);
    EXPECT_EQ(s->getPosition(), 3000);
    expectRampFrames(mix(10), 3000, 10, 5000);
    s->reset();
    EXPECT_TRUE(s->isPlaying()) << "reset rewinds, playback goes on";
    expectRampFrames(mix(10), 0, 10, 5000);
    s->setPosition(-5);
    EXPECT_EQ(s->getPosition(), 0);
    // Clamped to the length, 5000. It takes a mixed frame for the mixer to meet the end, so mix(1)
    // comes before the check.
    s->setPosition(999999);
    EXPECT_EQ(s->getPosition(), 5000);
    mix(1);
    EXPECT_FALSE(s->isPlaying()) << "a position past the end ends the sound";
}

TEST_F(AudioLayer, RepeatLoopsSeamlessly)
{
    writeRamp(dir.file("a.wav"), 1000, 2);
    for (bool streaming : {false, true}) {
        SCOPED_TRACE(streaming ? "streamed" : "whole");
        OutputStreamPtr s = load(dir.file("a.wav"), streaming);
        s->setRepeat(true);
        EXPECT_TRUE(s->getRepeat());
        s->play();
        // Three full rounds and 500 frames of the fourth, which is the position expected below.
        // 256 doesn't divide 1000, so the seam between rounds falls inside a block.
        auto out = mixStreaming(3500, 256);
        expectRampFrames(out, 0, 3500, 1000);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_EQ(s->getPosition(), 500);
        s->stop();
    }
}

TEST_F(AudioLayer, MonoGoesToBothSides)
{
    writeRamp(dir.file("m.wav"), 100, 1);
    OutputStreamPtr s = load(dir.file("m.wav"), false);
    s->play();
    auto out = mix(100);
    for (int j = 0; j < 100; ++j) {
        ASSERT_NEAR(out[2 * j], level(rampValue(j)), 1e-6f);
        ASSERT_EQ(out[2 * j], out[2 * j + 1]);
    }
}

TEST_F(AudioLayer, ResamplesLinearlyAndCountsPositionsInSourceFrames)
{
    // A source ramp v(i) = 2i + 1 at half the device rate gives v = j + 1 at output frame j.
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 2000; ++i)
        samples.push_back(std::int16_t(2 * i + 1));
    writeFile(dir.file("half.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, samples);
    for (bool streaming : {false, true}) {
        SCOPED_TRACE(streaming ? "streamed" : "whole");
        OutputStreamPtr s = load(dir.file("half.wav"), streaming);
        s->play();
        auto out = mixStreaming(1000, 100);
        // Output frame j lies at source position j / 2. Frame 1 is halfway between the source
        // values 1 and 3 and must be 2, which is j + 1.
        for (int j = 0; j < 1000; ++j)
            ASSERT_NEAR(out[2 * j], level(j + 1), 1e-5f) << "output frame " << j;
        // Positions count source frames: 1000 output frames at half the rate use up 500. After the
        // seek below, source frame 1500 holds 2 * 1500 + 1 = 3001, and the next output frame, half
        // a step on, 3002.
        EXPECT_EQ(s->getPosition(), 500);
        s->setPosition(1500);
        out = mixStreaming(2, 2);
        EXPECT_NEAR(out[0], level(3001), 1e-5f);
        EXPECT_NEAR(out[2], level(3002), 1e-5f);
        s->stop();
    }

    // Twice the device rate: every other source frame.
    open(22050);
    // Output frame j falls exactly on source frame 2j, so nothing is interpolated and the finer
    // tolerance holds. 1000 output frames move the position by 2000.
    writeRamp(dir.file("double.wav"), 4000, 1, 44100);
    OutputStreamPtr s = load(dir.file("double.wav"), false);
    s->play();
    auto out = mix(1000);
    for (int j = 0; j < 1000; ++j)
        ASSERT_NEAR(out[2 * j], level(rampValue(2 * j)), 1e-6f);
    EXPECT_EQ(s->getPosition(), 2000);
}

TEST_F(AudioLayer, VolumeScalesAndIsReadBackExactly)
{
    writeRamp(dir.file("a.wav"), 100, 2);
    OutputStreamPtr s = load(dir.file("a.wav"), false);
    EXPECT_EQ(s->getVolume(), 1.0f);
    s->setVolume(0.3f);
    EXPECT_EQ(s->getVolume(), 0.3f);
    s->play();
    expectRampFrames(mix(50), 0, 50, 100, 0.3f);

    // Volumes are limited to 0 to 1. NaN compares false with every number and can slip through a
    // plain range check, so it has its own case: it must be stored as 0, or it would spoil the
    // whole mix.
    struct { float set, stored; } cases[] = {{1.5f, 1.0f}, {-2.0f, 0.0f}, {NAN, 0.0f}, {0.25f, 0.25f}};
    for (auto c : cases) {
        s->setVolume(c.set);
        EXPECT_EQ(s->getVolume(), c.stored) << c.set;
    }
}

TEST_F(AudioLayer, SoundsAddUpAndTheSumIsClamped)
{
    writeConstant(dir.file("c.wav"), 100, 20000);
    OutputStreamPtr a = load(dir.file("c.wav"), false);
    // One whole sound and one stream, so both kinds are summed. The test mixes without calling
    // update, so the stream must have its first 20 frames decoded before that.
    OutputStreamPtr b = load(dir.file("c.wav"), true);
    a->setVolume(0.5f);
    b->setVolume(0.25f);
    a->play();
    b->play();
    auto out = mix(10);
    EXPECT_NEAR(out[0], level(20000) * 0.75f, 1e-6f);
    a->setVolume(1.0f);
    b->setVolume(1.0f);
    // Two samples of 20000 add up to 40000, more than the 16-bit full scale of 32768, so the sum
    // must stop at exactly 1.
    out = mix(10);
    EXPECT_EQ(out[0], 1.0f);
}

TEST_F(AudioLayer, StreamCrossesBufferBoundariesAndEnds)
{
    // Far longer than what a stream decodes ahead, so the ring wraps several times.
    const long length = 70000;
    writeRamp(dir.file("long.wav"), length, 2);
    OutputStreamPtr s = load(dir.file("long.wav"), true);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getLength(), length);
    s->play();
    // The 500 extra frames show the silence after the end. With 777 frames a block, the block
    // edges keep shifting against the ring's edges, so blocks also get split where the ring wraps.
    auto out = mixStreaming(int(length) + 500, 777);
    expectRampFrames(out, 0, length, length);
    for (std::size_t k = std::size_t(2 * length); k < out.size(); ++k)
        ASSERT_EQ(out[k], 0.0f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->getPosition(), 0);

    // Rewound: the next play starts from the beginning again.
    s->play();
    expectRampFrames(mixStreaming(1000, 500), 0, 1000, length);
}

TEST_F(AudioLayer, StreamSeeksAndWaitsForTheDecoder)
{
    const long length = 70000;
    writeRamp(dir.file("long.wav"), length, 2);
    OutputStreamPtr s = load(dir.file("long.wav"), true);
    s->play();
    expectRampFrames(mixStreaming(1000, 1000), 0, 1000, length);

    s->setPosition(50000);
    EXPECT_EQ(s->getPosition(), 50000);
    // Nothing is decoded at the new place yet: silence, and the position waits.
    EXPECT_EQ(mix(100), std::vector<float>(200, 0.0f));
    EXPECT_EQ(s->getPosition(), 50000);
    device->update();
    expectRampFrames(mix(100), 50000, 100, length);
    EXPECT_EQ(s->getPosition(), 50100);

    // Running dry without update: what was decoded plays, then silence until the decoder runs.
    auto out = mix(40000);
    // The position advances only for frames really played, so the difference tells how much had
    // been decoded. Only 19900 frames follow 50100: had the stream reached its end, it would have
    // rewound to 0, and the negative difference would fail the first bound.
    long played = s->getPosition() - 50100;
    EXPECT_GT(played, 1000);
    EXPECT_LT(played, 40000);
    expectRampFrames(out, 50100, played - 1, length);
    // Playback goes on at the very next frame, so running dry neither loses nor repeats any.
    expectRampFrames(mixStreaming(10, 10), 50100 + played, 10, length);
}

TEST_F(AudioLayer, StreamRepeatCanBeSwitchedWhileDecodedAhead)
{
    writeRamp(dir.file("a.wav"), 3000, 2);
    OutputStreamPtr s = load(dir.file("a.wav"), true);
    s->setRepeat(true);
    s->play();
    // The decoder has looped several times ahead of the read position.
    expectRampFrames(mixStreaming(4000, 1000), 0, 4000, 3000);
    // 4000 frames into a sound of 3000, playback is at frame 1000 of the second round. Rounds
    // already decoded ahead must now be dropped: the remaining 2000 frames play, and from sample
    // 4000 on there is silence.
    s->setRepeat(false);
    auto out = mixStreaming(3000, 500);
    expectRampFrames(out, 1000, 2000, 3000);  // plays to the end of this round
    for (std::size_t k = 4000; k < out.size(); ++k)
        ASSERT_EQ(out[k], 0.0f) << "no further round";
    EXPECT_FALSE(s->isPlaying());

    // Repeat switched on after the decoder reached the end still loops seamlessly.
    s->setRepeat(false);
    s->setPosition(2500);
    // Decodes the last 500 frames while repeat is still off, so the decoder has stopped at the end
    // before repeat is switched on. The 1000 frames mixed below must then be 2500 to 2999 followed
    // by 0 to 499.
    device->update();
    s->setRepeat(true);
    s->play();
    expectRampFrames(mixStreaming(1000, 100), 2500, 1000, 3000);
}

TEST_F(AudioLayer, ReleasingAPlayingSoundRemovesIt)
{
    writeRamp(dir.file("a.wav"), 10000, 2);
    OutputStreamPtr whole = load(dir.file("a.wav"), false);
    OutputStreamPtr stream = load(dir.file("a.wav"), true);
    whole->play();
    stream->play();
    mix(100);
    // Drops the test's reference while the sound is in the mix. The device must let go of it too,
    // or it would keep sounding or be read after its destruction.
    whole = nullptr;
    stream = nullptr;
    EXPECT_EQ(mixStreaming(100, 50), std::vector<float>(200, 0.0f));
}

TEST_F(AudioLayer, SoundsOutliveTheirDevice)
{
    writeRamp(dir.file("a.wav"), 10000, 2);
    OutputStreamPtr whole = load(dir.file("a.wav"), false);
    OutputStreamPtr stream = load(dir.file("a.wav"), true);
    whole->play();
    stream->play();
    mixStreaming(100, 100);
    // Releases the device while both sounds are playing. The setters below must still work on the
    // detached sounds without reaching for it.
    device = nullptr;
    for (OutputStream* s : {whole.get(), stream.get()}) {
        EXPECT_FALSE(s->isPlaying());
        s->play();
        EXPECT_FALSE(s->isPlaying()) << "a detached sound cannot start";
        s->setVolume(0.5f);
        s->setPosition(10);
        s->setRepeat(true);
        EXPECT_EQ(s->getVolume(), 0.5f);
    }
}

TEST_F(AudioLayer, DetectsTheFormatFromTheContents)
{
    // Neither name nor hint may decide: flac.wav holds FLAC data, mp3.bin holds MPEG data, and the
    // files are opened with FF_WAV.
    struct Case { const char* name; int format; } cases[] = {
        {"flac.wav", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"ogg.snd", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"opus.ogg", SF_FORMAT_OGG | SF_FORMAT_OPUS},
        {"mp3.bin", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opus doesn't support 44100 Hz. It is tested with the subtype mask because its container
        // type is Ogg, the same as for Vorbis.
        int rate = (c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? 48000 : 44100;
        writeRamp(dir.file(c.name), 20000, 2, rate, c.format);
        SampleSourcePtr source(AdrOpenSampleSource(dir.file(c.name).c_str(), FF_WAV));
        ASSERT_TRUE(source);
        int channels = 0, sampleRate = 0;
        // Starts with values other than the expected ones, so the checks pass only if getFormat
        // writes all three.
        SampleFormat format = SF_U8;
        source->getFormat(channels, sampleRate, format);
        EXPECT_EQ(channels, 2);
        EXPECT_EQ(sampleRate, rate);
        EXPECT_EQ(format, SF_S16);
        OutputStreamPtr s = AdrOpenSound(device.get(), source.get(), false);
        ASSERT_TRUE(s);
        // MPEG lengths may be off by up to a frame of the codec.
        EXPECT_NEAR(s->getLength(), 20000, (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG ? 1152 : 1);
    }
}

TEST_F(AudioLayer, BadFilesFailWithAnErrorRecord)
{
    writeRamp(dir.file("good.wav"), 10000, 1);
    std::ifstream in(dir.file("good.wav"), std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto writeBytes = [&](const std::string& name, const std::string& data) {
        std::ofstream(dir.file(name), std::ios::binary) << data;
    };
    writeBytes("empty.wav", "");
    // 30 bytes end inside the header, as a plain WAV header has 44. The next file keeps its
    // header, which still announces 10000 frames, but loses about half of the data.
    writeBytes("header.wav", bytes.substr(0, 30));
    writeBytes("cut.wav", bytes.substr(0, bytes.size() / 2));
    writeBytes("text.wav", "this is not a sound file, only some words in a file named .wav");

    for (const char* name : {"missing.wav", "empty.wav", "header.wav", "cut.wav", "text.wav"}) {
        SCOPED_TRACE(name);
        // A new capture for each name, so a record from an earlier file cannot satisfy the check.
        LogCapture log;
        SampleSourcePtr source(AdrOpenSampleSource(dir.file(name).c_str(), FF_AUTODETECT));
        EXPECT_FALSE(source);
        EXPECT_TRUE(log.contains(dir.file(name))) << "the record names the file";
        // The record went through the program's own log, which also keeps it until the log
        // file is known.
        EXPECT_NE(ph::lastErrorText().find(dir.file(name)), std::string::npos);
    }
    LogCapture log;
    EXPECT_FALSE(AdrOpenSampleSource(nullptr, FF_AUTODETECT));
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(AudioLayer, FilesDamagedInTheMiddleNeverBreakOtherSounds)
{
    writeConstant(dir.file("c.wav"), 100, 1000);
    OutputStreamPtr good = load(dir.file("c.wav"), false);
    good->setRepeat(true);
    good->play();
    struct Case { const char* name; int format; } cases[] = {
        {"d.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"d.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"d.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeRamp(dir.file(c.name), 60000, 2, 44100, c.format);
        std::fstream f(dir.file(c.name), std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(0, std::ios::end);
        auto size = long(f.tellg());
        // Overwrites a quarter of the file from one third on, so the beginning with the header and
        // the tail stay intact and the decoder meets the damage on its way. The bytes follow a
        // fixed formula, so every run damages the file alike.
        f.seekp(size / 3);
        for (long k = 0; k < size / 4; ++k)
            f.put(char(k * 131 + 7));
        f.close();
        for (bool streaming : {false, true}) {
            OutputStreamPtr s = load(dir.file(c.name), streaming);
            if (!s)
                continue;  // refused with an error record: fine
            s->play();
            // 10000 frames more than the file holds, so the damaged sound must have ended by the
            // last frame, where only the good one is left.
            auto out = mixStreaming(70000, 4096);
            EXPECT_FALSE(s->isPlaying());
            for (float v : out)
                ASSERT_TRUE(std::isfinite(v));
            EXPECT_NEAR(out[2 * 69999], level(1000), 0.5f);
        }
    }
    EXPECT_TRUE(good->isPlaying());
    EXPECT_NEAR(mix(1)[0], level(1000), 1e-6f);
}

namespace {

// A source that cannot seek, or that stops delivering after `breakAt` frames.
class ScriptedSource : public RefImplementation<SampleSource> {
public:
    // A negative breakAt means the source delivers all its frames.
    ScriptedSource(int frames, bool seekable, int breakAt = -1)
        : frames(frames), seekable(seekable), breakAt(breakAt) {}
    void getFormat(int& c, int& r, SampleFormat& f) override { c = 1; r = 44100; f = SF_S16; }
    int read(int count, void* buffer) override
    {
        int end = breakAt >= 0 ? std::min(frames, breakAt) : frames;
        // Limited by what is left, and never negative even if the position lies past the end. With
        // breakAt 20000 and position 19000, a request for 4096 gives 1000 and the next one 0,
        // while getLength still reports the full count.
        int n = std::max(0, std::min(count, end - position));
        auto* out = static_cast<std::int16_t*>(buffer);
        for (int k = 0; k < n; ++k)
            out[k] = rampValue(position + k);
        position += n;
        return n;
    }
    void reset() override { setPosition(0); }
    bool isSeekable() override { return seekable; }
    // 0 stands for an unknown length. A source that cannot seek also ignores setPosition, and with
    // it reset.
    int getLength() override { return seekable ? frames : 0; }
    void setPosition(int p) override { if (seekable) position = p; }
    int getPosition() override { return position; }

    int frames;
    bool seekable;
    int breakAt;
    int position = 0;
};

}  // namespace

TEST_F(AudioLayer, SourcesThatCannotSeekAreStreamed)
{
    SampleSourcePtr source(new ScriptedSource(30000, false));
    // A whole sound is asked for, but the source has no known length and cannot rewind, so it has
    // to play as a stream. It must still deliver all 30000 frames and then stop.
    OutputStreamPtr s = AdrOpenSound(device.get(), source.get(), false);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->isSeekable());
    s->play();
    s->setPosition(100);  // ignored
    EXPECT_EQ(s->getPosition(), 0);
    auto out = mixStreaming(30100, 1000);
    for (int j = 0; j < 30000; ++j)
        ASSERT_NEAR(out[2 * j], level(rampValue(j)), 1e-6f);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioLayer, ABrokenStreamStopsOnlyItself)
{
    // Claims 50000 frames but delivers 20000. The pointer's ownership passes to source on the next
    // line.
    auto* broken = new ScriptedSource(50000, true, 20000);
    SampleSourcePtr source(broken);
    OutputStreamPtr bad = AdrOpenSound(device.get(), source.get(), true);
    writeConstant(dir.file("c.wav"), 100, 1000);
    OutputStreamPtr good = load(dir.file("c.wav"), false);
    good->setRepeat(true);
    bad->play();
    good->play();
    auto out = mixStreaming(25000, 1000);
    // Frame 100 has both sounds in it; frame 24000 lies past the break and must hold the good one
    // alone.
    EXPECT_NEAR(out[2 * 100], level(rampValue(100)) + level(1000), 1e-6f);
    EXPECT_NEAR(out[2 * 24000], level(1000), 1e-6f);
    EXPECT_FALSE(bad->isPlaying());
    EXPECT_TRUE(good->isPlaying());
}

TEST(AudioDevice, OpensThroughSdlOrReportsNoDevice)
{
    log4cplus::Initializer init;
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied at once, because the setenv calls below may invalidate the pointer from getenv. If
    // the variable was unset, it is left as "dummy" afterwards.
    std::string saved = old ? old : "dummy";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        // The inner block closes this device before the driver name changes and before the
        // subsystem check at the end.
        AudioDevicePtr device(AdrOpenDevice(nullptr, "global=false"));
        ASSERT_TRUE(device);
        EXPECT_STREQ(device->getName(), "sdl");
    }
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        LogCapture log;
        AudioDevicePtr device(AdrOpenDevice(nullptr, "global=false"));
        EXPECT_FALSE(device);
        EXPECT_TRUE(log.contains("audio device"));
    }
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    // SDL counts how often a subsystem is started, so 0 shows that the failed open gave back its
    // start as well.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "every failed or closed device gives the subsystem back";
}

TEST(AudioDevice, StateChangesWhileTheDeviceMixesAndDecodes)
{
    log4cplus::Initializer init;
    TempDir dir;
    writeRamp(dir.file("long.wav"), 100000, 2);
    writeRamp(dir.file("short.wav"), 3000, 1, 22050);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioDevicePtr device(AdrOpenDevice(nullptr, ""));
    ASSERT_TRUE(device);
    std::vector<OutputStreamPtr> sounds;
    for (int k = 0; k < 6; ++k) {
        SampleSourcePtr source(AdrOpenSampleSource(dir.file(k % 2 ? "long.wav" : "short.wav").c_str(), FF_AUTODETECT));
        // Sounds 0 to 2 are streams and 3 to 5 whole; even ones use the short file at half the
        // rate, odd ones the long file. Together they cover all four combinations.
        sounds.push_back(AdrOpenSound(device.get(), source.get(), k < 3));
        ASSERT_TRUE(sounds.back());
    }
    unsigned seed = 12345;
    // A fixed seed makes the sequence of actions the same in each run, though not its timing
    // against the device. The shift drops the low bits, which repeat quickly in such a generator
    // and would make the modulo choices regular.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) {
        OutputStream& s = *sounds[next() % sounds.size()];
        switch (next() % 7) {
        case 0: s.play(); break;
        case 1: s.stop(); break;
        // Goes up to 99999, so for the short sound of 3000 frames many positions lie past the end
        // and are clamped.
        case 2: s.setPosition(int(next() % 100000)); break;
        case 3: s.setRepeat(next() % 2); break;
        case 4: s.setVolume(float(next() % 100) / 100.0f); break;
        case 5: s.reset(); break;
        case 6: EXPECT_GE(s.getPosition(), 0); break;
        }
        // About one step in 50 pauses, giving the device time to play on between bursts of
        // changes.
        if (next() % 50 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Released in the middle of playback, some before and some after the device.
    sounds[0]->play();
    // Destroys a sound just started while the device is running; the other five outlive the device
    // and go last.
    sounds.erase(sounds.begin());
    device = nullptr;
    sounds.clear();
}
