/*
 * Drives the engine's main loop on a manual clock and checks the shared engine instance, its
 * states, log, focus and mode switches, the sound layer without its library, and window set-up. In
 * the loop tests System_Start calls frameThunk, which hands the frame number to the LoopScript
 * that the global pointer names; true ends the loop, false lets it go on to render. Clock reads
 * and explicit advances move the time, so frame lengths can be predicted to the millisecond. The
 * clock and the device choice outlive a single engine, so tests that change them put them back.
 */
#include "engine/GE_Impl.h"

#include "EngineTestSupport.h"
#include "compat/d3d8/RecordingDevice.h"
#include "compat/win32/SdlBridge.h"
#include "compat/win32/TestHooks.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

using enginetest::EngineRef;
namespace hooks = compat::win32::test;

// Every read of the loop's clock lets one millisecond pass, as a real clock does while the
// loop spins; Sleep moves the same manual clock on.
DWORD tickingClock()
{
    // The caller gets the time before the step, so two reads in a row differ by exactly 1 ms.
    DWORD now = timeGetTime();
    hooks::advanceClock(1);
    return now;
}

// The frame and render callbacks are plain functions: they forward to the running test.
struct LoopScript {
    std::function<bool(int)> frame;  // the frame number, from 1
    std::function<void()> render;
    int frames = 0;
    int renders = 0;
};
// Must point to a live script with a frame function whenever the loop runs, since frameThunk calls
// it unchecked. Nested-loop tests redirect it for the inner loop.
LoopScript* script = nullptr;

bool frameThunk()
{
    // The counter goes up before the call, so the first frame sees 1.
    return script->frame(++script->frames);
}

bool renderThunk()
{
    ++script->renders;
    // render is optional, and calling an empty std::function would throw.
    if (script->render)
        script->render();
    return false;
}

class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hooks::useManualClock(10000);
        hooks::resetInputState();
        // A made-up handle is enough to pass System_Start's window check; no real window stands
        // behind it.
        engine->hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7357));
        engine->clockSource = &tickingClock;
        // The reset comes after both the manual clock and the clock source are in place, so the
        // loop's starting time is taken from the clock that the test controls.
        engine->System_ResetClock();
        script = &loop;
        engine->System_SetFuncState(GE_FuncState::FrameCallback, &frameThunk);
        engine->System_SetFuncState(GE_FuncState::RenderCallback, &renderThunk);
    }
    void TearDown() override
    {
        // The handle is made up, so it is withdrawn before the fixture's engine reference goes
        // away. The script pointer is cleared because loop, the object it names, dies with the
        // fixture.
        engine->hwnd = nullptr;
        script = nullptr;
        hooks::useRealClock();
    }

    EngineRef engine;
    LoopScript loop;
};

TEST_F(FrameLoopTest, DeltaIsClampedAfterAStall)
{
    std::vector<float> deltas;
    // A callback that lets k ms pass makes the next frame k + 1 ms long (one more for the
    // clock read that starts it).
    const DWORD pauses[] = {250, 199, 0};
    loop.frame = [&](int n) {
        deltas.push_back(engine->Timer_GetFrameDelta());
        // Stopping at frame 4 also keeps n - 1 inside the three entries of pauses.
        if (n > 3)
            return true;
        hooks::advanceClock(pauses[n - 1]);
        return false;
    };
    EXPECT_TRUE(engine->System_Start());
    ASSERT_EQ(deltas.size(), 4u);
    EXPECT_FLOAT_EQ(deltas[0], 0.001f);
    EXPECT_FLOAT_EQ(deltas[1], 0.01f);   // 251 ms: a stall
    EXPECT_FLOAT_EQ(deltas[2], 0.2f);    // exactly 0.2 s stays
    EXPECT_FLOAT_EQ(deltas[3], 0.001f);  // never less than 1 ms between frames
    // The elapsed time adds up the corrected deltas, 0.212 s in all, and not the 0.453 s that
    // passed on the clock.
    EXPECT_FLOAT_EQ(engine->Timer_GetElapsed(), 0.001f + 0.01f + 0.2f + 0.001f);
}

