#pragma once
// gf::Screen: one full-screen state of the game (a menu, a scene, a dialog box). A screen is an
// element that knows the screen stack it stands on, finds which of its own passive elements
// (those that ignore the mouse, such as the sprites made by CreateObject) is under the mouse in
// every update, makes sprites on request and offers 0.25-second fades.
//
// The application's hit test passes over passive elements, so wherever the screen's own search
// found one of them the application stops at the screen itself: the screen receives the mouse
// events and asks GetElementUnderMouse which element it was.

#include "framework/scene/Element.h"
#include "framework/scene/WeakPointer.h"
#include "platform/String.h"

struct lua_State;

namespace pr {
class Animation;
}

namespace wf {
class SpriteElement;
}

namespace gf {

class ScreenStack;

class Screen : public wf::Element {
public:
    // The screen's own hit test: passive, visibly drawn elements under the point, the screen
    // itself excluded.
    struct TestPointPred : wf::ElementHitTestPredicate {
        TestPointPred(const ph::Vector<float>& point, wf::Element* excluded)
            : wf::ElementHitTestPredicate(point), excluded(excluded) {}
        bool operator()(wf::Element* element) override;
        wf::Element* excluded;
    };

    explicit Screen(const ph::string& name);
    ~Screen() override;

    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Finds the passive element under the mouse, then updates the children.
    bool update(float dt) override;
    // True wherever the last update found one of the screen's passive elements under the mouse.
    bool testPoint(ph::Vector<float> point) const override;

    // A passive sprite element (IgnoresMouse, next responder the screen) added to the screen
    // and handed to the current autorelease pool.
    virtual wf::SpriteElement* CreateObject(const ph::string& name, pr::Animation* animation, float x, float y,
                                            int order, float angleDegrees, float scaleX, float scaleY);
    // The element the last update found, or null (also once it has been destroyed).
    virtual wf::Element* GetElementUnderMouse() const;
    virtual wf::Element* GetElementByName(const ph::string& name) const;
    virtual wf::Element* FindFirstElementByString(const ph::string& name) const;
    virtual bool Load() = 0;
    // Takes the screen off its stack.
    virtual void Unload();
    virtual bool Enter() = 0;
    virtual bool Leave() = 0;
    // Opacity 0 -> 1 over 0.25 s.
    virtual void FadeIn();
    // Unload, opacity 1 -> 0 over 0.25 s, then Destroy.
    virtual void FadeOut();

    void SetScreenStack(ScreenStack* stack);
    ScreenStack* GetScreenStack() const;
    // The stack without the log record (for the framework's own use).
    ScreenStack* screenStackNoLog() const { return screenStack; }

    // Not owning; set and cleared by the stack.
    ScreenStack* screenStack = nullptr;
    // Weak: an element destroyed after the last update is never handed out.
    wf::WeakPointer<wf::Element> elementUnderMouse;
    bool loaded = false;
    bool entered = false;
};

// Registers the Lua classes "BaseScreen" and "Screen" and the global CreateScreen.
bool bindScreens(lua_State* L);

}  // namespace gf
