/*
 * Turns mouse input over a sprite in the scene into events for its listeners, and manages what
 * travels with that sprite: hover cursor, particle systems, children and placement. The mouse
 * handlers all go through dispatchMouseEvent, which hands a fresh Event to the inherited
 * dispatcher. Entering and leaving share savedCursor, which is set only while the cursor is
 * switched and which SetCursorName also reads. Each living object is also listed in a process-wide
 * set, so that listeners holding Lua values can be dropped when the Lua state closes.
 */
#include "game_framework/GameObject.h"

#include "framework/app/Application.h"
#include "framework/app/Cursor.h"
#include "framework/app/InputEvent.h"
#include "framework/app/LuaStateClose.h"
#include "framework/media/AudioManager.h"
#include "framework/media/AudioTrack.h"
#include "framework/scene/ParticleSystem.h"
#include "game_framework/Event.h"
#include "game_framework/GFApp.h"
#include "game_framework/GameScreen.h"
#include "platform/AutoreleasePool.h"
#include "platform/LogRecord.h"
#include "render/Animation.h"

#include <lua.hpp>

#include <set>

namespace gf {

// Listeners are looked up by the exact text of the type, so a listener registered from a script
// has to spell these strings the same way.
const char* const eventMouseLeftDown = "InputEvent.Mouse.LeftDown";
const char* const eventMouseLeftUp = "InputEvent.Mouse.LeftUp";
const char* const eventMouseRightDown = "InputEvent.Mouse.RightDown";
const char* const eventMouseRightUp = "InputEvent.Mouse.RightUp";
const char* const eventMouseIn = "InputEvent.Mouse.In";
const char* const eventMouseOut = "InputEvent.Mouse.Out";

namespace {

constexpr float pi = 3.1415927f;

// Null when there is no application or when it is not a GFApp; mouseEntered then leaves the cursor
// as it is.
GFApp* gameApplication()
{
    return dynamic_cast<GFApp*>(wf::application);
}

// Every game object alive now. Never destroyed: an object may be destroyed during the
// program's exit, after the static objects are gone.
std::set<GameObject*>& liveObjects()
{
    static auto* objects = new std::set<GameObject*>();
    return *objects;
}

const char* const closeSentinelKey = "gf.GameObject.closeSentinel";

// Runs while the state closes. The script listeners (the ones without a native target) hold Lua values; objects that
// outlive the state give them back here.
int onStateClose(lua_State*)
{
    const std::set<GameObject*> objects = liveObjects();
    for (GameObject* object : objects) {
        // Collects the listeners while the lists are being edited and releases them at the end of
        // this object's pass, when no iterator into its lists is in use any more.
        std::vector<ph::Pointer<EventDispatcher::Listener>> dropped;
        for (auto& entry : object->listeners) {
            auto& list = entry.second;
            for (auto it = list.begin(); it != list.end();) {
                // Listeners with a native target, and null entries, stay in the list.
                if (*it && !(*it)->getTarget()) {
                    dropped.push_back(std::move(*it));
                    it = list.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    return 0;
}

}  // namespace

void GameObject::dropScriptListenersWhenClosed(lua_State* L)
{
    wf::callWhenStateCloses(L, closeSentinelKey, &onStateClose);
}

GameObject::GameObject(const ph::string& objectName)
{
    SetName(objectName);
    liveObjects().insert(this);
}

GameObject::~GameObject()
{
    // Leaves the set first, so a state close that runs from here on no longer visits a
    // half-destroyed object.
    liveObjects().erase(this);
    savedCursor.reset();
    particleSystems.clear();
    removeAllEventListeners();
}

bool GameObject::testPoint(ph::Vector<float> point) const
{
    // The limit itself still takes the mouse: an effective opacity of 0.2 goes on to the sprite's
    // test, 0.19 does not.
    if (getEffectiveOpacity() < 0.2f)
        return false;
    return SpriteElement::testPoint(point);
}

bool GameObject::updateTransform(int frameStamp)
{
    if (!SpriteElement::updateTransform(frameStamp))
        return false;
    if (particleSystems.empty())
        return true;
    const ph::Rect_t<float>& bounds = GetBounds();
    const float w = bounds.size.x, h = bounds.size.y;
    // The rectangle is centred on the origin: bounds of 80 by 40 give origin (-40, -20) and size
    // 80 by 40.
    const ph::Rect_t<float> over(-w / 2.0f, -h / 2.0f, w, h);
    for (const ph::Pointer<wf::ParticleSystem>& system : particleSystems) {
        system->setPosition(hotSpot);
        if (!system->HasEmiterRect())
            continue;
        const ph::Rect_t<float>& r = system->GetEmiterRect();
        // An emitter rectangle of all zeros is left alone; any other is replaced by the object's
        // bounds each time the code gets here, so it follows a change of size.
        if (r.origin.x != 0.0f || r.origin.y != 0.0f || r.size.x != 0.0f || r.size.y != 0.0f)
            system->SetEmiterRect(over, true);
    }
    return true;
}

void GameObject::remove()
{
    // The owner finds the object by name. After it has removed the object, no member is touched
    // here.
    if (owner && owner->RemoveObject(name))
        return;
    Destroy();
}

void GameObject::AddListener(const ph::string& type, const ph::string& methodName, const luabind::object& object)
{
    // The local pointer holds the creation reference and addEventListener takes its own, so after
    // the return the listener lives by its list entry.
    ph::Pointer<Listener> listener =
        ph::adopt<Listener>(new wf::ScriptNamedInvocationTargetArg<Event*>(methodName, object));
    addEventListener(type, listener.get());
}

void GameObject::dispatchMouseEvent(const char* type)
{
    // A listener may take the object out of its screen; it lives on until the step ends, but
    // not necessarily in the scene.
    ph::Pointer<GameObject> keep(this);
    // The event is released on return unless a listener has kept a reference to it.
    ph::Pointer<Event> event = ph::adopt(new Event(type));
    dispatchEvent(event.get());
}

bool GameObject::mouseDown(const wf::InputEvent&)
{
    dispatchMouseEvent(eventMouseLeftDown);
    return true;
}

bool GameObject::mouseUp(const wf::InputEvent&)
{
    dispatchMouseEvent(eventMouseLeftUp);
    return true;
}

bool GameObject::rightMouseDown(const wf::InputEvent&)
{
    dispatchMouseEvent(eventMouseRightDown);
    return true;
}

bool GameObject::rightMouseUp(const wf::InputEvent&)
{
    dispatchMouseEvent(eventMouseRightUp);
    return true;
}

bool GameObject::mouseEntered(const wf::InputEvent&)
{
    // dispatchMouseEvent holds the object only for its own duration, while cursorName and
    // savedCursor are still used after it returns.
    ph::Pointer<GameObject> keep(this);
    dispatchMouseEvent(eventMouseIn);
    if (cursorName.empty())
        return true;
    GFApp* app = gameApplication();
    wf::Cursor* cursor = app ? app->getCursorByName(cursorName) : nullptr;
    if (!cursor)
        return true;
    // Read before setCursor below, or leaving would restore the object's own cursor. It is stored
    // even when both cursors are the same; just the sound is skipped then.
    savedCursor = app->getCursor();
    if (cursor != savedCursor.get()) {
        if (wf::AudioTrack* click = wf::AudioManager::instance().getSound("cursor_change")) {
            // Stopped first so that a sound still running from an earlier switch starts again.
            click->stop();
            click->play();
        }
    }
    app->setCursor(cursor);
    return true;
}

bool GameObject::mouseExited(const wf::InputEvent&)
{
    ph::Pointer<GameObject> keep(this);
    dispatchMouseEvent(eventMouseOut);
    if (savedCursor) {
        // The local reference keeps the cursor alive after the member is cleared; an empty
        // savedCursor means there is no switch to undo.
        const ph::Pointer<wf::Cursor> previous = savedCursor;
        savedCursor.reset();
        if (wf::application)
            wf::application->setCursor(previous.get());
    }
    return true;
}

void GameObject::SetCursorName(const ph::string& newName)
{
    cursorName = newName;
    // An empty savedCursor means that no switch is in effect, so the new name waits for the next
    // entry.
    if (!savedCursor)
        return;
    // The entry is played again for the new cursor; the cursor from before the first switch
    // is the one that leaving restores.
    const ph::Pointer<wf::Cursor> first = savedCursor;
    const ph::Vector<float> mouse = wf::getMousePosition();
    // Listeners receive the mouse-in event again. If the new name is registered, this call
    // overwrites savedCursor with the cursor now showing, the object's old one, hence the
    // assignment that follows.
    mouseEntered(wf::InputEvent(wf::InputEvent::MouseMove, mouse.x, mouse.y));
    savedCursor = first;
}

wf::ParticleSystem* GameObject::AddParticleSystem(const ph::string& preset, pr::Animation* animation,
                                                  bool emitOverObject)
{
    ph::Pointer<wf::ParticleSystem> system = ph::adopt(new wf::ParticleSystem(preset, animation));
    system->MoveTo(position.x, position.y);
    Add(system.get());
    // A small non-zero rectangle serves as a marker: updateTransform skips all-zero rectangles and
    // widens this one to the object's bounds.
    if (emitOverObject)
        system->SetEmiterRect(0.0f, 0.0f, 4.0f, 4.0f, true);
    system->Fire();
    // A first step of no time: the system is in place before its first frame.
    system->update(0.0f);
    particleSystems.push_back(system);
    // The creation reference goes to the pool; the child list and the list above keep it.
    system->AddRef();
    // The added reference pays for the pool's later release, since the local pointer gives its own
    // back on return. The caller gets a pointer it does not own.
    return ph::autorelease(system.get());
}

wf::ParticleSystem* GameObject::AddParticleSystem(const ph::string& preset, const ph::string& animationName,
                                                  bool emitOverObject)
{
    ph::Pointer<pr::Animation> animation = ph::adopt(new pr::Animation(animationName));
    return AddParticleSystem(preset, animation.get(), emitOverObject);
}

wf::ParticleSystem* GameObject::GetParticleSystemByIndex(unsigned index) const
{
    return index < particleSystems.size() ? particleSystems[index].get() : nullptr;
}

void GameObject::AttachJumpTo(wf::Element* newParent)
{
    if (!newParent)
        return;
    // The object itself or one of its own descendants cannot take it; the placement is left
    // alone, since the move that it would be re-expressed for never happens.
    for (const wf::Object* p = newParent; p; p = p->Parent()) {
        if (p == this) {
            PH_LOG(ph::LogError) << "game object \"" << name
                                 << "\" cannot move under itself or one of its own descendants";
            return;
        }
    }
    const ph::Vector<float>& pp = newParent->getPosition();
    const ph::Vector<float>& hs = newParent->getCenter();
    const ph::Vector<float>& ps = newParent->getScale();
    // Subtracts the parent's top-left corner, its position less its scaled hot spot. With the
    // parent at x 100, hot spot 10 and scale 2, the corner is 80, and an object at x 130 gets 50.
    setPosition(ph::Vector<float>(position.x - (pp.x - hs.x * ps.x), position.y - (pp.y - hs.y * ps.y)));
    setScale(ph::Vector<float>(scale.x / ps.x, scale.y / ps.y));
    const float s = ps.x > 0.0f ? 1.0f : -1.0f;
    const float p = ps.y > 0.0f ? 0.0f : pi;
    // A parent mirrored in x reverses the sense of rotation: angles of 1.0 and 0.4 give 0.6 under
    // a positive x scale and -0.6 under a negative one. A y scale that is not positive adds half a
    // turn.
    SetAngle(s * (angle - newParent->GetAngle()) + p);
    newParent->Add(this);
}

void GameObject::ReplaceBy(wf::Element* other)
{
    if (!other || other == this)
        return;
    wf::CompositeObject* place = Parent();
    if (!place) {
        PH_LOG(ph::LogWarning) << "game object \"" << name << "\" has no place in the scene to hand over";
        return;
    }
    // Both elements are held here because place->Remove may drop the last other reference to this
    // object, and other may not belong to any parent yet.
    ph::Pointer<GameObject> keep(this);
    ph::Pointer<wf::Element> incoming(other);
    other->setPosition(position);
    other->setCenter(hotSpot);
    if (other->GetZ() != order)
        other->SetZ(order);
    // Walks a copy, because giving a child to another parent can change the children list during
    // the loop.
    std::vector<ph::Pointer<wf::Object>> moving;
    for (const ph::Pointer<wf::Object>& child : children) {
        if (child)
            moving.push_back(child);
    }
    // Uses the position and hot spot that other has just taken over. Position (100, 50) with hot
    // spot (20, 10) gives (80, 40), so a child at (90, 60) moves to (10, 20).
    const ph::Vector<float> shift(other->getPosition().x - other->getCenter().x,
                                  other->getPosition().y - other->getCenter().y);
    for (const ph::Pointer<wf::Object>& child : moving) {
        // Children that are not elements have no position to shift and are handed over as they
        // are.
        if (wf::Element* element = wf::asElement(child.get())) {
            const ph::Vector<float>& at = element->getPosition();
            element->setPosition(ph::Vector<float>(at.x - shift.x, at.y - shift.y));
        }
        other->Add(child.get());
    }
    place->Add(other);
    place->Remove(this);
}

}  // namespace gf
