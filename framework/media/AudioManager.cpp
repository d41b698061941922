/*
 * Owns the named tracks of four channels, one map for each, and the output device they play on.
 * init must succeed before new tracks can be loaded. The add, get and remove methods only pick a
 * map and leave the work to loadTrack, find and erase. They hand out plain pointers while the maps
 * keep the owning references. A volume setter only stores a number, which the next update passes
 * to the tracks of that channel.
 */
#include "framework/media/AudioManager.h"

#include "platform/FileSystem.h"
#include "platform/LogRecord.h"
#include "platform/PathResolver.h"

namespace wf {

namespace {
// For example, 1.5 becomes 1 and -0.2 becomes 0.
float clampVolume(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
}  // namespace

AudioManager& AudioManager::instance()
{
    // Built on the first call, which the language makes thread-safe, and destroyed at program
    // exit.
    static AudioManagerImpl manager;
    return manager;
}

AudioManagerImpl::AudioManagerImpl() = default;

AudioManagerImpl::~AudioManagerImpl()
{
    // The device goes first; the sounds of the tracks destroyed after it are merely silent.
    device = nullptr;
    ambients.clear();
    voices.clear();
    music.clear();
    sounds.clear();
}

bool AudioManagerImpl::init()
{
    // Opening a second device would leave every loaded track on the first one, silent.
    if (device)
        return true;
    device = audiere::AdrOpenDevice(nullptr, "global=false");
    // A failed open leaves device null, so init can be tried again.
    return static_cast<bool>(device);
}

void AudioManagerImpl::shutdown()
{
    // The tracks stay in their maps; until init succeeds again, loading a new name returns null.
    device = nullptr;
}

void AudioManagerImpl::update(float dt)
{
    for (auto& [name, track] : sounds)
        track->update(dt, soundVolumeValue);
    for (auto& [name, track] : music)
        track->update(dt, musicVolumeValue);
    for (auto& [name, track] : voices)
        track->update(dt, voiceVolumeValue);
    for (auto& [name, track] : ambients)
        track->update(dt, ambientVolumeValue);
}

AudioTrack* AudioManagerImpl::loadTrack(TrackMap& map, const ph::string& name, const ph::string& file,
                                        AudioTrackImpl::VolumeGetter getter, bool streaming)
{
    // The name alone decides: a known name returns its existing track even if file or streaming
    // differ. As this comes before the device test, known names are found without a device too.
    auto found = map.find(name);
    if (found != map.end())
        return found->second.get();
    if (!device)
        return nullptr;
    const ph::string path = ph::resolvePath(ph::FileSystem::instance().baseDirectory + file);
    // The audio library logs why a file cannot be played; this record names the track too and
    // makes sure the log is running.
    audiere::SampleSourcePtr source(audiere::AdrOpenSampleSource(path.c_str(), audiere::FF_AUTODETECT));
    audiere::OutputStreamPtr stream;
    if (source)
        stream = audiere::AdrOpenSound(device.get(), source.get(), streaming);
    // One test covers both failures, since stream also stays null when the source could not be
    // opened. Nothing is stored, so a later call with the same name tries again.
    if (!stream) {
        PH_LOG(ph::LogError) << "Cannot load sound \"" << name << "\" from \"" << file << "\"";
        return nullptr;
    }
    auto track = ph::adopt(new AudioTrackImpl(name, stream.get(), getter, source.get()));
    // Taken before the move, which empties track; the pointer stays valid because the map then
    // holds the reference.
    AudioTrack* result = track.get();
    map.emplace(name, std::move(track));
    return result;
}

AudioTrack* AudioManagerImpl::find(TrackMap& map, const ph::string& name)
{
    // Looks up without operator[], which would insert an empty entry for an unknown name, and
    // update would then dereference it.
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second.get();
}

int AudioManagerImpl::erase(TrackMap& map, const ph::string& name)
{
    // Gives 1 when the name was present and 0 otherwise.
    return int(map.erase(name));
}

AudioTrack* AudioManagerImpl::addSound(const ph::string& name, const ph::string& file)
{
    // Without streaming, the library is asked to load the whole sound into memory.
    return loadTrack(sounds, name, file, &AudioManagerImpl::soundVolume, false);
}

AudioTrack* AudioManagerImpl::getSound(const ph::string& name)
{
    return find(sounds, name);
}

int AudioManagerImpl::removeSound(const ph::string& name)
{
    return erase(sounds, name);
}

AudioTrack* AudioManagerImpl::addMusic(const ph::string& name, const ph::string& file)
{
    AudioTrack* track = loadTrack(music, name, file, &AudioManagerImpl::musicVolume, true);
    // Runs for a track that already existed as well, so adding a known name again turns its
    // looping back on.
    if (track)
        track->setLoop(true);
    return track;
}

AudioTrack* AudioManagerImpl::getMusic(const ph::string& name)
{
    return find(music, name);
}

int AudioManagerImpl::removeMusic(const ph::string& name)
{
    return erase(music, name);
}

AudioTrack* AudioManagerImpl::addVoice(const ph::string& name, const ph::string& file)
{
    return loadTrack(voices, name, file, &AudioManagerImpl::voiceVolume, false);
}

AudioTrack* AudioManagerImpl::getVoice(const ph::string& name)
{
    return find(voices, name);
}

int AudioManagerImpl::removeVoice(const ph::string& name)
{
    return erase(voices, name);
}

AudioTrack* AudioManagerImpl::addAmbient(const ph::string& name, const ph::string& file)
{
    // Unlike music, an ambient track is neither streamed nor set to loop here; a caller who wants
    // a loop sets it on the returned track.
    return loadTrack(ambients, name, file, &AudioManagerImpl::ambientVolume, false);
}

AudioTrack* AudioManagerImpl::getAmbient(const ph::string& name)
{
    return find(ambients, name);
}

int AudioManagerImpl::removeAmbient(const ph::string& name)
{
    return erase(ambients, name);
}

// Only the maps are emptied; the device stays open, so new tracks can be added at once.
void AudioManagerImpl::removeAll()
{
    sounds.clear();
    music.clear();
    voices.clear();
    ambients.clear();
}

void AudioManagerImpl::pauseAll()
{
    // Reaches the tracks present now; one added after this call is not held.
    for (TrackMap* map : {&music, &sounds, &voices, &ambients})
        for (auto& [name, track] : *map)
            track->holdForManager();
}

void AudioManagerImpl::resumeAll()
{
    for (TrackMap* map : {&music, &sounds, &voices, &ambients})
        for (auto& [name, track] : *map)
            track->resumeForManager();
}

void AudioManagerImpl::setSoundVolume(float v)
{
    soundVolumeValue = clampVolume(v);
}

void AudioManagerImpl::setMusicVolume(float v)
{
    musicVolumeValue = clampVolume(v);
}

void AudioManagerImpl::setVoiceVolume(float v)
{
    voiceVolumeValue = clampVolume(v);
}

void AudioManagerImpl::setAmbientVolume(float v)
{
    ambientVolumeValue = clampVolume(v);
}

// The 1 at the end is reached only by a value that is none of the four channels.
float AudioManagerImpl::channelVolume(AudioChannel channel) const
{
    switch (channel) {
    case AudioChannel::Sound: return soundVolumeValue;
    case AudioChannel::Music: return musicVolumeValue;
    case AudioChannel::Voice: return voiceVolumeValue;
    case AudioChannel::Ambient: return ambientVolumeValue;
    }
    return 1.0f;
}

// Goes through the setters so that their clamping applies here too; a value that is none of the
// channels changes nothing.
void AudioManagerImpl::setChannelVolume(AudioChannel channel, float v)
{
    switch (channel) {
    case AudioChannel::Sound: setSoundVolume(v); break;
    case AudioChannel::Music: setMusicVolume(v); break;
    case AudioChannel::Voice: setVoiceVolume(v); break;
    case AudioChannel::Ambient: setAmbientVolume(v); break;
    }
}

}  // namespace wf
