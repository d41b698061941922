// The audio manager over the real audio layer on a manual device: files written by the test,
// found through the file system's base directory, mixed by the test.

#include "compat/audio/ManualDevice.h"
#include "compat/audio/OpenHooks.h"
#include "framework/media/AudioManager.h"
#include "platform/FileSystem.h"
#include "tests/compat/audio/BrokenOgg.h"
#include "tests/compat/audio/SoundFiles.h"

#include <gtest/gtest.h>
#include <log4cplus/initializer.h>

#include <filesystem>
#include <fstream>

using namespace wf;
using namespace audiotest;

namespace {

// One for the whole run: log4cplus cannot start again once it has shut down.
log4cplus::Initializer logInit;

// Sound time passes only when a test calls mix(), so positions and samples can be predicted to the
// frame.
class AudioManagerPlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = audiere::OpenManualDevice(44100);
        // Only the device is replaced; files still go through the real loaders. The fixture keeps
        // its own reference to the device, so the mixer can be driven from outside.
        hooks.openDevice = [this](const char*, const char*) -> audiere::AudioDevice* { return device.get(); };
        audiere::setOpenHooks(&hooks);
        std::filesystem::create_directories(dir.path + "/data");
        // Relative names such as "data/click.wav" are found in the temporary folder only once this
        // is set.
        ph::FileSystem::instance().baseDirectory = dir.path + "/";
        // The hooks have to be installed before this call, which opens the device through them.
        ASSERT_TRUE(manager().init());
    }

    void TearDown() override
    {
        // The manager is one object shared by all tests, so tracks, current music and volume are
        // put back here. The hooks are cleared last because they live in the fixture, which is
        // about to go.
        manager().removeAll();
        manager().currentMusic = nullptr;
        manager().shutdown();
        manager().setSoundVolume(1.0f);
        audiere::setOpenHooks(nullptr);
        ph::FileSystem::instance().baseDirectory.clear();
    }

    static AudioManagerImpl& manager() { return static_cast<AudioManagerImpl&>(AudioManager::instance()); }

    // Mixes in blocks and returns interleaved stereo, so frame j stands at indices 2j and 2j + 1.
    // The last block may be shorter: 1000 frames are mixed as 512 and 488. The device is updated
    // before each block.
    std::vector<float> mix(int frames, int block = 512)
    {
        std::vector<float> all;
        std::vector<float> out;
        for (; frames > 0; frames -= block) {
            int n = std::min(block, frames);
            out.assign(std::size_t(n) * 2, 0.0f);
            device->update();
            device->mix(out.data(), n);
            all.insert(all.end(), out.begin(), out.end());
        }
        return all;
    }

    TempDir dir;
    audiere::ManualDevicePtr device;
    audiere::OpenHooks hooks;
};

}  // namespace

TEST_F(AudioManagerPlayback, PlaysAtTrackTimesChannelVolume)
{
    writeConstant(dir.file("data/click.wav"), 4000, 16000);
    AudioTrack* t = manager().addSound("click", "data/click.wav");
    ASSERT_TRUE(t);
    manager().setSoundVolume(0.5f);
    t->setVolume(0.5f);
    t->play();
    auto out = mix(1000);
    // Half the channel volume times half the track volume is a quarter. Index 1999 below is the
    // right sample of the last of the 1000 frames.
    EXPECT_NEAR(out[0], level(16000) * 0.25f, 1e-6f);
    EXPECT_NEAR(out[1999], level(16000) * 0.25f, 1e-6f);
    EXPECT_NEAR(t->getPosition(), 1000.0f / 44100.0f, 1e-6f);
    // Together 4500 frames have been asked of a sound that has 4000, so it ends on the way and its
    // position returns to 0.
    mix(3500);
    EXPECT_FALSE(t->isPlaying()) << "a sound that is not looped ends by itself";
    EXPECT_EQ(t->getPosition(), 0.0f);
}

TEST_F(AudioManagerPlayback, MusicIsStreamedLoopedAndFoundWhateverTheCase)
{
    writeRamp(dir.file("data/theme.wav"), 30000, 2);
    // The name differs from the file in case and uses a backslash, and must still be found.
    AudioTrack* m = manager().addMusic("theme", "data\\Theme.WAV");
    ASSERT_TRUE(m);
    m->play();
    auto out = mix(70000);
    EXPECT_TRUE(m->isPlaying());
    // Mixing 70000 frames passes the end of the 30000 twice. The chosen frames are the first, both
    // sides of the first seam, and 65000, which is frame 5000 of the third round. No call asked
    // for looping, so music loops by default.
    for (long j : {0L, 29999L, 30000L, 65000L})
        EXPECT_NEAR(out[std::size_t(2 * j)], level(rampValue(j % 30000)), 1e-6f) << j;
}

