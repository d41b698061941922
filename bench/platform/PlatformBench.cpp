// Throughput of the helpers that run on every frame or every file: CRC-32 over a profile-sized
// and a texture-sized block, UTF-8 decoding of localised text, resolution of a content path
// whose case differs from the folder's (the cached, common case), and pointer traffic.

#include "platform/Crc32.h"
#include "platform/PathResolver.h"
#include "platform/RefCounter.h"
#include "platform/StringUtils.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void BM_Crc32(benchmark::State& state)
{
    std::vector<char> bytes(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(ph::crc32(bytes.size(), bytes.data()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(256)->Arg(1 << 20);

void BM_Utf8ToWide(benchmark::State& state)
{
    std::string text;
    while (text.size() < 4096)
        text += "Grüße aus Tarnwick, a long line of mostly ASCII text \xE2\x82\xAC ";
    for (auto _ : state)
        benchmark::DoNotOptimize(ph::utf8ToWide(text));
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(BM_Utf8ToWide);

void BM_ResolveMixedCasePath(benchmark::State& state)
{
    char pattern[] = "/tmp/ph-bench-XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    std::filesystem::create_directories(root + "/Data/Textures");
    for (int i = 0; i < 200; ++i)
        std::fclose(std::fopen((root + "/Data/Textures/Tex" + std::to_string(i) + ".png").c_str(), "w"));
    const std::string path = root + "/data\\textures\\tex117.PNG";
    for (auto _ : state)
        benchmark::DoNotOptimize(ph::resolvePath(path));
    std::filesystem::remove_all(root);
    ph::invalidatePathCache();
}
BENCHMARK(BM_ResolveMixedCasePath);

struct Counted : ph::RefCounter {};

void BM_PointerCopy(benchmark::State& state)
{
    ph::Pointer<Counted> p = ph::adopt(new Counted);
    for (auto _ : state) {
        ph::Pointer<Counted> q = p;
        benchmark::DoNotOptimize(q.get());
    }
}
BENCHMARK(BM_PointerCopy);

void BM_AutoreleasePool(benchmark::State& state)
{
    for (auto _ : state) {
        ph::AutoreleasePool pool;
        for (int i = 0; i < 64; ++i)
            ph::autorelease(new Counted);
    }
}
BENCHMARK(BM_AutoreleasePool);

}  // namespace
