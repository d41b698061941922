/*
 * Drives a scripted game screen with two objects through mouse input, cursors, random picks,
 * object roots, attachment and particle systems, and checks both the native state and the notes
 * that script callbacks leave. The main fixture defines the Lua class, pushes one scene and parks
 * the mouse away from both objects, so each test starts with an empty list of notes. Hits depend
 * on transforms that a render pass would normally compute, so hover updates them before it moves
 * the mouse. Objects are mostly used through plain pointers owned by the scene; tests that remove
 * one keep a counted pointer or stop using it.
 */
#include "WorldTestSupport.h"

#include "engine/GE_ParticleSystem.h"
#include "framework/app/Cursor.h"
#include "framework/media/AudioManager.h"
#include "framework/media/AudioTrack.h"
#include "platform/FileSystem.h"
#include "tests/compat/audio/SoundFiles.h"
#include "framework/scene/ParticleSystem.h"
#include "game_framework/GameObject.h"
#include "game_framework/GameScreen.h"

#include <cmath>
#include <filesystem>
#include <set>

namespace gametest_sound {

// A temporary folder for a sound file, given as an absolute path.
struct Folder {
    Folder()
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/game-screen-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "/tmp";
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path;
};

}  // namespace gametest_sound

namespace {

// A scene script class that notes every callback, pushed on the main stack, with two objects:
// A (covering 75..125 on both axes) and B (275..325 across, 75..125 down), untextured so that
// the whole frame counts.
class GameScreenTest : public worldtest::WorldFixture {
protected:
    void SetUp() override
    {
        worldtest::WorldFixture::SetUp();
        run("class 'Scene' (GameScreen)\n"
            "function Scene:__init() GameScreen.__init(self, 'scene') end\n"
            "function Scene:onGameObjectLeftDown(o) note('down ' .. o:GetName()) return true end\n"
            "function Scene:onGameObjectLeftUp(o) note('up ' .. o:GetName()) return true end\n"
            "function Scene:onGameObjectClick(o) note('click ' .. o:GetName()) return true end\n"
            "function Scene:onGameObjectRightDown(o) note('rdown ' .. o:GetName()) return true end\n"
            "function Scene:onGameObjectRightUp(o) note('rup ' .. o:GetName()) return true end\n"
            "function Scene:onGameObjectMouseIn(o) note('in ' .. o:GetName()) return true end\n"
            "function Scene:onGameObjectMouseOut(o) note('out ' .. o:GetName()) return true end\n"
            "function Scene:onLeftMouseDown(p) note('empty ' .. p.x .. ' ' .. p.y) return true end\n"
            "scene = Scene()\n"
            "local picture = function() return CreateAnimation('none', 0, 0, 50, 50, 1, 0) end\n"
            "scene:CreateObject('A', picture(), 100, 100, 1, 0, 1, 1)\n"
            "scene:CreateObject('B', picture(), 300, 100, 1, 0, 1, 1)\n"
            "GetApplication():getMainScreenStack():Push(scene)\n"
            "scene:Release()");
        // The script has already released its creation reference, so this pointer is borrowed: the
        // stack keeps the screen alive.
        screen = global<gf::GameScreen*>("scene");
        ASSERT_NE(screen, nullptr);
        a = screen->GetGameObjectByName("A");
        b = screen->GetGameObjectByName("B");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Parks the mouse away from A and B. The notes are cleared after the move, so that nothing
        // from the setup shows up in a test's expected text.
        hover(600, 600);
        run("calls = {}");
    }
    // The transforms as a render pass would leave them (sprites are hit through their world
    // bounds), then the mouse at (x, y).
    void hover(float x, float y)
    {
        // Each pass gets a stamp that has not been used before, so the nodes take it as a new
        // frame and not as one already handled.
        place(app, ++stamp);
        mouseAt(x, y);
    }
    static void place(wf::Object* node, int frameStamp)
    {
        node->updateTransform(frameStamp);
        if (wf::CompositeObject* composite = node->asCompositeObject()) {
            // Walks a copy of the list, which also holds a reference to each child, so a change of
            // the children during the walk cannot upset the loop. The node itself is updated
            // first, since its children are placed relative to it.
            const std::vector<ph::Pointer<wf::Object>> children = composite->children;
            for (const ph::Pointer<wf::Object>& child : children)
                if (child)
                    place(child.get(), frameStamp);
        }
    }
    // Moves first, because a press goes to whatever is under the mouse at that moment. The
    // defaults send a left press and release; other event types can be passed in.
    void click(float x, float y, int down = wf::InputEvent::MouseDown, int up = wf::InputEvent::MouseUp)
    {
        hover(x, y);
        send(down);
        send(up);
    }

