/*
 * Checks the application's event routing, hover and mouse tracking, cursor modes, start-up, mode
 * switches and shutdown. ApplicationTest builds the application without init and feeds events
 * straight to handleEvent. ApplicationStartTest runs init on the recording Direct3D device inside
 * a temporary game folder. Probe elements and TestApp append their handler calls to one shared
 * list, so a test can compare the order across objects. Both fixtures delete the application in
 * TearDown and check that the global pointer is cleared, so a test that deletes it earlier must
 * set app to null.
 */
#include "framework/app/Application.h"

#include "LogCapture.h"
#include "compat/d3d8/RecordingDevice.h"
#include "compat/win32/TestHooks.h"
#include "engine/GE_Impl.h"
#include "framework/app/Console.h"
#include "framework/app/Cursor.h"
#include "framework/app/InputEvent.h"
#include "framework/app/Invocation.h"
#include "framework/app/Localization.h"
#include "framework/app/ScriptHost.h"
#include "platform/AutoreleasePool.h"
#include "platform/FileSystem.h"
#include "platform/LogRecord.h"
#include "render/Animation.h"
#include "render/RenderContext.h"
#include "render/Renderer.h"
#include "render/ResourceCache.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace hooks = compat::win32::test;

// Shared by the probes and TestApp; each fixture empties it in SetUp.
std::vector<std::string> calls;

// An element that is hit inside its rectangle and writes every handler call it gets.
class Probe : public wf::Element {
public:
    Probe(const std::string& label, float x, float y, float w, float h) : label(label), x0(x), y0(y), x1(x + w), y1(y + h) {}
    // Reports through a flag outside the object, because a deleted probe can no longer be asked.
    ~Probe() override
    {
        if (destroyed)
            *destroyed = true;
    }

    // Left and top edges belong to the rectangle, right and bottom do not: a probe at 0 with width
    // 50 is hit at 0 but not at 50.
    bool testPoint(ph::Vector<float> p) const override { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
    bool mouseDown(const wf::InputEvent& e) override { return note("down", e); }
    bool mouseUp(const wf::InputEvent& e) override { return note("up", e); }
    bool rightMouseUp(const wf::InputEvent& e) override { return note("rightUp", e); }
    bool mouseMoved(const wf::InputEvent& e) override { return note("moved", e); }
    bool mouseEntered(const wf::InputEvent& e) override { return note("entered", e); }
    bool mouseExited(const wf::InputEvent& e) override { return note("exited", e); }
    bool keyDown(const wf::InputEvent& e) override { return note("key", e); }

    std::string label;
    float x0, y0, x1, y1;
    // What the handlers return. False lets the event go on to the next responder.
    bool handles = false;
    bool* destroyed = nullptr;
    std::function<void(const wf::InputEvent&)> onCall;

private:
    // The call is recorded before onCall runs, so it is in the list even when onCall throws or
    // releases objects.
    bool note(const char* what, const wf::InputEvent& e)
    {
        calls.push_back(label + " " + what);
        if (onCall)
            onCall(e);
        return handles;
    }
};

class TestApp : public wf::Application {
public:
    bool mouseDown(const wf::InputEvent&) override
    {
        calls.push_back("app down");
        return false;
    }
    // Passes the key on to the real handler, which the console toggle depends on.
    bool keyDown(const wf::InputEvent& e) override
    {
        calls.push_back("app key " + std::to_string(e.key));
        return wf::Application::keyDown(e);
    }
    // Runs the real update first, so the frame that ends the loop is a complete one. With
    // stopAfter at 0 the base result is returned unchanged.
    bool update(float dt) override
    {
        ++updates;
        const bool base = wf::Application::update(dt);
        return stopAfter > 0 && updates >= stopAfter ? false : base;
    }
    // Collects the text instead of opening a message box, which would block the run.
    void DisplayMessage(const ph::string& caption, const ph::string& text) override
    {
        messages.push_back(caption + "|" + text);
    }

    int updates = 0;
    int stopAfter = 0;
    std::vector<std::string> messages;
};

wf::InputEvent event(int type, float x = 0, float y = 0, int key = 0, int chr = 0)
{
    return wf::InputEvent(type, x, y, key, chr, 0, 0);
}

std::string makeTempDir()
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/halvex-app-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

// A file that cannot be opened gives an empty string, so a search in it finds nothing.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The application without start-up: routing, cursor modes and shutdown.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        wf::ScriptHost::instance().open();
        // Counted before the application takes its reference, so that TearDown can tell whether it
        // was given back.
        engineRefsBefore = GE_ReferenceCount();
        app = new TestApp();
        ASSERT_NE(app->engine, nullptr);
        // One console object serves the whole program, so what an earlier test left shown, running
        // or printed is reset. The key responder is worked out again afterwards, because it
        // depends on the console.
        wf::Console* console = wf::Console::instance();
        console->Hide();
        console->Stop();
        console->outputLines.clear();
        app->updateKeyResponder();
    }
    void TearDown() override
    {
        delete app;
        EXPECT_EQ(wf::application, nullptr);
        EXPECT_EQ(GE_ReferenceCount(), engineRefsBefore);
    }

    // Puts the engine's mouse at (x, y) and routes a move there.
    void moveTo(float x, float y)
    {
        // The engine's mouse is set as well as the event, since the frame update tracks the hover
        // from the engine's position.
        app->engine->mouseX = x;
        app->engine->mouseY = y;
        wf::InputEvent move = event(wf::InputEvent::MouseMove, x, y);
        app->handleEvent(app->runLoop.get(), &move);
    }
    void send(int type, int key = 0, int chr = 0)
    {
        // Uses the application's last mouse position, so the event does not move the mouse.
        wf::InputEvent e = event(type, app->mouseX, app->mouseY, key, chr);
        app->handleEvent(app->runLoop.get(), &e);
    }
    Probe* addProbe(wf::CompositeObject* parent, const std::string& label, float x, float y, float w, float h)
    {
        Probe* probe = new Probe(label, x, y, w, h);
        parent->Add(probe);
        // Add took a reference of its own, so the parent is now the owner. The returned pointer is
        // borrowed and lasts as long as the parent keeps the element.
        probe->Release();
        return probe;
    }

    TestApp* app = nullptr;
    int engineRefsBefore = 0;
    wftest::LogCapture log;
};

