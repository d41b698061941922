// One run through SDL's disk driver: the mixed output lands in a file, float stereo at the
// device's rate, and a constant sound at half volume must be found there at its level.

#include "compat/audio/audiere.h"
#include "tests/compat/audio/SoundFiles.h"

#include <gtest/gtest.h>
#include <log4cplus/initializer.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

using namespace audiere;
using namespace audiotest;

TEST(SdlDiskOutput, WritesTheMixedLevel)
{
    log4cplus::Initializer init;
    TempDir dir;
    std::string output = dir.file("out.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);  // about five times real time

    // Longer than a stream decodes ahead, so the device's decoder thread has to keep up.
    const long frames = 40000;
    writeConstant(dir.file("c.wav"), frames, 16384);
    {
        AudioDevicePtr device(AdrOpenDevice(nullptr, "global=false"));
        ASSERT_TRUE(device) << SDL_GetError();
        SampleSourcePtr source(AdrOpenSampleSource(dir.file("c.wav").c_str(), FF_AUTODETECT));
        ASSERT_TRUE(source);
        OutputStreamPtr sound(AdrOpenSound(device.get(), source.get(), true));
        ASSERT_TRUE(sound);
        sound->setVolume(0.5f);
        sound->play();
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sound->isPlaying() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(sound->isPlaying()) << "the sound plays to its end";
    }
    std::ifstream in(output, std::ios::binary);
    std::vector<float> samples;
    float v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v))
        samples.push_back(v);
    ASSERT_FALSE(samples.empty());
    long atLevel = 0;
    float peak = 0.0f;
    for (float s : samples) {
        peak = std::max(peak, std::fabs(s));
        if (std::fabs(s - 0.25f) < 1e-4f)
            ++atLevel;
    }
    EXPECT_NEAR(peak, 0.25f, 1e-4f);
    // Every frame of the sound reaches the file (the disk device takes our 44.1 kHz).
    EXPECT_GE(atLevel, long(2 * frames * 0.99));
}