    gf::GameScreen* screen = nullptr;
    gf::GameObject* a = nullptr;
    gf::GameObject* b = nullptr;
    int stamp = 0;
};

TEST_F(GameScreenTest, PressesReleasesAndClicksReachTheScript)
{
    struct Case {
        const char* name;
        std::vector<std::pair<ph::Vector<float>, int>> steps;
        const char* calls;
    };
    const ph::Vector<float> onA(100, 100), onB(300, 100), empty(600, 500);
    using E = wf::InputEvent;
    // Each step moves the mouse and then sends one event. A release over empty space does not
    // forget the press, so in the third case the later release on A still counts as a click. A
    // right press is remembered too, so a left release after it clicks as well. A right release
    // alone leaves no note from the scene.
    const Case cases[] = {
        {"click", {{onA, E::MouseDown}, {onA, E::MouseUp}}, "in A,down A,up A,click A,out A"},
        {"two objects", {{onA, E::MouseDown}, {onB, E::MouseUp}}, "in A,down A,out A,in B,up B,out B"},
        {"release elsewhere, then on A",
         {{onA, E::MouseDown}, {empty, E::MouseUp}, {empty, E::MouseDown}, {onA, E::MouseUp}},
         "in A,down A,out A,empty 600 500,in A,up A,click A,out A"},
        {"right press, left release", {{onA, E::RightMouseDown}, {onA, E::MouseUp}}, "in A,rdown A,up A,click A,out A"},
        {"right release", {{onA, E::RightMouseUp}}, "in A,out A"},
    };
    for (const Case& c : cases) {
        run("calls = {}");
        // A press that is never released on its object stays remembered, so it is cleared here to
        // keep one case from producing a click in the next.
        screen->pressedObject = nullptr;
        for (const auto& step : c.steps) {
            hover(step.first.x, step.first.y);
            send(step.second);
        }
        // Leaving for the empty spot gives the closing "out" in each expected text and puts the
        // mouse back where the next case starts.
        hover(empty.x, empty.y);
        EXPECT_EQ(calls(), c.calls) << c.name;
    }
}

TEST_F(GameScreenTest, ObjectsDispatchTheSixEventTypesToScriptListeners)
{
    run("watch = { seen = function(self, e) note(e:GetType() .. '@' .. e:GetOrigin():GetName()) end }\n"
        "local a = scene:GetGameObjectByName('A')\n"
        "for _, kind in ipairs({'LeftDown', 'LeftUp', 'RightDown', 'RightUp', 'In', 'Out'}) do\n"
        "  a:AddListener('InputEvent.Mouse.' .. kind, 'seen', watch)\n"
        "end");
    // The press, the release and the click happen while the mouse stays on A, so there is one In
    // at the start and one Out at the end.
    click(100, 100);
    send(wf::InputEvent::RightMouseDown);
    send(wf::InputEvent::RightMouseUp);
    hover(600, 600);
    // For each event the scene's own callback runs before the listener added by the script. The
    // click is noted before LeftUp reaches that listener, so it is part of the scene's handling of
    // the release. The right release reaches the added listener, but the scene notes no "rup".
    EXPECT_EQ(calls(),
              "in A,InputEvent.Mouse.In@A,"
              "down A,InputEvent.Mouse.LeftDown@A,"
              "up A,click A,InputEvent.Mouse.LeftUp@A,"
              "rdown A,InputEvent.Mouse.RightDown@A,"
              "InputEvent.Mouse.RightUp@A,"
              "out A,InputEvent.Mouse.Out@A");
}

TEST_F(GameScreenTest, AnEventKeptPastItsDispatcherHasNoOrigin)
{
    // A kept event sent by a game object and by a script-built task; both senders then go.
    run("EV = Event('x')\n"
        "scene:GetGameObjectByName('A'):dispatchEvent(EV)\n"
        "keptOrigin = EV:GetOrigin()\n"
        "TEV = Event('y')\n"
        "local task = Task('goal')\n"
        "task:dispatchEvent(TEV)\n"
        "task:Release()\n"
        "before = EV:GetOrigin():GetName() .. ' ' .. EV.origin:GetName() .. ' ' .. TEV.origin:GetName()\n"
        "scene:RemoveObject('A')");
    fullCollect();
    // The scene has dropped A and the collection has run, so the fixture's plain pointer must not
    // be used any more.
    a = nullptr;
    // A later step, as a timer's callback would run.
    run("after = tostring(EV:GetOrigin()) .. ' ' .. tostring(EV.origin) .. ' ' .. tostring(TEV:GetOrigin()) ..\n"
        "    ' ' .. tostring(TEV.origin)\n"
        "local ok, message = pcall(function() return keptOrigin:GetName() end)\n"
        "kept = tostring(ok) .. ' ' .. message\n"
        "scene:GetGameObjectByName('B'):dispatchEvent(EV)\n"
        "again = EV:GetOrigin():GetName()\n"
        "EV:Release(); TEV:Release()");
    EXPECT_EQ(global<std::string>("before"), "A A goal");
    EXPECT_EQ(global<std::string>("after"), "nil nil nil nil");
    const std::string kept = global<std::string>("kept");
    // rfind with start position 0 tests for a prefix: pcall must have returned false. The Lua
    // value kept in keptOrigin outlives its object, and using it has to raise a script error.
    EXPECT_EQ(kept.rfind("false ", 0), 0u) << kept;
    EXPECT_NE(kept.find("object no longer exists"), std::string::npos) << kept;
    EXPECT_EQ(global<std::string>("again"), "B");
}

TEST_F(GameScreenTest, CreateObjectKeepsTheFirstObjectOfAName)
{
    // The name is taken, so the existing object comes back and all the other arguments are
    // ignored: x stays 100, not 5, and the animation is not replaced by null.
    wf::SpriteElement* again = screen->CreateObject("A", nullptr, 5, 5, 0, 90, 2, 2);
    EXPECT_EQ(again, a);
    EXPECT_FLOAT_EQ(a->GetX(), 100);
    EXPECT_NE(a->GetAnimation(), nullptr);
    // Ids follow the order of creation, starting at 0.
    EXPECT_EQ(a->GetId(), 0);
    EXPECT_EQ(b->GetId(), 1);
    EXPECT_EQ(a->GetOwner(), screen);
    EXPECT_FALSE(a->GetIgnoresMouse());
    EXPECT_EQ(screen->GetObjectAtIndex(1), b);
    // An index past the end gives null and no failure.
    EXPECT_EQ(screen->GetObjectAtIndex(7), nullptr);
    EXPECT_EQ(screen->GetElementUnderMouse(), nullptr);
    // The script table counts from 1, so all[1] is the object that GetObjectAtIndex calls 0.
    run("all = scene:GetAllObjects(); n = #all; first = all[1]:GetName(); second = all[2]:GetName()");
    EXPECT_EQ(global<int>("n"), 2);
    EXPECT_EQ(global<std::string>("first"), "A");
    EXPECT_EQ(global<std::string>("second"), "B");
}

TEST_F(GameScreenTest, RemovingAnObjectLeavesNoBackLinks)
{
    // Holds A past its removal, so its links can be looked at after the screen has let go.
    ph::Pointer<gf::GameObject> kept(a);
    hover(100, 100);
    send(wf::InputEvent::MouseDown);
    ASSERT_EQ(screen->pressedObject, a);
    {
        ph::AutoreleasePool pool;
        EXPECT_TRUE(screen->RemoveObject("A"));
        // The name is free as soon as the first call returns, so the second finds nothing and
        // reports false.
        EXPECT_FALSE(screen->RemoveObject("A"));
    }
    EXPECT_TRUE(kept->IsDead());
    EXPECT_EQ(kept->Parent(), nullptr);
    EXPECT_EQ(kept->GetOwner(), nullptr);
    EXPECT_EQ(screen->pressedObject, nullptr);
    for (const auto& entry : kept->listeners)
        EXPECT_TRUE(entry.second.empty()) << entry.first;
    EXPECT_EQ(screen->GetGameObjectByName("A"), nullptr);

    // A new object of that name gets the next id; the press on the old one is forgotten, so the
    // release on the new one is no click.
    {
        ph::AutoreleasePool pool;
        run("scene:CreateObject('A', CreateAnimation('none', 0, 0, 50, 50, 1, 0), 100, 100, 1, 0, 1, 1)");
    }
    gf::GameObject* fresh = screen->GetGameObjectByName("A");
    ASSERT_NE(fresh, nullptr);
    // A had 0 and B has 1. The freed 0 is not used again, so the new object gets 2.
    EXPECT_EQ(fresh->GetId(), 2);
    run("calls = {}");
    hover(100, 101);
    send(wf::InputEvent::MouseUp);
    EXPECT_EQ(calls(), "in A,up A");

    // The old object's own remove no longer reaches the screen.
    kept->remove();
    EXPECT_EQ(screen->GetGameObjectByName("A"), fresh);

    // A screen that goes first clears the owner links of the objects that outlive it.
    ph::Pointer<gf::GameObject> survivor(fresh);
    {
        ph::AutoreleasePool pool;
        stack->Clear();
        // Scripts can hold the screen too, so the global is cleared and collected as well. Only
        // then is the screen really gone.
        run("scene = nil");
        fullCollect();
    }
    EXPECT_EQ(survivor->GetOwner(), nullptr);
    EXPECT_TRUE(survivor->listeners.empty());
    survivor->remove();
    EXPECT_TRUE(survivor->IsDead());
}

TEST_F(GameScreenTest, AnObjectRemovedInItsOwnCallbackStaysUntilTheStepEnds)
{
    // The callback removes the object whose click is being handled and then goes on using it.
    // IsDead answers true, which shows the object is marked at once while its memory lasts until
    // the step ends.
    run("function Scene:onGameObjectClick(o) note('click ' .. o:GetName()); self:DestroyObject(o:GetName()); "
        "note(tostring(o:IsDead())); return true end");
    click(100, 100);
    EXPECT_EQ(calls(), "in A,down A,up A,click A,true");
    // For lookups and counts the object is gone right away; only B is left.
    EXPECT_EQ(screen->GetGameObjectByName("A"), nullptr);
    EXPECT_EQ(screen->GetObjectsNumber(), 1);
    // One more move after the removal: the hover handling must cope with the last hovered object
    // having been destroyed.
    hover(600, 600);
}

TEST_F(GameScreenTest, ScriptErrorsLeaveTheMouseHandler)
{
    run("function Scene:onGameObjectLeftDown(o) error('press failed') end\n"
        "function Scene:onGameObjectLeftUp(o) end");  // no result: not a boolean
    hover(100, 100);
    wf::InputEvent down(wf::InputEvent::MouseDown, 100, 100);
    // The handler is called directly and not through send, which reports script errors and carries
    // on, so the error can be caught here.
    EXPECT_FALSE(scriptErrorOf([&] { a->mouseDown(down); }).empty());
    EXPECT_TRUE(logged("press failed"));
    // The press is not remembered when the callback fails, so a later release on A cannot become a
    // click.
    EXPECT_EQ(screen->pressedObject, nullptr);
    wf::InputEvent up(wf::InputEvent::MouseUp, 100, 100);
    // The callback returns nothing, and luabind cannot turn nil into the boolean that the caller
    // asks for.
    EXPECT_THROW(a->mouseUp(up), luabind::cast_failed);
    EXPECT_EQ(lua_gettop(L), 0);
    hover(600, 600);
}

TEST_F(GameScreenTest, AFailingScriptListenerLeavesTheDispatchAfterTheScreensOwn)
{
    run("watch = { broken = function(self, e) error('listener failed') end }\n"
        "scene:GetGameObjectByName('B'):AddListener('InputEvent.Mouse.LeftDown', 'broken', watch)");
    hover(300, 100);
    wf::InputEvent down(wf::InputEvent::MouseDown, 300, 100);
    EXPECT_FALSE(scriptErrorOf([&] { b->mouseDown(down); }).empty());
    EXPECT_TRUE(logged("listener failed"));
    // The screen's listener came first and remembered the press.
    EXPECT_EQ(calls(), "in B,down B");
    // The failure of a later listener does not undo what the screen's own listener had already
    // stored.
    EXPECT_EQ(screen->pressedObject, b);
    EXPECT_EQ(lua_gettop(L), 0);
    hover(600, 600);
}

TEST_F(GameScreenTest, TheHoverCursorSwitchesAndComesBack)
{
    ph::Pointer<wf::Cursor> arrow = ph::adopt(new wf::Cursor);
    arrow->SetName("arrow");
    ph::Pointer<wf::Cursor> hand = ph::adopt(new wf::Cursor);
    hand->SetName("hand");
    ph::Pointer<wf::Cursor> grab = ph::adopt(new wf::Cursor);
    grab->SetName("grab");
    app->setDefaultCursor(arrow.get());
    app->addCursor(hand.get());
    app->addCursor(grab.get());
    // B names a cursor that is not registered. Entering B must then leave the current cursor as it
    // is, not clear it.
    run("scene:GetGameObjectByName('A'):SetCursorName('hand')\n"
        "scene:GetGameObjectByName('B'):SetCursorName('nothing registered')");

    hover(100, 100);
    EXPECT_EQ(app->getCursor(), hand.get());
    hover(600, 600);
    EXPECT_EQ(app->getCursor(), arrow.get());
    hover(300, 100);
    EXPECT_EQ(app->getCursor(), arrow.get());

    // Renamed while the mouse is over it: a second entry, the new cursor, and leaving still
    // brings back the cursor from before.
    hover(100, 100);
    // The rename acts at once, without waiting for the mouse to move. It repeats the entry, hence
    // the second "in A".
    run("calls = {}; scene:GetGameObjectByName('A'):SetCursorName('grab')");
    EXPECT_EQ(app->getCursor(), grab.get());
    EXPECT_EQ(calls(), "in A");
    hover(600, 600);
    // Back to arrow and not to hand: the cursor to restore was the one before the first entry, and
    // the rename did not replace it with the object's old cursor.
    EXPECT_EQ(app->getCursor(), arrow.get());

    // Entering with the object's cursor already current: it is kept and put back.
    app->setCursor(grab.get());
    hover(100, 100);
    EXPECT_EQ(app->getCursor(), grab.get());
    hover(600, 600);
    EXPECT_EQ(app->getCursor(), grab.get());
}

TEST_F(GameScreenTest, ASwitchOfTheCursorRestartsItsSound)
{
    wf::AudioManager& audio = wf::AudioManager::instance();
    // Stops the audio system from a destructor, so it also happens when one of the ASSERT lines
    // below returns early. The tracks are removed before the shutdown.
    struct Shutdown {
        wf::AudioManager& audio;
        ~Shutdown()
        {
            audio.removeAll();
            audio.shutdown();
        }
    } shutdown{audio};
    ASSERT_TRUE(audio.init());
    gametest_sound::Folder folder;
    audiotest::writeConstant(folder.path + "/click.wav", 44100, 1000);
    // The test never plays this track itself. It is registered under the name that a cursor switch
    // looks for, so isPlaying tells whether a switch made its sound.
    wf::AudioTrack* click = audio.addSound("cursor_change", folder.path + "/click.wav");
    ASSERT_NE(click, nullptr);
    ph::Pointer<wf::Cursor> arrow = ph::adopt(new wf::Cursor);
    arrow->SetName("arrow");
    ph::Pointer<wf::Cursor> hand = ph::adopt(new wf::Cursor);
    hand->SetName("hand");
    app->setDefaultCursor(arrow.get());
    app->addCursor(hand.get());
    a->SetCursorName("hand");

    hover(100, 100);
    EXPECT_EQ(app->getCursor(), hand.get());
    EXPECT_TRUE(click->isPlaying());
    hover(600, 600);
    // Silences the track first. Otherwise the check below could not tell an old sound still
    // running from a new one.
    click->stop();
    // Entering with the object's cursor already current switches nothing audible.
    app->setCursor(hand.get());
    hover(100, 100);
    EXPECT_FALSE(click->isPlaying());
    hover(600, 600);
}

TEST_F(GameScreenTest, AFaintObjectIsNotHit)
{
    place(app, ++stamp);
    // The limit itself counts as a hit: 0.19 misses and 0.2 hits at the same point.
    for (const auto& c : {std::make_pair(0.19f, false), std::make_pair(0.2f, true)}) {
        a->SetOpacity(c.first);
        EXPECT_EQ(a->testPoint(ph::Vector<float>(100, 100)), c.second) << c.first;
    }
    a->SetOpacity(1.0f);
    // The screen takes presses anywhere else.
    EXPECT_TRUE(screen->testPoint(ph::Vector<float>(-5, 9000)));
}

TEST_F(GameScreenTest, RandomPicksWithAFixedSeed)
{
    ph::Pointer<gf::GameScreen> emptyScreen = ph::adopt(new gf::GameScreen("empty"));
    // With nothing to choose from the single pick is null, while the pick of several gives an
    // empty table and not nil.
    EXPECT_EQ(emptyScreen->GetRandomObject({}), nullptr);
    {
        luabind::object none = emptyScreen->GetRandomObjects(3, {});
        EXPECT_EQ(luabind::type(none), LUA_TTABLE);
        EXPECT_FALSE(luabind::iterator(none) != luabind::iterator());
    }
    {
        ph::AutoreleasePool pool;
        // Adds C and D, so there are now four objects: A, B, C and D with indices 0 to 3.
        run("scene:CreateObject('C', nil, 500, 500, 0, 0, 1, 1); scene:CreateObject('D', nil, 500, 500, 0, 0, 1, 1)");
    }
    app->engine->Random_SetSeed(5);
    // The words are names to avoid, but a single pick makes only a few tries and can still return
    // such a name. The test therefore does not look for B; it records eight picks and expects the
    // same eight after setting the same seed.
    std::vector<std::string> first;
    for (int i = 0; i < 8; ++i)
        first.push_back(screen->GetRandomObject({"B"})->GetName());
    app->engine->Random_SetSeed(5);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(screen->GetRandomObject({"B"})->GetName(), first[static_cast<std::size_t>(i)]);
    // Every name contains the empty string: the third draw is taken.
    EXPECT_NE(screen->GetRandomObject({""}), nullptr);

    auto names = [&](const luabind::object& table) {
        std::vector<std::string> out;
        for (luabind::iterator it(table), end; it != end; ++it)
            out.push_back(luabind::object_cast<gf::GameObject*>(*it)->GetName());
        return out;
    };
    EXPECT_TRUE(names(screen->GetRandomObjects(0, {"A"})).empty());
    // Asking for more than there are gives each object once: 10 wanted, 4 returned, and the set
    // proves that there are no repeats.
    const std::vector<std::string> all = names(screen->GetRandomObjects(10, {}));
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 4u);
    const std::vector<std::string> two = names(screen->GetRandomObjects(2, {"A", "C"}));
    EXPECT_EQ(two.size(), 2u);
    // Unlike the single pick, this one leaves the avoided names out completely: without A and C
    // only B and D remain, so the result is known whatever the seed.
    EXPECT_EQ(std::set<std::string>(two.begin(), two.end()), (std::set<std::string>{"B", "D"}));