TEST_F(ApplicationTest, ConstructionSetsTheFieldsAndTheGlobal)
{
    EXPECT_EQ(wf::application, app);
    // Compares the whole value, so an extra flag set by the constructor would fail too.
    EXPECT_EQ(app->appFlags, wf::Application::CursorVisible | wf::Application::WindowActive);
    EXPECT_EQ(app->cursorDisplayMode, 2);
    EXPECT_EQ(app->trackedButton, -1);
    EXPECT_EQ(app->iniFileName, "app.ini");
    // The cast makes both sides the address of the same base part, which may differ from the
    // object's own address.
    EXPECT_EQ(app->runLoop->delegate, static_cast<wf::RunLoopDelegate*>(app));
    EXPECT_EQ(app->width, 800);
    EXPECT_EQ(app->name, "Application");
    EXPECT_EQ(GE_ReferenceCount(), engineRefsBefore + 1);
}

TEST_F(ApplicationTest, AnUnhandledClickWalksTheChainToTheApplication)
{
    Probe* parent = addProbe(app, "parent", 0, 0, 100, 100);
    Probe* child = addProbe(parent, "child", 10, 10, 20, 20);
    // The links are set by hand: child, then parent, then application.
    parent->nextResponder = app->asResponder();
    child->nextResponder = parent;

    moveTo(15, 15);
    // The point (15, 15) lies in both rectangles, and the innermost element wins.
    ASSERT_EQ(app->getHoveredElement(), child);
    calls.clear();
    send(wf::InputEvent::MouseDown);
    EXPECT_EQ(calls, (std::vector<std::string>{"child down", "parent down", "app down"}));

    calls.clear();
    // A handler that returns true ends the walk, so neither the parent nor the application sees
    // the release.
    child->handles = true;
    send(wf::InputEvent::MouseUp);
    EXPECT_EQ(calls, (std::vector<std::string>{"child up"}));
}

