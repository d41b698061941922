// The audio manager and its tracks against recording fakes of the audio library: the device,
// sample sources and output streams that loading creates are fakes that write every call they
// get into one shared list.

#include "compat/audio/OpenHooks.h"
#include "framework/media/AudioManager.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace wf;

namespace {

// Lives at namespace scope because a stream still writes to it while it is being destroyed, which
// may be as late as TearDown. SetUp empties it, so no test sees entries from the one before.
std::vector<std::string> calls;

void record(const std::string& who, const std::string& what)
{
    calls.push_back(who + ":" + what);
}

// A string stream drops trailing zeros, so 0.25f gives "0.25" and 0.0f gives "0". std::to_string
// would give "0.250000", and expected entries such as "s:volume 0.25" would no longer match.
std::string number(float v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

class FakeDevice : public audiere::RefImplementation<audiere::AudioDevice> {
public:
    void update() override {}
    const char* getName() override { return "fake"; }
};

// Counts its living objects so that a lost reference shows up. Nothing resets the counter between
// tests, so one leaked source also fails the check in the TearDown of every later test in the same
// run.
class FakeSource : public audiere::RefImplementation<audiere::SampleSource> {
public:
    FakeSource(std::string p, int r) : path(std::move(p)), rate(r) { ++alive; }
    ~FakeSource() override { --alive; }
    // Reports two channels of 16-bit samples. The rate is the part that tests vary, since track
    // positions in seconds are worked out from it.
    void getFormat(int& c, int& r, audiere::SampleFormat& f) override { c = 2; r = rate; f = audiere::SF_S16; }
    // Returns no frames: the tests look at the calls made, not at sample data.
    int read(int, void*) override { return 0; }
    void reset() override {}
    bool isSeekable() override { return true; }
    int getLength() override { return 0; }
    void setPosition(int) override {}
    int getPosition() override { return 0; }

    std::string path;
    int rate;
    static int alive;
};
int FakeSource::alive = 0;

// Behaves like a sound as far as the manager can see: play, stop, repeat, volume, position.
class FakeStream : public audiere::RefImplementation<audiere::OutputStream> {
public:
    explicit FakeStream(std::string n) : name(std::move(n)) {}
    // Logging the destruction lets a test check both that a stream was released and that its stop
    // calls came before that.
    ~FakeStream() override { record(name, "destroyed"); }
    void play() override { record(name, "play"); playing = true; }
    void stop() override { record(name, "stop"); playing = false; }
    // Changes only through play and stop, or a test writing the field. The fake never reaches an
    // end by itself, so a track that stops during updates was stopped by the code under test.
    bool isPlaying() override { return playing; }
    // Rewinds without touching the playing flag. It is logged under its own word, so a test can
    // tell a rewind by reset from one by setPosition(0).
    void reset() override { record(name, "reset"); position = 0; }
    void setRepeat(bool r) override { record(name, r ? "repeat" : "norepeat"); repeat = r; }
    bool getRepeat() override { return repeat; }
    void setVolume(float v) override { record(name, "volume " + number(v)); volume = v; }
    float getVolume() override { return volume; }
    bool isSeekable() override { return true; }
    // Larger than any position the tests set; the highest is 88200.
    int getLength() override { return 1000000; }
    void setPosition(int p) override { record(name, "position " + std::to_string(p)); position = p; }
    int getPosition() override { return position; }

    std::string name;
    bool playing = false;
    bool repeat = false;
    float volume = 1.0f;
    // Counted in frames. Tests write this field directly to move the stream, because setPosition
    // would add an entry to the log.
    int position = 0;
};

// One entry for each call that asks for a stream, made before the outcome is decided, so a
// "nostream" path is listed too. A "missing" path is not, as it never gets as far as a source.
struct Opened {
    std::string path;
    bool streaming;
};

class AudioManagerTest : public ::testing::Test {
protected:
    // Installs the fakes but does not open the device. Each test calls init itself, so it can
    // first change haveDevice or look at the manager without a device.
    void SetUp() override
    {
        calls.clear();
        opened.clear();
        // Null arguments are stored as "(null)", which keeps them apart from empty strings and
        // avoids building a std::string from a null pointer.
        hooks.openDevice = [this](const char* name, const char* params) -> audiere::AudioDevice* {
            deviceName = name ? name : "(null)";
            deviceParams = params ? params : "(null)";
            // Read when the device is opened, not when the hook is installed, so a test can still
            // set haveDevice to false after SetUp.
            return haveDevice ? new FakeDevice : nullptr;
        };
        // The path decides the outcome: "missing" gives no source, "22k" gives one at 22050 frames
        // per second, and other paths give 44100. Tests choose a case just by naming a file.
        hooks.openSampleSource = [this](const char* path, audiere::FileFormat format) -> audiere::SampleSource* {
            EXPECT_EQ(format, audiere::FF_AUTODETECT);
            std::string p = path;
            if (p.find("missing") != std::string::npos)
                return nullptr;
            return new FakeSource(p, p.find("22k") != std::string::npos ? 22050 : 44100);
        };
        hooks.openSound = [this](audiere::AudioDevice* d, audiere::SampleSource* s, bool streaming) -> audiere::OutputStream* {
            EXPECT_TRUE(d);
            // The cast holds because sources come from the hook above, which creates nothing but
            // FakeSource objects.
            auto* source = static_cast<FakeSource*>(s);
            opened.push_back({source->path, streaming});
            if (source->path.find("nostream") != std::string::npos)
                return nullptr;
            // The stream is named after the file up to its first dot, not after the track:
            // "/game/data/sounds/click.wav" logs as "click". Expected entries therefore match
            // track names only where a test gives both the same name.
            std::string file = std::filesystem::path(source->path).filename().string();
            auto* stream = new FakeStream(file.substr(0, file.find('.')));
            streams.push_back(stream);
            return stream;
        };
        // The hooks are handed over by address and belong to the fixture, so TearDown has to take
        // them out again before the fixture is destroyed.
        audiere::setOpenHooks(&hooks);
        ph::FileSystem::instance().baseDirectory = "/game/";
    }

    // The manager is a single instance that outlives the tests, so whatever a test changed must be
    // put back here. Tracks go before the device, and the channel volumes return to 1, or the next
    // test would see its stream volumes scaled.
    void TearDown() override
    {
        manager().removeAll();
        // removeAll does not drop this reference, so without this line the music track, its stream
        // and its source would live on into the next test.
        manager().currentMusic = nullptr;
        manager().shutdown();
        for (auto c : {AudioChannel::Sound, AudioChannel::Music, AudioChannel::Voice, AudioChannel::Ambient})
            manager().setChannelVolume(c, 1.0f);
        audiere::setOpenHooks(nullptr);
        ph::FileSystem::instance().baseDirectory.clear();
        // Comes last, when tracks, current music and device have all been let go and no owner of a
        // source should be left.
        EXPECT_EQ(FakeSource::alive, 0) << "every source reference is given back";
    }

    // Nothing checks this cast at run time; it relies on instance() returning an AudioManagerImpl.
    static AudioManagerImpl& manager() { return static_cast<AudioManagerImpl&>(AudioManager::instance()); }

    // A failed ASSERT leaves only this function, not the test that called it. The test is then
    // marked as failed but still runs on without a device.
    void initDevice() { ASSERT_TRUE(manager().init()); }

    // The result holds no reference and may be used only while the track keeps its stream.
    static FakeStream* streamOf(AudioTrack* t) { return static_cast<FakeStream*>(static_cast<AudioTrackImpl*>(t)->getStream()); }

    // The calls recorded since the last take.
    std::vector<std::string> take()
    {
        auto c = calls;
        calls.clear();
        return c;
    }

    // Steps of 1/8 s add up exactly.
    void updateFor(float seconds, float dt = 0.125f)
    {
        // Adding 0.5 rounds to the nearest whole number of steps, so a quotient just below a whole
        // number does not lose one. For example 0.375 / 0.125 is 3, plus 0.5 is 3.5, cut to 3
        // updates.
        for (int k = 0; k < int(seconds / dt + 0.5f); ++k)
            manager().update(dt);
    }

    audiere::OpenHooks hooks;
    bool haveDevice = true;
    std::string deviceName, deviceParams;
    std::vector<Opened> opened;
    // Plain pointers that hold no reference; an entry dangles as soon as its stream is destroyed.
    std::vector<FakeStream*> streams;
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(AudioManagerTest, InitOpensTheDefaultDeviceOnce)
{
    EXPECT_EQ(&AudioManager::instance(), &AudioManager::instance());
    // Holds only if the test before has shut the manager down, which TearDown does.
    EXPECT_EQ(manager().getDevice(), nullptr);
    initDevice();
    EXPECT_EQ(deviceName, "(null)");
    EXPECT_EQ(deviceParams, "global=false");
    audiere::AudioDevice* first = manager().getDevice();
    EXPECT_NE(first, nullptr);
    // The hook writes "(null)" here on each opening, so a name that stays empty proves that the
    // second init did not open a device.
    deviceName.clear();
    EXPECT_TRUE(manager().init());
    EXPECT_EQ(manager().getDevice(), first) << "a second init keeps the device";
    EXPECT_TRUE(deviceName.empty());
    manager().shutdown();
    EXPECT_EQ(manager().getDevice(), nullptr);
}

TEST_F(AudioManagerTest, WithoutADeviceNothingLoads)
{
    haveDevice = false;
    EXPECT_FALSE(manager().init());
    EXPECT_EQ(manager().addSound("click", "data/click.wav"), nullptr);
    EXPECT_EQ(manager().addMusic("theme", "data/theme.ogg"), nullptr);
    EXPECT_EQ(manager().getSound("click"), nullptr);
    EXPECT_EQ(manager().getMusic("theme"), nullptr);
    EXPECT_TRUE(opened.empty()) << "no file is even opened";
}

TEST_F(AudioManagerTest, LoadsPerChannelWithTheBaseDirectory)
{
    initDevice();
    AudioTrack* sound = manager().addSound("click", "data/sounds/click.wav");
    AudioTrack* music = manager().addMusic("theme", "data/music/theme.ogg");
    AudioTrack* voice = manager().addVoice("hello", "data/voice/hello.ogg");
    AudioTrack* ambient = manager().addAmbient("rain", "data/amb/rain.ogg");
    ASSERT_TRUE(sound && music && voice && ambient);
    // Each load asks for one stream, so the entries stand in the order of the four calls above and
    // can be checked by index.
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0].path, "/game/data/sounds/click.wav");
    EXPECT_FALSE(opened[0].streaming);
    EXPECT_TRUE(opened[1].streaming) << "music is streamed";
    EXPECT_FALSE(opened[2].streaming);
    EXPECT_FALSE(opened[3].streaming);

    EXPECT_EQ(sound->getName(), "click");
    EXPECT_EQ(manager().getSound("click"), sound);
    EXPECT_EQ(manager().getMusic("theme"), music);
    EXPECT_EQ(manager().getVoice("hello"), voice);
    EXPECT_EQ(manager().getAmbient("rain"), ambient);
    EXPECT_EQ(manager().getSound("theme"), nullptr) << "channels have their own tables";

    EXPECT_TRUE(music->getLoop());
    // Checked on the stream as well as on the track: the repeat flag has to reach the stream at
    // loading, before any play.
    EXPECT_TRUE(streamOf(music)->repeat);
    for (AudioTrack* t : {sound, voice, ambient}) {
        EXPECT_FALSE(t->getLoop());
        EXPECT_FALSE(streamOf(t)->repeat);
        EXPECT_EQ(t->getVolume(), 1.0f);
        EXPECT_FALSE(t->getFade());
    }
}

TEST_F(AudioManagerTest, LoadingANameAgainKeepsTheFirstTrack)
{
    initDevice();
    AudioTrack* first = manager().addSound("click", "data/a.wav");
    EXPECT_EQ(manager().addSound("click", "data/other.wav"), first);
    EXPECT_EQ(opened.size(), 1u) << "the second file is not looked at";

    AudioTrack* asVoice = manager().addVoice("click", "data/a.wav");
    EXPECT_NE(asVoice, first) << "the same name in another channel is another track";

    AudioTrack* music = manager().addMusic("theme", "data/theme.ogg");
    // Changed by hand so that the second addMusic has something to set back. It returns the
    // existing track, yet it is not without effect on it.
    music->setLoop(false);
    EXPECT_EQ(manager().addMusic("theme", "data/else.ogg"), music);
    EXPECT_TRUE(music->getLoop()) << "loading music again sets it to repeat again";
}

// Loading can fail at two points. "missing" fails before there is a source, while "nostream" fails
// with a source already in hand, which then has to be released.
TEST_F(AudioManagerTest, FailedLoadsStoreNothingAndAreRetried)
{
    initDevice();
    EXPECT_EQ(manager().addSound("a", "data/missing.wav"), nullptr);
    EXPECT_EQ(manager().addSound("b", "data/nostream.wav"), nullptr);
    EXPECT_EQ(FakeSource::alive, 0) << "the source of a failed sound is released";
    EXPECT_EQ(manager().getSound("a"), nullptr);
    EXPECT_EQ(manager().getSound("b"), nullptr);
    EXPECT_NE(manager().addSound("a", "data/present.wav"), nullptr) << "a later load tries again";
}

TEST_F(AudioManagerTest, RemoveReleasesTracksButKeepsTheCurrentMusic)
{
    initDevice();
    manager().addSound("s", "data/s.wav");
    manager().addMusic("m", "data/m.ogg");
    manager().currentMusic = manager().getMusic("m");
    // Drops whatever loading wrote, so the lists below hold only what removing causes.
    take();
    EXPECT_EQ(manager().removeSound("s"), 1);
    EXPECT_EQ(manager().removeSound("s"), 0);
    // The sound was never played, so it is destroyed without any stop calls before it.
    EXPECT_EQ(take(), (Calls{"s:destroyed"}));
    manager().removeAll();
    EXPECT_EQ(manager().getMusic("m"), nullptr);
    EXPECT_TRUE(manager().currentMusic);
    EXPECT_TRUE(take().empty()) << "currentMusic keeps the music track alive";
    manager().currentMusic = nullptr;
    EXPECT_EQ(take(), (Calls{"m:destroyed"}));
}

TEST_F(AudioManagerTest, PlaySendsTheVolumeOnceAndRepeatBeforePlay)
{
    initDevice();
    manager().setSoundVolume(0.5f);
    AudioTrack* t = manager().addSound("s", "data/s.wav");
    t->setVolume(0.5f);
    take();
    t->play();
    // The stream gets channel volume times track volume, 0.5 * 0.5 = 0.25. Volume and repeat come
    // before play, so the sound does not start with old settings.
    EXPECT_EQ(take(), (Calls{"s:volume 0.25", "s:norepeat", "s:play"}));
    updateFor(0.5f);
    t->play();
    // The list also covers the half second of updates above, which sent nothing because the
    // product stayed at 0.25.
    EXPECT_EQ(take(), (Calls{"s:norepeat", "s:play"})) << "an unchanged volume is not sent again";

    manager().setSoundVolume(1.0f);
    manager().update(0.016f);
    manager().update(0.016f);
    // The product is now 1.0 * 0.5. The first update sends it, and the second finds it unchanged,
    // so there is one entry for two updates.
    EXPECT_EQ(take(), (Calls{"s:volume 0.5"}));

    // Track volumes are clamped to the range 0 to 1: 7 becomes 1 and -1 becomes 0. The channel
    // volume further down is cut off at 1 in the same way.
    t->setVolume(7.0f);
    EXPECT_EQ(t->getVolume(), 1.0f);
    t->setVolume(-1.0f);
    EXPECT_EQ(t->getVolume(), 0.0f);
    manager().setMusicVolume(1.5f);
    EXPECT_EQ(manager().musicVolume(), 1.0f);
}

TEST_F(AudioManagerTest, UpdateWalksTheChannelsInOrder)
{
    initDevice();
    // Loaded out of order; each map is walked in name order.
    manager().addAmbient("amb", "data/amb.wav");
    manager().addVoice("voice", "data/voice.wav");
    manager().addMusic("music", "data/music.wav");
    manager().addSound("sound2", "data/sound2.wav");
    manager().addSound("sound1", "data/sound1.wav");
    for (auto* name : {"sound1", "sound2"})
        manager().getSound(name)->play();
    manager().getMusic("music")->play();
    manager().getVoice("voice")->play();
    manager().getAmbient("amb")->play();
    // Halving all four channels gives each track exactly one volume to send, so the log shows the
    // order in which update visits them: sound, music, voice, ambient.
    manager().setSoundVolume(0.5f);
    manager().setMusicVolume(0.5f);
    manager().setVoiceVolume(0.5f);
    manager().setAmbientVolume(0.5f);
    take();
    manager().update(0.016f);
    EXPECT_EQ(take(), (Calls{"sound1:volume 0.5", "sound2:volume 0.5", "music:volume 0.5", "voice:volume 0.5",
                             "amb:volume 0.5"}));
}

TEST_F(AudioManagerTest, FadeInTimeline)
{
    initDevice();
    manager().setMusicVolume(0.8f);
    AudioTrack* t = manager().addMusic("m", "data/m.ogg");
    t->setVolume(0.5f);
    t->setFade(true);
    take();
    t->play();
    // Volume 0 is sent before play, so a fade-in does not begin with a moment at full volume.
    EXPECT_EQ(take(), (Calls{"m:volume 0", "m:repeat", "m:play"}));
    FakeStream* s = streamOf(t);
    // A fade ends at channel volume times track volume, here 0.4, and not at 1. It takes one
    // second, so 0.25 s gives 0.1 and 0.75 s gives 0.3.
    const float full = 0.8f * 0.5f;
    updateFor(0.25f);
    EXPECT_NEAR(s->volume, 0.25f * full, 1e-5f);
    updateFor(0.5f);
    EXPECT_NEAR(s->volume, 0.75f * full, 1e-5f);
    updateFor(0.25f);
    EXPECT_NEAR(s->volume, full, 1e-6f);
    take();
    updateFor(1.0f);
    EXPECT_TRUE(take().empty()) << "after the fade nothing changes";
}

TEST_F(AudioManagerTest, FadeOutTimelineStopsAndRewinds)
{
    initDevice();
    AudioTrack* t = manager().addSound("s", "data/s.wav");
    t->play();
    updateFor(0.5f);
    // Set to something other than 0 so that the rewind at the end of the fade can be seen.
    streamOf(t)->position = 1234;
    t->setFade(true);
    take();
    t->stop();
    EXPECT_TRUE(take().empty()) << "a fading stop leaves the stream playing";
    EXPECT_TRUE(t->isPlaying());
    updateFor(0.5f);
    EXPECT_NEAR(streamOf(t)->volume, 0.5f, 1e-5f);
    // Brings the fade to 0.875 s, one step before its end, where the track must still be playing.
    updateFor(0.375f);
    EXPECT_TRUE(t->isPlaying());
    take();
    updateFor(0.125f);
    // This step completes the second. Only now does the stream get the calls that a stop without
    // fade sends at once, and no volume is sent along with them.
    EXPECT_EQ(take(), (Calls{"s:norepeat", "s:stop", "s:reset"}));
    EXPECT_FALSE(t->isPlaying());
    EXPECT_EQ(streamOf(t)->position, 0);
}

// Clearing the fade flag and calling play does not cancel a fade-out already under way: one second
// later the track has stopped. Code that wants the sound back has to wait for the fade to end.
TEST_F(AudioManagerTest, PlayDuringAFadeOutWithoutFadeKeepsFadingOut)
{
    initDevice();
    AudioTrack* t = manager().addSound("s", "data/s.wav");
    t->play();
    t->setFade(true);
    t->stop();
    t->setFade(false);
    t->play();
    updateFor(1.0f);
    EXPECT_FALSE(t->isPlaying());
}

TEST_F(AudioManagerTest, PauseContinuesAndStopRewinds)
{
    initDevice();
    AudioTrack* t = manager().addVoice("v", "data/v.wav");
    FakeStream* s = streamOf(t);
    t->play();
    s->position = 5000;
    take();
    t->pause();
    EXPECT_EQ(take(), (Calls{"v:stop"}));
    t->pause();
    EXPECT_TRUE(take().empty()) << "a second pause does nothing";
    s->position = 0;  // whatever the stream did meanwhile
    t->stop();
    EXPECT_TRUE(take().empty()) << "stop on a paused track does nothing";
    t->play();
    // The position comes from the moment of the pause, not from the stream, which stands at 0 by
    // now. It is sent after play.
    EXPECT_EQ(take(), (Calls{"v:norepeat", "v:play", "v:position 5000"}));

    t->stop();
    EXPECT_EQ(take(), (Calls{"v:norepeat", "v:stop", "v:reset"}));
    t->play();
    // No position entry follows play, so the 5000 kept by the earlier pause is used once and then
    // forgotten.
    EXPECT_EQ(take(), (Calls{"v:norepeat", "v:play"})) << "after stop, play starts from the beginning";
}

// Seconds are frames divided by the rate of the track's own source: 88200 / 44100 = 2 and 11025 /
// 22050 = 0.5. With a fixed rate of 44100 the second track would wrongly give 0.25.
TEST_F(AudioManagerTest, PositionIsInSeconds)
{
    initDevice();
    AudioTrack* t = manager().addSound("s", "data/s.wav");
    streamOf(t)->position = 88200;
    EXPECT_FLOAT_EQ(t->getPosition(), 2.0f);
    AudioTrack* slow = manager().addSound("slow", "data/22k.wav");
    EXPECT_EQ(static_cast<AudioTrackImpl*>(slow)->getSampleRate(), 22050);
    streamOf(slow)->position = 11025;
    EXPECT_FLOAT_EQ(slow->getPosition(), 0.5f);
}

TEST_F(AudioManagerTest, PauseAllHoldsExactlyThePlayingTracks)
{
    initDevice();
    for (auto* n : {"s2", "s1"})
        manager().addSound(n, std::string("data/") + n + ".wav");
    manager().addMusic("m", "data/m.ogg");
    manager().addVoice("v", "data/v.wav");
    manager().addAmbient("a", "data/a.wav");
    manager().addSound("idle", "data/idle.wav");
    manager().addSound("paused", "data/paused.wav");
    for (auto* n : {"s1", "s2", "paused"})
        manager().getSound(n)->play();
    manager().getMusic("m")->play();
    manager().getVoice("v")->play();
    manager().getAmbient("a")->play();
    manager().getSound("paused")->pause();
    streamOf(manager().getSound("s1"))->position = 777;
    manager().setSoundVolume(0.3f);
    // Sends the new sound volume now, so that a volume entry after pauseAll could only come from
    // the holding itself.
    manager().update(0.1f);
    take();

    manager().pauseAll();
    // Music is held first, then sounds in name order, voice and ambient. This differs from update,
    // which starts with the sounds. The tracks "idle" and "paused" are missing because they were
    // not playing.
    EXPECT_EQ(take(), (Calls{"m:stop", "s1:stop", "s2:stop", "v:stop", "a:stop"}));
    manager().update(0.1f);
    EXPECT_TRUE(take().empty()) << "held tracks are not updated";
    manager().resumeAll();
    EXPECT_EQ(take(), (Calls{"m:play", "s1:play", "s2:play", "v:play", "a:play"}))
        << "no volume or position is sent; idle and paused tracks stay so";
    // Holding sends only stop, never reset, so the stream keeps its place and needs no position on
    // return.
    EXPECT_EQ(streamOf(manager().getSound("s1"))->position, 777);
    EXPECT_FALSE(manager().getSound("paused")->isPlaying());
    // The first call has used up the set of held tracks, so a second one starts nothing again.
    manager().resumeAll();
    EXPECT_TRUE(take().empty());
}

TEST_F(AudioManagerTest, PauseAllKeepsAFadeGoing)
{
    initDevice();
    AudioTrack* t = manager().addMusic("m", "data/m.ogg");
    t->setFade(true);
    t->play();
    updateFor(0.5f);
    manager().pauseAll();
    // These two seconds must not count. The fade has run 0.5 s before the hold and runs 0.25 s
    // after it, which gives 0.75 of the full volume.
    updateFor(2.0f);
    manager().resumeAll();
    updateFor(0.25f);
    EXPECT_NEAR(streamOf(t)->volume, 0.75f, 1e-5f) << "the fade continues where it was";
}

TEST_F(AudioManagerTest, StopOrPauseWhileHeldSticksWhenFocusReturns)
{
    initDevice();
    AudioTrack* stopped = manager().addSound("stopped", "data/stopped.wav");
    AudioTrack* paused = manager().addSound("paused", "data/paused.wav");
    stopped->play();
    paused->play();
    streamOf(paused)->position = 300;
    manager().pauseAll();
    take();
    stopped->stop();
    paused->pause();
    // pauseAll has already stopped both streams, yet stop and pause act on a held track as on a
    // playing one and send their calls again. They also take it out of the held set, so resumeAll
    // leaves it alone.
    EXPECT_EQ(take(), (Calls{"stopped:norepeat", "stopped:stop", "stopped:reset", "paused:stop"}));
    manager().resumeAll();
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(stopped->isPlaying());
    EXPECT_FALSE(paused->isPlaying());
    paused->play();
    // The pause made while held still noted the position, so a later play goes on from 300.
    EXPECT_EQ(take(), (Calls{"paused:norepeat", "paused:play", "paused:position 300"}));
}

TEST_F(AudioManagerTest, DestroyingATrackStopsItThenReleasesTheStream)
{
    initDevice();
    AudioTrack* t = manager().addSound("s", "data/s.wav");
    t->play();
    take();
    manager().removeSound("s");
    // A playing track gets the full stop sequence before its stream is released. The order
    // matters, because the stream must still exist to take these calls.
    EXPECT_EQ(take(), (Calls{"s:norepeat", "s:stop", "s:reset", "s:destroyed"}));
}

// Has no expectations of its own: it passes if a track left playing can be stopped, updated and
// removed after the device is gone. TearDown then shuts the manager down a second time.
TEST_F(AudioManagerTest, ShutdownWithTracksLeftIsSafe)
{
    initDevice();
    AudioTrack* t = manager().addMusic("m", "data/m.ogg");
    t->play();
    manager().shutdown();
    t->stop();
    manager().update(0.1f);
    manager().removeAll();
}