    std::set<int> ids;
    for (luabind::iterator it(screen->GetRandomObjectsIndices(10, {"D"})), end; it != end; ++it)
        ids.insert(luabind::object_cast<int>(*it));
    // D is the last of the four, so avoiding it leaves the indices 0, 1 and 2.
    EXPECT_EQ(ids, (std::set<int>{0, 1, 2}));
}

TEST_F(GameScreenTest, ANewObjectsRootTakesEveryObject)
{
    ph::Pointer<wf::Element> first = ph::adopt(new wf::Element);
    first->SetXY(100, 100);
    first->SetHotSpot(10, 10);
    first->SetScale(2);
    const float ax = a->GetX();
    screen->SetObjectsRoot(first.get());
    EXPECT_EQ(first->Parent(), screen);
    EXPECT_EQ(a->Parent(), first.get());
    EXPECT_EQ(b->Parent(), first.get());
    // The root's corner lies at 100 - 10 * 2 = 80, its position less its scaled hot spot, so A
    // goes from 100 to 20.
    EXPECT_FLOAT_EQ(a->GetX(), ax - (100 - 20));
    // The scale is divided by the root's: 1 / 2 = 0.5.
    EXPECT_FLOAT_EQ(a->GetScaleX(), 0.5f);
    // Setting the same root again must be a no-op. Handled as a change, it would remove the root
    // that the objects are in.
    screen->SetObjectsRoot(first.get());
    EXPECT_FALSE(first->IsDead());

    ph::Pointer<wf::Element> second = ph::adopt(new wf::Element);
    {
        ph::AutoreleasePool pool;
        screen->SetObjectsRoot(second.get());
        // A null root is ignored, so second stays the root, as checked below.
        screen->SetObjectsRoot(nullptr);
    }
    // The old root is removed once the objects have moved to the new one; the test's own pointer
    // is what still holds it.
    EXPECT_TRUE(first->IsDead());
    EXPECT_EQ(first->Parent(), nullptr);
    EXPECT_EQ(a->Parent(), second.get());
    EXPECT_EQ(screen->GetObjectsRoot(), second.get());
    {
        ph::AutoreleasePool pool;
        run("scene:CreateObject('E', nil, 1, 1, 0, 0, 1, 1)");
    }
    // The root also applies to objects created later, not just to those present when it was set.
    EXPECT_EQ(screen->GetGameObjectByName("E")->Parent(), second.get());
}

