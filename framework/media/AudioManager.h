#pragma once
// The audio service: the device, four channels (Sound, Music, Voice, Ambient) with a volume and
// a table of named tracks each, the per-frame fades, and the pause on focus loss.
//
// A missing device or file gives no track; callers skip their work when a lookup returns null.
// A file that cannot be played gets an error record; the player is never told.

#include "compat/audio/audiere.h"
#include "framework/media/AudioTrack.h"
#include "platform/Pointer.h"
#include "platform/String.h"

#include <map>

namespace wf {

// In this order: the order of the per-frame update and of removeAll.
enum class AudioChannel {
    Sound,
    Music,
    Voice,
    Ambient,
};

class AudioManager {
public:
    // The one service, a wf::AudioManagerImpl built on first use.
    static AudioManager& instance();

    // Opens the audio device (once; later calls keep it); false when there is none.
    virtual bool init() = 0;
    // Gives the device up.
    virtual void shutdown() = 0;
    // Once per frame: fades and volumes of every track.
    virtual void update(float dt) = 0;

    // Loads file (relative to the program folder) into the channel under name, or returns the
    // track already stored under name; null on failure. The channel keeps the track.
    virtual AudioTrack* addSound(const ph::string& name, const ph::string& file) = 0;
    // The track stored under name, or null; no reference is added.
    virtual AudioTrack* getSound(const ph::string& name) = 0;
    // Erases the entry; the number erased (0 or 1).
    virtual int removeSound(const ph::string& name) = 0;
    // Music is streamed and set to repeat (also when the name was loaded already).
    virtual AudioTrack* addMusic(const ph::string& name, const ph::string& file) = 0;
    virtual AudioTrack* getMusic(const ph::string& name) = 0;
    virtual int removeMusic(const ph::string& name) = 0;
    virtual AudioTrack* addVoice(const ph::string& name, const ph::string& file) = 0;
    virtual AudioTrack* getVoice(const ph::string& name) = 0;
    virtual int removeVoice(const ph::string& name) = 0;
    virtual AudioTrack* addAmbient(const ph::string& name, const ph::string& file) = 0;
    virtual AudioTrack* getAmbient(const ph::string& name) = 0;
    virtual int removeAmbient(const ph::string& name) = 0;
    // Empties every channel; currentMusic stays.
    virtual void removeAll() = 0;
    // Focus loss: every playing track is held. Focus gain: the held tracks continue.
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;

    // The music track the script music functions started last.
    ph::Pointer<AudioTrack> currentMusic;

protected:
    AudioManager() = default;
    ~AudioManager() = default;
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;
};

class AudioManagerImpl : public AudioManager {
public:
    AudioManagerImpl();
    ~AudioManagerImpl();

    bool init() override;
    void shutdown() override;
    void update(float dt) override;
    AudioTrack* addSound(const ph::string& name, const ph::string& file) override;
    AudioTrack* getSound(const ph::string& name) override;
    int removeSound(const ph::string& name) override;
    AudioTrack* addMusic(const ph::string& name, const ph::string& file) override;
    AudioTrack* getMusic(const ph::string& name) override;
    int removeMusic(const ph::string& name) override;
    AudioTrack* addVoice(const ph::string& name, const ph::string& file) override;
    AudioTrack* getVoice(const ph::string& name) override;
    int removeVoice(const ph::string& name) override;
    AudioTrack* addAmbient(const ph::string& name, const ph::string& file) override;
    AudioTrack* getAmbient(const ph::string& name) override;
    int removeAmbient(const ph::string& name) override;
    void removeAll() override;
    void pauseAll() override;
    void resumeAll() override;

    // Channel volumes in [0, 1]; the setters clamp.
    float soundVolume() const { return soundVolumeValue; }
    float musicVolume() const { return musicVolumeValue; }
    float voiceVolume() const { return voiceVolumeValue; }
    float ambientVolume() const { return ambientVolumeValue; }
    void setSoundVolume(float v);
    void setMusicVolume(float v);
    void setVoiceVolume(float v);
    void setAmbientVolume(float v);

    float channelVolume(AudioChannel channel) const;
    void setChannelVolume(AudioChannel channel, float v);

    // Null until init succeeds and after shutdown.
    audiere::AudioDevice* getDevice() const { return device.get(); }

private:
    using TrackMap = std::map<ph::string, ph::Pointer<AudioTrackImpl>>;

    AudioTrack* loadTrack(TrackMap& map, const ph::string& name, const ph::string& file,
                          AudioTrackImpl::VolumeGetter getter, bool streaming);
    static AudioTrack* find(TrackMap& map, const ph::string& name);
    static int erase(TrackMap& map, const ph::string& name);

    float soundVolumeValue = 1.0f;
    float musicVolumeValue = 1.0f;
    float voiceVolumeValue = 1.0f;
    float ambientVolumeValue = 1.0f;
    audiere::AudioDevicePtr device;
    TrackMap sounds;
    TrackMap music;
    TrackMap voices;
    TrackMap ambients;
};

}  // namespace wf
