/*
 * Synthesises short mono sounds as float samples and writes them as 16-bit WAV files. The synth
 * functions mix into or fill a buffer of fixed length and finish by scaling it to a chosen peak,
 * so levels inside a mix matter only relative to each other. The music and the movie sound are
 * built from the same plucked note, the ambience from filtered noise, and the voice from a
 * sawtooth through resonators. No state outlives a call, so repeated calls give the same samples.
 */
#include "tools/mediagen/SoundSynth.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mediagen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Equal temperament around note 69 at 440 Hz; twelve steps halve or double the frequency, so 57
// gives 220 Hz.
double noteFrequency(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Adds a soft plucked note (sine with a little second harmonic, quick attack, exponential
// decay that reaches silence before its end).
void addNote(std::vector<float>& out, double start, double length, int midi, double gain)
{
    const std::size_t first = std::size_t(start * kSoundRate);
    const std::size_t count = std::size_t(length * kSoundRate);
    const double f = noteFrequency(midi);
    // Samples are added to what is already there, so notes may overlap, and a note running past
    // the buffer is cut off.
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = double(i) / kSoundRate;
        const double attack = std::min(1.0, t / 0.01);
        const double release = std::min(1.0, (length - t) / 0.05);
        // The exponential alone would still leave about 5 percent at the end (e to the power -3).
        // The linear release over the last 50 ms takes it to zero and avoids a click.
        const double env = attack * release * std::exp(-3.0 * t / length);
        const double v = std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t);
        out[first + i] += float(gain * env * v);
    }
}

// A repeatable noise source (the files are the same on every build).
struct Noise {
    std::uint32_t state = 0x12345678u;
    double next()
    {
        // The multiplication wraps at 32 bits by design. The upper 24 bits are used because the
        // low bits of such a generator repeat after short periods. The result lies from -1 up to,
        // but not including, 1.
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
    }
};

void normalise(std::vector<float>& v, float peak)
{
    float m = 0;
    for (float s : v)
        m = std::max(m, std::fabs(s));
    // A silent buffer is left alone, which avoids dividing by zero. Otherwise a largest sample of
    // 1.5 and a peak of 0.6 scale everything by 0.4.
    if (m > 0)
        for (float& s : v)
            s *= peak / m;
}

}  // namespace

std::vector<float> synthMusic()
{
    // Eight beats of 0.5 s over four chords: a seamless 8-second loop.
    const double beat = 0.5;
    std::vector<float> out(std::size_t(16 * beat * kSoundRate), 0.0f);
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
    for (int bar = 0; bar < 4; ++bar) {
        // A bar is four beats, or 2 s. Its last note starts at 1.75 s and lasts 0.25 s, so
        // everything has faded out when the next bar, or the loop, begins.
        const double t0 = bar * 4 * beat;
        addNote(out, t0, 4 * beat, chords[bar][0] - 12, 0.35);
        for (int step = 0; step < 8; ++step) {
            // Steps 0 to 2 play the chord, 3 to 5 repeat it an octave higher, and 6 and 7 return
            // to the first two tones: 57, 60, 64, 69, 72, 76, 57, 60 in the first bar.
            const int tone = chords[bar][step % 3] + (step >= 3 && step < 6 ? 12 : 0);
            addNote(out, t0 + step * beat / 2, beat / 2, tone, 0.25);
        }
    }
    normalise(out, 0.6f);
    return out;
}

