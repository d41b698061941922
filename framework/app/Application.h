#pragma once
// wf::Application: the one application object. It is the root of the scene tree, the delegate
// of the run loop that drives every frame, the last responder of every input chain and, through
// its Windows shell, the owner of the window. It holds the engine reference for the whole run,
// initialises engine, window, renderer, caches, audio and console in a fixed order, updates and
// renders the scene once per frame, routes input, keeps the mouse position and cursor state and
// tears everything down in its destructor.
//
// Every frame step that may create objects for scripts (the update step, each routed input
// event, the render step, init, the display-mode switch) runs in its own autorelease pool, and
// script errors raised in the update step or an input event are reported and never end the
// frame.

#include "framework/app/ApplicationWin32.h"
#include "framework/app/Invocation.h"
#include "framework/app/Responder.h"
#include "framework/app/RunLoop.h"
#include "framework/scene/CompositeObject.h"
#include "framework/scene/Element.h"
#include "framework/scene/WeakPointer.h"
#include "platform/Pointer.h"
#include "platform/String.h"
#include "platform/Vector.h"

#include <cstdint>

class GE_Impl;

namespace pr {
class RenderContext;
}

namespace wf {

class Cursor;
class InputEvent;

// A responder reference that never dangles: a responder that is a scene object is held weakly
// and reads as null once the object is gone; any other responder (the application itself) is
// held as a plain pointer.
class ResponderLink {
public:
    ResponderLink() = default;
    ResponderLink(Responder* responder) { *this = responder; }
    ResponderLink& operator=(Responder* responder);

    Responder* get() const;
    operator Responder*() const { return get(); }
    Responder* operator->() const { return get(); }

private:
    Responder* responder = nullptr;
    WeakPointer<Object> object;  // set when the responder is a scene object
    bool isObject = false;
};

class Application : public CompositeObject, public RunLoopDelegate, public Responder, public ApplicationWin32 {
public:
    enum : std::uint32_t {
        WindowDoesNotFit = 0x1,    // the logical size does not fit the desktop
        ForcingFullScreen = 0x2,   // a forced switch to full screen is under way
        CursorVisible = 0x4,       // the software cursor may be drawn
        MouseTracking = 0x8,
        WindowActive = 0x10,
        CursorAutohidden = 0x20,
    };

    Application();
    ~Application() override;

    // "name" of an application is its name in the title (the scene name stays reachable
    // through GetName and SetName); both render operations stay visible.
    using ApplicationBase::name;
    using CompositeObject::render;

    // The start-up sequence; false when the window, the device or the renderer cannot be made.
    bool init() override;
    // Seeds the engine's random numbers and runs the run loop until it is asked to stop.
    void run();
    // Audio, the scene's update pass, the cursor animation. False stops the run loop.
    bool update(float dt) override;
    // Draws the frame; reached from the engine's render callback.
    void render();
    void PerformExit();

    virtual void reservedSlot() {}
    virtual void onFocusLost();
    virtual void onFocusGained();
    // A message to the player; the system message box by default.
    virtual void DisplayMessage(const ph::string& caption, const ph::string& text);
    // Writes the engine's current mode to "app.ini" (after every mode switch).
    virtual void saveWindowedSetting();
    // Chooses the start of the key-event chain: the console when it is shown, else the
    // application.
    virtual void updateKeyResponder();
    virtual void beginScaledRender(int frameStamp);
    virtual void endScaledRender(int frameStamp);

    // ---- run-loop delegate -------------------------------------------------------------------
    void handleEvent(RunLoop* loop, InputEvent* event) override;
    void runLoopUpdate(RunLoop* loop, float dt) override;

    // ---- input routing -----------------------------------------------------------------------
    typedef bool (Responder::*Handler)(const InputEvent&);
    // Walks the chain from start (the application when null) until a handler returns true.
    void dispatchToChain(Responder* start, const InputEvent& event, Handler handler);
    // The grave-accent key toggles the console; every key ends here as handled.
    bool keyDown(const InputEvent& event) override;
    void startMouseTracking(InvocationArg<ph::Vector<float>>* onMoved, InvocationArg<ph::Vector<float>>* onEnded);
    void trackMouse(const InputEvent& event);
    void stopMouseTracking();
    bool isTrackingMouse() const { return (appFlags & MouseTracking) != 0; }
    Responder* asResponder() { return static_cast<Responder*>(this); }
    // The hover update: hit-tests the scene at the mouse position and sends mouseExited and
    // mouseEntered when the element under the mouse changed. True when it changed.
    bool updateHoveredElement(const InputEvent& event);
    Element* getHoveredElement() const { return hoveredElement.get(); }
    Responder* getKeyResponder() const { return keyResponder.get(); }

    // ---- display modes -----------------------------------------------------------------------
    bool IsFullScreen();
    void SetFullScreen(bool fullScreen);
    void forceFullscreenIfNeeded();
    bool confirmWindowedToggle();
    void Minimize();

    // ---- mouse and cursor --------------------------------------------------------------------
    // The engine's mouse position in logical coordinates.
    void mouseMovedTo();
    int GetCursorDisplayMode() const { return cursorDisplayMode; }
    void SetCursorDisplayMode(int mode);
    bool GetCursorVisible() const { return (appFlags & CursorVisible) != 0; }
    void SetCursorVisible(bool on);
    void setCursor(Cursor* newCursor);
    Cursor* getCursor() const { return cursor.get(); }
    // The cursor registered under that name, or null; no reference is added. The framework has
    // no cursor registry of its own: the game's application answers (GUI hover cursors ask).
    virtual Cursor* getCursorByName(const ph::string& name) const;
    void autohideCursor();
    void restoreCursor();

    // ---- engine callbacks (each does nothing without an application) -----------------------
    static bool renderCallback();
    static bool focusLostCallback();
    static bool focusGainedCallback();
    static bool closeRequestCallback();
    static bool beforeModeSwitchCallback();
    static bool afterModeSwitchCallback();

    std::int32_t screenEffect = 0;
    bool maskStencil = false;
    std::uint32_t appFlags = CursorVisible | WindowActive;
    ph::Pointer<RunLoop> runLoop;
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    ph::Pointer<Cursor> cursor;
    int cursorDisplayMode = 2;
    int savedCursorDisplayMode = 2;
    ResponderLink keyResponder;
    ph::Pointer<Element> hoveredElement;
    ph::Pointer<InvocationArg<ph::Vector<float>>> trackingMoved;
    ph::Pointer<InvocationArg<ph::Vector<float>>> trackingEnded;
    int trackedButton = -1;
    int icon = 0;
    ph::string iniFileName = "app.ini";
    ph::string logFileName = "app.log";

private:
    // Sets the cursor position again so that Windows shows the new cursor at once.
    static void refreshSystemCursor();
    HCURSOR cursorHandleForMode() const;
    void runUpdateStep(float dt);
    void routeEvent(const InputEvent& event);
    void setHoveredElement(Element* element, const InputEvent& event);

};

// The application, from its construction to its destruction; null otherwise.
extern Application* application;

// The application's logical mouse position ((0, 0) without an application).
ph::Vector<float> getMousePosition();

}  // namespace wf
