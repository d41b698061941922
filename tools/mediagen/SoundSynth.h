#pragma once
// The demo's sounds, synthesised: a music loop, an ambient loop, a voice line and the sound of
// the demo movie. Mono 16-bit WAV files written with libsndfile.

#include <string>
#include <vector>

namespace mediagen {

constexpr int kSoundRate = 22050;

// Samples in [-1, 1] at kSoundRate.
std::vector<float> synthMusic();
std::vector<float> synthAmbient();
std::vector<float> synthVoice();
// Four seconds: a chime at every whole second, in step with the flashes of the demo movie.
std::vector<float> synthMovieSound();

bool writeWav(const std::string& path, const std::vector<float>& samples);

}  // namespace mediagen