std::vector<float> synthAmbient()
{
    // Low-passed noise, slowly swelling like wind; the last half second is blended into the
    // first so that the loop has no seam.
    const double length = 6.0;
    const std::size_t n = std::size_t(length * kSoundRate);
    const std::size_t blend = std::size_t(0.5 * kSoundRate);
    // Half a second more than the loop is generated; that surplus continues the sound past the
    // loop's end.
    std::vector<double> raw(n + blend);
    Noise noise;
    double a = 0, b = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Two smoothing filters in series, where a and b carry over from sample to sample. Smaller
        // factors would make the sound duller.
        a += 0.02 * (noise.next() - a);
        b += 0.05 * (a - b);
        const double t = double(i) / kSoundRate;
        // The swell goes through one full cycle per loop, between 0.2 and 1.0, so the surplus has
        // the same loudness as the start it is mixed with.
        raw[i] = b * (0.6 + 0.4 * std::sin(2 * kPi * t / length));
    }
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = float(raw[i]);
    for (std::size_t i = 0; i < blend; ++i) {
        // At i = 0 the output is raw[n], the direct successor of the loop's last sample raw[n -
        // 1]. The weight then moves over to the start's own samples, reaching half and half after
        // 0.25 s.
        const double w = double(i) / blend;
        out[i] = float(raw[i] * w + raw[n + i] * (1 - w));
    }
    normalise(out, 0.5f);
    return out;
}

std::vector<float> synthVoice()
{
    // Three syllables of a buzzing voice through two vowel resonances, with a falling pitch.
    const double length = 1.4;
    std::vector<float> out(std::size_t(length * kSoundRate), 0.0f);
    const double syllables[3][4] = {
        // start, length, first and second formant (Hz)
        {0.00, 0.35, 700, 1200},
        {0.42, 0.30, 400, 2000},
        {0.80, 0.55, 600, 1000},
    };
    for (const auto& s : syllables) {
        double phase = 0;
        // The filter memories must persist across the samples of a syllable. They restart at zero
        // for the next one, so no ringing is carried over.
        double y1 = 0, y2 = 0, z1 = 0, z2 = 0;
        const std::size_t first = std::size_t(s[0] * kSoundRate);
        const std::size_t count = std::size_t(s[1] * kSoundRate);
        for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
            const double t = double(i) / kSoundRate;
            const double pitch = 150.0 - 30.0 * (s[0] + t) / length;
            // Adding up the phase keeps the wave continuous while the pitch falls; computing it
            // from t times the current pitch would bend the pitch wrongly.
            phase += pitch / kSoundRate;
            const double source = 2.0 * (phase - std::floor(phase)) - 1.0;
            auto resonate = [](double x, double f, double& o1, double& o2) {
                // The pole radius must stay below 1 for the ringing to die away. Closer to 1 it
                // would ring longer and give a narrower, sharper resonance.
                const double r = 0.97;
                const double c = 2 * r * std::cos(2 * kPi * f / kSoundRate);
                const double o = x + c * o1 - r * r * o2;
                o2 = o1;
                o1 = o;
                return o;
            };
            const double v = resonate(source, s[2], y1, y2) + 0.5 * resonate(source, s[3], z1, z2);
            const double env = std::min(1.0, t / 0.03) * std::min(1.0, (s[1] - t) / 0.06);
            out[first + i] += float(v * env);
        }
    }
    normalise(out, 0.7f);
    return out;
}

std::vector<float> synthMovieSound()
{
    std::vector<float> out(std::size_t(4.0 * kSoundRate), 0.0f);
    // A quiet hum under everything, a chime at every second.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSoundRate;
        out[i] = float(0.05 * std::sin(2 * kPi * 110 * t) * std::min(1.0, t / 0.1) * std::min(1.0, (4.0 - t) / 0.1));
    }
    // The chimes alternate between notes 76 and 83. The last starts at 3 s and ends at 3.6 s,
    // inside the buffer.
    for (int second = 0; second < 4; ++second)
        addNote(out, second, 0.6, 76 + (second % 2) * 7, 0.5);
    normalise(out, 0.7f);
    return out;
}

bool writeWav(const std::string& path, const std::vector<float>& samples)
{
    SF_INFO info = {};
    info.samplerate = kSoundRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    // libsndfile by default takes floats from -1 to 1 as full scale for 16-bit output. With one
    // channel, items and frames are the same count, so a smaller count written means failure.
    const sf_count_t written = sf_write_float(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
    return written == sf_count_t(samples.size());
}

}  // namespace mediagen
