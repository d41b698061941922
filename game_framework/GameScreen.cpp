/*
 * Keeps the scene's named objects in a map ordered by name and turns their mouse events into
 * script calls. CreateObject registers five listeners on each new object. An event passes from
 * such a listener through memberOf to an onGameObject method, and from there through callScript to
 * the script. Presses on the screen itself come in through mouseDown and rightMouseDown. The map
 * and the element tree hold objects separately, so creation, removal and a change of root must
 * keep both in step.
 */
#include "game_framework/GameScreen.h"

#include "compat/win32/crt.h"
#include "framework/app/InputEvent.h"
#include "framework/app/Invocation.h"
#include "framework/app/ScriptHost.h"
#include "game_framework/Event.h"
#include "game_framework/GameObject.h"
#include "game_framework/Task.h"
#include "platform/AutoreleasePool.h"
#include "platform/LogRecord.h"
#include "render/Animation.h"

#include <lua.hpp>

#include <exception>
#include <iterator>

namespace gf {

namespace {

typedef wf::InvocationImplArg<GameScreen, Event*> ScreenListener;

// Matches substrings, not whole names: "box" excludes both "box1" and "bigbox". An empty list
// excludes nothing.
bool containsAny(const ph::string& name, const GameScreen::NameList& excluded)
{
    for (const ph::string& part : excluded) {
        if (name.find(part) != ph::string::npos)
            return true;
    }
    return false;
}

// The random selections keep their permutation for the whole program, shared by all screens;
// each of the two operations has its own.
struct Selection {
    // A shuffled list of positions in name order, not of objects, so it stays usable when an
    // object is swapped for another and the total is unchanged.
    std::vector<int> permutation;
    // The number of objects the permutation was built for.
    int count = 0;
    // Walks left before the next shuffle; it starts at zero, so the first walk shuffles.
    int countdown = 0;
    bool started = false;
};

Selection& objectSelection()
{
    // Allocated once and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static auto* selection = new Selection;
    return *selection;
}

Selection& indexSelection()
{
    static auto* selection = new Selection;
    return *selection;
}

}  // namespace

GameScreen::GameScreen(const ph::string& screenName) : ScriptedScreen(screenName)
{
}

GameScreen::~GameScreen()
{
    // Other holders may keep an object alive after the screen is gone, so its listeners, which
    // target this screen, and its owner link must go first. An owner link to another screen is
    // left alone.
    for (const auto& entry : objects) {
        entry.second->removeAllEventListeners();
        if (entry.second->owner == this)
            entry.second->owner = nullptr;
    }
    pressedObject = nullptr;
    objectsRoot.reset();
    objects.clear();
    task.reset();
}

template <class... Args>
bool GameScreen::callScript(const char* method, const Args&... args)
{
    // Without a script self there is nobody to ask, and the answer is the same true that the
    // default callbacks give.
    if (!hasScriptSelf())
        return true;
    // Converted at once: a result that is not a boolean raises luabind::cast_failed.
    const bool result = call<bool>(method, args...);
    return result;
}

bool GameScreen::update(float dt)
{
    // As for every scripted screen: a failing onUpdate is reported, and the scene goes on.
    runOnUpdate(dt);
    // The script may have ended the screen in onUpdate; its children are then not updated any
    // more.
    if (dead)
        return false;
    updateChildren(dt);
    compactChildren();
    // Read again, because updating the children can end the screen too.
    return !dead;
}

bool GameScreen::testPoint(ph::Vector<float>) const
{
    return true;
}

wf::SpriteElement* GameScreen::CreateObject(const ph::string& objectName, pr::Animation* animation, float x,
                                            float y, int order, float angleDegrees, float scaleX, float scaleY)
{
    // The name is the key, so a second request for it returns the existing object unchanged and
    // uses up no id.
    const auto found = objects.find(objectName);
    if (found != objects.end())
        return found->second.get();

    GameObject* object = new GameObject(objectName);
    object->owner = this;
    object->SetAnimation(animation);
    object->setPosition(ph::Vector<float>(x, y));
    if (order != object->GetZ())
        object->SetZ(order);
    // Scripts give degrees and the object takes radians: 90 becomes about 1.5708.
    object->SetAngle(angleDegrees * 3.1415927f / 180.0f);
    object->setScale(ph::Vector<float>(scaleX, scaleY));
    objects[objectName] = object;
    // Ids count up from 0 and are not reused after a removal, so they are no positions in the map.
    object->id = nextObjectId++;

    object->addEventListener(eventMouseLeftDown, ScreenListener::create(this, &GameScreen::onObjectLeftDown));
    object->addEventListener(eventMouseRightDown, ScreenListener::create(this, &GameScreen::onObjectRightDown));
    object->addEventListener(eventMouseLeftUp, ScreenListener::create(this, &GameScreen::onObjectLeftUp));
    object->addEventListener(eventMouseIn, ScreenListener::create(this, &GameScreen::onObjectMouseIn));
    object->addEventListener(eventMouseOut, ScreenListener::create(this, &GameScreen::onObjectMouseOut));

    // Objects made after SetObjectsRoot join the ones already moved under that root.
    if (objectsRoot)
        objectsRoot->Add(object);
    else
        Add(object);
    return ph::autorelease(object);
}

void GameScreen::dropListenersOn(GameObject* object)
{
    // Collected first and removed afterwards, because removing a listener changes the very
    // container the loop walks. Listeners with another target stay on the object.
    std::vector<std::pair<ph::string, EventDispatcher::Listener*>> ours;
    for (const auto& entry : object->listeners) {
        for (const ph::Pointer<EventDispatcher::Listener>& listener : entry.second) {
            if (listener && listener->getTarget() == static_cast<void*>(this))
                ours.emplace_back(entry.first, listener.get());
        }
    }
    for (const auto& pair : ours)
        object->removeEventListener(pair.first, pair.second);
}

bool GameScreen::RemoveObject(const ph::string& objectName)
{
    const auto found = objects.find(objectName);
    if (found == objects.end())
        return false;
    // The object lives until the current step ends, even when it is removed from inside one
    // of its own callbacks.
    GameObject* object = found->second.get();
    // Erasing the map entry gives up the map's reference, which may be the last one, so an extra
    // reference is taken before it and handed to the autorelease pool.
    object->AddRef();
    objects.erase(found);
    ph::RefCounter::Autorelease(object);
    dropListenersOn(object);
    if (object->owner == this)
        object->owner = nullptr;
    // pressedObject holds no reference, so it must not outlive the object's place in the map.
    if (pressedObject == object)
        pressedObject = nullptr;
    object->remove();
    return true;
}

GameObject* GameScreen::GetGameObjectByName(const ph::string& objectName) const
{
    const auto found = objects.find(objectName);
    return found != objects.end() ? found->second.get() : nullptr;
}

GameObject* GameScreen::GetRandomObject(const NameList& excluded)
{
    const int n = static_cast<int>(objects.size());
    if (n == 0)
        return nullptr;
    GameObject* object = nullptr;
    for (int draw = 0; draw < 3; ++draw) {
        auto it = objects.begin();
        // Each draw is independent and may hit the same object again. With 5 objects, a random
        // value of 12 gives 12 % 5 = 2, the third object in name order.
        std::advance(it, compat_rand() % n);
        object = it->second.get();
        if (!containsAny(object->GetName(), excluded))
            break;
    }
    return object;
}

namespace {

// The shared walk of GetRandomObjects and GetRandomObjectsIndices: the objects picked, in
// order.
std::vector<GameObject*> pickObjects(Selection& state, const std::map<ph::string, ph::Pointer<GameObject>>& objects,
                                     int count, const GameScreen::NameList& excluded)
{
    const int n = static_cast<int>(objects.size());
    if (!state.started) {
        state.started = true;
        state.count = n;
    }
    // A new shuffle is made after 100 walks or when the number of objects has changed. The second
    // condition also keeps every position in the permutation below n.
    if (state.countdown <= 0 || n != state.count) {
        state.permutation.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            state.permutation[static_cast<std::size_t>(i)] = i;
        state.count = n;
        // A Fisher-Yates shuffle: each slot from the last down to the second swaps with a random
        // slot at or below it.
        for (int j = n - 1; j >= 1; --j)
            std::swap(state.permutation[static_cast<std::size_t>(j)],
                      state.permutation[static_cast<std::size_t>(compat_rand() % (j + 1))]);
        state.countdown = 100;
    }
    --state.countdown;
    std::vector<GameObject*> picked;
    // Without objects there is nothing to draw from.
    if (state.count <= 0)
        return picked;
    // Drawn even when count is zero or negative, so such a call still advances the random
    // sequence.
    const int start = compat_rand() % state.count;
    if (count <= 0)
        return picked;
    std::vector<GameObject*> byName;
    byName.reserve(objects.size());
    for (const auto& entry : objects)
        byName.push_back(entry.second.get());
    // One turn around the permutation from a random start, so no object is picked twice, and
    // exclusions can leave fewer than count. With permutation 2, 0, 3, 1, start 3 and count 2,
    // slots 3 and 0 give positions 1 and 2: the second and third objects by name.
    for (int k = 0; k < state.count && static_cast<int>(picked.size()) < count; ++k) {
        const int slot = (start + k) % state.count;
        GameObject* object = byName[static_cast<std::size_t>(state.permutation[static_cast<std::size_t>(slot)])];
        if (!containsAny(object->GetName(), excluded))
            picked.push_back(object);
    }
    return picked;
}

lua_State* scriptState()
{
    return wf::ScriptHost::instance().state;
}

}  // namespace

luabind::object GameScreen::GetRandomObjects(int count, const NameList& excluded)
{
    // Without a Lua state no table can be built; the caller gets an empty luabind object and the
    // shared selection is not touched.
    lua_State* L = scriptState();
    if (!L)
        return luabind::object();
    const std::vector<GameObject*> picked = pickObjects(objectSelection(), objects, count, excluded);
    luabind::object table = luabind::newtable(L);
    for (std::size_t i = 0; i < picked.size(); ++i)
        table[i + 1] = picked[i];
    return table;
}

// Uses a selection of its own, so these ids do not correspond to the objects of a GetRandomObjects
// call made beside it. GetObjectAtIndex turns an id back into its object.
luabind::object GameScreen::GetRandomObjectsIndices(int count, const NameList& excluded)
{
    lua_State* L = scriptState();
    if (!L)
        return luabind::object();
    const std::vector<GameObject*> picked = pickObjects(indexSelection(), objects, count, excluded);
    luabind::object table = luabind::newtable(L);
    for (std::size_t i = 0; i < picked.size(); ++i)
        table[i + 1] = picked[i]->id;
    return table;
}

GameObject* GameScreen::GetObjectAtIndex(int objectId) const
{
    // A linear search, since the map is ordered by name and not by id.
    for (const auto& entry : objects) {
        if (entry.second->id == objectId)
            return entry.second.get();
    }
    return nullptr;
}

void GameScreen::SetTask(Task* newTask)
{
    task = newTask;
}

void GameScreen::SetObjectsRoot(wf::Element* element)
{
    if (!element) {
        PH_LOG(ph::LogWarning) << "game screen \"" << name << "\": no objects root given; the objects stay where they are";
        return;
    }
    // Going on with the current root would end in destroying it as the previous one.
    if (element == objectsRoot.get())
        return;
    // The screen cannot take itself or an element above it as a child, and such a root would
    // hold the screen that holds it: refused before anything moves.
    for (const wf::Object* p = this; p; p = p->Parent()) {
        if (p == element) {
            PH_LOG(ph::LogError) << "game screen \"" << name << "\": \"" << element->GetName()
                                 << "\" is the screen or holds it, so it cannot be the objects' root";
            return;
        }
    }
    ph::Pointer<wf::Element> next(element);
    // The new root joins the screen first, and the objects move under it before the old root is
    // destroyed, so they are not under the old root when it goes.
    Add(element);
    for (const auto& entry : objects)
        entry.second->AttachJumpTo(element);
    const ph::Pointer<wf::Element> previous = objectsRoot;
    if (previous)
        previous->Destroy();
    objectsRoot = next;
}

luabind::object GameScreen::GetAllObjects() const
{
    lua_State* L = scriptState();
    if (!L)
        return luabind::object();
    luabind::object table = luabind::newtable(L);
    int index = 0;
    for (const auto& entry : objects)
        table[++index] = entry.second.get();
    return table;
}

// The listeners below discard the result of the object callbacks; only the press callbacks with a
// position pass theirs on.
bool GameScreen::onGameObjectLeftDown(GameObject* object)
{
    return callScript("onGameObjectLeftDown", object);
}

bool GameScreen::onGameObjectLeftUp(GameObject* object)
{
    return callScript("onGameObjectLeftUp", object);
}

bool GameScreen::onGameObjectClick(GameObject* object)
{
    return callScript("onGameObjectClick", object);
}

bool GameScreen::onGameObjectRightUp(GameObject* object)
{
    return callScript("onGameObjectRightUp", object);
}

bool GameScreen::onGameObjectRightDown(GameObject* object)
{
    return callScript("onGameObjectRightDown", object);
}

bool GameScreen::onGameObjectMouseIn(GameObject* object)
{
    return callScript("onGameObjectMouseIn", object);
}

bool GameScreen::onGameObjectMouseOut(GameObject* object)
{
    return callScript("onGameObjectMouseOut", object);
}

bool GameScreen::onLeftMouseDown(const ph::Vector<float>& position)
{
    return callScript("onLeftMouseDown", position);
}

bool GameScreen::onRightMouseDown(const ph::Vector<float>& position)
{
    return callScript("onRightMouseDown", position);
}

// The script's answer becomes the responder's, so a screen without a script self takes the press.
bool GameScreen::mouseDown(const wf::InputEvent& event)
{
    return onLeftMouseDown(ph::Vector<float>(event.x, event.y));
}

bool GameScreen::rightMouseDown(const wf::InputEvent& event)
{
    return onRightMouseDown(ph::Vector<float>(event.x, event.y));
}

GameObject* GameScreen::memberOf(Event* event) const
{
    if (!event)
        return nullptr;
    auto* object = dynamic_cast<GameObject*>(event->GetOrigin());
    if (!object)
        return nullptr;
    // The name alone is not enough: another object may be registered under it, so the pointer must
    // match as well.
    const auto found = objects.find(object->GetName());
    return found != objects.end() && found->second.get() == object ? object : nullptr;
}

void GameScreen::onObjectLeftDown(Event* event)
{
    if (GameObject* object = memberOf(event)) {
        // Keeps the screen alive through the script callback, because its members are still used
        // afterwards.
        ph::Pointer<GameScreen> keep(this);
        onGameObjectLeftDown(object);
        pressedObject = object;
    }
}

void GameScreen::onObjectRightDown(Event* event)
{
    if (GameObject* object = memberOf(event)) {
        ph::Pointer<GameScreen> keep(this);
        onGameObjectRightDown(object);
        pressedObject = object;
    }
}

void GameScreen::onObjectLeftUp(Event* event)
{
    if (GameObject* object = memberOf(event)) {
        ph::Pointer<GameScreen> keep(this);
        // The release callback may remove the object, which is still passed to the click callback
        // afterwards.
        ph::Pointer<GameObject> hold(object);
        // Taken before the release callback, which may remove the object (and so clear the
        // pressed object): the click still belongs to it.
        const bool clicked = object == pressedObject;
        onGameObjectLeftUp(object);
        if (clicked)
            onGameObjectClick(object);
        // Cleared whether or not a click came of it: a press on one object and a release on
        // another gives only the release callback and forgets the press.
        pressedObject = nullptr;
    }
}

void GameScreen::onObjectMouseIn(Event* event)
{
    if (GameObject* object = memberOf(event)) {
        ph::Pointer<GameScreen> keep(this);
        onGameObjectMouseIn(object);
    }
}

void GameScreen::onObjectMouseOut(Event* event)
{
    if (GameObject* object = memberOf(event)) {
        ph::Pointer<GameScreen> keep(this);
        onGameObjectMouseOut(object);
    }
}

bool GameScreen::defaultObjectCallback(GameScreen*, GameObject*)
{
    return true;
}

bool GameScreen::defaultPress(GameScreen*, const ph::Vector<float>&)
{
    return true;
}

}  // namespace gf
