// Timed runs of the program: frames per second of a Lua-built scene of 10,000 sprite elements
// (1,000 animated) over 300 frames, and the time from the program's start to its first
// presented frame (the start of the second update, which follows the first frame's present).
//
// The program runs in a temporary game folder with the demo's textures and the benchmark's own
// main.lua, under SDL's offscreen driver (no display, so no vertical sync to wait for).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Timings {
    bool ok = false;
    // Seconds from the start of the process to the line "FRAME n".
    std::map<int, double> frameAt;
};

fs::path makeGameFolder()
{
    char pattern[] = "/tmp/halvex-bench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    const fs::path game = root / "game";
    fs::create_directories(game / "data" / "scripts");
    fs::copy_file(HALVEX_EXE, game / "halvex");
    fs::permissions(game / "halvex", fs::perms::owner_all, fs::perm_options::add);
    for (const char* folder : {"fonts", "textures"})
        fs::copy(fs::path(HALVEX_DEMO_DIR) / "data" / folder, game / "data" / folder, fs::copy_options::recursive);
    fs::copy_file(HALVEX_BENCH_SCRIPT, game / "data" / "scripts" / "main.lua");
    std::ofstream(game / "play.url") << "[InternetShortcut]\r\n";
    std::ofstream(game / "app.ini") << "[SYSTEM]\r\nWindowed=1\r\n";
    fs::create_directories(root / "home");
    return root;
}

Timings runOnce(const fs::path& root, const std::vector<std::string>& args)
{
    Timings t;
    int fds[2];
    if (pipe(fds) != 0)
        return t;
    const Clock::time_point started = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string home = (root / "home").string();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("HALVEX_HEADLESS", "1", 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        dup2(fds[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(fds[0]);
        const std::string exe = (root / "game" / "halvex").string();
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    FILE* in = fdopen(fds[0], "r");
    char line[256];
    while (in && fgets(line, sizeof line, in)) {
        int n = 0;
        if (std::sscanf(line, "FRAME %d", &n) == 1)
            t.frameAt[n] = std::chrono::duration<double>(Clock::now() - started).count();
    }
    if (in)
        fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    t.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return t;
}

// Runs the program once per iteration; the counters are the averages over the iterations.
void measure(benchmark::State& state, const std::vector<std::string>& args, bool frames)
{
    const fs::path root = makeGameFolder();
    double firstFrame = 0, fps = 0;
    for (auto _ : state) {
        const Timings t = runOnce(root, args);
        if (!t.ok || !t.frameAt.count(1) || !t.frameAt.count(2) || !t.frameAt.count(301)) {
            state.SkipWithError("the program did not run its frames");
            break;
        }
        firstFrame += t.frameAt.at(2) * 1000.0;
        fps += 300.0 / (t.frameAt.at(301) - t.frameAt.at(1));
    }
    fs::remove_all(root);
    state.counters["first_frame_ms"] = benchmark::Counter(firstFrame, benchmark::Counter::kAvgIterations);
    if (frames)
        state.counters["fps"] = benchmark::Counter(fps, benchmark::Counter::kAvgIterations);
}

void BM_SpriteSceneFrames(benchmark::State& state)
{
    measure(state, {}, true);
}

// The empty scene: what the start-up itself costs.
void BM_StartToFirstFrame(benchmark::State& state)
{
    measure(state, {"-l", "empty"}, false);
}

}  // namespace

BENCHMARK(BM_SpriteSceneFrames)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
