/*
 * Drives one audio-library stream as a named track whose loudness is its own volume times its
 * channel's volume. Setters mostly store values; play and the per-frame update turn them into
 * stream volume. Fades are countdowns that play and stop start and only update advances, so a
 * fading stop ends only if updates continue. A script pause and a focus hold use separate flags,
 * so regaining focus restarts only held tracks.
 */
#include "framework/media/AudioTrack.h"

#include "framework/media/AudioManager.h"

#include <algorithm>

namespace wf {

namespace {
float clampVolume(float v)
{
    // Not std::clamp: a NaN volume passes through unchanged, as it did before.
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
}  // namespace

AudioTrack::AudioTrack(const ph::string& trackName) : name(trackName) {}

AudioTrack::~AudioTrack() = default;

void AudioTrack::setVolume(float v)
{
    volume = clampVolume(v);
}

void AudioTrack::setLoop(bool b)
{
    loop = b;
}

void AudioTrack::setFade(bool b)
{
    fade = b;
}

AudioTrackImpl::AudioTrackImpl(const ph::string& trackName, audiere::OutputStream* outputStream,
                               VolumeGetter getter, audiere::SampleSource* source)
    : AudioTrack(trackName), stream(outputStream), channelVolumeGetter(getter)
{
    // Without a usable rate sampleRate stays 1, so getPosition never divides by zero.
    if (source) {
        int channels = 0;
        int rate = 0;
        audiere::SampleFormat format = audiere::SF_S16;
        source->getFormat(channels, rate, format);
        if (rate > 0)
            sampleRate = rate;
    }
}

AudioTrackImpl::~AudioTrackImpl()
{
    stop();
}

float AudioTrackImpl::channelVolume() const
{
    if (!channelVolumeGetter)
        return 1.0f;
    auto& manager = static_cast<const AudioManagerImpl&>(AudioManager::instance());
    return (manager.*channelVolumeGetter)();
}

void AudioTrackImpl::applyVolume(float v)
{
    v = clampVolume(v);
    // Compared with the value read back, which may differ from the one sent.
    if (v == streamVolume)
        return;
    stream->setVolume(v);
    streamVolume = stream->getVolume();
}

void AudioTrackImpl::setLoop(bool b)
{
    stream->setRepeat(b);
    loop = b;
}

void AudioTrackImpl::play()
{
    if (fade) {
        fadeIn = FadeTime;
        fadeOut = -1.0f;
        applyVolume(0.0f);
    } else {
        applyVolume(volume * channelVolume());
    }
    // stopNow clears the stream's repeat flag, so the stored setting is sent again.
    stream->setRepeat(loop);
    stream->play();
    // A paused track continues from its saved position instead of the start.
    if (paused) {
        paused = false;
        stream->setPosition(savedPosition);
    }
}

bool AudioTrackImpl::isPlaying()
{
    return stream->isPlaying();
}

void AudioTrackImpl::pause()
{
    if (paused)
        return;
    savedPosition = stream->getPosition();
    stream->stop();
    paused = true;
    // A track paused while the manager holds it must not be restarted when focus returns.
    pausedByManager = false;
}

void AudioTrackImpl::stopNow()
{
    stream->setRepeat(false);
    stream->stop();
    stream->reset();
}

void AudioTrackImpl::stop()
{
    // A track held by the manager counts as playing: stopping it must stick when focus returns.
    if (!stream->isPlaying() && !pausedByManager)
        return;
    if (!fade) {
        stopNow();
        paused = false;
        pausedByManager = false;
        return;
    }
    // The stream keeps running until update counts fadeOut down and calls stopNow. pausedByManager
    // stays set, so a held track resumes first and then fades out.
    paused = false;
    fadeOut = FadeTime;
    fadeIn = -1.0f;
}

void AudioTrackImpl::update(float dt, float channelVolume)
{
    if (!stream->isPlaying())
        return;
    float target;
    // The seconds left serve directly as gain, which works because FadeTime is 1. With volume 0.8,
    // channel 0.5, fadeIn 0.5 and dt 0.25, 0.25 remains and the target is 0.4 * 0.75 = 0.3.
    if (fadeIn > 0.0f) {
        fadeIn -= dt;
        target = fadeIn <= 0.0f ? channelVolume * volume : channelVolume * volume * (1.0f - fadeIn);
    } else if (fadeOut > 0.0f) {
        fadeOut -= dt;
        if (fadeOut <= 0.0f) {
            stopNow();
            return;
        }
        target = channelVolume * volume * fadeOut;
    } else {
        target = channelVolume * volume;
    }
    applyVolume(target);
}

float AudioTrackImpl::getPosition()
{
    return float(stream->getPosition()) / float(sampleRate);
}

void AudioTrackImpl::holdForManager()
{
    if (!stream->isPlaying())
        return;
    stream->stop();
    pausedByManager = true;
}

void AudioTrackImpl::resumeForManager()
{
    if (!pausedByManager)
        return;
    stream->play();
    pausedByManager = false;
}

}  // namespace wf
