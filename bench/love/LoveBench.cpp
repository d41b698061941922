// Side by side with another engine: the same scene of N rotating 32 x 32 alpha-blended sprites at
// 1024 x 768 (vsync off, 300 frames timed after 10 warm-up frames), run in this program and in
// `love`, alternating, three times each at 1,000, 10,000 and 50,000 sprites under the offscreen
// video driver. Prints the frames per second of each run, each pair's ratio and their median; the
// same for the time from the start to the first presented frame (an empty scene); and the floor:
// the same quads drawn by the engine alone from C++, with no scene, script or element work, which
// is what the software rasteriser needs for our programs, with love run beside it again to show
// how far above love the floor itself is. On a shared machine frame rates follow
// the load; the processor time per frame of each run is printed beside them as a steadier
// measure.
//
// Usage: love_bench [sizes...]   (default 1000 10000 50000)
//        love_bench --floor N    (internal: the floor run, in its own process)

#include "engine/GE_Impl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWarmup = 10;
constexpr int kTimed = 300;
constexpr int kRepeats = 3;

struct Run {
    bool ok = false;
    std::map<int, double> frameAt;  // seconds from the process start to the line "FRAME n"
    double cpuSeconds = 0;          // user and system time of the whole run, all threads

    double fps() const { return kTimed / (frameAt.at(kWarmup + kTimed + 1) - frameAt.at(kWarmup + 1)); }
    double firstFrameMs() const { return frameAt.at(2) * 1000.0; }
    // Processor time per frame over the whole run: what a frame costs, whatever else the
    // machine is doing meanwhile.
    double cpuMsPerFrame() const { return cpuSeconds * 1000.0 / (kWarmup + kTimed + 1); }
    bool complete() const
    {
        return ok && frameAt.count(2) && frameAt.count(kWarmup + 1) && frameAt.count(kWarmup + kTimed + 1);
    }
};

struct Folders {
    fs::path root, game, love, home;
};

Folders makeFolders()
{
    char pattern[] = "/tmp/halvex-love-bench-XXXXXX";
    Folders f;
    f.root = mkdtemp(pattern);
    f.game = f.root / "game";
    f.love = f.root / "love";
    f.home = f.root / "home";
    const fs::path data = HALVEX_LOVE_BENCH_DATA;
    fs::create_directories(f.game / "data" / "scripts");
    fs::create_directories(f.game / "data" / "textures");
    fs::copy_file(HALVEX_EXE, f.game / "halvex");
    fs::permissions(f.game / "halvex", fs::perms::owner_all, fs::perm_options::add);
    fs::copy(fs::path(HALVEX_DEMO_DIR) / "data" / "fonts", f.game / "data" / "fonts", fs::copy_options::recursive);
    fs::copy_file(data / "halvex" / "main.lua", f.game / "data" / "scripts" / "main.lua");
    fs::copy_file(data / "sprite.png", f.game / "data" / "textures" / "sprite.png");
    std::ofstream(f.game / "play.url") << "[InternetShortcut]\r\n";
    std::ofstream(f.game / "app.ini") << "[SYSTEM]\r\nWindowed=1\r\n";
    fs::create_directories(f.love);
    for (const char* name : {"main.lua", "conf.lua"})
        fs::copy_file(data / "love" / name, f.love / name);
    fs::copy_file(data / "sprite.png", f.love / "sprite.png");
    fs::create_directories(f.home);
    return f;
}