TEST_F(AudioManagerPlayback, BadFilesFailAndTheOthersPlayOn)
{
    writeConstant(dir.file("data/good.wav"), 100, 8000);
    AudioTrack* good = manager().addAmbient("good", "data/good.wav");
    ASSERT_TRUE(good);
    // Only 100 frames long, it must loop to be heard through the whole test.
    good->setLoop(true);
    good->play();

    writeRamp(dir.file("data/full.wav"), 10000, 1);
    std::ifstream in(dir.file("data/full.wav"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir.file("data/empty.wav"), std::ios::binary);
    // A third of the bytes keeps the start of a real sound file but not all the samples it
    // announces.
    std::ofstream(dir.file("data/cut.wav"), std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    std::ofstream(dir.file("data/text.ogg"), std::ios::binary) << "not a sound at all, just words in a file";

    for (const char* file : {"data/missing.wav", "data/empty.wav", "data/cut.wav", "data/text.ogg"}) {
        SCOPED_TRACE(file);
        // A new capture in each round, so a message can only come from the file under test.
        LogCapture log;
        EXPECT_EQ(manager().addSound(file, file), nullptr);
        EXPECT_EQ(manager().addMusic(file, file), nullptr);
        EXPECT_EQ(manager().getSound(file), nullptr);
        EXPECT_TRUE(log.contains(dir.file(file))) << "the audio library says which file failed";
        EXPECT_TRUE(log.contains("Cannot load sound \"" + std::string(file) + "\"")) << "and the manager names the track";
    }
    // The good sound is constant, so any sample shows whether a failed load disturbed it, whatever
    // point of its loop has been reached.
    auto out = mix(600);
    EXPECT_NEAR(out[1000], level(8000), 1e-6f);
    EXPECT_TRUE(good->isPlaying());
}

TEST_F(AudioManagerPlayback, FocusLossSilencesAndResumesInPlace)
{
    writeRamp(dir.file("data/voice.wav"), 20000, 2);
    AudioTrack* v = manager().addVoice("voice", "data/voice.wav");
    v->play();
    mix(1000);
    manager().pauseAll();
    auto out = mix(1000);
    EXPECT_EQ(out, std::vector<float>(2000, 0.0f));
    manager().resumeAll();
    out = mix(10);
    // The ramp makes each position recognisable: playing goes on at frame 1000, so the 1000 silent
    // frames did not count.
    EXPECT_NEAR(out[0], level(rampValue(1000)), 1e-6f);
}

TEST_F(AudioManagerPlayback, DamagedOggFilesNeverStopTheGame)
{
    Watchdog watchdog;
    writeConstant(dir.file("data/good.wav"), 100, 8000);
    AudioTrack* good = manager().addAmbient("good", "data/good.wav");
    ASSERT_TRUE(good);
    good->setLoop(true);
    good->play();

    writeOgg(dir.file("opus.ogg"), SF_FORMAT_OPUS, 9600);
    writeOgg(dir.file("vorbis.ogg"), SF_FORMAT_VORBIS, 88200);
    for (const char* format : {"opus", "vorbis"}) {
        for (const OggDamage& damage : oggDamages()) {
            const std::string file = std::string("data/") + format + " " + damage.name + ".ogg";
            SCOPED_TRACE(file);
            // The intact originals lie outside data/; each damaged copy gets a name of its own,
            // which also serves as its track name.
            writeDamaged(dir.file(std::string(format) + ".ogg"), dir.file(file), damage);
            watchdog.step(file + ": loaded as a sound and as music");
            manager().addSound(file, file);
            AudioTrack* music = manager().addMusic(file, file);
            // A damaged file may load or be refused, and both are accepted; what counts is that
            // every call returns.
            if (music) {
                watchdog.step(file + ": playing as music");
                music->play();
                // Three times the frame count of the intact Vorbis file, so playing also runs into
                // the damaged end and the loop.
                mix(3 * 88200, 4096);
                EXPECT_GE(music->getPosition(), 0.0f);
                music->stop();
            }
            manager().removeSound(file);
            manager().removeMusic(file);
            auto out = mix(10);
            EXPECT_NEAR(out[0], level(8000), 1e-6f) << "the other sounds play on";
        }
    }
    watchdog.step("shutdown");
    manager().removeAll();
    // Done here so that it happens under the watchdog; TearDown repeats both calls, so they have
    // to bear being called twice.
    manager().shutdown();
}