TEST_F(FrameLoopTest, FixedPeriodSpacesFramesAndReplacesStalls)
{
    engine->System_SetIntState(GE_IntState::TargetFps, 60);
    // 1000 / 60 is cut to whole milliseconds, giving 16.
    EXPECT_EQ(engine->fixedPeriodMs, 16u);
    std::vector<float> deltas;
    std::vector<DWORD> starts;
    loop.frame = [&](int n) {
        deltas.push_back(engine->Timer_GetFrameDelta());
        starts.push_back(engine->lastFrameMs);
        if (n == 3)
            hooks::advanceClock(500);
        return n == 5;
    };
    engine->System_ResetClock();
    // 20 ms is more than one period, so the first frame is already due when the loop starts. Its
    // delta depends on this head start and isn't checked.
    hooks::advanceClock(20);
    engine->System_Start();
    ASSERT_EQ(deltas.size(), 5u);
    EXPECT_FLOAT_EQ(deltas[1], 0.016f);
    // lastFrameMs holds the start of the current frame, so the difference shows the real spacing
    // on the clock and not just the reported delta.
    EXPECT_EQ(starts[2] - starts[1], 16u);
    EXPECT_FLOAT_EQ(deltas[3], 0.016f);  // a stall counts as one period
    EXPECT_FLOAT_EQ(deltas[4], 0.016f);

    // Zero and negative rates all switch the fixed period off, so no rate of 0 reaches the
    // division.
    for (int fps : {0, -1, -5}) {
        engine->System_SetIntState(GE_IntState::TargetFps, fps);
        EXPECT_EQ(engine->fixedPeriodMs, 0u) << fps;
    }
}

TEST_F(FrameLoopTest, FramesPerSecondCountsTheLastFullSecond)
{
    std::vector<int> rates;
    loop.frame = [&](int n) {
        rates.push_back(engine->Timer_GetFrameRate());
        hooks::advanceClock(99);  // 100 ms frames
        return n == 12;
    };
    engine->System_Start();
    // The first frame starts 1 ms after the reset and the 10th at 901 ms, so no full second has
    // passed yet and the rate is still 0.
    EXPECT_EQ(rates[9], 0);
    EXPECT_EQ(rates[10], 10);  // the 11th frame starts 1001 ms after the window opened
}

TEST_F(FrameLoopTest, StoppingAtOnceSkipsRenderAndDropsInput)
{
    // The event is queued before the loop starts and no frame takes it out, so the empty queue
    // afterwards shows that the ending loop discarded it.
    engine->Input_QueueEvent(GE_InputEventType::KeyDown, 'A', 0, 0);
    loop.frame = [&](int) { return true; };
    EXPECT_TRUE(engine->System_Start());
    EXPECT_EQ(loop.frames, 1);
    EXPECT_EQ(loop.renders, 0);
    GE_InputEvent event;
    EXPECT_FALSE(engine->Input_PopEvent(&event));
    EXPECT_FALSE(engine->active);
    EXPECT_EQ(engine->runDepth, 0);
}

TEST_F(FrameLoopTest, NestedLoopReturnsToTheOuterOne)
{
    static LoopScript* outer = nullptr;
    static LoopScript inner;
    // A static object keeps its counters between runs of the test in one process, so it is emptied
    // first.
    inner = LoopScript{};
    outer = &loop;
    int depthInside = 0;
    bool activeAfterInner = false;
    inner.frame = [&](int n) {
        depthInside = engine->runDepth;
        return n == 3;
    };
    loop.frame = [&](int n) {
        if (n == 2) {
            // Both thunks reach their script through this one pointer. It must name the inner
            // script before the nested System_Start and the outer one again before frame 2
            // returns, or the outer loop would go on calling and counting the inner script.
            script = &inner;
            EXPECT_TRUE(engine->System_Start());
            script = outer;
            // Leaving the inner loop lowers the depth from 2 to 1 but keeps the engine active;
            // only the end of the outermost loop clears active.
            activeAfterInner = engine->active;
            EXPECT_EQ(engine->runDepth, 1);
        }
        return n == 4;
    };
    engine->System_Start();
    EXPECT_EQ(inner.frames, 3);
    EXPECT_EQ(depthInside, 2);
    EXPECT_TRUE(activeAfterInner);
    EXPECT_EQ(loop.frames, 4);
    EXPECT_EQ(engine->runDepth, 0);
    EXPECT_FALSE(engine->active);
}