// Where an object stands and how it is placed.
struct Placement {
    float x, y, scaleX, scaleY, angle;
    wf::CompositeObject* parent;
    // Compares the floats exactly. The tests use it to prove that nothing was written, so a
    // tolerance could hide a small change.
    bool operator==(const Placement& o) const
    {
        return x == o.x && y == o.y && scaleX == o.scaleX && scaleY == o.scaleY && angle == o.angle &&
               parent == o.parent;
    }
};

Placement placementOf(const wf::Element* e)
{
    return Placement{e->GetX(), e->GetY(), e->GetScaleX(), e->GetScaleY(), e->GetAngle(), e->Parent()};
}

TEST_F(GameScreenTest, ARootThatWouldHoldTheScreenIsRefusedWithoutAnyChange)
{
    // Uneven values, so that a conversion of position, scale or angle done before the refusal
    // would show up in the comparison.
    a->SetXY(40, 60);
    a->SetScaleXY(2, 3);
    a->SetAngle(0.5f);
    const Placement beforeA = placementOf(a), beforeB = placementOf(b);
    // The screen inside an element of the scene, for a root above it.
    ph::Pointer<wf::Element> holder = ph::adopt(new wf::Element);
    holder->SetName("holder");
    // The screen leaves the application for the holder here, so its reference count is taken only
    // after this line.
    holder->Add(screen);
    luabind::globals(L)["holder"] = holder.get();
    const int count = screen->refCount();
    // The scene itself or an element above it as root would make the tree contain itself. Both
    // must be refused before any object is moved.
    for (const char* refused : {"scene", "holder"}) {
        run(std::string("scene:SetObjectsRoot(") + refused + ")");
        EXPECT_EQ(screen->GetObjectsRoot(), nullptr) << refused;
        EXPECT_TRUE(placementOf(a) == beforeA) << refused;
        EXPECT_TRUE(placementOf(b) == beforeB) << refused;
        // A refused call must not leave an extra reference on the screen.
        EXPECT_EQ(screen->refCount(), count) << refused;
        EXPECT_EQ(screen->Parent(), holder.get()) << refused;
        EXPECT_FALSE(holder->IsDead());
    }
    run("holder = nil");
    EXPECT_TRUE(logged("cannot be the objects' root"));
    {
        ph::AutoreleasePool pool;
        // Puts the screen back under the application, so that it does not depend on the holder,
        // which is local to this test.
        app->Add(screen);
    }

    // An element inside an object leaves it for the screen first, so taking the objects makes
    // no cycle.
    ph::Pointer<wf::Element> inner = ph::adopt(new wf::Element);
    a->Add(inner.get());
    {
        ph::AutoreleasePool pool;
        screen->SetObjectsRoot(inner.get());
    }
    EXPECT_EQ(inner->Parent(), screen);
    EXPECT_EQ(a->Parent(), inner.get());
    EXPECT_EQ(b->Parent(), inner.get());
}

