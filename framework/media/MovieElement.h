#pragma once
// wf::MovieElement: a sprite element that plays an Ogg Theora movie, optionally with a sound
// file beside it played as a track of the Sound channel under its own path.
//
// Every frame the movie clock advances, jumps forward to the sound when the sound is more
// than 0.05 s ahead (a lagging sound is never waited for), and the frame due at the clock is
// uploaded into a video texture of the movie's picture size. When the frames run out the last
// one stays on screen and the element still counts as playing until the script stops it.
// Stop and Go pause and resume the picture and the sound together.

#include "framework/media/AudioTrack.h"
#include "framework/media/VideoClip.h"
#include "framework/scene/SpriteElement.h"
#include "platform/Pointer.h"
#include "platform/String.h"
#include "render/Texture.h"

namespace wf {

class MovieElement : public SpriteElement {
public:
    // The sound may lead the clock by this much before the clock jumps to it.
    static constexpr float SoundLead = 0.05f;

    MovieElement();
    ~MovieElement() override;

    bool update(float dt) override;
    void draw() override;
    // Pauses the element (its parent stops updating it) and its sound where it stands.
    void Stop() override;
    // Resumes both; the sound continues from where Stop left it.
    void Go() override;

    // Starts movie (a path relative to the program folder) with sound beside it (empty for
    // none). While a movie plays only the stored paths change. A movie that cannot be played
    // is logged and leaves the element idle; a sound that cannot be loaded leaves the movie
    // without sound.
    void PlayMovie(const ph::string& movie, const ph::string& sound);
    // Releases the clip, the texture and the sound (which is stopped and rewound).
    void StopMovie();
    bool IsPlaying() const { return playing; }
    // Stored only.
    void SetRepeat(bool on) { repeat = on; }
    void setVolume(float v) { volume = v; }

    float getClock() const { return clock; }
    VideoClip* getClip() const { return clip.get(); }
    AudioTrack* getSoundTrack() const { return soundTrack.get(); }
    pr::VideoTexture* getVideoTexture() const { return videoTexture.get(); }
    const ph::string& getMoviePath() const { return moviePath; }
    const ph::string& getSoundPath() const { return soundPath; }
    bool getRepeat() const { return repeat; }
    float getVolume() const { return volume; }

private:
    void releaseMedia();

    ph::Pointer<pr::VideoTexture> videoTexture;
    ph::Pointer<AudioTrack> soundTrack;
    bool playing = false;
    bool repeat = false;
    // Set while Stop holds the sound paused.
    bool soundHeld = false;
    ph::string moviePath;
    ph::string soundPath;
    float clock = 0.0f;
    ph::Pointer<VideoClip> clip;
    float volume = 0.0f;
};

}  // namespace wf
