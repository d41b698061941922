/*
 * Looks a track up once by name at construction and forwards script calls to it. A track loaded
 * later under that name is not picked up, and a missing one turns the calls into no-ops.
 */
#include "framework/media/SoundElement.h"

#include "framework/media/AudioManager.h"

namespace wf {

TrackElement::TrackElement(const ph::string& name, AudioTrack* found) : trackName(name), track(found)
{
    // Resets a shared track to full volume, even if another element had lowered it.
    if (track)
        track->setVolume(volume);
}

TrackElement::~TrackElement()
{
    // A track with its fade flag set fades out instead of stopping at once.
    if (track)
        track->stop();
}

void TrackElement::Play(bool loop)
{
    if (!track)
        return;
    track->setLoop(loop);
    track->play();
}

void TrackElement::StopTrack()
{
    if (track)
        track->stop();
}

bool TrackElement::IsPlaying() const
{
    return track && track->isPlaying();
}

float TrackElement::GetVolume() const
{
    return track ? track->getVolume() : 0.0f;
}

void TrackElement::SetVolume(float v)
{
    if (track)
        track->setVolume(v);
}

// An empty name skips the lookup and gives an element without a track.
SoundElement::SoundElement(const ph::string& name)
    : TrackElement(name, name.empty() ? nullptr : AudioManager::instance().getSound(name))
{
}

void SoundElement::Pause()
{
    if (track)
        track->pause();
}

VoiceElement::VoiceElement(const ph::string& name)
    : TrackElement(name, name.empty() ? nullptr : AudioManager::instance().getVoice(name))
{
}

}  // namespace wf