TEST_F(GameScreenTest, TheScenesTaskIsAdopted)
{
    run("scene:SetTask(Task('goal')); t = scene:GetTask(); name = t:GetName()");
    fullCollect();
    EXPECT_EQ(global<std::string>("name"), "goal");
    gf::Task* task = screen->GetTask();
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->refCount(), 2);  // the screen's and the script-built task's own
    // Gives back the creation reference from building the task in the script. The screen's
    // reference is left, so the task stays usable through the plain pointer.
    run("t:Release(); t = nil");
    EXPECT_EQ(task->refCount(), 1);
}

// ---- game objects on their own ---------------------------------------------------------------

TEST_F(GameScreenTest, AttachJumpToKeepsThePlacement)
{
    ph::Pointer<wf::Element> parent = ph::adopt(new wf::Element);
    parent->SetXY(100, 100);
    parent->SetHotSpot(10, 10);
    parent->SetScaleXY(2, 2);
    parent->SetAngle(0.5f);
    a->SetXY(50, 50);
    a->SetAngle(0.7f);
    a->AttachJumpTo(parent.get());
    // The parent's corner is at 100 - 10 * 2 = 80 on both axes, so 50 becomes 50 - 80 = -30.
    EXPECT_FLOAT_EQ(a->GetX(), -30);
    EXPECT_FLOAT_EQ(a->GetY(), -30);
    EXPECT_FLOAT_EQ(a->GetScaleX(), 0.5f);
    // The parent's angle is taken off: 0.7 - 0.5 = 0.2. The tolerance is for float rounding.
    EXPECT_NEAR(a->GetAngle(), 0.2f, 1e-6f);
    EXPECT_EQ(a->Parent(), parent.get());

    // A mirrored parent turns the angle around.
    ph::Pointer<wf::Element> mirror = ph::adopt(new wf::Element);
    mirror->SetScaleXY(-1, -1);
    b->SetAngle(0.25f);
    b->AttachJumpTo(mirror.get());
    // With both scales negative the angle changes sign and gains half a turn: 0.25 becomes -0.25 +
    // pi.
    EXPECT_NEAR(b->GetAngle(), -0.25f + 3.1415927f, 1e-6f);
    // A null parent is ignored, so B stays where it was attached.
    b->AttachJumpTo(nullptr);
    EXPECT_EQ(b->Parent(), mirror.get());

    // Under itself or one of its own descendants: refused before anything changes.
    ph::Pointer<wf::Element> child = ph::adopt(new wf::Element);
    ph::Pointer<wf::Element> grandchild = ph::adopt(new wf::Element);
    // Given a placement of its own, the child would visibly change A's position, scale and angle
    // if the refusal came after the conversion.
    child->SetXY(5, 5);
    child->SetScaleXY(4, 4);
    child->SetAngle(1.0f);
    a->Add(child.get());
    child->Add(grandchild.get());
    luabind::globals(L)["child"] = child.get();
    luabind::globals(L)["grandchild"] = grandchild.get();
    const Placement before = placementOf(a);
    // Each entry is the name of a Lua variable: "a" is the local in the snippet, and the other two
    // are the globals set above.
    for (const char* inside : {"a", "child", "grandchild"}) {
        run(std::string("local a = scene:GetGameObjectByName('A'); a:AttachJumpTo(") + inside + ")");
        EXPECT_TRUE(placementOf(a) == before) << inside;
        EXPECT_EQ(child->Parent(), a) << inside;
        EXPECT_EQ(grandchild->Parent(), child.get()) << inside;
    }
    run("child = nil; grandchild = nil");
}

