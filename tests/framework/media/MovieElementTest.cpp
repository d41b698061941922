// The movie element on the recording device with movies made by our own encoder and a fake
// audio library: start and stop, the clock against the sound, pause and resume, the pictures
// uploaded into the video texture, drawing, and files that cannot be played.

#include "framework/media/MovieElement.h"
#include "tests/compat/audio/SoundFiles.h"
#include "tests/engine/RecordingEngine.h"
#include "tests/framework/app/LogCapture.h"
#include "tests/framework/media/FakeAudio.h"
#include "tests/framework/media/MovieFiles.h"

#include "compat/d3d8/RecordingDevice.h"
#include "engine/GE_Impl.h"
#include "framework/media/TheoraVideoClip.h"
#include "framework/scene/CompositeObject.h"
#include "platform/AutoreleasePool.h"
#include "platform/FileSystem.h"
#include "platform/LogRecord.h"
#include "platform/PathResolver.h"
#include "render/DX8Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace mediatest;

namespace {

namespace rec = compat::d3d8;

// Frame n of the test movies has luma lumaOfFrame(n) and neutral chroma, so a texel's grey
// level tells which frame was uploaded.
mediagen::Stream greyClip(int frames)
{
    mediagen::Stream s = numberedClip(frames);
    // Each picture is one flat grey, so reading a single texel is enough to identify the frame.
    for (int n = 0; n < frames; ++n)
        s.frames[std::size_t(n)].image = mediagen::makeImage(s.format, lumaOfFrame(n), 128, 128);
    return s;
}

// The texel value the texture makes of a grey luma (video range).
int greyOf(int luma)
{
    // Fixed-point scaling of 16..235 to 0..255: luma 16 gives 128 >> 8 = 0, and 235 gives 65390 >>
    // 8 = 255. The clamp catches values outside that range.
    return std::clamp((298 * (luma - 16) + 128) >> 8, 0, 255);
}

// Gives each test a running engine and renderer, a fake audio library, a temporary game folder
// with a movie of twelve frames, and an idle element. Time moves only through the updates a test
// makes.
class MovieElementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed start ends the setup here, which is why TearDown checks the renderer before
        // releasing it.
        ASSERT_NO_FATAL_FAILURE(enginetest::startRecordingEngine(engine));
        renderer = new pr::DX8Renderer(engine->device);
        std::filesystem::create_directories(dir.path + "/data");
        ph::FileSystem::instance().baseDirectory = dir.path + "/";
        // Paths resolved under an earlier test's folder must not be used for this one.
        ph::invalidatePathCache();
        write("data/movie.ogv", encoded(greyClip(12)));
        movie = ph::adopt(new wf::MovieElement);
    }
    void TearDown() override
    {
        // The element goes first, while the renderer and engine that its texture depends on still
        // exist; then the renderer, then the engine.
        movie = nullptr;
        if (renderer)
            renderer->Release();
        enginetest::stopRecordingEngine(engine);
        ph::FileSystem::instance().baseDirectory.clear();
        ph::invalidatePathCache();
    }

    void write(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(mediagen::writeFile(dir.file(name), bytes));
        // Tests add files while they run, so the cached paths are dropped after each write.
        ph::invalidatePathCache();
    }

    // The red byte of the texel at (0, 0) of the movie's texture, -1 without one.
    int texel()
    {
        pr::VideoTexture* t = movie->getVideoTexture();
        if (!t)
            return -1;
        auto* bytes = static_cast<std::uint8_t*>(t->lock(ph::Rect_t<int>(0, 0, 0, 0), pr::Texture::LockReadOnly));
        if (!bytes)
            return -1;
        // The pixel is stored as blue, green, red, alpha, so red is the third byte. For a grey
        // picture any colour byte would do.
        const int red = bytes[2];
        t->unlock();
        return red;
    }

    // The quads one render pass of the element draws.
    std::size_t quadsDrawn()
    {
        EXPECT_TRUE(engine->Gfx_BeginScene());
        // Cleared after the scene has begun and read after it has finished, so the log holds just
        // this pass.
        rec::recordingLog().clear();
        // No two passes of a test share a stamp.
        movie->render(++stamp);
        engine->Gfx_FinishScene();
        std::size_t quads = 0;
        // Four vertices make one quad.
        for (const rec::RecordedDraw& d : rec::recordingLog().draws)
            quads += d.vertices.size() / 4;
        return quads;
    }

    // Null while no movie is loaded; the cast relies on the element making Theora clips only.
    wf::TheoraVideoClip* clip() { return static_cast<wf::TheoraVideoClip*>(movie->getClip()); }

    audiotest::TempDir dir;
    GE_Impl* engine = nullptr;
    pr::DX8Renderer* renderer = nullptr;
    // Runs at its default of 1000 frames per second, so a stream position is also a time in
    // milliseconds.
    FakeAudio audio;
    // Declared after the audio fakes and so destroyed before them: what it still holds is released
    // while the fake library exists.
    ph::AutoreleasePool pool;
    wftest::LogCapture log;
    ph::Pointer<wf::MovieElement> movie;
    int stamp = 0;
};