TEST_F(ApplicationTest, MovingOntoAnElementEntersItAndMovingOverItMovesIt)
{
    Probe* a = addProbe(app, "a", 0, 0, 50, 50);
    Probe* b = addProbe(app, "b", 100, 0, 50, 50);
    // The move that enters an element sends it entered alone; moved starts with the next one.
    moveTo(10, 10);
    EXPECT_EQ(calls, (std::vector<std::string>{"a entered"}));
    moveTo(12, 12);
    EXPECT_EQ(calls, (std::vector<std::string>{"a entered", "a moved"}));
    calls.clear();
    // The old element is left before the new one is entered, so the two are not hovered at the
    // same time.
    moveTo(110, 10);
    EXPECT_EQ(calls, (std::vector<std::string>{"a exited", "b entered"}));
    calls.clear();
    moveTo(300, 300);
    EXPECT_EQ(calls, (std::vector<std::string>{"b exited"}));
    EXPECT_EQ(app->getHoveredElement(), nullptr);

    // The frame update does the same hover tracking from the engine's mouse position.
    calls.clear();
    app->engine->mouseX = 20;
    app->engine->mouseY = 20;
    // No event is sent here. The engine's position alone makes the element hovered.
    app->runLoopUpdate(app->runLoop.get(), 0.01f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a entered"}));
    EXPECT_EQ(app->getHoveredElement(), a);
    (void)b;
}

TEST_F(ApplicationTest, TheGraveKeyTogglesTheConsoleAndTheKeyResponder)
{
    wf::Console* console = wf::Console::instance();
    // With the console hidden the key reaches the application, whose handler shows the console and
    // makes it the key responder.
    send(wf::InputEvent::KeyDown, VK_OEM_3, '`');
    EXPECT_TRUE(console->IsVisible());
    EXPECT_FALSE(console->IsPaused());
    EXPECT_EQ(app->getKeyResponder(), static_cast<wf::Responder*>(console));
    EXPECT_EQ(console->nextResponder, app->asResponder());

    // The console now takes the keys first and adds the character to its input line.
    send(wf::InputEvent::KeyDown, 'A', 'a');
    EXPECT_EQ(console->inputLine, "a");
    calls.clear();
    send(wf::InputEvent::KeyDown, VK_OEM_3, '`');  // the console passes its own key on
    EXPECT_EQ(calls, (std::vector<std::string>{"app key 192"}));
    EXPECT_FALSE(console->IsVisible());
    EXPECT_TRUE(console->IsPaused());
    EXPECT_EQ(app->getKeyResponder(), app->asResponder());
}

TEST_F(ApplicationTest, AKeyResponderThatDiesNoLongerReceivesKeys)
{
    bool destroyed = false;
    Probe* screen = new Probe("screen", 0, 0, 1, 1);
    // Added to no parent, so the test holds the single reference and can end the object's life at
    // a known point.
    screen->destroyed = &destroyed;
    screen->nextResponder = app->asResponder();
    app->keyResponder = screen;
    send(wf::InputEvent::KeyDown, 'K');
    EXPECT_EQ(calls, (std::vector<std::string>{"screen key", "app key 75"}));

    // Setting keyResponder took no reference, so this deletes the probe. Keys must then go to the
    // application instead of the dead object.
    screen->Release();
    ASSERT_TRUE(destroyed);
    calls.clear();
    send(wf::InputEvent::KeyDown, 'K');
    EXPECT_EQ(calls, (std::vector<std::string>{"app key 75"}));
}

TEST_F(ApplicationTest, ANextResponderThatDiedEndsTheChain)
{
    bool nextDestroyed = false;
    Probe* first = addProbe(app, "first", 0, 0, 10, 10);
    Probe* next = new Probe("next", 0, 0, 0, 0);
    next->destroyed = &nextDestroyed;
    first->nextResponder = next;
    next->nextResponder = app->asResponder();
    // Nobody clears the link: the responder it names just goes.
    next->Release();
    ASSERT_TRUE(nextDestroyed);
    // The link reads as null once its target is gone. It does not keep the target alive.
    EXPECT_EQ(first->nextResponder, nullptr);
    moveTo(5, 5);
    calls.clear();
    send(wf::InputEvent::MouseDown);
    // The chain ends at the first probe. It does not jump to the application that the dead
    // responder used to point to.
    EXPECT_EQ(calls, (std::vector<std::string>{"first down"}));
    // A link set again works as before.
    first->nextResponder = app->asResponder();
    calls.clear();
    send(wf::InputEvent::MouseDown);
    EXPECT_EQ(calls, (std::vector<std::string>{"first down", "app down"}));
}

TEST_F(ApplicationTest, AHandlerMayReleaseTheNextResponderOfItsChain)
{
    bool nextDestroyed = false;
    Probe* first = addProbe(app, "first", 0, 0, 10, 10);
    Probe* next = new Probe("next", 0, 0, 0, 0);
    next->destroyed = &nextDestroyed;
    first->nextResponder = next;
    next->nextResponder = app->asResponder();
    first->onCall = [&](const wf::InputEvent& e) {
        // Clearing next makes the release happen once, even if the handler is called again.
        if (e.type == wf::InputEvent::MouseDown && next) {
            next->Release();  // the only reference: the chain must not use a dead responder
            next = nullptr;
        }
    };
    moveTo(5, 5);
    calls.clear();
    send(wf::InputEvent::MouseDown);
    // The released responder still gets the event, so the walk must hold a reference to it before
    // it calls the handler in front of it.
    EXPECT_EQ(calls, (std::vector<std::string>{"first down", "next down", "app down"}));
    EXPECT_TRUE(nextDestroyed);  // gone once the walk let go of it
    first->nextResponder = nullptr;
}

TEST_F(ApplicationTest, ScriptErrorsInAnEventOrTheUpdateStepNeverEndTheFrame)
{
    lua_State* L = wf::ScriptHost::instance().state;
    ASSERT_NE(L, nullptr);
    ASSERT_TRUE(wf::ScriptHost::instance().doString("function failing() error('handler failed') end"));
    Probe* probe = addProbe(app, "probe", 0, 0, 10, 10);
    probe->onCall = [&](const wf::InputEvent& e) {
        if (e.type == wf::InputEvent::MouseDown) {
            // The Lua error leaves call_function as a C++ exception, which passes through the
            // probe's handler into the event routing.
            luabind::object ignored = luabind::call_function<luabind::object>(L, "failing");
            (void)ignored;
        }
    };
    moveTo(5, 5);
    log.clear();
    EXPECT_NO_THROW(send(wf::InputEvent::MouseDown));
    // An empty stack shows that the error message was taken off; otherwise it would grow with each
    // failure.
    EXPECT_EQ(lua_gettop(L), 0);
    bool reported = false;
    for (const std::string& m : log.messages())
        if (m.find("script error in an input event") == 0 && m.find("handler failed") != std::string::npos)
            reported = true;
    EXPECT_TRUE(reported);
    EXPECT_TRUE(wf::Console::instance()->IsVisible());

    // An object whose update raises: the step goes on and the next frame runs again.
    class Failing : public wf::Object {
    public:
        explicit Failing(lua_State* L) : L(L) {}
        bool update(float) override
        {
            // Counted before the call that raises, so runs gives the number of attempts.
            ++runs;
            luabind::object ignored = luabind::call_function<luabind::object>(L, "failing");
            (void)ignored;
            return true;
        }
        lua_State* L;
        int runs = 0;
    };
    Failing* failing = new Failing(L);
    app->Add(failing);
    EXPECT_NO_THROW(app->runLoopUpdate(app->runLoop.get(), 0.01f));
    EXPECT_NO_THROW(app->runLoopUpdate(app->runLoop.get(), 0.01f));
    EXPECT_EQ(failing->runs, 2);
    EXPECT_EQ(lua_gettop(L), 0);
    // An update that raises is not treated as one that returned false, so the loop goes on.
    EXPECT_EQ(app->runLoop->runFlags & wf::RunLoop::StopRequested, 0u);
    // Drops the test's own reference. The application's keeps the object until the children are
    // released.
    failing->Release();
}

TEST_F(ApplicationTest, AnUpdateThatReturnsFalseRequestsTheStop)
{
    // The first update reaches the limit, since 1 >= 1, and returns false.
    app->stopAfter = 1;
    app->runLoopUpdate(app->runLoop.get(), 0.01f);
    EXPECT_NE(app->runLoop->runFlags & wf::RunLoop::StopRequested, 0u);
}

TEST_F(ApplicationTest, CursorDisplayModes)
{
    GE_Impl* engine = app->engine;
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    // Mode 0 clears the cursor handle and hides the system cursor. Mode 1 sets the arrow but keeps
    // the system cursor hidden, and mode 2 shows it.
    app->SetCursorDisplayMode(0);
    EXPECT_EQ(engine->cursorHandle, nullptr);
    EXPECT_TRUE(engine->hideSystemCursor);
    app->SetCursorDisplayMode(1);
    EXPECT_EQ(engine->cursorHandle, arrow);
    EXPECT_TRUE(engine->hideSystemCursor);
    app->SetCursorDisplayMode(2);
    EXPECT_FALSE(engine->hideSystemCursor);

    // Null serves as a marker: if the next calls applied a mode again, the arrow would come back.
    engine->cursorHandle = nullptr;
    app->SetCursorDisplayMode(2);  // the mode in force: nothing is touched
    EXPECT_EQ(engine->cursorHandle, nullptr);
    app->SetCursorDisplayMode(7);  // stored without other effect
    EXPECT_EQ(app->GetCursorDisplayMode(), 7);
    EXPECT_EQ(engine->cursorHandle, nullptr);

    app->SetCursorVisible(false);
    EXPECT_FALSE(app->GetCursorVisible());
    app->SetCursorVisible(true);
    EXPECT_TRUE(app->GetCursorVisible());
}

TEST_F(ApplicationTest, AutohiddenCursorComesBackWithTheNextEvent)
{
    app->SetCursorDisplayMode(0);
    app->autohideCursor();  // nothing to hide in mode 0
    EXPECT_EQ(app->appFlags & wf::Application::CursorAutohidden, 0u);

    app->SetCursorDisplayMode(2);
    // Switches to mode 0 and remembers mode 2 for the way back.
    app->autohideCursor();
    EXPECT_EQ(app->GetCursorDisplayMode(), 0);
    EXPECT_TRUE(app->engine->hideSystemCursor);
    // A key is enough; the mouse does not have to move for the cursor to return.
    send(wf::InputEvent::KeyDown, 'Q');
    EXPECT_EQ(app->GetCursorDisplayMode(), 2);
    EXPECT_FALSE(app->engine->hideSystemCursor);
    EXPECT_EQ(app->appFlags & wf::Application::CursorAutohidden, 0u);
}

// A native callback for mouse tracking.
struct TrackRecorder {
    // Coordinates are cut to whole numbers to keep the expected texts short.
    void moved(ph::Vector<float> p) { log.push_back("moved " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y))); }
    void ended(ph::Vector<float> p) { log.push_back("ended " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y))); }
    std::vector<std::string> log;
};