TEST_F(FrameLoopTest, QuitInsideANestedLoopEndsEveryLoop)
{
    static LoopScript inner;
    inner = LoopScript{};
    static LoopScript* outer = nullptr;
    outer = &loop;
    inner.frame = [&](int) {
        PostQuitMessage(0);
        // The callback itself asks to go on, so only the quit message can end the inner loop.
        return false;
    };
    loop.frame = [&](int n) {
        if (n == 2) {
            script = &inner;
            engine->System_Start();
            script = outer;
        }
        // Frame 10 is just a backstop that lets the test finish and fail if the quit request
        // doesn't reach the outer loop.
        return n == 10;
    };
    EXPECT_TRUE(engine->System_Start());
    EXPECT_EQ(inner.frames, 1);
    EXPECT_EQ(loop.frames, 2);  // the outer loop ends right after the frame that nested

    // The request is used up: a new loop runs.
    loop.frames = 0;
    loop.frame = [&](int n) { return n == 2; };
    engine->System_Start();
    EXPECT_EQ(loop.frames, 2);
}

TEST_F(FrameLoopTest, DeferredModeSwitchHappensWhenTheDeadlinePasses)
{
    // The callback is a plain function pointer, so its lambda can't capture and has to count in a
    // static. The count is reset here because it survives repeated runs.
    static int switches = 0;
    switches = 0;
    engine->System_SetFuncState(GE_FuncState::AfterModeSwitchCallback, [] {
        ++switches;
        return true;
    });
    engine->modeSwitchDeadline = 0.05f;
    engine->restoreFullscreenPending = true;
    std::vector<bool> windowed;
    loop.frame = [&](int n) {
        windowed.push_back(engine->windowed);
        hooks::advanceClock(9);  // 10 ms frames
        return n == 10;
    };
    engine->System_Start();
    EXPECT_EQ(switches, 1);
    // The first frame adds 1 ms and each later one 10 ms, so elapsed time is 0.031 s at frame 4
    // and 0.091 s at frame 10, either side of the 0.05 s deadline. The exact frame of the switch
    // is left open.
    EXPECT_FALSE(windowed[3]);
    EXPECT_TRUE(windowed[9]);
    // -1 means that no switch is waiting, so the callback can't run again in later frames.
    EXPECT_EQ(engine->modeSwitchDeadline, -1.0f);
    EXPECT_FALSE(engine->restoreFullscreenPending);
}

TEST_F(FrameLoopTest, WithoutWindowOrFrameCallbackNothingRuns)
{
    engine->hwnd = nullptr;
    EXPECT_FALSE(engine->System_Start());
    EXPECT_STREQ(engine->System_GetErrorText(), "System_Start: System_Initiate wasn't called");
    // The window is checked before the callback, so the handle has to be back for the second error
    // to be reached. Neither refused start may leave the run depth raised.
    engine->hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7357));
    engine->System_SetFuncState(GE_FuncState::FrameCallback, nullptr);
    EXPECT_FALSE(engine->System_Start());
    EXPECT_STREQ(engine->System_GetErrorText(), "System_Start: No frame function defined");
    EXPECT_EQ(engine->runDepth, 0);
}

TEST(AdaptivePacing, DelayFollowsTheAverageWithoutDividingByZero)
{
    GE_PacingState state;
    EXPECT_EQ(gePacingDelay(0, &state, 0), 0u);
    // A long frame: the average jumps by 5 % and the delay covers it.
    state.average = 0;
    unsigned delay = gePacingDelay(20, &state, 0);
    EXPECT_FLOAT_EQ(state.average, 1.0f);
    EXPECT_EQ(delay, 1u);
    // Averages of a second and more leave nothing to stretch.
    for (float average : {1000.0f, 1500.0f, 40000.0f}) {
        // Feeding the average back as the frame time leaves it unchanged. Stretching as in the 30
        // ms case divides by 1 - remainder / 1000; at 1500 ms the remainder is 1000, which would
        // make that divisor zero. The bound allows 1 ms for truncation: 1000 - 16 - 1 = 983.
        state.average = average;
        EXPECT_GE(gePacingDelay(static_cast<unsigned>(average), &state, 16), static_cast<unsigned>(average) - 17);
    }
    // 30 ms: 1000 mod 30 = 10, so the period becomes trunc(30 / 0.99) = 30.
    state.average = 30;
    // The 0.99 is 1 - 10 / 1000, and 30 / 0.99 = 30.3 is cut to 30. The third argument then comes
    // off the period: 30 - 16 = 14.
    EXPECT_EQ(gePacingDelay(30, &state, 16), 14u);
}