TEST_F(MovieElementTest, AMovieWithoutSoundShowsWhiteUntilFrameOneIsDue)
{
    movie->PlayMovie("data/movie.ogv", "");
    ASSERT_TRUE(movie->IsPlaying());
    ASSERT_NE(movie->getVideoTexture(), nullptr);
    EXPECT_EQ(movie->getVideoTexture()->imageWidth(), 32);
    EXPECT_FALSE(static_cast<wf::TheoraVideoClip*>(movie->getClip())->getHasSound());
    // Half of the picture's width of 32, so the hot spot lies in the middle.
    EXPECT_EQ(movie->GetAnimation()->GetHotX(), 16.0f);
    EXPECT_TRUE(movie->GetHitTestBoundsOnly());
    // 255 is the white of a texture that has received no picture; frame 0 is not uploaded at the
    // start.
    EXPECT_EQ(texel(), 255);
    movie->update(0.02f);
    EXPECT_FLOAT_EQ(movie->getClock(), 0.02f);
    EXPECT_EQ(texel(), 255);
    movie->update(0.03f);
    // The clock stands at 0.05 now. The tolerance of 3 is there because Theora compression is
    // lossy.
    EXPECT_NEAR(texel(), greyOf(lumaOfFrame(1)), 3);
    // One long step goes from frame 1 straight to frame 6, so the picture follows the clock and
    // not the number of updates.
    movie->update(0.2f);  // clock 0.25: frame 6
    EXPECT_NEAR(texel(), greyOf(lumaOfFrame(6)), 3);
    EXPECT_EQ(quadsDrawn(), 1u);
}

TEST_F(MovieElementTest, AfterTheLastFrameThePictureStaysAndTheMovieStillPlays)
{
    for (int i = 0; i < 40; ++i)
        movie->update(0.04f);  // not playing yet: nothing happens
    EXPECT_FLOAT_EQ(movie->getClock(), 0.0f);
    movie->PlayMovie("data/movie.ogv", "");
    // 40 steps of 0.04 take the clock to 1.6 s, far past the twelfth frame, whose index is 11.
    for (int i = 0; i < 40; ++i)
        movie->update(0.04f);
    // Reaching the end does not stop the element. Only the clip reports it, and the movie counts
    // as playing until StopMovie.
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_TRUE(clip()->isFinished());
    EXPECT_NEAR(texel(), greyOf(lumaOfFrame(11)), 3);
    EXPECT_EQ(quadsDrawn(), 1u);
}

TEST_F(MovieElementTest, PlayMovieWhilePlayingOnlyStoresThePaths)
{
    // A real, playable movie, so the unchanged clip below cannot be put down to a failed load.
    write("data/other.ogv", encoded(greyClip(3)));
    movie->PlayMovie("data/movie.ogv", "");
    movie->update(0.1f);
    wf::VideoClip* first = movie->getClip();
    movie->PlayMovie("data/other.ogv", "data/sound.wav");
    EXPECT_EQ(movie->getClip(), first);
    EXPECT_FLOAT_EQ(movie->getClock(), 0.1f);
    // The new sound path is stored, but nothing is opened for it while the first movie runs.
    EXPECT_EQ(movie->getSoundTrack(), nullptr);
    EXPECT_EQ(movie->getMoviePath(), "data/other.ogv");
    EXPECT_EQ(movie->getSoundPath(), "data/sound.wav");
}