TEST_F(ApplicationTest, TrackingEndsAtOnceWhenTheButtonIsNotHeld)
{
    TrackRecorder first, second;
    // Declared after the recorders, so it is drained before they are destroyed.
    ph::AutoreleasePool pool;
    typedef wf::InvocationImplArg<TrackRecorder, ph::Vector<float>> Call;
    app->mouseX = 3;
    app->mouseY = 4;
    app->startMouseTracking(Call::create(&first, &TrackRecorder::moved), Call::create(&first, &TrackRecorder::ended));
    EXPECT_TRUE(app->isTrackingMouse());
    EXPECT_EQ(app->trackedButton, VK_LBUTTON);
    // A second start while a drag is running is ignored, so its callbacks are not called.
    app->startMouseTracking(Call::create(&second, &TrackRecorder::moved), Call::create(&second, &TrackRecorder::ended));
    EXPECT_TRUE(second.log.empty());  // the first pair stays

    Probe* probe = addProbe(app, "probe", 0, 0, 100, 100);
    (void)probe;
    // The engine's mouse is moved away on purpose. The callbacks report 3,4, the position held by
    // the application and carried by the event.
    app->engine->mouseX = 7;
    app->engine->mouseY = 8;
    calls.clear();
    send(wf::InputEvent::MouseMove);  // no button held: the drag is over
    EXPECT_FALSE(app->isTrackingMouse());
    EXPECT_TRUE(calls.empty());  // and the event went nowhere
    EXPECT_EQ(first.log, (std::vector<std::string>{"moved 3,4", "ended 3,4"}));
    // The callbacks are let go when the drag ends, so they cannot keep pointing at a recorder that
    // is gone.
    EXPECT_EQ(app->trackingMoved, nullptr);
}