// ---- singleton and states ------------------------------------------------------------------

TEST(EngineSingleton, SharedAndDestroyedByTheLastRelease)
{
    GE_Impl* first = GE_Acquire();
    GE_Impl* second = GE_Acquire();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(GE_ReferenceCount(), 2);
    // This leaves a mark on the first engine. A new one could land at the same address, so the
    // test tells them apart by the width being 800 again and not by the pointer.
    first->System_SetIntState(GE_IntState::ScreenWidth, 1024);
    second->Interface_Release();
    EXPECT_EQ(GE_ReferenceCount(), 1);
    first->Interface_Release();
    EXPECT_EQ(GE_ReferenceCount(), 0);

    GE_Impl* fresh = GE_Acquire();
    EXPECT_EQ(fresh->System_GetIntState(GE_IntState::ScreenWidth), 800);  // a new engine
    fresh->Interface_Release();
}

TEST(EngineSingleton, FailedAllocationCountsNoReference)
{
    // No reference is held here, so the next GE_Acquire has to allocate. The failure applies once:
    // the acquire after it succeeds, and the failed one leaves nothing to release.
    GE_FailNextAllocation();
    EXPECT_EQ(GE_Acquire(), nullptr);
    EXPECT_EQ(GE_ReferenceCount(), 0);
    GE_Impl* engine = GE_Acquire();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(GE_ReferenceCount(), 1);
    engine->Interface_Release();
    EXPECT_EQ(GE_ReferenceCount(), 0);
}

TEST(EngineStates, DefaultsAndAcceptedNumbers)
{
    EngineRef engine;
    EXPECT_FALSE(engine->System_GetBoolState(GE_BoolState::Windowed));
    EXPECT_TRUE(engine->System_GetBoolState(GE_BoolState::LinearFiltering));
    EXPECT_TRUE(engine->System_GetBoolState(GE_BoolState::SoundEnabled));
    EXPECT_TRUE(engine->System_GetBoolState(GE_BoolState::HideSystemCursor));
    EXPECT_EQ(engine->System_GetIntState(GE_IntState::ScreenHeight), 600);
    EXPECT_EQ(engine->System_GetIntState(GE_IntState::ColorDepth), 32);
    EXPECT_EQ(engine->System_GetIntState(GE_IntState::SampleRate), 44100);
    EXPECT_EQ(engine->System_GetIntState(GE_IntState::PowerStatus), -2);
    EXPECT_STREQ(engine->System_GetStringState(GE_StringState::WindowTitle), "GE");
    EXPECT_EQ(engine->System_GetStringState(GE_StringState::IniPath), nullptr);
    const char* base = engine->System_GetStringState(GE_StringState::BaseDirectory);
    ASSERT_NE(base, nullptr);
    // The closing slash matters because relative names are appended directly to the base
    // directory.
    EXPECT_EQ(base[std::strlen(base) - 1], '/');

    // Numbers outside the table change nothing.
    for (unsigned state : {0u, 7u, 8u, 30u, 50u, 53u, 54u, 1000u})
        engine->System_SetBoolState(state, true);
    EXPECT_FALSE(engine->System_GetBoolState(GE_BoolState::Windowed));
    EXPECT_FALSE(engine->System_GetBoolState(GE_BoolState::RunWhenInactive));
    EXPECT_FALSE(engine->System_GetBoolState(GE_BoolState::ClampTextures));
    EXPECT_FALSE(engine->System_GetBoolState(7));
    engine->System_SetIntState(25, 5);
    EXPECT_EQ(engine->System_GetIntState(GE_IntState::PowerStatus), -2);
    EXPECT_EQ(engine->System_GetIntState(99), 0);

    engine->System_SetBoolState(GE_BoolState::Windowed, true);
    EXPECT_TRUE(engine->System_GetBoolState(GE_BoolState::Windowed));
    engine->System_SetStringState(GE_StringState::WindowTitle, "Title");
    EXPECT_STREQ(engine->System_GetStringState(GE_StringState::WindowTitle), "Title");
}

