#pragma once
// gf::GameObject: a named, clickable picture of a game scene (a hotspot item, a character, a
// door). A sprite element that is also an event dispatcher: every mouse press, release, entry
// and exit over it becomes a gf::Event of one of the six types below, dispatched to its
// listeners (the owning game screen and the scripts' own, added with "AddListener"), and the
// mouse event goes no further. While the mouse is over it the object can show a cursor of its
// own (with the sound "cursor_change"); it can carry particle systems that follow it, move
// under another parent with its placement kept, and hand its place to another element.
//
// Game objects are made only by a game screen, which sets the owner and the id. The owner link
// holds no reference; the screen clears it when the object leaves the screen or the screen
// goes first.

#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "framework/scene/SpriteElement.h"
#include "game_framework/EventDispatcher.h"
#include "platform/Pointer.h"
#include "platform/String.h"

#include <luabind/object.hpp>

#include <cstdint>
#include <vector>

struct lua_State;

namespace wf {
class Cursor;
class ParticleSystem;
}  // namespace wf

namespace gf {

class GameScreen;

// The event types a game object dispatches.
extern const char* const eventMouseLeftDown;   // "InputEvent.Mouse.LeftDown"
extern const char* const eventMouseLeftUp;     // "InputEvent.Mouse.LeftUp"
extern const char* const eventMouseRightDown;  // "InputEvent.Mouse.RightDown"
extern const char* const eventMouseRightUp;    // "InputEvent.Mouse.RightUp"
extern const char* const eventMouseIn;         // "InputEvent.Mouse.In"
extern const char* const eventMouseOut;        // "InputEvent.Mouse.Out"

class GameObject : public wf::SpriteElement, public EventDispatcher {
public:
    explicit GameObject(const ph::string& name);
    // Releases the saved cursor and the particle systems and drops every listener.
    ~GameObject() override;

    // Places the particle systems at the hot spot and widens their emitter rectangles to the
    // ellipse inscribed in the object's bounds.
    bool updateTransform(int frameStamp) override;
    // Nowhere while the object is drawn fainter than 0.2; else the sprite's own test.
    bool testPoint(ph::Vector<float> point) const override;

    // Asks the owner to remove the object; without an owner (or when the owner does not know
    // it) the object is destroyed in the scene.
    virtual void remove();
    // A listener calling object[methodName](object, event) for dispatches of that type.
    virtual void AddListener(const ph::string& type, const ph::string& methodName, const luabind::object& object);

    // ---- responder part: each dispatches its event and takes the mouse event ----------------
    bool mouseDown(const wf::InputEvent& event) override;
    bool mouseUp(const wf::InputEvent& event) override;
    bool rightMouseDown(const wf::InputEvent& event) override;
    bool rightMouseUp(const wf::InputEvent& event) override;
    // Also switches to the object's cursor when one of that name is registered.
    bool mouseEntered(const wf::InputEvent& event) override;
    // Also puts the cursor from before the switch back.
    bool mouseExited(const wf::InputEvent& event) override;

    // A particle element of the preset drawn with the animation (or the whole texture of that
    // name), fired, attached as a child and handed to the current autorelease pool. With
    // emitOverObject it emits over the ellipse inscribed in the object's bounds.
    wf::ParticleSystem* AddParticleSystem(const ph::string& preset, pr::Animation* animation, bool emitOverObject);
    wf::ParticleSystem* AddParticleSystem(const ph::string& preset, const ph::string& animationName,
                                          bool emitOverObject);
    // Null for an index outside the list.
    wf::ParticleSystem* GetParticleSystemByIndex(unsigned index) const;
    int GetParticleSystemsNumber() const { return static_cast<int>(particleSystems.size()); }

    // While the mouse is over the object and its cursor is switched, the new cursor shows at
    // once (the entry is played again); leaving still restores the cursor from before.
    void SetCursorName(const ph::string& name);
    const ph::string& GetCursorName() const { return cursorName; }
    // Moves the object under parent, its local placement re-expressed against the parent's.
    // Null, the object itself and its own descendants change nothing.
    void AttachJumpTo(wf::Element* parent);
    // other takes the object's place, hot spot and order and receives its children; the object
    // leaves its parent. Nothing for null, for the object itself or without a parent.
    void ReplaceBy(wf::Element* other);

    GameScreen* GetOwner() const { return owner; }

    // Arranges that closing L drops the script listeners of the objects that outlive it while
    // the state can still take their values back. bindGameObject calls this.
    static void dropScriptListenersWhenClosed(lua_State* L);
    int GetId() const { return id; }

    std::vector<ph::Pointer<wf::ParticleSystem>> particleSystems;
    // Not owning; set and cleared by the game screen.
    GameScreen* owner = nullptr;
    ph::string cursorName;
    ph::Pointer<wf::Cursor> savedCursor;
    std::int32_t id = 0;

private:
    // Dispatches a new event of that type from this object.
    void dispatchMouseEvent(const char* type);
};

// Registers the Lua class "GameObject" (bases "SpriteElement" and "EventDispatcher", no
// constructor).
bool bindGameObject(lua_State* L);

}  // namespace gf
