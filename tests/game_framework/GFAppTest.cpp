/*
 * Runs the application object with its screen stack, console and Lua state to check cursor
 * registration, where key and mouse input goes, and what is freed when the application ends. Input
 * is sent through the fixture's helpers, and script callbacks leave notes that calls() returns as
 * one comma-separated text. Screens are owned by the stack once pushed, so tests that create one
 * natively give back their own reference and go on with a plain pointer. Autorelease pools mark
 * the points where released objects must really be gone.
 */
#include "ScreenTestSupport.h"
#include "WorldTestSupport.h"

#include "framework/app/Cursor.h"
#include "framework/scene/SpriteElement.h"
#include "game_framework/Event.h"
#include "game_framework/GameObject.h"
#include "game_framework/GameScreen.h"
#include "game_framework/Task.h"

#include <utility>

namespace {

using screentest::Patch;
using screentest::PlainScreen;
using screentest::ScreenFixture;

using GFAppTest = ScreenFixture;

ph::Pointer<wf::Cursor> cursorNamed(const std::string& name)
{
    ph::Pointer<wf::Cursor> cursor = ph::adopt(new wf::Cursor());
    cursor->SetName(name);
    return cursor;
}

TEST_F(GFAppTest, CursorsAreRegisteredByName)
{
    ph::Pointer<wf::Cursor> first = cursorNamed("hand");
    ph::Pointer<wf::Cursor> second = cursorNamed("hand");
    // Registering takes a reference, so first goes to 2. Adding second under the same name
    // replaces it and brings first back to 1.
    app->addCursor(first.get());
    EXPECT_EQ(first->refCount(), 2);
    app->addCursor(second.get());
    EXPECT_EQ(first->refCount(), 1);
    EXPECT_EQ(app->getCursorByName("hand"), second.get());
    EXPECT_EQ(app->getCursorByName("arrow"), nullptr);

    ph::Pointer<wf::Cursor> arrow = cursorNamed("arrow");
    // One call does two things: arrow becomes the current cursor and is also registered under its
    // name.
    app->setDefaultCursor(arrow.get());
    EXPECT_EQ(app->getCursor(), arrow.get());
    EXPECT_EQ(app->getCursorByName("arrow"), arrow.get());

    app->addCursor(nullptr);
    app->setDefaultCursor(nullptr);
    // One hand and one arrow: the replaced cursor left no entry, and the null calls neither added
    // one nor cleared the current cursor.
    EXPECT_EQ(app->cursors.size(), 2u);
    EXPECT_EQ(app->getCursor(), arrow.get());
}

TEST_F(GFAppTest, TheKeyboardGoesToTheConsoleThenTheTopScreenThenTheApplication)
{
    EXPECT_EQ(app->getKeyResponder(), app->asResponder());
    PlainScreen* screen = new PlainScreen("s");
    stack->Push(screen);
    // The stack holds its own reference after Push. Giving back the creation reference leaves the
    // stack as owner, and screen stays usable only while it is on the stack.
    screen->Release();
    EXPECT_EQ(app->getKeyResponder(), static_cast<wf::Responder*>(screen));

    wf::Console* console = wf::Console::instance();
    console->Show();
    // Asks the application to choose its key responder again now that the console is shown. The
    // same call follows Hide below, where the choice falls back to the top screen.
    app->updateKeyResponder();
    EXPECT_EQ(app->getKeyResponder(), static_cast<wf::Responder*>(console));
    // What the console passes on goes to the application and not to the screen beneath it.
    EXPECT_EQ(console->nextResponder, app->asResponder());
    console->Hide();
    app->updateKeyResponder();
    EXPECT_EQ(app->getKeyResponder(), static_cast<wf::Responder*>(screen));
}

TEST_F(GFAppTest, AKeyResponderLeftBehindByClearNeverReceivesKeysOnceDestroyed)
{
    PlainScreen* screen = new PlainScreen("s");
    stack->Push(screen);
    screen->Release();
    {
        // The pool ends with this block, so the cleared screen is destroyed before the checks
        // below and not at some later drain.
        ph::AutoreleasePool pool;
        stack->Clear();
    }
    // The screen is gone; the key goes to the application (its own key handling) safely.
    EXPECT_EQ(app->getKeyResponder(), nullptr);
    send(wf::InputEvent::KeyDown, 65);
}

TEST_F(GFAppTest, AClickOnAPassiveSpriteReachesTheScriptWithTheElementUnderTheMouse)
{
    run("class 'S' (Screen)\n"
        "function S:__init() Screen.__init(self, 's') end\n"
        "function S:onLeftMouseDown(x, y)\n"
        "  local hit = self:GetElementUnderMouse()\n"
        "  note('down ' .. x .. ' ' .. y .. ' ' .. (hit and hit:GetName() or 'none'))\n"
        "  return true\n"
        "end\n"
        "function S:onLeftMouseUp(x, y) error('up failed') end\n"
        "GetApplication():getMainScreenStack():Push(CreateScreen('S'))");
    gf::Screen* screen = stack->Top();
    ASSERT_NE(screen, nullptr);
    // The patch takes no mouse input of its own, so the hovered element is the screen, while
    // GetElementUnderMouse still names the patch.
    ph::Pointer<Patch> patch = ph::adopt(new Patch("patch", 100, 100, 50, 50));
    screen->Add(patch.get());

    mouseAt(120, 130);
    EXPECT_EQ(app->getHoveredElement(), screen);
    send(wf::InputEvent::MouseDown);
    // A failing script callback is reported and the frame goes on.
    send(wf::InputEvent::MouseUp);
    EXPECT_EQ(calls(), "down 120 130 patch");
    EXPECT_TRUE(logged("up failed"));
    // The failed callback must leave nothing on the Lua stack, or each such error would make it
    // grow.
    EXPECT_EQ(lua_gettop(L), 0);

    // Away from the patch nothing is hovered, not even the screen that was hovered through it.
    mouseAt(10, 10);
    EXPECT_EQ(app->getHoveredElement(), nullptr);
}

TEST_F(GFAppTest, TrackMouseCallsTheMoveMethodAtOnce)
{
    // The position is set directly and no mouse event is sent, so the note "moved 5 6" can only
    // come from trackMouse itself calling the move method at once.
    app->mouseX = 5;
    app->mouseY = 6;
    run("tracker = {}\n"
        "function tracker:moved(p) note('moved ' .. p.x .. ' ' .. p.y) end\n"
        "function tracker:ended(p) note('ended') end\n"
        "trackMouse('moved', 'ended', tracker)");
    EXPECT_TRUE(app->isTrackingMouse());
    run("stopMouseTracking()");
    EXPECT_FALSE(app->isTrackingMouse());
    EXPECT_EQ(calls(), "moved 5 6,ended");
}

TEST_F(GFAppTest, TheScriptSeesTheCursorSettings)
{
    run("app = GetApplication()\n"
        "app:SetCursorVisible(false)\n"
        "visible = app:GetCursorVisible()\n"
        "mode = app:GetCursorDisplayMode()\n"
        "stackFound = app:getMainScreenStack() ~= nil");
    EXPECT_FALSE(global<bool>("visible"));
    EXPECT_EQ(global<int>("mode"), 2);
    EXPECT_TRUE(global<bool>("stackFound"));
}

using GFAppEndTest = worldtest::WorldFixture;

// Built by calling their script classes and never given back by the script: screens left on
// the stack, popped or never pushed (one with a child, a game screen with and one without an
// object), an event and a task. They and what they hold go with the application.
TEST_F(GFAppEndTest, TheApplicationsEndFreesWhatTheScriptsNeverGaveBack)
{
    run("class 'GS' (Screen)\n"
        "function GS:__init(n) Screen.__init(self, n) end\n"
        "class 'Scene' (GameScreen)\n"
        "function Scene:__init(n) GameScreen.__init(self, n) end\n"
        "local stack = GetApplication():getMainScreenStack()\n"
        "gs = GS('gs'); gs:CreateObject('picture', nil, 0, 0, 0, 0, 1, 1); stack:Push(gs)\n"
        "empty = Scene('empty'); stack:Push(empty)\n"
        "full = Scene('full'); full:CreateObject('o', nil, 0, 0, 0, 0, 1, 1); stack:Push(full)\n"
        "popped = GS('popped'); stack:Push(popped); stack:Pop()\n"
        "alone = GS('alone')\n"
        "kept = Event('kept'); goal = Task('goal'); full:SetTask(goal)");
    // Collecting first means that what is still alive afterwards is held by a reference and is not
    // just garbage waiting for Lua.
    fullCollect();
    std::vector<std::pair<std::string, ph::WeakLink*>> links;
    // Keeps the link and not the object, so watching does not prolong the object's life. The link
    // has its own count and can be asked after the object is destroyed. A failed ASSERT leaves
    // only this lambda, not the test.
    auto watch = [&links](const std::string& name, const ph::RefCounter* object) {
        ASSERT_NE(object, nullptr) << name;
        ph::WeakLink* link = object->weakLink();
        link->retain();
        links.emplace_back(name, link);
    };
    for (const char* name : {"gs", "empty", "full", "popped", "alone"})
        watch(name, global<gf::Screen*>(name));
    watch("picture", global<gf::Screen*>("gs")->GetChildByName("picture", false));
    watch("o", global<gf::GameScreen*>("full")->GetGameObjectByName("o"));
    watch("kept", global<gf::Event*>("kept"));
    watch("goal", global<gf::Task*>("goal"));
    // gs, empty and full are on the stack; popped has left it and alone was never on it.
    EXPECT_EQ(stack->size(), 3u);

    {
        // Objects that the application's destructor only autoreleases go when this block ends,
        // before the links are read.
        ph::AutoreleasePool pool;
        delete app;
        // Clears the fixture's pointer so that it does not go on naming a deleted object.
        app = nullptr;
    }
    for (const auto& entry : links) {
        EXPECT_FALSE(entry.second->alive()) << entry.first << " outlived the application";
        // Balances the retain in watch; this was the test's hold on the link.
        entry.second->release();
    }
}

}  // namespace