TEST(EngineStates, PathsAreBuiltAndOverlongOnesRefused)
{
    EngineRef engine;
    engine->System_SetStringState(GE_StringState::BaseDirectory, "/game/");
    // The relative name is joined to the base directory when it is set, so the base has to be in
    // place first.
    engine->System_SetStringState(GE_StringState::IniPath, "app.ini");
    EXPECT_STREQ(engine->System_GetStringState(GE_StringState::IniPath), "/game/app.ini");

    const std::string longName(300, 'x');
    engine->System_SetStringState(GE_StringState::IniPath, longName.c_str());
    // A refused path leaves the previous value in force, so the engine never holds a shortened
    // one.
    EXPECT_STREQ(engine->System_GetStringState(GE_StringState::IniPath), "/game/app.ini");
    EXPECT_NE(std::string(engine->System_GetErrorText()).find("too long"), std::string::npos);
    engine->System_SetStringState(GE_StringState::BaseDirectory, ("/" + longName).c_str());
    EXPECT_STREQ(engine->System_GetStringState(GE_StringState::BaseDirectory), "/game/");

    // Null means different things here: it clears the INI path but leaves the base directory as it
    // was, since paths always need one.
    engine->System_SetStringState(GE_StringState::IniPath, nullptr);
    EXPECT_EQ(engine->System_GetStringState(GE_StringState::IniPath), nullptr);
    engine->System_SetStringState(GE_StringState::BaseDirectory, nullptr);
    EXPECT_STREQ(engine->System_GetStringState(GE_StringState::BaseDirectory), "/game/");
    // A log path that cannot be created stays empty; nothing is written without one.
    engine->System_SetStringState(GE_StringState::LogPath, "/nonexistent-folder/engine.log");
    EXPECT_EQ(engine->System_GetStringState(GE_StringState::LogPath), nullptr);
}

TEST(EngineLog, WrittenOnlyWithALogPath)
{
    enginetest::TempFolder folder;
    EngineRef engine;
    engine->System_WriteLog("dropped %d", 1);
    const std::string path = folder.file("engine.log");
    engine->System_SetStringState(GE_StringState::LogPath, path.c_str());
    ASSERT_STREQ(engine->System_GetStringState(GE_StringState::LogPath), path.c_str());
    engine->System_WriteLog("line %d", 2);
    engine->System_ReportError("Can't load resource: a%s");
    // The engine is still alive while the file is read back, so each line must have reached the
    // file by the time its call returned.
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "line 2\nCan't load resource: a%s\n");
}

TEST(EngineErrors, ReportedTextIsNeverAFormat)
{
    EngineRef engine;
    // As a format, %s and %n would read and write through arguments that don't exist, so the text
    // has to be stored literally.
    engine->System_ReportError("100% %s %n done");
    EXPECT_STREQ(engine->System_GetErrorText(), "100% %s %n done");
}

TEST(EngineFocus, CallbacksAnswerForTheChange)
{
    EngineRef engine;
    static int gained = 0, lost = 0;
    gained = lost = 0;
    engine->System_SetFuncState(GE_FuncState::FocusGainedCallback, [] { return ++gained > 0; });
    engine->System_SetFuncState(GE_FuncState::FocusLostCallback, [] {
        ++lost;
        return false;
    });
    EXPECT_TRUE(engine->System_OnFocusChange(true));
    EXPECT_TRUE(engine->active);
    // The return value passes on the callback's answer, but active follows the focus change even
    // when that answer is false.
    EXPECT_FALSE(engine->System_OnFocusChange(false));
    EXPECT_FALSE(engine->active);
    EXPECT_EQ(gained, 1);
    EXPECT_EQ(lost, 1);
}

