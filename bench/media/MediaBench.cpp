// Decoding a 1024 x 768 Theora clip made by our encoder, in frames per second: a bare
// libtheora decode loop over the file, and the video clip (decode, pack into video words, and
// the conversion the video texture does when it uploads a frame) over the same file. The run
// ends with the clip's rate as a share of the bare decoder's; it must be at least 0.7.

#include "framework/media/TheoraVideoClip.h"
#include "platform/MemoryReader.h"
#include "render/YCbCrConversion.h"
#include "tools/mediagen/DemoMovie.h"
#include "tools/mediagen/TheoraEncoder.h"

#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 60;

const std::string& clipBytes()
{
    static const std::string bytes = mediagen::encodeOgg(mediagen::benchmarkClip(kFrames));
    return bytes;
}

// The plain way to decode the file: pages, packets, headers, then every picture fetched.
int bareDecode(const std::string& bytes)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_stream_state stream;
    bool haveStream = false;
    th_info info;
    th_comment comment;
    th_info_init(&info);
    th_comment_init(&comment);
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    int headers = 0;
    int frames = 0;
    std::size_t offset = 0;
    ogg_page page;
    ogg_packet packet;
    for (;;) {
        while (ogg_sync_pageout(&sync, &page) != 1) {
            if (offset >= bytes.size())
                goto done;
            const std::size_t n = std::min<std::size_t>(8192, bytes.size() - offset);
            char* buffer = ogg_sync_buffer(&sync, long(n));
            std::memcpy(buffer, bytes.data() + offset, n);
            ogg_sync_wrote(&sync, long(n));
            offset += n;
        }
        if (!haveStream) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            haveStream = true;
        }
        ogg_stream_pagein(&stream, &page);
        while (ogg_stream_packetout(&stream, &packet) == 1) {
            if (headers < 3) {
                if (th_decode_headerin(&info, &comment, &setup, &packet) > 0)
                    ++headers;
                if (headers == 3)
                    decoder = th_decode_alloc(&info, setup);
                continue;
            }
            if (decoder && th_decode_packetin(decoder, &packet, nullptr) == 0) {
                th_ycbcr_buffer planes;
                th_decode_ycbcr_out(decoder, planes);
                benchmark::DoNotOptimize(planes[0].data);
                ++frames;
            }
        }
    }
done:
    if (decoder)
        th_decode_free(decoder);
    th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    if (haveStream)
        ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return frames;
}

void BM_BareTheoraDecode(benchmark::State& state)
{
    const std::string& bytes = clipBytes();
    int frames = 0;
    for (auto _ : state)
        frames += bareDecode(bytes);
    state.SetItemsProcessed(frames);
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

void BM_VideoClipDecodePackConvert(benchmark::State& state)
{
    const std::string& bytes = clipBytes();
    auto* block = new ph::Data<char>(std::int32_t(bytes.size()));
    std::memcpy(block->data(), bytes.data(), bytes.size());
    ph::Pointer<ph::Data<char>> data = ph::adopt(block);
    // The texture's surface: 1024 x 768 texels, rows without padding.
    std::vector<unsigned char> texels(std::size_t(1024) * 768 * 4, 0xFF);
    int frames = 0;
    for (auto _ : state) {
        ph::Pointer<ph::IInputStream> input = ph::adopt<ph::IInputStream>(new ph::MemoryReader(data.get()));
        ph::Pointer<wf::TheoraVideoClip> clip = ph::adopt(wf::TheoraVideoClip::create(input.get(), false));
        // Asked once per frame period, as a movie element at the movie's own rate asks.
        for (int n = 1; n <= kFrames + 1; ++n) {
            ph::Pointer<ph::Data<unsigned int>> frame = clip->getFrame((n + 0.5f) / 25.0f);
            if (!frame)
                continue;
            pr::convertYCbCrToBgra(texels.data(), reinterpret_cast<const unsigned char*>(frame->data()), 1024, 768, 0);
            benchmark::DoNotOptimize(texels.data());
            ++frames;
        }
    }
    state.SetItemsProcessed(frames);
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

// Several short repetitions of each; the comparison takes the best of each, which a busy
// machine disturbs least.
BENCHMARK(BM_BareTheoraDecode)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_VideoClipDecodePackConvert)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);

// Keeps the frame rates of the runs for the closing comparison.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            auto found = run.counters.find("fps");
            if (found != run.counters.end() && run.run_type == Run::RT_Iteration) {
                double& best = rates[run.run_name.function_name];
                best = std::max(best, double(found->second.value));
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (clipBytes().empty()) {
        std::fprintf(stderr, "media_bench: the encoder made no clip\n");
        return 1;
    }
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double bare = 0, clip = 0;
    for (const auto& [name, rate] : reporter.rates) {
        if (name == "BM_BareTheoraDecode")
            bare = rate;
        if (name == "BM_VideoClipDecodePackConvert")
            clip = rate;
    }
    if (bare <= 0 || clip <= 0)
        return 0;  // a filter left one of them out
    const double share = clip / bare;
    std::printf("1024 x 768, best runs: bare decoder %.1f frames/s, clip with packing and conversion %.1f frames/s: %.2f of the "
                "bare rate (at least 0.70 needed) %s\n",
                bare, clip, share, share >= 0.7 ? "ok" : "TOO SLOW");
    return share >= 0.7 ? 0 : 1;
}
