#pragma once
// Test support: the audio library's open functions replaced by fakes, so that media code can
// be driven and watched without sound. Loading a file gives a fake stream that plays, stops,
// keeps a volume and a position, and writes every call into `calls`; a path containing
// "missing" has no source, one containing "nostream" gives no stream. Sources run at
// `sampleRate` frames per second.

#include "compat/audio/OpenHooks.h"
#include "framework/media/AudioManager.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace mediatest {

class FakeAudio;

class FakeDevice : public audiere::RefImplementation<audiere::AudioDevice> {
public:
    void update() override {}
    const char* getName() override { return "fake"; }
};

class FakeSource : public audiere::RefImplementation<audiere::SampleSource> {
public:
    FakeSource(std::string p, int r) : path(std::move(p)), rate(r) {}
    void getFormat(int& c, int& r, audiere::SampleFormat& f) override
    {
        c = 1;
        r = rate;
        f = audiere::SF_S16;
    }
    int read(int, void*) override { return 0; }
    void reset() override {}
    bool isSeekable() override { return true; }
    int getLength() override { return 0; }
    void setPosition(int) override {}
    int getPosition() override { return 0; }

    std::string path;
    int rate;
};

class FakeStream : public audiere::RefImplementation<audiere::OutputStream> {
public:
    FakeStream(std::string n, std::vector<std::string>& log) : name(std::move(n)), calls(log) {}
    void play() override { note("play"); playing = true; }
    void stop() override { note("stop"); playing = false; }
    bool isPlaying() override { return playing; }
    void reset() override { note("reset"); position = 0; }
    void setRepeat(bool r) override { repeat = r; }
    bool getRepeat() override { return repeat; }
    void setVolume(float v) override
    {
        std::ostringstream s;
        s << "volume " << v;
        note(s.str());
        volume = v;
    }
    float getVolume() override { return volume; }
    bool isSeekable() override { return true; }
    int getLength() override { return 1000000; }
    void setPosition(int p) override { note("position " + std::to_string(p)); position = p; }
    int getPosition() override { return position; }

    void note(const std::string& what) { calls.push_back(name + ":" + what); }

    std::string name;
    std::vector<std::string>& calls;
    bool playing = false;
    bool repeat = false;
    float volume = 1.0f;
    int position = 0;
};

// Installs the fakes and opens the (fake) device for as long as it lives; everything loaded
// is removed again at the end.
class FakeAudio {
public:
    explicit FakeAudio(int rate = 1000) : sampleRate(rate)
    {
        hooks.openDevice = [](const char*, const char*) -> audiere::AudioDevice* { return new FakeDevice; };
        hooks.openSampleSource = [this](const char* path, audiere::FileFormat) -> audiere::SampleSource* {
            const std::string p = path;
            if (p.find("missing") != std::string::npos)
                return nullptr;
            return new FakeSource(p, sampleRate);
        };
        hooks.openSound = [this](audiere::AudioDevice*, audiere::SampleSource* s, bool) -> audiere::OutputStream* {
            const std::string& path = static_cast<FakeSource*>(s)->path;
            if (path.find("nostream") != std::string::npos)
                return nullptr;
            auto* stream = new FakeStream(path.substr(path.find_last_of('/') + 1), calls);
            streams.push_back(stream);
            return stream;
        };
        audiere::setOpenHooks(&hooks);
        EXPECT_TRUE(manager().init());
    }
    ~FakeAudio()
    {
        manager().removeAll();
        manager().currentMusic = nullptr;
        manager().shutdown();
        for (auto c : {wf::AudioChannel::Sound, wf::AudioChannel::Music, wf::AudioChannel::Voice,
                       wf::AudioChannel::Ambient})
            manager().setChannelVolume(c, 1.0f);
        audiere::setOpenHooks(nullptr);
    }
    FakeAudio(const FakeAudio&) = delete;
    FakeAudio& operator=(const FakeAudio&) = delete;

    static wf::AudioManagerImpl& manager() { return static_cast<wf::AudioManagerImpl&>(wf::AudioManager::instance()); }

    // The fake behind a loaded track (only while the track lives).
    static FakeStream* streamOf(wf::AudioTrack* track)
    {
        return track ? static_cast<FakeStream*>(static_cast<wf::AudioTrackImpl*>(track)->getStream()) : nullptr;
    }

    // The calls since the last take.
    std::vector<std::string> take()
    {
        std::vector<std::string> c;
        c.swap(calls);
        return c;
    }

    int sampleRate;
    audiere::OpenHooks hooks;
    std::vector<std::string> calls;
    // Not owned: valid while their tracks are loaded.
    std::vector<FakeStream*> streams;
};

}  // namespace mediatest