TEST(EngineModeSwitch, RefusedByTheCallbackOrSilentlyByAnOpenScene)
{
    EngineRef engine;
    static bool allow = false;
    static int after = 0;
    after = 0;
    engine->System_SetFuncState(GE_FuncState::BeforeModeSwitchCallback, [] { return allow; });
    engine->System_SetFuncState(GE_FuncState::AfterModeSwitchCallback, [] { return ++after > 0; });
    allow = false;
    // A refusal stops the switch before anything changes: the flag stays and the second callback
    // isn't called.
    EXPECT_FALSE(engine->System_ToggleWindowed());
    EXPECT_FALSE(engine->windowed);
    EXPECT_EQ(after, 0);

    allow = true;
    EXPECT_TRUE(engine->System_ToggleWindowed());
    EXPECT_TRUE(engine->windowed);
    EXPECT_EQ(after, 1);

    // While a scene is open the flag stays, but the switch still counts as done.
    GE_Vertex fakeScene[4];
    // A non-null vertexArray is what marks a scene as open, so any array will do.
    engine->vertexArray = fakeScene;
    EXPECT_TRUE(engine->System_ToggleWindowed());
    EXPECT_TRUE(engine->windowed);
    EXPECT_EQ(after, 2);
    // fakeScene is destroyed before the engine reference, so the pointer must not outlive it.
    engine->vertexArray = nullptr;
}

TEST(EngineSound, DormantLayerAnswersEmptyValues)
{
    EngineRef engine;
    engine->hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7357));
    // Sound is on by default, so it is turned off first to make the next call a real change.
    engine->System_SetBoolState(GE_BoolState::SoundEnabled, false);
    engine->System_SetBoolState(GE_BoolState::SoundEnabled, true);  // tries the library
    EXPECT_EQ(engine->soundLibrary, nullptr);
    EXPECT_STREQ(engine->System_GetErrorText(), "Can't load BASS.DLL");
    engine->hwnd = nullptr;

    // With no library loaded, loading and playing answer handle 0, numeric queries answer -1 and
    // yes-or-no queries answer false. Callers can use the sound methods without first asking
    // whether sound works.
    EXPECT_EQ(engine->Effect_Load("a.wav"), 0u);
    EXPECT_EQ(engine->Effect_PlayEx(1, 50, 0, 1.0f, true), 0u);
    EXPECT_EQ(engine->Music_Load("a.mod"), 0u);
    EXPECT_EQ(engine->Music_Play(1, true), 0u);
    EXPECT_EQ(engine->Music_GetAmplification(1), -1);
    EXPECT_EQ(engine->Music_GetLength(1), -1);
    int order = 0, row = 0;
    EXPECT_FALSE(engine->Music_GetPos(1, &order, &row));
    // order started at 0, so -1 shows that the failed call still wrote its output.
    EXPECT_EQ(order, -1);
    EXPECT_EQ(engine->Music_GetInstrVolume(1, 0), -1);
    EXPECT_EQ(engine->Music_GetChannelVolume(1, 0), -1);
    EXPECT_EQ(engine->Stream_Load("a.ogg"), 0u);
    EXPECT_EQ(engine->Stream_Play(1, false), 0u);
    EXPECT_FALSE(engine->Channel_IsPlaying(1));
    EXPECT_FALSE(engine->Channel_IsSliding(1));
    EXPECT_EQ(engine->Channel_GetLength(1), -1.0f);
    EXPECT_EQ(engine->Channel_GetPos(1), -1.0f);
    engine->Channel_StopAll();
}

}  // namespace

namespace {

// A window of the layer whose procedure feeds the engine and follows its activation.
LRESULT testWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A window procedure has no object of its own, so it takes a reference to the shared engine
    // for each message. Both branches meet at the single release; a missed one would keep the
    // engine alive for good.
    GE_Impl* engine = GE_Acquire();
    LRESULT result;
    if (message == WM_ACTIVATE) {
        // The low word of wParam holds the activation state; the high word tells whether the
        // window is minimized and has to be masked out.
        engine->System_OnFocusChange(LOWORD(wParam) != WA_INACTIVE);
        result = 0;
    } else {
        result = engine->System_HandleMessage(hwnd, message, wParam, lParam);
    }
    engine->Interface_Release();
    return result;
}

