// Mixing cost of the audio layer: 32 sounds at once, 8 of them streamed, for 10 s of audio,
// all on the calling thread (the manual device mixes and decodes where it is called). Most
// sources run at 44.1 kHz, every fourth at 22.05 kHz; the device runs at 44.1 kHz (the rate we
// ask SDL for) or at 48 kHz, where every sound is resampled.
//
// The counter "realtime" is seconds of audio produced per second of work; the mixer must
// reach at least 200.

#include "compat/audio/ManualDevice.h"
#include "compat/audio/audiere.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int Seconds = 10;
constexpr int Block = 1024;

void writeTone(const std::string& path, int rate, double seconds, double hz)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        std::abort();
    long frames = long(seconds * rate);
    std::vector<std::int16_t> s(std::size_t(frames) * 2);
    for (long i = 0; i < frames; ++i) {
        auto v = std::int16_t(8000 * std::sin(2 * M_PI * hz * double(i) / rate));
        s[std::size_t(2 * i)] = v;
        s[std::size_t(2 * i + 1)] = std::int16_t(-v);
    }
    sf_writef_short(f, s.data(), frames);
    sf_close(f);
}

void BM_Mix32Sounds8Streamed(benchmark::State& state)
{
    char pattern[] = "/tmp/halvex-audio-bench-XXXXXX";
    std::string dir = mkdtemp(pattern);
    const int deviceRate = int(state.range(0));
    audiere::ManualDevicePtr device(audiere::OpenManualDevice(deviceRate));
    std::vector<audiere::OutputStreamPtr> sounds;
    for (int k = 0; k < 32; ++k) {
        bool streamed = k < 8;
        std::string path = dir + "/s" + std::to_string(k) + ".wav";
        writeTone(path, k % 4 == 0 ? 22050 : 44100, streamed ? 4.0 : 1.5, 110.0 * (k + 1));
        audiere::SampleSourcePtr source(audiere::AdrOpenSampleSource(path.c_str(), audiere::FF_AUTODETECT));
        audiere::OutputStreamPtr sound(audiere::AdrOpenSound(device.get(), source.get(), streamed));
        if (!sound) {
            state.SkipWithError("cannot open the fixture sounds");
            return;
        }
        sound->setRepeat(true);
        sound->setVolume(0.1f + 0.02f * k);
        sound->play();
        sounds.push_back(sound);
    }

    std::vector<float> out(std::size_t(Block) * 2);
    const long total = long(Seconds) * deviceRate;
    for (auto _ : state) {
        for (long done = 0; done < total; done += Block) {
            device->update();
            device->mix(out.data(), int(std::min<long>(Block, total - done)));
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    for (auto& s : sounds)
        if (!s->isPlaying())
            state.SkipWithError("a sound stopped during the run");
    state.counters["realtime"] = benchmark::Counter(double(Seconds) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    sounds.clear();
    device = nullptr;
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_Mix32Sounds8Streamed)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