TEST_F(MovieElementTest, StopMovieReleasesEverythingAndANewStartBeginsAgain)
{
    movie->PlayMovie("data/movie.ogv", "data/sound.wav");
    wf::AudioTrack* track = movie->getSoundTrack();
    ASSERT_NE(track, nullptr);
    FakeStream* stream = FakeAudio::streamOf(track);
    movie->update(0.3f);
    // The fake stream does not advance by itself; the test sets how far the sound has come, so the
    // rewind shows.
    stream->position = 300;
    movie->StopMovie();
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_EQ(movie->getClip(), nullptr);
    EXPECT_EQ(movie->getVideoTexture(), nullptr);
    EXPECT_EQ(movie->getSoundTrack(), nullptr);
    // The stream can still be read because stopping does not unload its track.
    EXPECT_FALSE(stream->playing);
    EXPECT_EQ(stream->position, 0);
    // The track stays loaded under its path.
    EXPECT_EQ(audio.manager().getSound("data/sound.wav"), track);
    EXPECT_EQ(quadsDrawn(), 0u);
    movie->StopMovie();  // not playing: nothing

    movie->PlayMovie("data/movie.ogv", "data/sound.wav");
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_FLOAT_EQ(movie->getClock(), 0.0f);
    // The same track is taken up again instead of being loaded a second time.
    EXPECT_EQ(movie->getSoundTrack(), track);
    EXPECT_TRUE(stream->playing);
    // White once more: the new start has its own texture, without the last picture of the first
    // run.
    EXPECT_EQ(texel(), 255);
}

TEST_F(MovieElementTest, TheClockJumpsToASoundThatIsWellAhead)
{
    struct Case {
        int soundMs;
        float clockAfter;
    };
    // The first update takes the clock to 0.1 s; the sound stands at soundMs.
    for (const Case c : {Case{300, 0.3f}, Case{140, 0.1f}, Case{50, 0.1f}}) {
        movie = ph::adopt(new wf::MovieElement);
        movie->PlayMovie("data/movie.ogv", "data/sound.wav");
        FakeStream* stream = FakeAudio::streamOf(movie->getSoundTrack());
        ASSERT_NE(stream, nullptr);
        stream->position = c.soundMs;
        movie->update(0.1f);
        EXPECT_FLOAT_EQ(movie->getClock(), c.clockAfter) << c.soundMs;
        movie->StopMovie();
    }
}

TEST_F(MovieElementTest, TheSoundChannelVolumeIsAppliedOnce)
{
    audio.manager().setSoundVolume(0.5f);
    movie->PlayMovie("data/movie.ogv", "data/sound.wav");
    wf::AudioTrack* track = movie->getSoundTrack();
    ASSERT_NE(track, nullptr);
    EXPECT_FLOAT_EQ(track->getVolume(), 1.0f);
    FakeStream* stream = FakeAudio::streamOf(track);
    // The track keeps its own volume of 1 and the manager multiplies in the channel's 0.5. Had the
    // element applied the channel as well, 0.25 would arrive here.
    EXPECT_FLOAT_EQ(stream->volume, 0.5f);
    EXPECT_TRUE(stream->playing);
    EXPECT_FALSE(stream->repeat);
    // A later channel change reaches the sound in the next update.
    audio.manager().setSoundVolume(0.25f);
    movie->update(0.01f);
    EXPECT_FLOAT_EQ(stream->volume, 0.25f);
}

TEST_F(MovieElementTest, StopAndGoPauseAndResumePictureAndSoundTogether)
{
    // Updates go through a parent, as they do in a scene, so that the skipping of a paused child
    // is covered too.
    ph::Pointer<wf::CompositeObject> parent = ph::adopt(new wf::CompositeObject);
    parent->Add(movie.get());
    movie->PlayMovie("data/movie.ogv", "data/sound.wav");
    FakeStream* stream = FakeAudio::streamOf(movie->getSoundTrack());
    parent->update(0.2f);
    stream->position = 200;
    // Stop only pauses, and Go undoes it; StopMovie is the call that ends the movie and lets its
    // clip go.
    movie->Stop();
    EXPECT_TRUE(movie->IsPaused());
    EXPECT_FALSE(stream->playing);
    parent->update(0.5f);  // skipped while paused
    EXPECT_FLOAT_EQ(movie->getClock(), 0.2f);
    stream->position = 0;  // whatever the stream does meanwhile, the pause position is kept
    audio.take();
    movie->Go();
    EXPECT_FALSE(movie->IsPaused());
    EXPECT_TRUE(stream->playing);
    // Go puts the sound back to where Stop found it, not to where the stream stands now.
    EXPECT_EQ(stream->position, 200);
    parent->update(0.04f);
    // 0.2 + 0.04: the half second spent paused is not made up, and the sound at 200 is behind, so
    // it causes no jump.
    EXPECT_FLOAT_EQ(movie->getClock(), 0.24f);
    // Go without a Stop before leaves the sound alone.
    audio.take();
    movie->Go();
    EXPECT_TRUE(audio.take().empty());
    // The element outlives this local parent, so it is taken out before the parent goes.
    parent->Remove(movie.get());
}