TEST_F(GameScreenTest, ReplaceByHandsOverPlaceOrderAndChildren)
{
    ph::Pointer<wf::Element> one = ph::adopt(new wf::Element);
    ph::Pointer<wf::Element> two = ph::adopt(new wf::Element);
    one->SetXY(10, 10);
    two->SetXY(20, 0);
    a->Add(one.get());
    a->Add(two.get());
    a->SetZ(4);
    ph::Pointer<wf::SpriteElement> other = ph::adopt(new wf::SpriteElement);
    // Differs from A's hot spot of 25, so the check of getCenter shows that the replacement takes
    // over A's.
    other->SetHotSpot(3, 3);
    {
        // A leaves its parent here, and the pool lets any release put off by that happen before
        // the checks.
        ph::AutoreleasePool pool;
        a->ReplaceBy(other.get());
    }
    EXPECT_EQ(other->Parent(), screen);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(other->GetZ(), 4);
    EXPECT_FLOAT_EQ(other->GetX(), 100);
    EXPECT_FLOAT_EQ(other->getCenter().x, 25);  // A's hot spot, the centre of its picture
    EXPECT_EQ(one->Parent(), other.get());
    EXPECT_EQ(two->Parent(), other.get());
    // Shifted by the replacement's position minus its hot spot.
    EXPECT_FLOAT_EQ(one->GetX(), 10 - (100 - 25));
    EXPECT_FLOAT_EQ(two->GetY(), 0 - (100 - 25));
    // Without a parent there is no place to hand over.
    ph::Pointer<wf::SpriteElement> third = ph::adopt(new wf::SpriteElement);
    // A lost its parent in the first replacement, so this call must do nothing and must not attach
    // third anywhere.
    a->ReplaceBy(third.get());
    EXPECT_EQ(third->Parent(), nullptr);
}

