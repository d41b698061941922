#pragma once
// Damaged Ogg files for the audio tests: a valid Opus or Vorbis file written with libsndfile,
// then edited page by page (granule positions, page headers, packet bytes, length) with every
// page checksum made right again, so that the damage reaches the decoder instead of being
// dropped by the Ogg layer. Also a watchdog that ends the test run when a step hangs.

#include <sndfile.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace audiotest {

// Ends the whole test program with a message when it is not disarmed (destroyed) in time: a
// step that hangs fails its test instead of blocking the run. The limit is far beyond what any
// of the guarded steps needs; it measures nothing.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit = std::chrono::seconds(60))
        : thread([this, limit] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!ended.wait_for(lock, limit, [this] { return disarmed; })) {
                  std::fprintf(stderr, "HANG: \"%s\" did not finish; ending the test\n", what.c_str());
                  std::fflush(stderr);
                  std::_Exit(97);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            disarmed = true;
        }
        ended.notify_all();
        thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Names the step now running, for the message.
    void step(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(mutex);
        what = name;
    }

private:
    std::mutex mutex;
    std::condition_variable ended;
    bool disarmed = false;
    std::string what = "(start)";
    std::thread thread;
};

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary) << data;
}

// One page of an Ogg file, as raw bytes.
struct OggPage {
    std::string bytes;

    std::size_t headerSize() const { return 27 + std::size_t(std::uint8_t(bytes[26])); }
    std::int64_t granule() const
    {
        std::int64_t g;
        std::memcpy(&g, bytes.data() + 6, 8);
        return g;
    }
    void setGranule(std::int64_t g) { std::memcpy(&bytes[6], &g, 8); }
    bool endsStream() const { return (bytes[5] & 4) != 0; }
    // The first byte of the page's body: the start of its first packet.
    char& body(std::size_t at) { return bytes[headerSize() + at]; }
};

inline std::vector<OggPage> oggPages(const std::string& file)
{
    std::vector<OggPage> pages;
    std::size_t at = 0;
    while (at + 27 <= file.size() && file.compare(at, 4, "OggS") == 0) {
        std::size_t segments = std::uint8_t(file[at + 26]);
        if (at + 27 + segments > file.size())
            break;
        std::size_t size = 27 + segments;
        for (std::size_t k = 0; k < segments; ++k)
            size += std::uint8_t(file[at + 27 + k]);
        pages.push_back({file.substr(at, size)});
        at += size;
    }
    return pages;
}

// The Ogg checksum: CRC-32 with polynomial 0x04C11DB7, not reflected, starting at 0.
inline std::uint32_t oggChecksum(const std::string& data)
{
    std::uint32_t crc = 0;
    for (unsigned char c : data) {
        crc ^= std::uint32_t(c) << 24;
        for (int k = 0; k < 8; ++k)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

inline std::string joinPages(std::vector<OggPage> pages)
{
    std::string file;
    for (auto& page : pages) {
        std::memset(&page.bytes[22], 0, 4);
        std::uint32_t crc = oggChecksum(page.bytes);
        for (int k = 0; k < 4; ++k)
            page.bytes[22 + k] = char(crc >> (8 * k));
        file += page.bytes;
    }
    return file;
}

// A valid mono Ogg file of the given subformat (SF_FORMAT_OPUS or SF_FORMAT_VORBIS) holding
// `frames` frames of a noisy signal, in short pages, so that it has several audio pages.
inline void writeOgg(const std::string& path, int subformat, long frames)
{
    SF_INFO info{};
    info.samplerate = subformat == SF_FORMAT_OPUS ? 48000 : 44100;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | subformat;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        std::abort();
    }
    double latencyMs = 50;
    sf_command(f, SFC_SET_OGG_PAGE_LATENCY, &latencyMs, sizeof latencyMs);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
    std::uint32_t seed = 1;
    for (auto& s : samples) {
        seed = seed * 1103515245u + 12345u;
        s = std::int16_t(int(seed >> 16) % 16000 - 8000);
    }
    sf_writef_short(f, samples.data(), frames);
    sf_close(f);
}

// Pages 0 and 1 of an Opus file are its headers; a Vorbis file has its three header packets
// on pages 0 and 1 as libsndfile writes them. The audio pages follow.
constexpr std::size_t FirstAudioPage = 2;

// One kind of damage, as found by feeding small damaged files to the loader.
struct OggDamage {
    const char* name;
    std::function<void(std::vector<OggPage>&)> edit;
    double keep = 1.0;  // share of the file's bytes kept
};

inline std::vector<OggDamage> oggDamages()
{
    constexpr std::int64_t Jump = std::int64_t(1) << 31;
    return {
        // From the second audio page on the granule positions lie 2^31 further: the file
        // announces more than 2^31 frames, and a seek towards that end made the Opus decoder
        // spin for ever.
        {"granules jump by 2^31",
         [](std::vector<OggPage>& pages) {
             for (std::size_t k = FirstAudioPage + 1; k < pages.size(); ++k)
                 pages[k].setGranule(pages[k].granule() + Jump);
         }},
        // The last page announces an end 2^31 - 1 frames (after Opus' pre-skip of 312) from
        // the start; seeks past the real data fail.
        {"end announced at 2^31 - 1 frames",
         [](std::vector<OggPage>& pages) { pages.back().setGranule(312 + (Jump - 1)); }},
        // Each page's granule 2^31 above the one before, the last one falling back below:
        // the Opus decoder then delivers some 2^31 frames from a file of a few kilobytes.
        {"granules climb, the end falls back",
         [](std::vector<OggPage>& pages) {
             for (std::size_t k = FirstAudioPage; k + 1 < pages.size(); ++k)
                 pages[k].setGranule(pages[k].granule() + std::int64_t(k - FirstAudioPage + 1) * Jump);
             pages.back().setGranule(pages[pages.size() - 2].granule() - Jump - 2000);
         }},
        // A page of an unknown Ogg version in the middle: "Unspecified internal error".
        {"page of another version", [](std::vector<OggPage>& pages) { pages[FirstAudioPage + 1].bytes[4] = 1; }},
        // The first packet of an audio page made invalid (for Opus a frame-count byte of 0).
        {"invalid packet",
         [](std::vector<OggPage>& pages) {
             pages[FirstAudioPage + 1].body(0) = 0x03;
             pages[FirstAudioPage + 1].body(1) = 0x00;
         }},
        // Cut in the middle of a page.
        {"cut in a page", [](std::vector<OggPage>&) {}, 0.7},
    };
}

inline OggDamage oggDamage(const std::string& name)
{
    for (auto& d : oggDamages())
        if (d.name == name)
            return d;
    std::fprintf(stderr, "no damage named %s\n", name.c_str());
    std::abort();
}

// Writes the damaged variant of a valid Ogg file.
inline void writeDamaged(const std::string& valid, const std::string& path, const OggDamage& damage)
{
    std::vector<OggPage> pages = oggPages(readBytes(valid));
    damage.edit(pages);
    std::string file = joinPages(pages);
    file.resize(std::size_t(double(file.size()) * damage.keep));
    writeBytes(path, file);
}

}  // namespace audiotest