TEST_F(ApplicationTest, ScriptTrackingCallbacksAreReleasedBeforeTheScriptStateCloses)
{
    ASSERT_TRUE(wf::ScriptHost::instance().doString("function onMove(p) end function onEnd(p) end"));
    lua_State* L = wf::ScriptHost::instance().state;
    // Registers the argument type, so that luabind can hand the point to a script function.
    luabind::module(L)[luabind::class_<ph::Vector<float>>("Point")];
    {
        ph::AutoreleasePool pool;
        typedef wf::ScriptInvocationArg<ph::Vector<float>> Call;
        app->startMouseTracking(ph::autorelease(new Call(luabind::globals(L)["onMove"])),
                                ph::autorelease(new Call(luabind::globals(L)["onEnd"])));
    }
    ASSERT_TRUE(app->isTrackingMouse());  // the application holds the only references now
    // The callbacks hold references into the Lua state, so the application has to drop them before
    // it closes that state.
    delete app;
    app = nullptr;
}

TEST_F(ApplicationTest, DestructionClearsTheGlobalCallbacksAndTheScriptState)
{
    // A child that reports a script error while the application is being destroyed.
    class Reporter : public wf::Object {
    public:
        ~Reporter() override { wf::ScriptHost::reportError("child going away"); }
    };
    Reporter* reporter = new Reporter();
    // After Add and Release the application is the single owner, so the reporter is destroyed
    // while the application shuts down.
    app->Add(reporter);
    reporter->Release();
    Probe* probe = addProbe(app, "probe", 0, 0, 10, 10);
    bool destroyed = false;
    probe->destroyed = &destroyed;
    // Set by hand because init, which would install the callback, is not run here.
    app->engine->System_SetFuncState(GE_FuncState::RenderCallback, &wf::Application::renderCallback);
    // An extra reference keeps the engine alive past the application, so its state can still be
    // read.
    GE_Impl* engine = GE_Acquire();
    delete app;
    app = nullptr;
    EXPECT_TRUE(destroyed);
    EXPECT_NE(std::find(log.messages().begin(), log.messages().end(), "child going away"), log.messages().end());
    EXPECT_EQ(wf::application, nullptr);
    EXPECT_EQ(engine->System_GetFuncState(GE_FuncState::RenderCallback), nullptr);
    EXPECT_EQ(wf::ScriptHost::instance().state, nullptr);
    // The one left over is the test's own reference, released below.
    EXPECT_EQ(GE_ReferenceCount(), engineRefsBefore + 1);
    // The callbacks without an application do nothing.
    EXPECT_FALSE(wf::Application::renderCallback());
    EXPECT_FALSE(wf::Application::closeRequestCallback());
    engine->Interface_Release();
    wf::ScriptHost::reportError("after the application");  // still logs, does not crash
    EXPECT_EQ(log.messages().back(), "after the application");
}

// Start-up with the recording device and a real (offscreen) window, from a temporary game
// folder with a temporary per-user folder.
class ApplicationStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        // Selected before an application exists, because init creates the device.
        compat::d3d8::selectRecordingDevice(true);
        hooks::resetInputState();
        root = makeTempDir();
        gameFolder = root + "/game";
        userFolder = root + "/user/";
        ASSERT_EQ(system(("mkdir -p '" + gameFolder + "' '" + userFolder + "'").c_str()), 0);
        // Paths derived from the home or data folder now also fall inside the temporary folder.
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd = cwd;
        // The current directory stands for the game folder, where app.ini is placed.
        ASSERT_EQ(chdir(gameFolder.c_str()), 0);
        wf::ScriptHost::instance().open();
        wf::Console::instance()->Hide();
        wf::Console::instance()->Stop();
    }
    void TearDown() override
    {
        // Goes first, while the folders and the recording device are still there.
        delete app;
        app = nullptr;
        EXPECT_EQ(wf::application, nullptr);
        // Leaves the game folder before the tree is removed.
        EXPECT_EQ(chdir(oldCwd.c_str()), 0);
        hooks::resetInputState();
        compat::d3d8::selectRecordingDevice(false);
        system(("rm -rf '" + root + "'").c_str());
    }
    // Must come before init. The temporary stream is closed at the end of the statement, so the
    // text is in the file by then.
    void writeGameIni(const std::string& text) { std::ofstream(gameFolder + "/app.ini") << text; }
    // Creates the application without calling init, so a test can still change fields first. The
    // per-user folder has to be set by then.
    TestApp* start()
    {
        app = new TestApp();
        app->userDataPath = userFolder;
        return app;
    }
    // Delivers waiting window messages by hand, because no run loop is active in most of these
    // tests.
    void pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }

    std::string root, gameFolder, userFolder, oldCwd;
    TestApp* app = nullptr;
    wftest::LogCapture log;
};