TEST_F(FrameLoopTest, InputQueuedWhileInactiveIsDropped)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &testWindowProc;
    wc.lpszClassName = "EngineLoopTest";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "EngineLoopTest", "test", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    engine->hwnd = window;
    // The engine must be active when the loop starts, so that the later loss of focus is a real
    // change.
    hooks::injectWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
    SDL_Window* sdl = compat::win32::sdlWindow(window);
    ASSERT_NE(sdl, nullptr);
    const Uint32 windowId = SDL_GetWindowID(sdl);

    std::thread later;
    std::vector<int> typesInFrame2;
    loop.frame = [&](int n) {
        if (n == 1) {
            // The player leaves the window, moves the mouse over it while it is inactive, and
            // comes back a moment later.
            hooks::injectWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
            hooks::injectMouseMotion(window, 20, 30);
            // No frame runs while the engine is inactive, so the return of focus has to come from
            // outside the loop. The thread sleeps in real time, which the manual clock doesn't
            // touch, and takes only the window id by value; SDL_PushEvent may be called from any
            // thread.
            later = std::thread([windowId] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                SDL_Event e{};
                e.type = SDL_WINDOWEVENT;
                e.window.windowID = windowId;
                e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
                SDL_PushEvent(&e);
            });
            return false;
        }
        GE_InputEvent event;
        while (engine->Input_PopEvent(&event))
            typesInFrame2.push_back(event.type);
        return true;
    };
    engine->System_Start();
    // Destroying a std::thread that is still joinable ends the program, so it is joined before
    // leaving the test.
    later.join();
    EXPECT_EQ(loop.frames, 2);
    EXPECT_TRUE(typesInFrame2.empty());
    float x = 0, y = 0;
    engine->Input_GetMouseXY(&x, &y);
    EXPECT_EQ(x, 20.0f);  // the position itself is kept
    // The engine lets go of the window before it is destroyed, and the class is unregistered last
    // because Windows refuses that while one of its windows exists.
    engine->hwnd = nullptr;
    DestroyWindow(window);
    UnregisterClassA("EngineLoopTest", nullptr);
}

}  // namespace

namespace {

TEST(EngineInitiate, OwnWindowSetUpFeedsTheQueueThroughTheEngineProcedure)
{
    hooks::resetInputState();
    // The recording device stands in for the OpenGL one here; the choice has to be made before
    // System_Initiate creates the device.
    compat::d3d8::selectRecordingDevice(true);
    {
        // The sound layer is wanted by default and cannot start here: the set-up fails whole.
        EngineRef engine;
        engine->windowed = true;
        EXPECT_FALSE(engine->System_Initiate());
        EXPECT_STREQ(engine->System_GetErrorText(), "Can't load BASS.DLL");
        // A failed set-up leaves neither a window nor a device behind. The inner scope then drops
        // this engine, so the second attempt starts from default states.
        EXPECT_EQ(engine->hwnd, nullptr);
        EXPECT_EQ(engine->device, nullptr);
    }
    hooks::resetInputState();
    EngineRef engine;
    engine->windowed = true;
    engine->System_SetBoolState(GE_BoolState::SoundEnabled, false);
    engine->System_SetStringState(GE_StringState::WindowTitle, "Engine test");
    ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorText();
    ASSERT_NE(engine->hwnd, nullptr);
    ASSERT_NE(engine->device, nullptr);
    EXPECT_EQ(engine->System_GetHwndState(GE_HwndState::MainWindow), engine->hwnd);
    EXPECT_EQ(engine->windowedStyle, static_cast<DWORD>(WS_POPUP | WS_SYSMENU | WS_BORDER | WS_DLGFRAME | WS_MINIMIZEBOX | WS_VISIBLE));

    static std::vector<GE_InputEvent> seen;
    static int frames = 0;
    seen.clear();
    frames = 0;
    // Both key events are injected before the loop starts and must still reach a frame. Unlike the
    // event left over when a loop ends, they may not be thrown away.
    hooks::injectKey(engine->hwnd, SDL_SCANCODE_G, true);
    hooks::injectKey(engine->hwnd, SDL_SCANCODE_G, false);
    engine->System_SetFuncState(GE_FuncState::FrameCallback, [] {
        GE_Impl* e = GE_Acquire();
        GE_InputEvent event;
        while (e->Input_PopEvent(&event))
            seen.push_back(event);
        e->Interface_Release();
        return ++frames == 2;
    });
    engine->System_Start();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, GE_InputEventType::KeyDown);
    EXPECT_EQ(seen[0].key, 'G');
    // key is the virtual-key code, which is the capital letter whatever the shift state, while chr
    // is the character typed, lower case without shift.
    EXPECT_EQ(seen[0].chr, 'g');
    EXPECT_EQ(seen[1].type, GE_InputEventType::KeyUp);
    compat::d3d8::selectRecordingDevice(false);
}

}  // namespace
