#pragma once
// wf::SoundElement and wf::VoiceElement: a script's handle on one loaded track of the Sound or
// the Voice channel, found by name when the element is made. Scene objects that draw nothing;
// every element, control and script function using the same name drives the same track.
// Destroying an element stops its track.

#include "framework/media/AudioTrack.h"
#include "framework/scene/Object.h"
#include "platform/Pointer.h"
#include "platform/String.h"

namespace wf {

// What both elements share: the track and the operations on it. Each does nothing (or gives
// its default) when no track of that name was loaded in the channel when the element was made.
class TrackElement : public Object {
public:
    ~TrackElement() override;

    void Play(bool loop);
    void StopTrack();
    // False without a track.
    bool IsPlaying() const;
    // The track's own volume; 0 without a track.
    float GetVolume() const;
    // Clamped to [0, 1] by the track.
    void SetVolume(float v);

    const ph::string& getTrackName() const { return trackName; }
    AudioTrack* getTrack() const { return track.get(); }

protected:
    // track may be null; a found track gets the element's volume (full) at once.
    TrackElement(const ph::string& name, AudioTrack* found);

    float volume = 1.0f;
    ph::string trackName;
    ph::Pointer<AudioTrack> track;
};

// A track of the Sound channel.
class SoundElement : public TrackElement {
public:
    explicit SoundElement(const ph::string& name);

    void Pause();
    void StopSound() { StopTrack(); }
};

// A track of the Voice channel (no pause).
class VoiceElement : public TrackElement {
public:
    explicit VoiceElement(const ph::string& name);

    void StopVoice() { StopTrack(); }
};

}  // namespace wf