TEST_F(MovieElementTest, StoppingAPausedMovieRewindsItsSound)
{
    movie->PlayMovie("data/movie.ogv", "data/sound.wav");
    FakeStream* stream = FakeAudio::streamOf(movie->getSoundTrack());
    movie->update(0.5f);
    stream->position = 500;
    movie->Stop();
    // Two things are at stake: the sound must be rewound although it is already stopped, and the
    // remembered position of 500 must be forgotten.
    movie->StopMovie();
    EXPECT_FALSE(stream->playing);
    EXPECT_EQ(stream->position, 0);
    // Lifts the pause, which StopMovie alone is not relied on to do; the next start must still
    // begin at 0.
    movie->Go();
    movie->PlayMovie("data/movie.ogv", "data/sound.wav");
    EXPECT_TRUE(stream->playing);
    EXPECT_EQ(stream->position, 0);
    EXPECT_FLOAT_EQ(stream->volume, 1.0f);
}

TEST_F(MovieElementTest, DestroyingAPlayingMovieStopsItsSound)
{
    movie->PlayMovie("data/movie.ogv", "data/sound.wav");
    FakeStream* stream = FakeAudio::streamOf(movie->getSoundTrack());
    // Drops the fixture's reference, the only one here, and so destroys the element. The stream
    // stays readable because its track remains loaded in the manager.
    movie = nullptr;
    EXPECT_FALSE(stream->playing);
}

TEST_F(MovieElementTest, OpacityBelowOnePercentDrawsNothing)
{
    movie->PlayMovie("data/movie.ogv", "");
    struct Case {
        float opacity;
        std::size_t quads;
    };
    // 0.005 lies below the limit of 0.01 and 0.02 above it, so the quad appears between them.
    for (const Case c : {Case{0.005f, 0}, Case{0.02f, 1}, Case{1.0f, 1}}) {
        movie->SetOpacity(c.opacity);
        EXPECT_EQ(quadsDrawn(), c.quads) << c.opacity;
    }
}

TEST_F(MovieElementTest, WithoutATextureTheMoviePlaysButDrawsNothing)
{
    // Has to be set before PlayMovie, which is where the texture is made.
    rec::recordingOptions().failCreateTexture = true;
    movie->PlayMovie("data/movie.ogv", "");
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_EQ(movie->getVideoTexture(), nullptr);
    // The clip goes on decoding with no texture to put the picture into; this must not fail.
    movie->update(0.1f);
    EXPECT_EQ(quadsDrawn(), 0u);
}

