#pragma once
// A named, playable sound of the audio service: the base interface and the track over an
// audio-library output stream.

#include "compat/audio/audiere.h"
#include "platform/RefCounter.h"
#include "platform/String.h"

namespace wf {

class AudioManagerImpl;

class AudioTrack : public ph::RefCounter {
public:
    explicit AudioTrack(const ph::string& name);
    ~AudioTrack() override;

    // Stores the volume clamped to [0, 1]; it reaches the sound at the next update of a
    // playing track or at the next play.
    virtual void setVolume(float volume);
    virtual void setLoop(bool loop);
    // With fade set, play fades in and stop fades out, over one second each.
    virtual void setFade(bool fade);
    virtual void play() = 0;
    virtual bool isPlaying() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void update(float dt, float channelVolume) = 0;
    // Seconds from the start.
    virtual float getPosition() = 0;

    const ph::string& getName() const { return name; }
    float getVolume() const { return volume; }
    bool getLoop() const { return loop; }
    bool getFade() const { return fade; }

protected:
    ph::string name;
    float volume = 1.0f;
    bool loop = false;
    bool fade = false;
};

class AudioTrackImpl : public AudioTrack {
public:
    // One of the manager's channel-volume getters.
    using VolumeGetter = float (AudioManagerImpl::*)() const;

    // Seconds a fade in or out lasts.
    static constexpr float FadeTime = 1.0f;

    // Takes a reference to stream; reads the sample rate from source.
    AudioTrackImpl(const ph::string& name, audiere::OutputStream* stream, VolumeGetter channelVolumeGetter,
                   audiere::SampleSource* source);
    // Stops the track; releasing the stream then ends its playback.
    ~AudioTrackImpl() override;

    void setLoop(bool loop) override;
    void play() override;
    bool isPlaying() override;
    void pause() override;
    void stop() override;
    void update(float dt, float channelVolume) override;
    float getPosition() override;

    // Focus loss and gain: a playing track is held (its stream stopped, nothing else touched)
    // and later continues where it was.
    void holdForManager();
    void resumeForManager();

    audiere::OutputStream* getStream() const { return stream.get(); }
    int getSampleRate() const { return sampleRate; }
    float getStreamVolume() const { return streamVolume; }
    float getFadeIn() const { return fadeIn; }
    float getFadeOut() const { return fadeOut; }
    bool isPaused() const { return paused; }
    bool isPausedByManager() const { return pausedByManager; }
    int getSavedPosition() const { return savedPosition; }

private:
    // Sends the volume (clamped) to the stream only when it differs from the last one read
    // back from it.
    void applyVolume(float v);
    float channelVolume() const;
    void stopNow();

    audiere::OutputStreamPtr stream;
    int sampleRate = 1;
    float streamVolume = 1.0f;
    float fadeIn = -1.0f;
    float fadeOut = -1.0f;
    VolumeGetter channelVolumeGetter = nullptr;
    bool pausedByManager = false;
    bool paused = false;
    int savedPosition = 0;
};

}  // namespace wf
