#pragma once
// Script registration of the audio API: the class "AudioManager" (channel volume properties,
// per-channel play, stop, pause, resume and query methods, the music functions) with the
// global audio functions, and the classes "SoundElement" and "VoiceElement" (base "Object",
// constructor with a track name) with their factories CreateSound and CreateVoice.

#include "platform/String.h"

struct lua_State;

namespace wf {

class SoundElement;
class VoiceElement;

void bindAudioManager(lua_State* L);
void bindSoundElement(lua_State* L);
void bindVoiceElement(lua_State* L);

// New elements for a track name. Not autoreleased: the creation reference is nobody's, so the
// element lives until a script gives it up with Release or Autorelease.
SoundElement* CreateSound(const ph::string& name);
VoiceElement* CreateVoice(const ph::string& name);

}  // namespace wf