TEST_F(MovieElementTest, MoviesThatCannotBePlayedAreLoggedAndLeaveTheElementIdle)
{
    const std::string good = encoded(greyClip(12));
    write("data/empty.ogv", "");
    write("data/text.ogv", "this is not a movie at all");
    // 300 bytes are enough to recognise a Theora stream but end before its second header, as the
    // expected record says.
    write("data/cut.ogv", good.substr(0, 300));
    mediagen::Stream noRate = greyClip(3);
    // The hook is called with the number of each header packet: 0 is the identification header, 1
    // the comment header and 2 the setup header.
    noRate.editHeader = [](int i, std::vector<std::uint8_t>& p) {
        if (i == 0)
            setFrameRateInHeader(p, 25, 0);
    };
    write("data/norate.ogv", encoded(noRate));
    mediagen::Stream badComment = greyClip(3);
    badComment.editHeader = [](int i, std::vector<std::uint8_t>& p) {
        // A Theora header packet begins with a type byte and the six letters "theora". Ten bytes
        // keep that start, so the packet is recognised, but leave only three bytes of its first
        // four-byte length.
        if (i == 1)
            p.resize(10);
    };
    write("data/badcomment.ogv", encoded(badComment));
    mediagen::Stream badSetup = greyClip(3);
    badSetup.editHeader = [](int i, std::vector<std::uint8_t>& p) {
        // Again the seven bytes of the start survive, followed by only five bytes of setup data.
        if (i == 2)
            p.resize(12);
    };
    write("data/badsetup.ogv", encoded(badSetup));
    mediagen::Stream huge = greyClip(3);
    huge.editHeader = [](int i, std::vector<std::uint8_t>& p) {
        // 4800 is a multiple of 16, as Theora frame sizes must be, so the limit of 4096 is the one
        // thing it breaks.
        if (i == 0)
            setSizeInHeader(p, 4800, 4800);
    };
    write("data/huge.ogv", encoded(huge));
    struct Case {
        const char* path;
        const char* record;
    };
    const Case cases[] = {
        {"data/absent.ogv", "Can't open movie file: data/absent.ogv"},
        {"data/empty.ogv", "Theora stream not found in file: data/empty.ogv"},
        {"data/text.ogv", "Theora stream not found in file: data/text.ogv"},
        // A Theora stream that cannot be played is named with what is wrong with it.
        {"data/cut.ogv", "Theora stream in file data/cut.ogv ends before its comment header"},
        {"data/norate.ogv", "Theora stream in file data/norate.ogv has a frame rate of 25/0"},
        {"data/badcomment.ogv", "Theora stream in file data/badcomment.ogv has a damaged comment header"},
        {"data/badsetup.ogv", "Theora stream in file data/badsetup.ogv has a damaged setup header"},
        {"data/huge.ogv", "Theora stream in file data/huge.ogv has a picture of 4800x4800, larger than 4096x4096"},
    };
    // Warnings are built only at that verbosity; the file system's own error record about the
    // missing file comes at any.
    const int verbosity = ph::logVerbosity;
    ph::logVerbosity = ph::LogWarning;
    for (const Case& c : cases) {
        log.clear();
        // Each case relies on the one before having left the element idle; while a movie plays,
        // this call would only store the paths.
        movie->PlayMovie(c.path, "data/sound.wav");
        EXPECT_FALSE(movie->IsPlaying()) << c.path;
        EXPECT_EQ(movie->getClip(), nullptr) << c.path;
        // The sound itself could be opened by the fake library; without a picture it must not be
        // started.
        EXPECT_EQ(movie->getSoundTrack(), nullptr) << c.path;
        const auto& m = log.messages();
        EXPECT_NE(std::find(m.begin(), m.end(), c.record), m.end()) << c.path;
        movie->update(0.1f);
        EXPECT_EQ(quadsDrawn(), 0u) << c.path;
    }
    // The verbosity is global, so it is put back for the check below and for other tests.
    ph::logVerbosity = verbosity;
    log.clear();
    movie->PlayMovie("data/absent.ogv", "");
    // At the normal verbosity only the file system's own record is left; the element's warning is
    // not built.
    EXPECT_EQ(log.messages(), std::vector<std::string>{"file not found data/absent.ogv"});
    // A file cut short after its headers plays the frames it has.
    const std::string headers = encoded(greyClip(0));
    // A clip with no frames encodes to its headers alone, so its size tells where the frames
    // begin. The cut falls halfway through what follows.
    write("data/short.ogv", good.substr(0, headers.size() + (good.size() - headers.size()) / 2));
    movie->PlayMovie("data/short.ogv", "");
    EXPECT_TRUE(movie->IsPlaying());
    for (int i = 0; i < 20; ++i)
        movie->update(0.04f);
    // Which frame came last depends on where the cut fell, so the test asks only that some picture
    // was uploaded.
    EXPECT_NE(texel(), 255);
}

TEST_F(MovieElementTest, ABrokenSoundLeavesTheMovieWithoutSound)
{
    // The two names fail at different points: the first gives no sample source, the second a
    // source but no output stream.
    for (const char* sound : {"data/missing.wav", "data/nostream.wav"}) {
        log.clear();
        movie->PlayMovie("data/movie.ogv", sound);
        EXPECT_TRUE(movie->IsPlaying()) << sound;
        EXPECT_EQ(movie->getSoundTrack(), nullptr) << sound;
        EXPECT_FALSE(log.messages().empty()) << sound;
        movie->update(0.05f);
        // With no sound to compare against, the clock is the sum of the update steps.
        EXPECT_FLOAT_EQ(movie->getClock(), 0.05f);
        EXPECT_NEAR(texel(), greyOf(lumaOfFrame(1)), 3);
        // Needed before the next round, since PlayMovie on a playing element would not try the
        // second sound.
        movie->StopMovie();
    }
}

TEST_F(MovieElementTest, RepeatAndVolumeAreStoredOnly)
{
    movie->SetRepeat(true);
    // Well above full volume, to show that the value is neither clamped nor passed on: the track
    // started afterwards still has 1.
    movie->setVolume(7.5f);
    EXPECT_TRUE(movie->getRepeat());
    EXPECT_FLOAT_EQ(movie->getVolume(), 7.5f);
    movie->PlayMovie("data/movie.ogv", "data/sound.wav");
    EXPECT_FLOAT_EQ(movie->getSoundTrack()->getVolume(), 1.0f);
}

}  // namespace