Run runProcess(const Folders& f, const std::vector<std::string>& args)
{
    Run r;
    int fds[2];
    if (pipe(fds) != 0)
        return r;
    const Clock::time_point started = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string home = f.home.string();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("HALVEX_HEADLESS", "1", 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        dup2(fds[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(fds[0]);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    FILE* in = fdopen(fds[0], "r");
    char line[256];
    while (in && fgets(line, sizeof line, in)) {
        int n = 0;
        if (std::sscanf(line, "FRAME %d", &n) == 1)
            r.frameAt[n] = std::chrono::duration<double>(Clock::now() - started).count();
    }
    if (in)
        fclose(in);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                   usage.ru_stime.tv_usec / 1e6;
    return r;
}

Run runOurs(const Folders& f, int count)
{
    return runProcess(f, {(f.game / "halvex").string(), "-l", std::to_string(count)});
}

Run runLove(const Folders& f, int count)
{
    return runProcess(f, {"love", f.love.string(), std::to_string(count)});
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The floor: the engine alone draws the scene's quads, turned as the scripts turn them, with the
// same sprite, blend and device states as the program's sprites.
int floorRun(int count)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GE_Impl* engine = GE_Acquire();
    engine->windowed = true;
    engine->System_SetBoolState(GE_BoolState::SoundEnabled, false);
    engine->System_SetIntState(GE_IntState::ScreenWidth, 1024);
    engine->System_SetIntState(GE_IntState::ScreenHeight, 768);
    if (!engine->System_Initiate()) {
        std::fprintf(stderr, "floor: %s\n", engine->System_GetErrorText());
        return 1;
    }
    const std::string sprite = (fs::path(HALVEX_LOVE_BENCH_DATA) / "sprite.png").string();
    IDirect3DTexture8* texture = engine->Texture_LoadFile(sprite.c_str());
    if (!texture) {
        std::fprintf(stderr, "floor: cannot load %s\n", sprite.c_str());
        return 1;
    }
    std::vector<float> xs(count), ys(count);
    long long seed = 12345;
    auto next = [&] { return seed = seed * 16807 % 2147483647; };
    for (int i = 0; i < count; ++i) {
        xs[i] = static_cast<float>(next() % 1024);
        ys[i] = static_cast<float>(next() % 768);
    }
    GE_Quad q;
    q.texture = texture;
    q.blend = GE_BlendFlags::AlphaBlend;
    const float cx[4] = {-16, 16, 16, -16}, cy[4] = {-16, -16, 16, 16};
    const float tx[4] = {0, 1, 1, 0}, ty[4] = {0, 0, 1, 1};
    for (int frame = 1; frame <= kWarmup + kTimed + 1; ++frame) {
        if (frame <= 2 || frame == kWarmup + 1 || frame == kWarmup + kTimed + 1) {
            std::printf("FRAME %d\n", frame);
            std::fflush(stdout);
        }
        if (!engine->Gfx_BeginScene())
            return 1;
        engine->Gfx_ClearTarget(0xFF000000);
        const double base = frame * 0.02;
        for (int i = 0; i < count; ++i) {
            const double a = base + (i + 1) * 0.001;
            const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
            for (int k = 0; k < 4; ++k)
                q.v[k] = GE_Vertex{xs[i] + cx[k] * c - cy[k] * s, ys[i] + cx[k] * s + cy[k] * c, 0.5f, 0xFFFFFFFFu,
                                   tx[k], ty[k], 0, 0};
            engine->Gfx_SubmitQuad(&q);
        }
        engine->Gfx_FinishScene();
    }
    engine->Texture_Release(texture);
    engine->System_Finish();
    engine->Interface_Release();
    return 0;
}

Run runFloor(const Folders& f, int count)
{
    return runProcess(f, {fs::read_symlink("/proc/self/exe").string(), "--floor", std::to_string(count)});
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--floor") == 0)
        return floorRun(std::atoi(argv[2]));
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1000, 10000, 50000};

    const Folders f = makeFolders();
    int failures = 0;
    auto check = [&](const Run& r, const char* who, int count) {
        if (r.complete())
            return true;
        std::printf("  %s did not run its frames at %d sprites\n", who, count);
        ++failures;
        return false;
    };

    std::printf("Frames per second, %d frames after %d warm-up, 1024 x 768, offscreen (ours / love)\n", kTimed,
                kWarmup);
    for (int count : sizes) {
        std::vector<double> ratios, cpuRatios;
        std::printf("%6d sprites:", count);
        for (int rep = 0; rep < kRepeats; ++rep) {
            const Run ours = runOurs(f, count);
            const Run love = runLove(f, count);
            if (!check(ours, "halvex", count) || !check(love, "love", count))
                continue;
            ratios.push_back(ours.fps() / love.fps());
            cpuRatios.push_back(love.cpuMsPerFrame() / ours.cpuMsPerFrame());
            std::printf("  %.1f / %.1f = %.2f", ours.fps(), love.fps(), ratios.back());
            std::fflush(stdout);
        }
        if (!ratios.empty())
            std::printf("   median %.2f\n%6s  cpu ms per frame, love's over ours: median %.2f", median(ratios), "",
                        median(cpuRatios));
        std::printf("\n");
    }

    std::printf("Start to first presented frame, empty scene, ms (ours / love)\n");
    {
        std::vector<double> ratios;
        std::printf("       start:");
        for (int rep = 0; rep < kRepeats; ++rep) {
            const Run ours = runOurs(f, 0);
            const Run love = runLove(f, 0);
            if (!check(ours, "halvex", 0) || !check(love, "love", 0))
                continue;
            ratios.push_back(ours.firstFrameMs() / love.firstFrameMs());
            std::printf("  %.0f / %.0f = %.2f", ours.firstFrameMs(), love.firstFrameMs(), ratios.back());
            std::fflush(stdout);
        }
        if (!ratios.empty())
            std::printf("   median %.2f", median(ratios));
        std::printf("\n");
    }

    std::printf("Floor: the engine alone draws the same quads (no scene, script or element work)\n");
    for (int count : sizes) {
        std::vector<double> shares, cpuShares, ceilings;
        std::printf("%6d sprites:", count);
        for (int rep = 0; rep < kRepeats; ++rep) {
            const Run floor = runFloor(f, count);
            const Run ours = runOurs(f, count);
            const Run love = runLove(f, count);
            if (!check(floor, "floor", count) || !check(ours, "halvex", count) || !check(love, "love", count))
                continue;
            // Our frame time over the floor's: 1.00 means the rasteriser alone sets the pace.
            shares.push_back(floor.fps() / ours.fps());
            cpuShares.push_back(floor.cpuMsPerFrame() / ours.cpuMsPerFrame());
            // The floor over love: the most any scene and script work could reach against it.
            ceilings.push_back(floor.fps() / love.fps());
            std::printf("  floor %.1f fps, ours %.1f fps: %.2f x floor time", floor.fps(), ours.fps(), shares.back());
            std::fflush(stdout);
        }
        if (!shares.empty())
            std::printf("   median %.2f\n%6s  floor's share of our cpu time per frame: median %.2f\n%6s  floor / love "
                        "(the fps ratio's ceiling): median %.2f",
                        median(shares), "", median(cpuShares), "", median(ceilings));
        std::printf("\n");
    }
    fs::remove_all(f.root);
    return failures ? 1 : 0;
}
