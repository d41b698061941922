// The audio and movie script API on its real registrations, over a fake audio library.

#include "script_api/AudioScript.h"
#include "script_api/CompositeObjectScript.h"
#include "script_api/ElementScript.h"
#include "script_api/MovieElementScript.h"
#include "script_api/ObjectScript.h"
#include "script_api/SpriteAnimationScript.h"
#include "script_api/SpriteElementScript.h"

#include "tests/compat/audio/SoundFiles.h"
#include "tests/framework/media/FakeAudio.h"
#include "tests/framework/media/MovieFiles.h"
#include "tests/script_api/ScriptFixture.h"

#include "compat/d3d8/RecordingDevice.h"
#include "engine/GE_Impl.h"
#include "framework/media/MovieElement.h"
#include "framework/media/SoundElement.h"
#include "platform/FileSystem.h"
#include "platform/PathResolver.h"
#include "render/DX8Renderer.h"

#include <filesystem>

using namespace mediatest;

namespace {

// Tests act through Lua and check the outcome on the C++ side: manager() reaches the same tracks
// the script functions use, and stream() gives the fake stream behind a track, whose playing flag
// and volume show what playback was asked of it.
class AudioScriptTest : public scripttest::ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        wf::bindObject(L);
        wf::bindCompositeObject(L);
        wf::bindElement(L);
        wf::bindSpriteAndAnimation(L);
        wf::bindSpriteElement(L);
        wf::bindAudioManager(L);
        wf::bindSoundElement(L);
        wf::bindVoiceElement(L);
        wf::bindMovieElement(L);
    }
    static wf::AudioManagerImpl& manager() { return FakeAudio::manager(); }
    FakeStream* stream(wf::AudioTrack* t) { return FakeAudio::streamOf(t); }

    FakeAudio audio;
};