TEST_F(GameScreenTest, ParticleSystemsFollowTheObject)
{
    // The last argument decides whether the system emits over the object's area: false for A, true
    // for B. The picture can be given by name or as an animation. Indices start at 0, so index 1
    // of B, which has one system, gives nil.
    run("scene:GetGameObjectByName('A'):AddParticleSystem('none.psi', 'none', false)\n"
        "over = scene:GetGameObjectByName('B'):AddParticleSystem('none.psi', CreateAnimation('none', 0, 0, 4, 4, 1, 0), true)\n"
        "missing = scene:GetGameObjectByName('B'):GetParticleSystemByIndex(1)\n"
        "same = scene:GetGameObjectByName('B'):GetParticleSystemByIndex(0) == over");
    EXPECT_EQ(luabind::type(luabind::globals(L)["missing"]), LUA_TNIL);
    EXPECT_TRUE(global<bool>("same"));
    wf::ParticleSystem* plain = a->GetParticleSystemByIndex(0);
    wf::ParticleSystem* over = b->GetParticleSystemByIndex(0);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(plain->Parent(), a);
    EXPECT_TRUE(plain->particleFlags & wf::ParticleSystem::Fired);
    EXPECT_FALSE(plain->HasEmiterRect());
    EXPECT_TRUE(over->HasEmiterRect());
    // At first the area comes from the particle picture, which is 4 wide. It takes the object's
    // size only with the next transform update.
    EXPECT_FLOAT_EQ(over->GetEmiterRect().size.x, 4);

    // Marked by hand so that the update below does its work although neither object has moved. The
    // stamp 1000 lies far above those that hover has used so far in this test.
    a->transformDirty = true;
    b->transformDirty = true;
    a->updateTransform(1000);
    b->updateTransform(1000);
    EXPECT_FLOAT_EQ(plain->GetX(), 25);  // the hot spot
    EXPECT_FALSE(plain->HasEmiterRect());
    const ph::Rect_t<float> r = over->GetEmiterRect();
    // The area now covers B's picture: 50 wide, starting 25 before the hot spot on both axes.
    EXPECT_FLOAT_EQ(r.origin.x, -25);
    EXPECT_FLOAT_EQ(r.origin.y, -25);
    EXPECT_FLOAT_EQ(r.size.x, 50);
    EXPECT_TRUE(over->elliptic);

    // At the origin the first step stays finite.
    ph::Pointer<gf::GameObject> atOrigin = ph::adopt(new gf::GameObject("origin"));
    {
        ph::AutoreleasePool pool;
        // The cast picks the overload that takes an animation; a bare nullptr would not say which
        // one is meant.
        wf::ParticleSystem* system = atOrigin->AddParticleSystem("none.psi", static_cast<pr::Animation*>(nullptr), false);
        EXPECT_TRUE(std::isfinite(system->engineSystem()->currentX));
        EXPECT_TRUE(std::isfinite(system->engineSystem()->prevY));
    }
    EXPECT_EQ(atOrigin->GetParticleSystemsNumber(), 1);
    EXPECT_EQ(atOrigin->GetParticleSystemByIndex(0)->refCount(), 2);  // the child list and the list
}

}  // namespace

