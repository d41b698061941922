#include "framework/media/MovieElement.h"

#include "framework/media/AudioManager.h"
#include "framework/media/TheoraVideoClip.h"
#include "platform/FileSystem.h"
#include "platform/LogRecord.h"
#include "render/Animation.h"
#include "render/Renderer.h"

namespace wf {

namespace {

float soundChannelVolume()
{
    return static_cast<AudioManagerImpl&>(AudioManager::instance()).soundVolume();
}

}  // namespace

MovieElement::MovieElement()
{
    // The picture changes every frame; the element is hit anywhere inside it.
    SetHitTestBoundsOnly(true);
}

MovieElement::~MovieElement()
{
    if (playing)
        releaseMedia();
}

void MovieElement::PlayMovie(const ph::string& movie, const ph::string& sound)
{
    moviePath = movie;
    soundPath = sound;
    if (playing)
        return;
    ph::Pointer<ph::IInputStream> input = ph::adopt(ph::FileSystem::instance().openRead(moviePath));
    if (!input) {
        PH_LOG(ph::LogWarning) << "Can't open movie file: " << moviePath;
        return;
    }
    ph::Pointer<TheoraVideoClip> theora = ph::adopt(TheoraVideoClip::create(input.get(), !soundPath.empty()));
    input = nullptr;
    if (!theora->isValid()) {
        if (theora->streamFault().empty())
            PH_LOG(ph::LogError) << "Theora stream not found in file: " << moviePath;
        else
            PH_LOG(ph::LogError) << "Theora stream in file " << moviePath << " " << theora->streamFault();
        clip = nullptr;
        return;
    }
    clip = ph::Pointer<VideoClip>(theora.get());
    soundHeld = false;
    if (!soundPath.empty()) {
        soundTrack = ph::Pointer<AudioTrack>(AudioManager::instance().addSound(soundPath, soundPath));
        if (soundTrack) {
            // The channel's volume is applied when the track plays; the track's own volume
            // stays full, so the sound is not attenuated twice.
            soundTrack->setVolume(1.0f);
            soundTrack->setLoop(false);
            soundTrack->play();
        }
    }
    const ph::Vector<int> size = clip->size();
    if (pr::activeRenderer)
        videoTexture = ph::adopt(pr::activeRenderer->createWhiteTexture(size));
    if (videoTexture) {
        ph::Pointer<pr::Animation> picture = ph::adopt(
            new pr::Animation(videoTexture.get(), 1, 0.0f, 0.0f, 0.0f, float(size.x), float(size.y)));
        SetAnimation(picture.get());
    } else {
        SetAnimation(nullptr);
    }
    clock = 0.0f;
    playing = true;
}

void MovieElement::StopMovie()
{
    if (!playing)
        return;
    releaseMedia();
    playing = false;
}

void MovieElement::releaseMedia()
{
    // The picture's texture goes with the animation that shows it.
    SetAnimation(nullptr);
    videoTexture = nullptr;
    clip = nullptr;
    if (soundTrack) {
        if (soundHeld) {
            // A paused track ignores stop and would continue from its pause position when it
            // plays next: resume it silently, then stop it, which rewinds it.
            const bool fade = soundTrack->getFade();
            soundTrack->setFade(false);
            soundTrack->setVolume(0.0f);
            soundTrack->play();
            soundTrack->stop();
            soundTrack->setVolume(1.0f);
            soundTrack->setFade(fade);
        } else {
            soundTrack->stop();
        }
        soundTrack = nullptr;
    }
    soundHeld = false;
}

void MovieElement::Stop()
{
    Object::Stop();
    if (soundTrack && !soundHeld && soundTrack->isPlaying()) {
        soundTrack->pause();
        soundHeld = true;
    }
}

void MovieElement::Go()
{
    Object::Go();
    if (soundTrack && soundHeld) {
        soundHeld = false;
        soundTrack->play();
    }
}

bool MovieElement::update(float dt)
{
    if (!playing)
        return true;
    clock += dt;
    if (soundTrack) {
        // Applies the channel volume now; advances no fade.
        soundTrack->update(0.0f, soundChannelVolume());
        const float position = soundTrack->getPosition();
        if (position - clock > SoundLead)
            clock = position;
    }
    ph::Pointer<ph::Data<unsigned int>> frame = clip ? clip->getFrame(clock) : nullptr;
    if (frame && videoTexture) {
        const ph::Vector<int> size = clip->size();
        videoTexture->uploadFrame(reinterpret_cast<const unsigned char*>(frame->data()), size.x, size.y);
    }
    return true;
}

void MovieElement::draw()
{
    if (!videoTexture)
        return;
    SpriteElement::draw();
}

}  // namespace wf
