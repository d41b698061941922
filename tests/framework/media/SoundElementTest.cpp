// Sound and voice elements over a fake audio library: the channel they look their track up
// in, shared tracks, looping, volume, and stopping when they are destroyed.

#include "framework/media/SoundElement.h"
#include "tests/framework/media/FakeAudio.h"

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

// Each test starts with a fresh fake audio library holding one sound, "click", and one voice,
// "hello". The tests make elements by name, drive them, and read the effect from the element, from
// its track or from the fake stream under it. Elements of one name share a track, so volume and
// playing state pass between them. A track has to be registered before the element is made,
// because the element does not look again later.
class SoundElementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(audio.manager().addSound("click", "data/click.wav"));
        ASSERT_TRUE(audio.manager().addVoice("hello", "data/hello.wav"));
    }

    FakeAudio audio;
};

TEST_F(SoundElementTest, EachElementLooksInItsOwnChannelOnly)
{
    struct Case {
        const char* name;
        bool soundHasTrack, voiceHasTrack;
    };
    // The empty name and the unknown name must fail in both channels; the other two must each be
    // found in exactly one.
    for (const Case c : {Case{"click", true, false}, Case{"hello", false, true}, Case{"", false, false},
                         Case{"nothing", false, false}}) {
        ph::Pointer<wf::SoundElement> sound = ph::adopt(new wf::SoundElement(c.name));
        ph::Pointer<wf::VoiceElement> voice = ph::adopt(new wf::VoiceElement(c.name));
        EXPECT_EQ(sound->getTrack() != nullptr, c.soundHasTrack) << c.name;
        EXPECT_EQ(voice->getTrack() != nullptr, c.voiceHasTrack) << c.name;
        EXPECT_EQ(sound->getTrackName(), c.name);
        // Without a track everything is a quiet no-op.
        wf::TrackElement* without = c.soundHasTrack ? static_cast<wf::TrackElement*>(voice.get()) : sound.get();
        // For "click" the trackless element is the voice; for the other three names it is the
        // sound.
        without->Play(true);
        without->SetVolume(0.5f);
        EXPECT_FALSE(without->IsPlaying());
        EXPECT_FLOAT_EQ(without->GetVolume(), 0.0f);
    }
    // A track loaded after the element was made is not picked up.
    ph::Pointer<wf::SoundElement> early = ph::adopt(new wf::SoundElement("late"));
    ASSERT_TRUE(audio.manager().addSound("late", "data/late.wav"));
    EXPECT_EQ(early->getTrack(), nullptr);
}

TEST_F(SoundElementTest, ElementsOfOneNameDriveOneTrack)
{
    ph::Pointer<wf::SoundElement> first = ph::adopt(new wf::SoundElement("click"));
    first->SetVolume(0.3f);
    EXPECT_FLOAT_EQ(first->GetVolume(), 0.3f);
    // Volume is clamped: 4.0 reads back as 1.0.
    first->SetVolume(4.0f);
    EXPECT_FLOAT_EQ(first->GetVolume(), 1.0f);
    // Lowered again so that the reset by the second element shows; left at 1.0, the later check
    // would pass without any reset.
    first->SetVolume(0.3f);
    ph::Pointer<wf::SoundElement> second = ph::adopt(new wf::SoundElement("click"));
    EXPECT_EQ(second->getTrack(), first->getTrack());
    EXPECT_FLOAT_EQ(first->GetVolume(), 1.0f);  // the second element set the shared track back
    first->Play(false);
    EXPECT_TRUE(second->IsPlaying());
    second->StopSound();
    EXPECT_FALSE(first->IsPlaying());
}

TEST_F(SoundElementTest, PlayLoopsOnRequestAndPauseKeepsThePosition)
{
    ph::Pointer<wf::SoundElement> sound = ph::adopt(new wf::SoundElement("click"));
    FakeStream* stream = FakeAudio::streamOf(sound->getTrack());
    sound->Play(true);
    EXPECT_TRUE(stream->repeat);
    EXPECT_TRUE(sound->getTrack()->getLoop());
    stream->position = 120;
    sound->Pause();
    EXPECT_FALSE(sound->IsPlaying());
    // Moving the stream away from 120 shows that Play restores the position remembered by Pause,
    // not one the stream merely kept.
    stream->position = 0;
    sound->Play(false);
    EXPECT_FALSE(stream->repeat);
    EXPECT_EQ(stream->position, 120);

    ph::Pointer<wf::VoiceElement> voice = ph::adopt(new wf::VoiceElement("hello"));
    voice->Play(false);
    EXPECT_TRUE(voice->IsPlaying());
    voice->StopVoice();
    EXPECT_FALSE(voice->IsPlaying());
}

TEST_F(SoundElementTest, DestroyingAnElementStopsItsTrack)
{
    ph::Pointer<wf::SoundElement> sound = ph::adopt(new wf::SoundElement("click"));
    ph::Pointer<wf::VoiceElement> voice = ph::adopt(new wf::VoiceElement("hello"));
    // The streams are fetched now because the elements that lead to them are about to go; they
    // must outlive those elements to be read afterwards.
    FakeStream* click = FakeAudio::streamOf(sound->getTrack());
    FakeStream* hello = FakeAudio::streamOf(voice->getTrack());
    sound->Play(true);
    voice->Play(false);
    sound = nullptr;
    voice = nullptr;
    EXPECT_FALSE(click->playing);
    EXPECT_FALSE(hello->playing);
    EXPECT_EQ(click->position, 0);

    // With fade set the track fades out over a second instead.
    ph::Pointer<wf::SoundElement> fading = ph::adopt(new wf::SoundElement("click"));
    fading->getTrack()->setFade(true);
    fading->Play(false);
    audio.manager().update(1.0f);
    fading = nullptr;
    EXPECT_TRUE(click->playing);
    // Half a second into the fade the track still plays; the next step brings the total to 1.1 s,
    // past its end.
    audio.manager().update(0.5f);
    EXPECT_TRUE(click->playing);
    audio.manager().update(0.6f);
    EXPECT_FALSE(click->playing);
}

}  // namespace