namespace {

using GameScreenDefaultsTest = worldtest::WorldFixture;

TEST_F(GameScreenDefaultsTest, TheRegisteredDefaultsTakePressesAndAnswerTrue)
{
    // plain has no script methods at all and half overrides only the release, so the rest of the
    // checks run on the registered defaults for both.
    run("plain = GameScreen('plain'):Autorelease()\n"
        "class 'Half' (GameScreen)\n"
        "function Half:__init() GameScreen.__init(self, 'half') end\n"
        "function Half:onLeftMouseUp(x, y) note('up ' .. x .. ' ' .. y) return false end\n"
        "half = Half():Autorelease()");
    for (const char* name : {"plain", "half"}) {
        gf::GameScreen* screen = global<gf::GameScreen*>(name);
        ASSERT_NE(screen, nullptr) << name;
        const wf::InputEvent down(wf::InputEvent::MouseDown, 3, 4);
        const wf::InputEvent rightDown(wf::InputEvent::RightMouseDown, 3, 4);
        const wf::InputEvent up(wf::InputEvent::MouseUp, 5, 6);
        // The handlers are called directly, since neither screen is pushed on the stack and sent
        // input would not reach them.
        EXPECT_TRUE(screen->mouseDown(down)) << name;
        EXPECT_TRUE(screen->rightMouseDown(rightDown)) << name;
        // The release keeps the scripted screen's (x, y) and its default.
        EXPECT_FALSE(screen->mouseUp(up)) << name;
        gf::GameObject* object = nullptr;
        {
            ph::AutoreleasePool pool;
            // CreateObject is declared to return the sprite base class, but a game screen makes
            // game objects, so the cast down holds.
            object = static_cast<gf::GameObject*>(screen->CreateObject("o", nullptr, 0, 0, 0, 0, 1, 1));
        }
        EXPECT_TRUE(screen->onGameObjectClick(object)) << name;
        EXPECT_TRUE(screen->onGameObjectRightUp(object)) << name;
        EXPECT_EQ(screen->GetElementUnderMouse(), nullptr);
    }
    // A single note although two screens got a release: only half has a method that writes one,
    // with x and y as two separate numbers.
    EXPECT_EQ(calls(), "up 5 6");
}

}  // namespace
