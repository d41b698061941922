// Loading a 1024 x 768 JPEG and PNG through pr::loadTexture (file system, D3DX decoding into a
// texture of the recording device) beside decoding the same files directly with libjpeg-turbo
// and libpng into a BGRA buffer. Target: the renderer's path at least 80% of the bare decoder's
// speed. The summary at the end prints the ratio for each format.

#include "compat/d3d8/RecordingDevice.h"
#include "platform/FileSystem.h"
#include "platform/PathResolver.h"
#include "render/DX8Renderer.h"
#include "render/TextureLoading.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int W = 1024, H = 768;

// Holds what every benchmark here needs: a temporary folder with the two generated pictures, and a
// device and renderer for the loader. The constructor writes the files before it creates the
// device, and the destructor removes everything again.
struct Setup {
    std::string folder;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    pr::DX8Renderer* renderer = nullptr;

    Setup()
    {
        char pattern[] = "/tmp/render-bench-XXXXXX";
        folder = mkdtemp(pattern);
        const std::string data = folder + "/data";
        mkdir(data.c_str(), 0755);
        // A picture with smooth gradients and some detail, as backgrounds have.
        std::vector<unsigned char> rgb(W * H * 3), rgba(W * H * 4);
        // A fixed seed gives the same noise, and so the same pictures, on every run; otherwise
        // file sizes and decoding times would vary between runs.
        unsigned seed = 12345;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // One step of a linear congruential generator; unsigned overflow wraps by
                // definition. The noise comes from bits 16 to 19, because the lowest bits of such
                // a generator repeat after a few steps. It lies in 0 to 15.
                seed = seed * 1103515245u + 12345u;
                const int noise = static_cast<int>((seed >> 16) & 15);
                // The gradient reaches 254 at the right edge, so the noise can push it past a byte
                // and the mask wraps it: x = 1023 with noise 5 gives 259, stored as 3.
                const unsigned char r = static_cast<unsigned char>((x * 255 / W + noise) & 255);
                const unsigned char g = static_cast<unsigned char>((y * 255 / H + noise) & 255);
                // The sine keeps blue between 28 and 228, so this channel needs no mask.
                const unsigned char b = static_cast<unsigned char>(
                    128 + 100 * std::sin(static_cast<double>(x + y) / 40.0));
                unsigned char* p = &rgb[(y * W + x) * 3];
                p[0] = r, p[1] = g, p[2] = b;
                unsigned char* q = &rgba[(y * W + x) * 4];
                // Alpha varies between 240 and 255, so the PNG has a real fourth channel to
                // decode; the JPEG is made from the three colour channels alone.
                q[0] = r, q[1] = g, q[2] = b, q[3] = static_cast<unsigned char>(255 - noise);
            }
        tjhandle tj = tjInitCompress();
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        // A null buffer with size 0 lets the library allocate the output, which is why tjFree has
        // to release it. Pitch 0 means rows without padding.
        tjCompress2(tj, rgb.data(), W, 0, H, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0);
        write("data/photo.jpg", jpeg, size);
        tjFree(jpeg);
        tjDestroy(tj);

        png_image image;
        // libpng's simplified interface expects a zeroed structure with its version set before the
        // first call.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = W;
        image.height = H;
        image.format = PNG_FORMAT_RGBA;
        png_image_write_to_file(&image, (folder + "/data/picture.png").c_str(), 0, rgba.data(), 0, nullptr);

