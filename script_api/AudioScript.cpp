/*
 * Gives Lua scripts control of the audio service and of sound and voice elements placed in a
 * scene. Named tracks are looked up in the service on every call, and an unknown name is silently
 * ignored or reported as not playing. Templates over a lookup function, a channel or an element
 * class produce the plain functions that luabind binds. Music differs from the other channels in
 * that playMusic records the current track in the service, so that the next call can stop it.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/AudioScript.h"

#include "framework/media/AudioManager.h"
#include "framework/media/SoundElement.h"
#include "framework/scene/Object.h"

#include <luabind/luabind.hpp>

namespace wf {

namespace {

// The unchecked downcast relies on the manager instance being an AudioManagerImpl; the track
// lookups and currentMusic are reached through that type.
AudioManagerImpl& service()
{
    return static_cast<AudioManagerImpl&>(AudioManager::instance());
}

AudioManager& getAudioManager()
{
    return AudioManager::instance();
}

// The per-channel functions take the manager as the method's self and work on the one
// service whatever it is.

void playSound(AudioManager&, const ph::string& name, bool loop)
{
    // The repeat flag is set before play so that it holds for the run being started. An unknown
    // name does nothing and raises no script error.
    if (AudioTrack* t = service().getSound(name)) {
        t->setLoop(loop);
        t->play();
    }
}

// Same steps as playSound, but the name is looked up among the voice tracks, so one name can stand
// for a different track on each channel.
void playVoice(AudioManager&, const ph::string& name, bool loop)
{
    if (AudioTrack* t = service().getVoice(name)) {
        t->setLoop(loop);
        t->play();
    }
}

using Lookup = AudioTrack* (AudioManagerImpl::*)(const ph::string&);

// The lookup is a template argument rather than a parameter, so every instantiation is an ordinary
// function with the signature the script sees. Music is stopped through stopMusic instead, which
// also takes a fade flag.
template <Lookup find>
void stopTrack(AudioManager&, const ph::string& name)
{
    if (AudioTrack* t = (service().*find)(name))
        t->stop();
}

// Unlike stopTrack, this is bound for music too, since pausing takes no fade flag.
template <Lookup find>
void pauseTrack(AudioManager&, const ph::string& name)
{
    if (AudioTrack* t = (service().*find)(name))
        t->pause();
}

// Continues a paused track; starts an idle one with its current repeat flag.
template <Lookup find>
void resumeTrack(AudioManager&, const ph::string& name)
{
    if (AudioTrack* t = (service().*find)(name))
        t->play();
}

// False means either that no track has this name or that the track is not playing; scripts cannot
// tell the two apart.
template <Lookup find>
bool isTrackPlaying(AudioManager&, const ph::string& name)
{
    AudioTrack* t = (service().*find)(name);
    return t && t->isPlaying();
}

// These have to be constant expressions to serve as template arguments, and the four service
// methods must keep exactly the Lookup signature.
constexpr Lookup soundLookup = &AudioManagerImpl::getSound;
constexpr Lookup musicLookup = &AudioManagerImpl::getMusic;
constexpr Lookup voiceLookup = &AudioManagerImpl::getVoice;
constexpr Lookup ambientLookup = &AudioManagerImpl::getAmbient;

// The current music (faded out with fade when it plays) gives way to the named track (faded
// in with fade), which becomes the current music.
void playMusic(AudioManager&, const ph::string& name, bool fade)
{
    AudioManagerImpl& m = service();
    // Looked up before the current music is touched, so an unknown name leaves that music playing.
    AudioTrack* track = m.getMusic(name);
    if (!track)
        return;
    if (m.currentMusic) {
        // The fade flag of a track that is not playing is left alone, but stop is called on it
        // either way.
        if (m.currentMusic->isPlaying())
            m.currentMusic->setFade(fade);
        m.currentMusic->stop();
    }
    // With "a" playing, playMusic("b", true) sets fade on "a" and stops it, then sets fade on "b",
    // plays it and stores it. Naming the current track stops it and plays it again.
    track->setFade(fade);
    track->play();
    m.currentMusic = ph::Pointer<AudioTrack>(track);
}

// Works on the named track, whether or not it is the current music. currentMusic is not cleared
// here, so a later playMusic calls stop on that track once more.
void stopMusic(AudioManager&, const ph::string& name, bool fade)
{
    if (AudioTrack* t = service().getMusic(name)) {
        t->setFade(fade);
        t->stop();
    }
}

// The four load functions reduce the track pointer to a bool, because tracks are not script
// classes: true when the service returned a track, false when it returned null.
bool loadSound(const ph::string& name, const ph::string& file)
{
    return service().addSound(name, file) != nullptr;
}

bool loadMusic(const ph::string& name, const ph::string& file)
{
    return service().addMusic(name, file) != nullptr;
}

bool loadVoice(const ph::string& name, const ph::string& file)
{
    return service().addVoice(name, file) != nullptr;
}

bool loadAmbient(const ph::string& name, const ph::string& file)
{
    return service().addAmbient(name, file) != nullptr;
}

// Backs the global volume functions, which take no manager argument: GetMusicVolume() in a script
// runs channelVolume<AudioChannel::Music>().
template <AudioChannel channel>
float channelVolume()
{
    return service().channelVolume(channel);
}

// The value goes to the service as the script gave it; no range is applied here.
template <AudioChannel channel>
void setChannelVolume(float v)
{
    service().setChannelVolume(channel, v);
}

// The properties work on the object they are read from, which is always the one service.
template <AudioChannel channel>
float volumeOf(const AudioManager& self)
{
    return static_cast<const AudioManagerImpl&>(self).channelVolume(channel);
}

// The setter half of a property: assigning 0.5 to musicVolume on the manager runs
// setVolumeOf<AudioChannel::Music>(self, 0.5), with the same effect as SetMusicVolume(0.5).
template <AudioChannel channel>
void setVolumeOf(AudioManager& self, float v)
{
    static_cast<AudioManagerImpl&>(self).setChannelVolume(channel, v);
}

// The element operations are bound per class: luabind converts the self argument only to
// registered classes.
template <class E>
void elementPlay(E& self, bool loop)
{
    self.Play(loop);
}

// Takes a const reference, so E's IsPlaying must be a const method; the same holds for GetVolume
// below.
template <class E>
bool elementIsPlaying(const E& self)
{
    return self.IsPlaying();
}

template <class E>
float elementVolume(const E& self)
{
    return self.GetVolume();
}

template <class E>
void elementSetVolume(E& self, float v)
{
    self.SetVolume(v);
}

void soundPause(SoundElement& self)
{
    self.Pause();
}

// The two element classes name their stop method differently, so stopping cannot share a template
// as playing does.
void soundStop(SoundElement& self)
{
    self.StopSound();
}

void voiceStop(VoiceElement& self)
{
    self.StopVoice();
}

}  // namespace

// The factory returns a plain pointer, so its Lua value carries no holder and gives back no
// reference when collected. An object made with the class constructor is held by a LuaHolder
// instead.
SoundElement* CreateSound(const ph::string& name)
{
    return new SoundElement(name);
}

VoiceElement* CreateVoice(const ph::string& name)
{
    return new VoiceElement(name);
}

// The class is registered without a constructor or a holder: scripts obtain the one manager from
// GetAudioManager and never own it. Many methods are bound under both a capitalised and a
// lower-case name, so a change to one binding usually has to be made to its twin.
void bindAudioManager(lua_State* L)
{
    using namespace luabind;
    // Shorthand for the channel template arguments below; constexpr because template arguments
    // must be compile-time constants.
    constexpr AudioChannel S = AudioChannel::Sound;
    constexpr AudioChannel M = AudioChannel::Music;
    constexpr AudioChannel V = AudioChannel::Voice;
    constexpr AudioChannel A = AudioChannel::Ambient;
    module(L)[
        class_<AudioManager>("AudioManager")
            .property("soundVolume", &volumeOf<S>, &setVolumeOf<S>)
            .property("musicVolume", &volumeOf<M>, &setVolumeOf<M>)
            .property("voiceVolume", &volumeOf<V>, &setVolumeOf<V>)
            .property("ambientVolume", &volumeOf<A>, &setVolumeOf<A>)
            // The tracks they return are not script classes: a loaded track ends the call
            // with a script error (the track stays loaded); a failed load gives nil.
            .def("addSound", &AudioManager::addSound)
            .def("addMusic", &AudioManager::addMusic)
            .def("addVoice", &AudioManager::addVoice)
            .def("addAmbient", &AudioManager::addAmbient)
            .def("playSound", &playSound)
            .def("PlaySound", &playSound)
            .def("playVoice", &playVoice)
            .def("PlayVoice", &playVoice)
            // The ambient play methods play the Sound-channel track of that name; ambient
            // tracks start with resumeAmbient.
            .def("playAmbient", &playSound)
            .def("PlayAmbient", &playSound)
            .def("StopSound", &stopTrack<soundLookup>)
            .def("stopSound", &stopTrack<soundLookup>)
            .def("StopVoice", &stopTrack<voiceLookup>)
            .def("stopVoice", &stopTrack<voiceLookup>)
            .def("StopAmbient", &stopTrack<ambientLookup>)
            .def("stopAmbient", &stopTrack<ambientLookup>)
            .def("pauseSound", &pauseTrack<soundLookup>)
            .def("pauseVoice", &pauseTrack<voiceLookup>)
            .def("pauseAmbient", &pauseTrack<ambientLookup>)
            .def("pauseMusic", &pauseTrack<musicLookup>)
            .def("resumeSound", &resumeTrack<soundLookup>)
            .def("resumeVoice", &resumeTrack<voiceLookup>)
            .def("resumeAmbient", &resumeTrack<ambientLookup>)
            .def("resumeMusic", &resumeTrack<musicLookup>)
            .def("IsSoundPlaying", &isTrackPlaying<soundLookup>)
            .def("isSoundPlaying", &isTrackPlaying<soundLookup>)
            .def("IsVoicePlaying", &isTrackPlaying<voiceLookup>)
            .def("isVoicePlaying", &isTrackPlaying<voiceLookup>)
            .def("IsAmbientPlaying", &isTrackPlaying<ambientLookup>)
            .def("isAmbientPlaying", &isTrackPlaying<ambientLookup>)
            .def("IsMusicPlaying", &isTrackPlaying<musicLookup>)
            .def("isMusicPlaying", &isTrackPlaying<musicLookup>)
            .def("PlayMusic", &playMusic)
            .def("playMusic", &playMusic)
            .def("StopMusic", &stopMusic)
            .def("stopMusic", &stopMusic),
        def("GetAudioManager", &getAudioManager),
        def("PlaySound", &playSound),
        def("LoadSound", &loadSound),
        def("LoadMusic", &loadMusic),
        def("LoadVoice", &loadVoice),
        def("LoadAmbient", &loadAmbient),
        def("GetSoundVolume", &channelVolume<S>),
        def("GetMusicVolume", &channelVolume<M>),
        def("GetVoiceVolume", &channelVolume<V>),
        def("GetAmbientVolume", &channelVolume<A>),
        def("SetSoundVolume", &setChannelVolume<S>),
        def("SetMusicVolume", &setChannelVolume<M>),
        def("SetVoiceVolume", &setChannelVolume<V>),
        def("SetAmbientVolume", &setChannelVolume<A>)
    ];
}

// luabind needs Object registered before a class that names it as a base. The LuaHolder type keeps
// a script-constructed element alive through a counted reference. volume and the GetVolume and
// SetVolume methods share the same two functions, so they cannot drift apart.
void bindSoundElement(lua_State* L)
{
    using namespace luabind;
    module(L)[
        class_<SoundElement, bases<Object>, LuaHolder>("SoundElement")
            .def(constructor<const ph::string&>())
            .def("Play", &elementPlay<SoundElement>)
            .def("Pause", &soundPause)
            .def("StopSound", &soundStop)
            .def("IsPlaying", &elementIsPlaying<SoundElement>)
            .def("GetVolume", &elementVolume<SoundElement>)
            .def("SetVolume", &elementSetVolume<SoundElement>)
            .property("volume", &elementVolume<SoundElement>, &elementSetVolume<SoundElement>),
        def("CreateSound", &CreateSound)
    ];
}

// Mirrors bindSoundElement, with StopVoice in place of StopSound and no Pause method.
void bindVoiceElement(lua_State* L)
{
    using namespace luabind;
    module(L)[
        class_<VoiceElement, bases<Object>, LuaHolder>("VoiceElement")
            .def(constructor<const ph::string&>())
            .def("Play", &elementPlay<VoiceElement>)
            .def("StopVoice", &voiceStop)
            .def("IsPlaying", &elementIsPlaying<VoiceElement>)
            .def("GetVolume", &elementVolume<VoiceElement>)
            .def("SetVolume", &elementSetVolume<VoiceElement>)
            .property("volume", &elementVolume<VoiceElement>, &elementSetVolume<VoiceElement>),
        def("CreateVoice", &CreateVoice)
    ];
}

}  // namespace wf