TEST_F(AudioScriptTest, LoadFunctionsReportWhetherATrackResults)
{
    EXPECT_TRUE(run(R"(
        assert(LoadMusic('theme', 'data/theme.ogg') == true)
        assert(LoadMusic('theme', 'data/other.ogg') == true)
        assert(LoadSound('click', 'data/click.wav') and LoadVoice('line', 'data/line.wav'))
        assert(LoadAmbient('wind', 'data/wind.wav'))
        assert(LoadSound('gone', 'data/missing.wav') == false)
        assert(LoadVoice('gone', 'data/nostream.wav') == false)
    )"));
    // The four are theme, click, line and wind, so neither of the failed loads leaves a stream
    // behind.
    EXPECT_EQ(audio.streams.size(), 4u);  // the second LoadMusic loaded nothing
    ASSERT_NE(manager().getMusic("theme"), nullptr);
    EXPECT_TRUE(manager().getMusic("theme")->getLoop());
    EXPECT_NE(manager().getAmbient("wind"), nullptr);
}

TEST_F(AudioScriptTest, ChannelVolumesAreClampedAndSharedByFunctionsAndProperties)
{
    // Values are written through one route and read through the other, so a separate copy in
    // either would show. 1.5 is held to 1 and -2 to 0; 0.25 and 0.5 are exact in binary, which
    // makes the plain == comparisons sound.
    EXPECT_TRUE(run(R"(
        SetMusicVolume(1.5)
        assert(GetMusicVolume() == 1.0)
        local m = GetAudioManager()
        assert(m.musicVolume == 1.0)
        m.soundVolume = -2
        assert(GetSoundVolume() == 0)
        SetVoiceVolume(0.25)
        assert(m.voiceVolume == 0.25)
        m.ambientVolume = 0.5
        assert(GetAmbientVolume() == 0.5)
        assert(GetAudioManager().ambientVolume == 0.5)
    )"));
    EXPECT_FLOAT_EQ(manager().voiceVolume(), 0.25f);
}

TEST_F(AudioScriptTest, PerChannelMethodsFindTracksInTheirChannel)
{
    // The name rain exists in two channels with different files, so the stream that reacts tells
    // which channel a method searched. playAmbient starts the Sound track, while resumeAmbient and
    // pauseAmbient work on the Ambient one; that is why stopSound is what ends the first. The
    // script also mixes upper and lower case method names, since both spellings must be
    // registered.
    ASSERT_TRUE(manager().addSound("rain", "data/rain-sound.wav"));
    ASSERT_TRUE(manager().addAmbient("rain", "data/rain-ambient.wav"));
    ASSERT_TRUE(manager().addVoice("line", "data/line.wav"));
    FakeStream* sound = stream(manager().getSound("rain"));
    FakeStream* ambient = stream(manager().getAmbient("rain"));
    FakeStream* voice = stream(manager().getVoice("line"));
    EXPECT_TRUE(run(R"(
        local m = GetAudioManager()
        m:playAmbient('rain', true)       -- the Sound-channel track
        assert(m:isSoundPlaying('rain') and not m:IsAmbientPlaying('rain'))
        m:resumeAmbient('rain')           -- the Ambient one
        assert(m:isAmbientPlaying('rain'))
        m:pauseAmbient('rain')
        assert(not m:IsAmbientPlaying('rain'))
        m:stopSound('rain')
        m:PlayVoice('line', false)
        assert(m:IsVoicePlaying('line'))
        m:pauseVoice('line')
        m:resumeVoice('line')
        assert(m:isVoicePlaying('line'))
        m:StopVoice('line')
        -- Names that are not loaded change nothing.
        m:playSound('nothing', true)
        m:StopAmbient('nothing')
        m:resumeMusic('nothing')
        assert(not m:IsMusicPlaying('nothing'))
    )"));
    // The true given to playAmbient is expected as the loop flag of the Sound track.
    EXPECT_TRUE(manager().getSound("rain")->getLoop());
    EXPECT_FALSE(sound->playing);
    EXPECT_FALSE(ambient->playing);
    // pauseAmbient leaves the Ambient track paused, not merely silent. The cast is needed to ask
    // the implementation class for this.
    EXPECT_TRUE(static_cast<wf::AudioTrackImpl*>(manager().getAmbient("rain"))->isPaused());
    EXPECT_FALSE(voice->playing);
}

TEST_F(AudioScriptTest, PlaySoundNeedsTheManagerAsItsFirstArgument)
{
    ASSERT_TRUE(manager().addSound("click", "data/click.wav"));
    // PlaySound is a free function here, not a method, so the manager has to be passed explicitly.
    // The stream is checked between the two calls to show that the rejected one started nothing.
    EXPECT_NE(errorOf("PlaySound('click', false)"), "");
    EXPECT_FALSE(stream(manager().getSound("click"))->playing);
    EXPECT_TRUE(run("PlaySound(GetAudioManager(), 'click', false)"));
    EXPECT_TRUE(stream(manager().getSound("click"))->playing);
}

TEST_F(AudioScriptTest, PlayMusicCrossFadesToTheNewCurrentMusic)
{
    ASSERT_TRUE(manager().addMusic("first", "data/first.ogg"));
    ASSERT_TRUE(manager().addMusic("second", "data/second.ogg"));
    FakeStream* first = stream(manager().getMusic("first"));
    FakeStream* second = stream(manager().getMusic("second"));
    EXPECT_TRUE(run("GetAudioManager():PlayMusic('first', false)"));
    EXPECT_EQ(manager().currentMusic.get(), manager().getMusic("first"));
    EXPECT_TRUE(run("GetAudioManager():playMusic('second', true)"));
    EXPECT_EQ(manager().currentMusic.get(), manager().getMusic("second"));
    // The fade lasts one second: at 0.5 both tracks are at half volume while both still play. The
    // second half brings the new track to 1, and the small extra step lets the manager run once
    // more past the end before the old track is expected to have stopped.
    manager().update(0.5f);
    EXPECT_TRUE(first->playing);
    EXPECT_FLOAT_EQ(first->volume, 0.5f);
    EXPECT_FLOAT_EQ(second->volume, 0.5f);
    manager().update(0.5f);
    manager().update(0.01f);
    EXPECT_FALSE(first->playing);
    EXPECT_FLOAT_EQ(second->volume, 1.0f);
    // Stopped at once, but still the current music.
    EXPECT_TRUE(run("GetAudioManager():StopMusic('second', false)"));
    EXPECT_FALSE(second->playing);
    EXPECT_EQ(manager().currentMusic.get(), manager().getMusic("second"));
    // An unknown name must neither replace the current music nor start it again.
    EXPECT_TRUE(run("local m = GetAudioManager() m:PlayMusic('unknown', false) assert(not m:isMusicPlaying('second'))"));
    EXPECT_EQ(manager().currentMusic.get(), manager().getMusic("second"));
}

TEST_F(AudioScriptTest, TheAddMethodsReturnTracksTheScriptCannotHold)
{
    // The track is loaded before luabind fails to convert the returned pointer, so the script sees
    // an error although the sound is there afterwards. A failed load returns null, which converts
    // to nil without needing a registered class.
    EXPECT_NE(errorOf("GetAudioManager():addSound('click', 'data/click.wav')").find("Trying to use unregistered class"),
              std::string::npos);
    EXPECT_NE(manager().getSound("click"), nullptr);
    EXPECT_TRUE(run("assert(GetAudioManager():addVoice('gone', 'data/missing.wav') == nil)"));
}

TEST_F(AudioScriptTest, ElementFactoriesAreNotAutoreleased)
{
    ASSERT_TRUE(manager().addSound("click", "data/click.wav"));
    ASSERT_TRUE(manager().addVoice("line", "data/line.wav"));
    FakeStream* click = stream(manager().getSound("click"));
    wf::AudioTrack* track = manager().getSound("click");
    {
        // An element that the factories had autoreleased would be destroyed when this inner pool
        // ends. The checks after the block depend on the elements still being alive.
        ph::AutoreleasePool step;
        EXPECT_TRUE(run(R"(
            sound = CreateSound('click')
            sound:Play(true)
            sound.volume = 0.5
            assert(sound:GetVolume() == 0.5 and sound:IsPlaying())
            voice = CreateVoice('line')
            voice:Play(false)
            assert(voice.volume == 1 and voice:IsPlaying())
            movie = CreateMovie()
            assert(not movie:IsPlaying())
        )"));
    }
    collectGarbage();
    EXPECT_TRUE(click->playing);  // the element outlived the step and its track still plays
    // One reference is the manager's and the other the sound element's.
    EXPECT_EQ(track->refCount(), 2);
    // StopSound leaves the track idle, so the next script plays it again before Release. Otherwise
    // the check that destruction stops the track would pass without proving anything.
    EXPECT_TRUE(run("sound:Pause() assert(not sound:IsPlaying()) sound:Play(false) sound:StopSound()"));
    EXPECT_TRUE(run("sound:Play(true) sound:Release() sound = nil voice:StopVoice() voice:Release() movie:Release()"));
    EXPECT_FALSE(click->playing);  // destroying the element stopped the track
    EXPECT_EQ(track->refCount(), 1);
}

TEST_F(AudioScriptTest, ElementConstructorsKeepTheirCreationReference)
{
    ASSERT_TRUE(manager().addSound("click", "data/click.wav"));
    wf::AudioTrack* track = manager().getSound("click");
    // No voice called line is loaded in this test; the element can still be constructed and simply
    // is not playing.
    EXPECT_TRUE(run("s = SoundElement('click') s:Play(false) local v = VoiceElement('line') assert(not v:IsPlaying()) v:Release()"));
    // The pointer is fetched before the global is cleared, because the creation reference outlives
    // the Lua value and has to be released by hand below.
    auto* element = global<wf::SoundElement*>("s");
    EXPECT_TRUE(run("s = nil"));
    collectGarbage();
    EXPECT_EQ(track->refCount(), 2);  // the sound element lives on
    element->Release();
    EXPECT_EQ(track->refCount(), 1);
    EXPECT_TRUE(run("local s = SoundElement('click') s:Release()"));
    // Once the script has released the element itself, collecting the Lua value must not give up a
    // second reference.
    collectGarbage();
    EXPECT_EQ(track->refCount(), 1);
    // Classes and methods are where the scripts expect them.
    EXPECT_TRUE(run(R"(
        local s = SoundElement('click')
        assert(s.StopSound and s.Pause and s.AttachTo and not s.StopVoice)
        local v = VoiceElement('click')
        assert(v.StopVoice and not v.Pause and v:GetVolume() == 0)
        s:Release() v:Release()
    )"));
}

// The movie element from a script, with a renderer and a movie of our encoder.
class MovieScriptTest : public AudioScriptTest {
protected:
    // The recording device has to be selected before the engine creates its device. The movie is
    // written to a temporary directory that then becomes the base for relative paths, and the path
    // cache is emptied so that earlier lookups do not hide the new file.
    void SetUp() override
    {
        AudioScriptTest::SetUp();
        compat::d3d8::resetRecordingOptions();
        compat::d3d8::selectRecordingDevice(true);
        engine = GE_Acquire();
        ASSERT_NE(engine, nullptr);
        engine->windowed = true;
        engine->screenWidth = 1024;
        engine->screenHeight = 768;
        ASSERT_TRUE(engine->Gfx_CreateDevice()) << engine->System_GetErrorText();
        renderer = new pr::DX8Renderer(engine->device);
        std::filesystem::create_directories(dir.path + "/data");
        ASSERT_TRUE(mediagen::writeFile(dir.file("data/m.ogv"), encoded(numberedClip(10))));
        ph::FileSystem::instance().baseDirectory = dir.path + "/";
        ph::invalidatePathCache();
    }
    void TearDown() override
    {
        // The script side goes first, while the renderer and device still exist for any movie
        // objects left in it. The device selection, base directory and path cache are
        // process-wide, so they are put back for the tests that follow.
        ScriptFixture::TearDown();
        renderer->Release();
        engine->Gfx_ReleaseDevice();
        engine->Interface_Release();
        compat::d3d8::selectRecordingDevice(false);
        ph::FileSystem::instance().baseDirectory.clear();
        ph::invalidatePathCache();
    }

    audiotest::TempDir dir;
    GE_Impl* engine = nullptr;
    pr::DX8Renderer* renderer = nullptr;
};

TEST_F(MovieScriptTest, AScriptPlaysPausesAndStopsAMovie)
{
    // Only the movie file exists on disk; the sound comes from the fake audio library. Stop pauses
    // the movie here and keeps its sound track, which is why Go can resume both further down,
    // whereas StopMovie ends playback.
    EXPECT_TRUE(run(R"(
        movie = CreateMovie()
        movie:SetRepeat(true)
        movie:setVolume(0.5)
        movie:PlayMovie('data/m.ogv', 'data/m.wav')
        assert(movie:IsPlaying())
        assert(movie:GetAnimation():GetWidth() == 32)
        movie:Stop()
        assert(movie:IsPaused())
    )"));
    auto* movie = global<wf::MovieElement*>("movie");
    ASSERT_NE(movie, nullptr);
    FakeStream* sound = stream(movie->getSoundTrack());
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->playing);  // "Stop" reached the element's own override
    EXPECT_TRUE(run("movie:Go() assert(not movie:IsPaused())"));
    EXPECT_TRUE(sound->playing);
    // The factory leaves the creation reference with the script, so Release has to come before the
    // global is cleared.
    EXPECT_TRUE(run("movie:StopMovie() assert(not movie:IsPlaying()) movie:Release() movie = nil"));
    EXPECT_FALSE(sound->playing);
}

}  // namespace
