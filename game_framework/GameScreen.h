#pragma once
// gf::GameScreen: a playable scene. A scripted screen that owns the scene's named game objects,
// listens to their mouse events and turns them into script callbacks: presses, releases,
// clicks (a press and a release on the same object), right presses, and the mouse entering and
// leaving an object. Presses on empty areas reach the script with their position. The screen
// also holds the scene's task, can keep its objects under a root element of their own, and
// picks objects at random.
//
// Like the scripted screen's hooks, the callbacks catch nothing: a script error leaves the
// listener, the dispatch and the object's mouse handler.
//
// The back-links never dangle: an object taken from the screen loses the screen's listeners
// and its owner link (and stops being the pressed object), and a screen that goes first clears
// the owner links of the objects that outlive it.

#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game_framework/ScriptedScreen.h"
#include "platform/Pointer.h"
#include "platform/String.h"
#include "platform/Vector.h"

#include <luabind/object.hpp>

#include <cstdint>
#include <map>
#include <vector>

struct lua_State;

namespace gf {

class Event;
class GameObject;
class Task;

class GameScreen : public ScriptedScreen {
public:
    typedef std::vector<ph::string> NameList;

    explicit GameScreen(const ph::string& name);
    // Drops every listener of the objects and their owner links, then releases the root, the
    // objects and the task.
    ~GameScreen() override;

    // onUpdate (a failure is reported), then the children; no hit test of its own, so
    // GetElementUnderMouse of a game screen stays null.
    bool update(float dt) override;
    // Everywhere: the screen takes every mouse event over it that no child takes.
    bool testPoint(ph::Vector<float> point) const override;

    // The object of that name when there is one (none of the arguments applied to it);
    // otherwise a new game object with the screen's five listeners, added to the objects'
    // root (or the screen) and handed to the current autorelease pool.
    wf::SpriteElement* CreateObject(const ph::string& name, pr::Animation* animation, float x, float y, int order,
                                    float angleDegrees, float scaleX, float scaleY) override;
    // Takes the object out of the screen (it lives until the current step ends) and destroys
    // it in the scene. False when there is no object of that name.
    bool RemoveObject(const ph::string& name);
    GameObject* GetGameObjectByName(const ph::string& name) const;
    // An object whose name contains none of the excluded strings, by up to three draws (the
    // third is taken whatever its name); null without objects.
    GameObject* GetRandomObject(const NameList& excluded);
    // Up to count objects (or their ids) in random order whose names contain none of the
    // excluded strings, as a script table indexed from 1.
    luabind::object GetRandomObjects(int count, const NameList& excluded);
    luabind::object GetRandomObjectsIndices(int count, const NameList& excluded);
    // The first object in name order with that id, or null.
    GameObject* GetObjectAtIndex(int id) const;
    void SetTask(Task* newTask);
    Task* GetTask() const { return task.get(); }
    // Moves every object under element and destroys the previous root. Null, the screen itself
    // and the elements above it change nothing.
    void SetObjectsRoot(wf::Element* element);
    wf::Element* GetObjectsRoot() const { return objectsRoot.get(); }
    // Every object in name order, as a script table indexed from 1.
    luabind::object GetAllObjects() const;
    int GetObjectsNumber() const { return static_cast<int>(objects.size()); }

    // ---- script callbacks (a script method of the same name, else its default) --------------
    virtual bool onGameObjectLeftDown(GameObject* object);
    virtual bool onGameObjectLeftUp(GameObject* object);
    virtual bool onGameObjectClick(GameObject* object);
    virtual bool onGameObjectRightUp(GameObject* object);
    virtual bool onGameObjectRightDown(GameObject* object);
    virtual bool onGameObjectMouseIn(GameObject* object);
    virtual bool onGameObjectMouseOut(GameObject* object);
    using ScriptedScreen::onLeftMouseDown;
    using ScriptedScreen::onRightMouseDown;
    // A press on the screen that no child took; true takes it.
    virtual bool onLeftMouseDown(const ph::Vector<float>& position);
    virtual bool onRightMouseDown(const ph::Vector<float>& position);

    // ---- responder part: presses reach the script with their position ----------------------
    bool mouseDown(const wf::InputEvent& event) override;
    bool rightMouseDown(const wf::InputEvent& event) override;

    // ---- the five listeners registered on every object -----------------------------------------
    void onObjectLeftDown(Event* event);
    void onObjectRightDown(Event* event);
    void onObjectLeftUp(Event* event);
    void onObjectMouseIn(Event* event);
    void onObjectMouseOut(Event* event);

    static bool defaultObjectCallback(GameScreen* self, GameObject* object);
    static bool defaultPress(GameScreen* self, const ph::Vector<float>& position);

    ph::Pointer<Task> task;
    std::map<ph::string, ph::Pointer<GameObject>> objects;
    // No reference: cleared when the object leaves the screen.
    GameObject* pressedObject = nullptr;
    ph::Pointer<wf::Element> objectsRoot;
    std::int32_t nextObjectId = 0;

private:
    // The event's origin when it is one of this screen's objects, else null.
    GameObject* memberOf(Event* event) const;
    // Takes the screen's own listeners off the object.
    void dropListenersOn(GameObject* object);
    template <class... Args>
    bool callScript(const char* method, const Args&... args);
};

// Registers the Lua class "GameScreen" (base "Screen", constructor GameScreen(name)).
bool bindGameScreen(lua_State* L);

}  // namespace gf