TEST_F(ApplicationStartTest, InitSetsUpEngineWindowCachesAndConsole)
{
    ASSERT_TRUE(start()->init());
    GE_Impl* engine = app->engine;
    EXPECT_NE(app->window, nullptr);
    EXPECT_EQ(engine->System_GetHwndState(GE_HwndState::MainWindow), app->window);
    EXPECT_NE(engine->device, nullptr);
    EXPECT_NE(app->renderer, nullptr);
    EXPECT_NE(pr::resourceCache, nullptr);
    EXPECT_NE(pr::renderContext, nullptr);
    EXPECT_EQ(engine->System_GetIntState(GE_IntState::ScreenWidth), 800);
    EXPECT_EQ(engine->System_GetIntState(GE_IntState::TargetFps), -1);
    EXPECT_FALSE(engine->System_GetBoolState(GE_BoolState::SoundEnabled));
    EXPECT_EQ(engine->System_GetFuncState(GE_FuncState::RenderCallback), &wf::Application::renderCallback);
    EXPECT_EQ(engine->System_GetFuncState(GE_FuncState::BeforeModeSwitchCallback),
              &wf::Application::beforeModeSwitchCallback);
    EXPECT_EQ(ph::FileSystem::instance().baseDirectory.back(), '/');
    EXPECT_EQ(ph::logFilePath, userFolder + "Log.log");

    wf::Console* console = wf::Console::instance();
    ASSERT_FALSE(app->children.empty());
    EXPECT_EQ(console->Parent(), app);
    EXPECT_EQ(console->nextResponder, app->asResponder());
    EXPECT_EQ(app->getKeyResponder(), app->asResponder());

    // A frame draws without trouble.
    const int before = pr::renderContext->frameStamp;
    // Drawing a frame changes the stamp, which shows that render went through.
    app->render();
    EXPECT_NE(pr::renderContext->frameStamp, before);
}

TEST_F(ApplicationStartTest, TheGameIniIsCopiedOnceAndTheCopyKeepsTheWrittenMode)
{
    writeGameIni("[SYSTEM]\nWindowed=1\nLanguage=DE\n");
    ASSERT_TRUE(start()->init());
    EXPECT_FALSE(app->IsFullScreen());
    EXPECT_NE(readFile(userFolder + "app.ini").find("Windowed=1"), std::string::npos);

    // The new mode goes into the per-user copy; the game's own file keeps Windowed=1.
    app->SetFullScreen(true);
    EXPECT_TRUE(app->IsFullScreen());
    EXPECT_TRUE(app->scalingActive());
    EXPECT_NE(readFile(userFolder + "app.ini").find("Windowed=0"), std::string::npos);
    EXPECT_NE(readFile(gameFolder + "/app.ini").find("Windowed=1"), std::string::npos);

    // Asking for the mode in force writes nothing.
    std::ofstream(userFolder + "app.ini") << "[SYSTEM]\nLanguage=DE\n";
    // The copy was just rewritten without a Windowed line, so a needless write would show as a new
    // one.
    app->SetFullScreen(true);
    EXPECT_EQ(readFile(userFolder + "app.ini").find("Windowed"), std::string::npos);
    std::ofstream(userFolder + "app.ini") << "[SYSTEM]\nWindowed=0\n";

    delete app;
    app = nullptr;
    // The game's file says windowed and the copy says full screen, so the mode after this start
    // tells which one was read.
    ASSERT_TRUE(start()->init());
    EXPECT_TRUE(app->IsFullScreen());  // the per-user copy was used, not the game's file
}

TEST_F(ApplicationStartTest, ASwitchTheEngineRefusesWritesBackTheModeItKept)
{
    writeGameIni("[SYSTEM]\nWindowed=1\n");
    ASSERT_TRUE(start()->init());
    ASSERT_FALSE(app->IsFullScreen());
    // While a scene is open the engine keeps its mode.
    GE_Vertex* open = app->engine->vertexArray;
    GE_Vertex fake[4];
    // A vertex pointer that is not null marks an open scene. The old value is put back right after
    // the call, before anything else uses it.
    app->engine->vertexArray = fake;
    app->SetFullScreen(true);
    app->engine->vertexArray = open;
    EXPECT_FALSE(app->IsFullScreen());
    // The setting must match the mode in force, not the mode that was asked for, or the next start
    // would differ.
    EXPECT_NE(readFile(userFolder + "app.ini").find("Windowed=1"), std::string::npos);
}

TEST_F(ApplicationStartTest, FocusChangesTrackTheActiveWindow)
{
    ASSERT_TRUE(start()->init());
    // The callbacks are static and find the application through the global pointer.
    EXPECT_FALSE(wf::Application::focusLostCallback());
    EXPECT_EQ(app->appFlags & wf::Application::WindowActive, 0u);
    EXPECT_FALSE(wf::Application::focusGainedCallback());
    EXPECT_NE(app->appFlags & wf::Application::WindowActive, 0u);
    EXPECT_GT(app->systemScreenWidth, 0);
}

TEST_F(ApplicationStartTest, AWindowThatCannotFitIsForcedToFullScreenAndStaysThere)
{
    writeGameIni("[SYSTEM]\nWindowed=1\n");
    start();
    // A window whose contents are as large as the screen has no room left for its frame. The size
    // must be changed before init uses it.
    app->width = GetSystemMetrics(SM_CXSCREEN);
    app->height = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(app->width, 0);
    ASSERT_TRUE(app->init());
    EXPECT_TRUE(app->IsFullScreen());
    EXPECT_NE(app->appFlags & wf::Application::WindowDoesNotFit, 0u);
    // This flag covers the forced switch alone and must be clear once it is done.
    EXPECT_EQ(app->appFlags & wf::Application::ForcingFullScreen, 0u);

    // The request is refused with a message, and full screen stays on.
    app->SetFullScreen(false);
    EXPECT_TRUE(app->IsFullScreen());
    ASSERT_EQ(app->messages.size(), 1u);
    // Built from the same lookups as the message, so the check does not depend on the language.
    EXPECT_EQ(app->messages[0], wf::Localization::instance().lookup("WARNING") + "|" +
                                    wf::Localization::instance().lookup("CANNOT_SWITCH_WINDOWED"));
    // Alt+Enter asks the same question through the engine.
    EXPECT_FALSE(wf::Application::beforeModeSwitchCallback());
}