        // The base directory has to point at the new folder before a benchmark asks for
        // "data/photo". The path cache is emptied after the files are written, so no earlier
        // lookup survives.
        ph::FileSystem::instance().baseDirectory = folder + "/";
        ph::invalidatePathCache();
        // Has to come before Direct3DCreate8, so that the device made below is the recording one.
        compat::d3d8::selectRecordingDevice(true);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = W;
        pp.BackBufferHeight = H;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.Windowed = TRUE;
        // If either creation fails, device stays null and loadThroughRenderer skips its
        // benchmarks; the bare decoders need only the files.
        if (d3d)
            d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                              &pp, &device);
        renderer = new pr::DX8Renderer(device);
    }
    ~Setup()
    {
        // Released in the reverse order of creation: renderer, device, then the Direct3D object.
        renderer->Release();
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        const std::string command = "rm -rf '" + folder + "'";
        if (std::system(command.c_str()) != 0) {
        }
    }
    void write(const char* name, const unsigned char* data, unsigned long size)
    {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Returns the whole file, or an empty vector if it cannot be opened; the decoders reject empty
    // input, so that ends as "decode failed".
    std::vector<unsigned char> read(const char* name) const
    {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

Setup& setup()
{
    // Built on the first call and shared by all later ones. The benchmarks call setup() before
    // their timed loops, so making the pictures is not measured.
    static Setup s;
    return s;
}

// The names come without an extension although the files have one, so finding the file is part of
// the measured time.
void loadThroughRenderer(benchmark::State& state, const char* name)
{
    Setup& s = setup();
    if (!s.device) {
        state.SkipWithError("no recording device");
        return;
    }
    for (auto _ : state) {
        pr::Texture* texture = pr::loadTexture(name);
        if (!texture) {
            state.SkipWithError("loadTexture failed");
            return;
        }
        benchmark::DoNotOptimize(texture->getHandle());
        texture->Release();
    }
    // Items are pixels, 786,432 per iteration. The 64-bit iteration count comes first, so the
    // whole product is computed in 64 bits.
    state.SetItemsProcessed(state.iterations() * W * H);
}

void BM_LoadTexture_Jpeg(benchmark::State& state) { loadThroughRenderer(state, "data/photo"); }
void BM_LoadTexture_Png(benchmark::State& state) { loadThroughRenderer(state, "data/picture"); }

// The bare decoders: the file read whole, then decoded into a BGRA buffer. The buffer is reused
// across iterations, so the comparison leaves the decoders their best case (a loader cannot do
// that: every texture keeps its own texels).
void BM_Decode_Jpeg(benchmark::State& state)
{
    Setup& s = setup();
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[W * H * 4]);
    tjhandle tj = tjInitDecompress();
    for (auto _ : state) {
        const std::vector<unsigned char> file = s.read("data/photo.jpg");
        if (tjDecompress2(tj, file.data(), file.size(), pixels.get(), W, 0, H, TJPF_BGRA, 0) != 0) {
            state.SkipWithError("decode failed");
            // Leaves the loop instead of returning, so that tjDestroy below still runs.
            break;
        }
        benchmark::DoNotOptimize(pixels.get());
    }
    tjDestroy(tj);
    state.SetItemsProcessed(state.iterations() * W * H);
}

void BM_Decode_Png(benchmark::State& state)
{
    Setup& s = setup();
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[W * H * 4]);
    for (auto _ : state) {
        const std::vector<unsigned char> file = s.read("data/picture.png");
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
            state.SkipWithError("decode failed");
            break;
        }
        // Set between the two calls because the first one fills in the file's own format; the
        // second converts to whatever stands here.
        image.format = PNG_FORMAT_BGRA;
        png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

// A decoder and its loader counterpart must share a time unit, because the summary divides their
// adjusted times directly.
BENCHMARK(BM_Decode_Jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTexture_Jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Png)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTexture_Png)->Unit(benchmark::kMillisecond);

// Prints the usual table and keeps each benchmark's time per iteration for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Failed runs are not stored, so main finds no entry for them. If a name is reported more than
    // once, the last run counts.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered functions exactly, as they are the keys into the
    // reporter's times.
    const struct {
        const char* format;
        const char* bare;
        const char* renderer;
    } pairs[] = {{"JPEG", "BM_Decode_Jpeg", "BM_LoadTexture_Jpeg"}, {"PNG", "BM_Decode_Png", "BM_LoadTexture_Png"}};
    for (const auto& p : pairs) {
        const auto bare = reporter.times.find(p.bare);
        const auto ours = reporter.times.find(p.renderer);
        // A benchmark that was filtered out or skipped has no time, and its format then gets no
        // summary line. The last test guards the division.
        if (bare == reporter.times.end() || ours == reporter.times.end() || ours->second <= 0)
            continue;
        // These are times, not speeds, so the bare decoder goes on top: 4 ms bare against 5 ms
        // through the renderer gives 0.8, printed as 80% and "met".
        const double ratio = bare->second / ours->second;
        std::printf("%s: pr::loadTexture at %.0f%% of the bare decoder's speed (target 80%%): %s\n", p.format,
                    ratio * 100.0, ratio >= 0.8 ? "met" : "NOT met");
    }
    benchmark::Shutdown();
    return 0;
}