TEST_F(ApplicationStartTest, TheLoopStopsAfterTheFrameWhoseUpdateReturnedFalse)
{
    ASSERT_TRUE(start()->init());
    app->stopAfter = 1;
    // Queued before the loop starts, to show that the last frame still handles its input: 'Z'
    // arrives as key 90.
    app->engine->Input_QueueEvent(GE_InputEventType::KeyDown, 'Z', 0, 0);
    app->run();
    EXPECT_EQ(app->updates, 1);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "app key 90"), calls.end());
    // The loop takes itself off the stack when it ends.
    EXPECT_TRUE(wf::RunLoop::stack.empty());
}

TEST_F(ApplicationStartTest, TrackingFollowsTheLeftButtonAndSwallowsOtherEvents)
{
    ASSERT_TRUE(start()->init());
    Probe* probe = new Probe("probe", 0, 0, 800, 600);
    app->Add(probe);
    probe->Release();
    // Sent through the window, so that the engine itself records the button as held. Without that,
    // tracking would end at the first event.
    PostMessageA(app->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    pump();
    ASSERT_TRUE(app->engine->Input_IsKeyHeld(VK_LBUTTON));

    TrackRecorder recorder;
    ph::AutoreleasePool pool;
    typedef wf::InvocationImplArg<TrackRecorder, ph::Vector<float>> Call;
    app->startMouseTracking(Call::create(&recorder, &TrackRecorder::moved),
                            Call::create(&recorder, &TrackRecorder::ended));
    calls.clear();
    // Releasing another button must neither end the drag nor reach the probe, which covers the
    // whole window.
    wf::InputEvent rightUp = event(wf::InputEvent::RightMouseUp, 1, 1, 2);
    app->handleEvent(app->runLoop.get(), &rightUp);
    wf::InputEvent move = event(wf::InputEvent::MouseMove, 40, 50);
    app->handleEvent(app->runLoop.get(), &move);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(app->isTrackingMouse());
    ASSERT_EQ(recorder.log.size(), 2u);
    EXPECT_EQ(recorder.log[1], "moved 40,50");

    wf::InputEvent up = event(wf::InputEvent::MouseUp, 40, 50, 1);
    // No button message is posted, so the engine still counts the button as held. The release
    // event alone ends the drag.
    app->handleEvent(app->runLoop.get(), &up);
    EXPECT_FALSE(app->isTrackingMouse());
    EXPECT_EQ(recorder.log.back().rfind("ended ", 0), 0u);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ApplicationStartTest, DestroyingAfterAFailedStartUpReleasesEverything)
{
    // The window class is taken: the window set-up fails.
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "GE__WNDCLASS";
    // Windows refuses to register a class name twice within a module, which makes the engine's own
    // registration fail.
    ASSERT_NE(RegisterClassA(&wc), 0);
    start();
    log.clear();
    EXPECT_FALSE(app->init());
    // Frees the name again, so that later tests can open their window.
    UnregisterClassA("GE__WNDCLASS", GetModuleHandleA(nullptr));
    bool reported = false;
    for (const std::string& m : log.messages())
        if (m == "Can't register window class")
            reported = true;
    (void)reported;  // info records are only built when the log is that verbose
    // The failure itself is an error record, and the application keeps its reason.
    EXPECT_EQ(app->startupFailure, "Can't register window class");
    EXPECT_NE(std::find(log.messages().begin(), log.messages().end(), "Start-up failed: Can't register window class"),
              log.messages().end());
    // Keeps the engine alive so that its callback can be checked after the application is gone.
    GE_Impl* engine = GE_Acquire();
    delete app;
    app = nullptr;
    EXPECT_EQ(engine->System_GetFuncState(GE_FuncState::RenderCallback), nullptr);
    engine->Interface_Release();
    EXPECT_EQ(wf::ScriptHost::instance().state, nullptr);
    EXPECT_EQ(wf::ApplicationWin32::shell(), nullptr);
    EXPECT_EQ(pr::resourceCache, nullptr);
}

// Primitives drawn by the frames rendered from here on.
class DrawCounter {
public:
    // Empties the one shared recording, so create a counter right before the frame to be measured.
    // A newer counter also resets what an older one reads.
    DrawCounter() { compat::d3d8::recordingLog().clear(); }
    unsigned primitives() const
    {
        unsigned n = 0;
        for (const compat::d3d8::RecordedDraw& d : compat::d3d8::recordingLog().draws)
            n += d.primitiveCount;
        return n;
    }
    // Compares the full colour value, alpha included, with the vertices of the recorded draws.
    bool drewColor(D3DCOLOR color) const
    {
        for (const compat::d3d8::RecordedDraw& d : compat::d3d8::recordingLog().draws)
            for (const compat::d3d8::RecordedVertex& v : d.vertices)
                if (v.color == color)
                    return true;
        return false;
    }
};

TEST_F(ApplicationStartTest, TheShownConsoleDrawsItsBand)
{
    ASSERT_TRUE(start()->init());
    {
        // The hidden console comes first, to show that the colour does not come from another part
        // of the frame.
        DrawCounter hidden;
        app->render();
        EXPECT_FALSE(hidden.drewColor(0xAA00000Fu));
    }
    wf::ShowConsole();
    wf::Console::instance()->print("hello");
    DrawCounter shown;
    app->render();
    EXPECT_TRUE(shown.drewColor(0xAA00000Fu));
}

TEST_F(ApplicationStartTest, TheSoftwareCursorIsDrawnOnlyInAnActiveWindowUnderTheMouse)
{
    ASSERT_TRUE(start()->init());
    ph::Pointer<pr::Texture> texture = ph::adopt<pr::Texture>(app->renderer->createWhiteTexture(ph::Vector<int>(8, 8)));
    ASSERT_TRUE(texture);
    ph::Pointer<wf::Cursor> cursor = ph::adopt(new wf::Cursor());
    // An animation of one 8 by 8 frame is enough for the cursor to draw something that can be
    // counted.
    cursor->image = ph::adopt(new pr::Animation(texture.get(), 1, 1.0f, 0, 0, 8, 8));
    app->setCursor(cursor.get());
    app->SetCursorDisplayMode(1);
    app->engine->mouseInside = true;

    // What a frame draws without the cursor. More than this means that the cursor was drawn.
    unsigned base = 0;
    {
        DrawCounter none;
        app->SetCursorVisible(false);
        app->render();
        base = none.primitives();
    }
    struct Case {
        bool visible, active, inside;
        bool drawn;
    };
    // The first case meets all three conditions, and each of the others takes one away, so a
    // condition that is not checked shows up by itself.
    const Case cases[] = {
        {true, true, true, true},
        {true, false, true, false},
        {true, true, false, false},
        {false, true, true, false},
    };
    for (const Case& c : cases) {
        app->SetCursorVisible(c.visible);
        if (c.active)
            app->appFlags |= wf::Application::WindowActive;
        else
            app->appFlags &= ~wf::Application::WindowActive;
        app->engine->mouseInside = c.inside;
        DrawCounter frame;
        app->render();
        EXPECT_EQ(frame.primitives() > base, c.drawn) << c.visible << c.active << c.inside;
    }
    app->setCursor(nullptr);
}

TEST_F(ApplicationStartTest, AClosedWindowGetsNoMoreFrames)
{
    ASSERT_TRUE(start()->init());
    DestroyWindow(app->window);
    DrawCounter frame;
    app->render();
    // Counts scenes, not primitives: without a window the frame must not even be begun.
    EXPECT_EQ(compat::d3d8::recordingLog().count(compat::d3d8::RecordedCall::Kind::BeginScene), 0u);
}

TEST_F(ApplicationStartTest, CtrlVPastesTheClipboardIntoTheConsole)
{
    ASSERT_TRUE(start()->init());
    wf::Console* console = wf::Console::instance();
    console->inputLine = "say ";
    ASSERT_EQ(SDL_SetClipboardText("pasted"), 0);
    // 0x16 is the character that Ctrl+V produces. It must start the paste and not end up in the
    // line itself.
    EXPECT_TRUE(console->keyDown(wf::InputEvent(wf::InputEvent::KeyDown, 0, 0, 'V', 0x16, wf::InputEvent::Ctrl)));
    EXPECT_EQ(console->inputLine, "say pasted");
    SDL_SetClipboardText("");
    // With an empty clipboard the key still counts as handled, and the line stays as it was.
    EXPECT_TRUE(console->keyDown(wf::InputEvent(wf::InputEvent::KeyDown, 0, 0, 'V', 0x16, wf::InputEvent::Ctrl)));
    EXPECT_EQ(console->inputLine, "say pasted");
    // The console outlives the test, so its input line is emptied for the next one.
    console->inputLine.clear();
}

TEST_F(ApplicationStartTest, WindowsTabInFullScreenSwitchesToWindowedAndComesBackLater)
{
    writeGameIni("[SYSTEM]\nWindowed=0\n");
    ASSERT_TRUE(start()->init());
    ASSERT_TRUE(app->IsFullScreen());
    // Set by hand, so the engine counts as active whatever focus the offscreen window has.
    app->engine->active = true;
    OSVERSIONINFOA os = {};
    // GetVersionEx needs the structure's size filled in before the call.
    os.dwOSVersionInfoSize = sizeof os;
    GetVersionExA(&os);
    if (os.dwMajorVersion <= 5)
        GTEST_SKIP() << "the switch is for Windows versions above 5";

    // The Windows key goes down first and is still held when Tab follows.
    hooks::injectKey(app->window, SDL_SCANCODE_LGUI, true);
    hooks::injectKey(app->window, SDL_SCANCODE_TAB, true);
    pump();
    EXPECT_FALSE(app->IsFullScreen());
    EXPECT_TRUE(app->engine->restoreFullscreenPending);
    EXPECT_NE(readFile(userFolder + "app.ini").find("Windowed=1"), std::string::npos);
    // Both keys are released, so they do not stay held for what follows.
    hooks::injectKey(app->window, SDL_SCANCODE_TAB, false);
    hooks::injectKey(app->window, SDL_SCANCODE_LGUI, false);
    pump();

    // Coming back to the window schedules the return to full screen a second later.
    wf::ApplicationWin32::windowProc(app->window, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_GT(app->engine->modeSwitchDeadline, app->engine->Timer_GetElapsed());
}

}  // namespace
