/*
 * Ties the engine, the run loop, scripts, audio and the element tree into one application. The
 * constructor takes the engine and publishes the global pointer through which the engine's static
 * callbacks find the instance; init then sets up the engine states, window, renderer, audio and
 * console, and run enters the loop. The loop calls back into runLoopUpdate and handleEvent, while
 * the engine's render callback leads to render. An input event goes to a running mouse drag if
 * there is one, otherwise along a chain of responders until one handles it. The destructor undoes
 * all this in an order that matters.
 */
#include "framework/app/Application.h"

#include "engine/GE_Impl.h"
#include "framework/app/Console.h"
#include "framework/app/Cursor.h"
#include "framework/app/InputEvent.h"
#include "framework/app/Localization.h"
#include "framework/app/ScriptHost.h"
#include "framework/media/AudioManager.h"
#include "platform/AutoreleasePool.h"
#include "platform/FileSystem.h"
#include "platform/LogRecord.h"
#include "platform/PathResolver.h"
#include "render/Animation.h"
#include "render/RenderContext.h"
#include "render/ResourceCache.h"

#include <lua.hpp>
#include <luabind/error.hpp>

#include <exception>

namespace wf {

// Set by the constructor and cleared by the destructor, so code that can run outside that span has
// to test it for null.
Application* application = nullptr;

ph::Vector<float> getMousePosition()
{
    if (!application)
        return ph::Vector<float>(0.0f, 0.0f);
    return ph::Vector<float>(application->mouseX, application->mouseY);
}

// ---- responder links ---------------------------------------------------------------------------

ResponderLink& ResponderLink::operator=(Responder* newResponder)
{
    responder = newResponder;
    Object* asObject = newResponder ? dynamic_cast<Object*>(newResponder) : nullptr;
    object = asObject;
    // Tells a responder that was never an Object from an Object that has since died, as the object
    // link reads null for both. A responder of the first kind is a plain pointer whose death goes
    // unnoticed, so its owner has to clear the link.
    isObject = asObject != nullptr;
    return *this;
}

Responder* ResponderLink::get() const
{
    if (!responder)
        return nullptr;
    // A scene object that has died reads as no responder.
    if (isObject && object.get() == nullptr)
        return nullptr;
    return responder;
}

namespace {

// Retains a responder that is reference counted for the length of a call into it.
ph::Pointer<ph::RefCounter> keepAlive(Responder* responder)
{
    // A responder that is not reference counted gives a null pointer here, and the call into it
    // then runs without this protection.
    return ph::Pointer<ph::RefCounter>(responder ? dynamic_cast<ph::RefCounter*>(responder) : nullptr);
}

ph::string localized(const char* key)
{
    return Localization::instance().lookup(key);
}

HCURSOR arrowCursor()
{
    return LoadCursorA(nullptr, IDC_ARROW);
}

// Runs one frame step; a script error that escapes it is reported and the frame goes on.
template <class F>
void guarded(const char* step, F&& body)
{
    try {
        body();
    } catch (const luabind::error& e) {
        // The text is fetched while the error value is still on the Lua stack, before popLuaError
        // is called.
        const ph::string text = ScriptHost::topErrorText(e.state());
        popLuaError(e);
        ScriptHost::reportError(ph::string("script error in ") + step + ": " + text);
    } catch (const luabind::cast_failed& e) {
        ScriptHost::reportError(ph::string("script cast failed error in ") + step + ": " + e.what());
    } catch (const std::exception& e) {
        // Both luabind exceptions derive from std::exception, so this handler has to come last or
        // it would take them too.
        ScriptHost::reportError(ph::string("error in ") + step + ": " + e.what());
    }
}

}  // namespace

// ---- construction and destruction -------------------------------------------------------------

Application::Application()
{
    // The result may be null; init is where that is turned into a failed start.
    engine = GE_Acquire();
    runLoop = ph::adopt(new RunLoop());
    runLoop->delegate = static_cast<RunLoopDelegate*>(this);
    keyResponder = asResponder();
    // Script errors show the console from now on, whether or not it exists yet.
    ScriptHost::setShowConsoleHook(&ShowConsole);
    application = this;
}

Application::~Application()
{
    // Nothing may reach this application through the global or the engine's callbacks from
    // here on, even when start-up failed half-way.
    if (application == this)
        application = nullptr;
    if (engine) {
        for (unsigned state : {GE_FuncState::RenderCallback, GE_FuncState::FocusLostCallback,
                               GE_FuncState::FocusGainedCallback, GE_FuncState::CloseRequestCallback,
                               GE_FuncState::AfterModeSwitchCallback, GE_FuncState::BeforeModeSwitchCallback})
            engine->System_SetFuncState(state, nullptr);
    }
    if (runLoop)
        runLoop->delegate = nullptr;

    removeAllChildren();
    // The console can outlive this application, and its link would then point at a destroyed
    // object.
    if (Console::exists() && Console::instance()->nextResponder == asResponder())
        Console::instance()->nextResponder = nullptr;
    keyResponder = nullptr;
    cursor = nullptr;
    hoveredElement = nullptr;
    // Script callbacks hold Lua values: they go while the Lua state is still open.
    appFlags &= ~MouseTracking;
    trackingMoved = nullptr;
    trackingEnded = nullptr;

    ScriptHost::instance().close();

    delete pr::renderContext;
    pr::renderContext = nullptr;
    if (pr::resourceCache) {
        pr::resourceCache->clear();
        delete pr::resourceCache;
        // Init makes a new cache only when this pointer is null, so it has to be reset for a
        // second start in the same process.
        pr::resourceCache = nullptr;
    }

    AudioManager& audio = AudioManager::instance();
    audio.removeAll();
    audio.shutdown();

    // The window procedure stops using the engine before the last reference destroys the
    // window.
    GE_Impl* ge = engine;
    engine = nullptr;
    window = nullptr;
    if (ge) {
        // The window and the device go with the application even while other objects (string
        // tables, fonts) still hold the engine: the next start-up in this process begins from
        // an engine without a window.
        if (GE_ReferenceCount() > 1 && ge->hwnd)
            ge->System_Finish();
        ge->Interface_Release();
    }
    runLoop = nullptr;
}

// ---- start-up -----------------------------------------------------------------------------------

bool Application::init()
{
    ph::AutoreleasePool pool;
    GE_Impl* ge = engine;
    if (!ge) {
        PH_LOG(ph::LogInfo) << "system initialization failed.";
        return false;
    }

    const char* engineBase = ge->System_GetStringState(GE_StringState::BaseDirectory);
    const ph::string baseDirectory = engineBase ? engineBase : "";
    ph::string base = baseDirectory;
    // Only the file system gets the copy with forward slashes; the user data path below falls back
    // to the engine's own spelling.
    for (char& c : base)
        if (c == '\\')
            c = '/';
    ph::FileSystem::instance().baseDirectory = base;

    // File names are appended to this path directly, so a path set from outside has to end with a
    // separator.
    if (userDataPath.empty())
        userDataPath = baseDirectory;
    // The log file is opened by the logging library, which needs the path in the form of the
    // host system.
    ph::logFilePath = ph::resolvePath(userDataPath + "Log.log");

    systemScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    systemScreenHeight = GetSystemMetrics(SM_CYSCREEN);

    // The game folder's settings become the player's own copy once; later starts keep the copy
    // and what was written back to it.
    const ph::string userIni = userDataPath + iniFileName;
    // TRUE makes the copy fail when the target exists, which is what protects the player's
    // settings. That failure is the normal case from the second start on, so the result is not
    // tested.
    CopyFileA(iniFileName.c_str(), userIni.c_str(), TRUE);
    // This has to come before the first Ini read below, so that Windowed and Language are taken
    // from the player's copy.
    ge->System_SetStringState(GE_StringState::IniPath, userIni.c_str());

    if (icon != 0)
        ge->System_SetStringState(GE_StringState::IconResource, MAKEINTRESOURCEA(icon));
    ge->System_SetIntState(GE_IntState::ScreenWidth, width);
    ge->System_SetIntState(GE_IntState::ScreenHeight, height);
    ge->System_SetBoolState(GE_BoolState::Windowed, ge->Ini_ReadInt("SYSTEM", "Windowed", 0) != 0);
    ge->System_SetBoolState(GE_BoolState::Reserved7, false);
    // With this off, Sound_Init returns before it tries to load its library; audio goes through
    // AudioManager instead.
    ge->System_SetBoolState(GE_BoolState::SoundEnabled, false);

    ge->System_SetFuncState(GE_FuncState::RenderCallback, &Application::renderCallback);
    ge->System_SetFuncState(GE_FuncState::FocusLostCallback, &Application::focusLostCallback);
    ge->System_SetFuncState(GE_FuncState::FocusGainedCallback, &Application::focusGainedCallback);
    ge->System_SetFuncState(GE_FuncState::CloseRequestCallback, &Application::closeRequestCallback);
    ge->System_SetFuncState(GE_FuncState::AfterModeSwitchCallback, &Application::afterModeSwitchCallback);
    ge->System_SetFuncState(GE_FuncState::BeforeModeSwitchCallback, &Application::beforeModeSwitchCallback);
    ge->System_SetIntState(GE_IntState::TargetFps, -1);

    const char* languageText = ge->Ini_ReadString("SYSTEM", "Language", "EN");
    const ph::string language = languageText ? languageText : "";

    delete pr::renderContext;
    pr::renderContext = new pr::RenderContext();

    // An empty setting leaves the language that Localization already has.
    if (!language.empty())
        Localization::instance().language = language;

    if (!ApplicationWin32::init()) {
        PH_LOG(ph::LogInfo) << "system initialization failed.";
        return false;
    }
    if (!createRenderer()) {
        PH_LOG(ph::LogInfo) << "renderer creation failed.";
        return false;
    }
    PH_LOG(ph::LogInfo) << "system initialization successful.";

    if (!pr::resourceCache)
        pr::resourceCache = new pr::ResourceCache();

    // Missing audio is not fatal: the player gets a warning and start-up goes on.
    if (AudioManager::instance().init()) {
        PH_LOG(ph::LogInfo) << "Audio device initialization successful.";
    } else {
        PH_LOG(ph::LogError) << "Audio device initialization failed.";
        displaySystemMessage(localized("WARNING"), localized("NO_SOUND_CARD"));
    }

    ge->System_SetBoolState(GE_BoolState::HideSystemCursor, cursorDisplayMode == 1);
    ge->Random_SetSeed(0);
    pr::renderContext->scaleX = scale.x;
    pr::renderContext->scaleY = scale.y;

    // Needs the desktop size measured earlier and the engine's windowed state, and may change the
    // scale that was just handed to the render context; SetFullScreen then updates both.
    forceFullscreenIfNeeded();

    if (Console* console = Console::instance()) {
        // As a child the console is updated and drawn with the other elements. Linking it to the
        // application lets keys it does not handle travel on to keyDown.
        Add(console);
        console->nextResponder = asResponder();
    }
    updateKeyResponder();

    PH_LOG(ph::LogInfo) << "Engine initialization complete.";
    return true;
}

void Application::run()
{
    if (engine)
        engine->Random_SetSeed(0);
    // The local reference keeps the loop alive until run returns, even if the member is cleared
    // during it.
    ph::Pointer<RunLoop> loop = runLoop;
    if (loop)
        loop->run();
}

void Application::PerformExit()
{
    if (runLoop)
        runLoop->stop();
}

// ---- frame update -------------------------------------------------------------------------------

bool Application::update(float dt)
{
    AudioManager::instance().update(dt);
    updateChildren(dt);
    if (cursor && cursor->image)
        cursor->image->update(dt);
    return true;
}

void Application::runLoopUpdate(RunLoop* loop, float dt)
{
    frameFlag = false;
    ph::AutoreleasePool pool;
    guarded("the frame update", [&] {
        // The pointer is polled and hit-tested every frame, not just on mouse events, because
        // elements can move or vanish under a pointer at rest. During a drag the hovered element
        // is left as it is.
        mouseMovedTo();
        if (!isTrackingMouse()) {
            const InputEvent moved(InputEvent::MouseMove, mouseX, mouseY, -1, -1, 0, 0);
            updateHoveredElement(moved);
        }
        if (!update(dt)) {
            RunLoop* target = loop ? loop : runLoop.get();
            if (target)
                target->stop();
        }
    });
    // A full collection each frame keeps script garbage from piling up and promptly releases
    // objects that only dead Lua values still hold. Its cost grows with the size of the Lua heap.
    if (lua_State* L = ScriptHost::instance().state)
        lua_gc(L, LUA_GCCOLLECT, 0);
}

// ---- rendering ----------------------------------------------------------------------------------

void Application::render()
{
    ph::AutoreleasePool pool;
    // A window closed in the middle of a frame (the player closed it while a script waited on
    // the console) gets no more frames; the loop ends at its next turn.
    if (window && !IsWindow(window))
        return;
    pr::RenderContext* context = pr::renderContext;
    // When beginFrame refuses, endFrame must not run either, so the method leaves before anything
    // is drawn.
    if (!context || !context->beginFrame())
        return;
    const int stamp = context->frameStamp;
    // The drawing is guarded so that a script error in one element still lets endFrame close the
    // frame.
    guarded("the frame render", [&] {
        if (needsSort || needsCompaction) {
            compactChildren();
            sortChildren();
        }
        beginScaledRender(stamp);
        renderChildren(stamp);
        // Drawn after the children so that it lies on top, and inside the scaled transform because
        // mouseX and mouseY are already divided by the scale.
        if (cursor && (appFlags & CursorVisible) && (appFlags & WindowActive) && engine && engine->Input_IsMouseInside())
            Cursor::draw(cursorDisplayMode, cursor.get(), mouseX, mouseY);
        endScaledRender(stamp);
    });
    context->endFrame();
}

void Application::beginScaledRender(int)
{
    if (scalingActive() && engine)
        engine->Gfx_SetViewTransform(0, 0, 0, 0, 0, scale.x, scale.y);
}

void Application::endScaledRender(int)
{
    if (scalingActive() && engine)
        engine->Gfx_SetViewTransform();
}

// ---- focus and messages -------------------------------------------------------------------------

void Application::onFocusLost()
{
    appFlags &= ~WindowActive;
    // Asks Windows to repaint the whole client area without erasing it first.
    if (HWND main = engine ? engine->System_GetHwndState(GE_HwndState::MainWindow) : nullptr)
        InvalidateRect(main, nullptr, FALSE);
    AudioManager::instance().pauseAll();
}

void Application::onFocusGained()
{
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    // The registry settings describe the desktop's stored mode, while the current mode may be one
    // set for full screen. If the query fails, the earlier size stays in use.
    if (EnumDisplaySettingsA(nullptr, ENUM_REGISTRY_SETTINGS, &mode)) {
        systemScreenWidth = static_cast<int>(mode.dmPelsWidth);
        systemScreenHeight = static_cast<int>(mode.dmPelsHeight);
    }
    appFlags |= WindowActive;
    // The desktop may have changed while another program was active, so the fit is checked again.
    forceFullscreenIfNeeded();
    AudioManager::instance().resumeAll();
}

void Application::DisplayMessage(const ph::string& caption, const ph::string& text)
{
    displaySystemMessage(caption, text);
}

// ---- engine callbacks ---------------------------------------------------------------------------

bool Application::renderCallback()
{
    if (application)
        application->render();
    return false;
}

bool Application::focusLostCallback()
{
    if (application)
        application->onFocusLost();
    return false;
}

bool Application::focusGainedCallback()
{
    if (application)
        application->onFocusGained();
    return false;
}

bool Application::closeRequestCallback()
{
    return application ? application->shouldClose() : false;
}

bool Application::beforeModeSwitchCallback()
{
    return application ? application->confirmWindowedToggle() : false;
}

bool Application::afterModeSwitchCallback()
{
    if (application)
        application->saveWindowedSetting();
    return false;
}

// ---- input routing ------------------------------------------------------------------------------

void Application::handleEvent(RunLoop*, InputEvent* event)
{
    if (!event)
        return;
    ph::AutoreleasePool pool;
    // An error in one handler is reported and ends that event only; the loop can go on with the
    // next.
    guarded("an input event", [&] { routeEvent(*event); });
}

void Application::routeEvent(const InputEvent& event)
{
    // A drag takes every event, key events included, so nothing else reacts until it ends.
    if (isTrackingMouse()) {
        trackMouse(event);
        return;
    }
    // Outside a drag, any event brings an auto-hidden cursor back, not just a mouse move.
    restoreCursor();

    // The hovered element stays alive while its chain handles the event.
    const ph::Pointer<Element> hovered = hoveredElement;
    Responder* mouseStart = hovered ? static_cast<Responder*>(hovered.get()) : nullptr;

    switch (event.type) {
    case InputEvent::MouseDown:
        dispatchToChain(mouseStart, event, &Responder::mouseDown);
        break;
    case InputEvent::MouseUp:
        dispatchToChain(mouseStart, event, &Responder::mouseUp);
        break;
    case InputEvent::RightMouseDown:
        dispatchToChain(mouseStart, event, &Responder::rightMouseDown);
        break;
    case InputEvent::RightMouseUp:
        dispatchToChain(mouseStart, event, &Responder::rightMouseUp);
        break;
    case InputEvent::MouseWheel:
        dispatchToChain(mouseStart, event, &Responder::scrollWheel);
        break;
    case InputEvent::MouseMove:
        mouseMovedTo();
        // When the hovered element changes, the exit and enter calls take the place of mouseMoved;
        // only a move within the same element is sent down the chain.
        if (!updateHoveredElement(event)) {
            const ph::Pointer<Element> current = hoveredElement;
            dispatchToChain(current ? static_cast<Responder*>(current.get()) : nullptr, event, &Responder::mouseMoved);
        }
        break;
    case InputEvent::KeyDown:
        // Keys start at the key responder, which is the console while it is visible and the
        // application otherwise, wherever the mouse is.
        dispatchToChain(keyResponder.get(), event, &Responder::keyDown);
        break;
    case InputEvent::KeyUp:
        dispatchToChain(keyResponder.get(), event, &Responder::keyUp);
        break;
    default:
        break;
    }
}

bool Application::updateHoveredElement(const InputEvent& event)
{
    // The test uses the stored position, not the event's, so mouseMovedTo has to run first. The
    // event is only passed on to the enter and exit handlers.
    ElementHitTestPredicate predicate(ph::Vector<float>(mouseX, mouseY));
    Element* found = hitTest(this, predicate);
    if (found == hoveredElement.get())
        return false;
    setHoveredElement(found, event);
    return true;
}

void Application::setHoveredElement(Element* element, const InputEvent& event)
{
    // Both elements are held here because either handler may remove them from the tree. The member
    // changes between the two calls: mouseExited still sees the old element as hovered,
    // mouseEntered already sees the new one.
    const ph::Pointer<Element> old = hoveredElement;
    const ph::Pointer<Element> next(element);
    if (old)
        old->mouseExited(event);
    hoveredElement = next;
    if (next)
        next->mouseEntered(event);
}

void Application::dispatchToChain(Responder* start, const InputEvent& event, Handler handler)
{
    // With no starting responder, such as a click over empty space, the application itself gets
    // the event.
    Responder* responder = start ? start : asResponder();
    ph::Pointer<ph::RefCounter> keep = keepAlive(responder);
    while (responder) {
        // The next responder is read, and kept alive, before the call, so a handler may change
        // or dissolve the chain behind it.
        Responder* next = responder->nextResponder;
        ph::Pointer<ph::RefCounter> keepNext = keepAlive(next);
        if ((responder->*handler)(event))
            return;
        responder = next;
        // The responder just called is let go only here, after its handler has returned, and the
        // next one is already held.
        keep = keepNext;
    }
}

bool Application::keyDown(const InputEvent& event)
{
    // VK_OEM_3 is the backquote key on a US keyboard. It toggles the console, and
    // updateKeyResponder then redirects the keys to match.
    Console* console = event.key == VK_OEM_3 ? Console::instance() : nullptr;
    if (console) {
        if (console->IsVisible()) {
            console->Stop();
            console->Hide();
        } else {
            console->Go();
            console->Show();
        }
        updateKeyResponder();
    }
    // Reports every key as handled, so the chain ends here.
    return true;
}

// Has to be called after each change of the console's visibility, since the key responder is
// stored and not worked out per event. The console's link back to the application is renewed too,
// so that keys it passes on still arrive.
void Application::updateKeyResponder()
{
    Console* console = Console::instance();
    if (console && console->IsVisible()) {
        keyResponder = static_cast<Responder*>(console);
        console->nextResponder = asResponder();
    } else {
        keyResponder = asResponder();
    }
}

// ---- mouse tracking -----------------------------------------------------------------------------

void Application::startMouseTracking(InvocationArg<ph::Vector<float>>* onMoved,
                                     InvocationArg<ph::Vector<float>>* onEnded)
{
    // A second start during a drag is ignored and its callbacks are not stored.
    if (isTrackingMouse())
        return;
    trackedButton = VK_LBUTTON;
    appFlags |= MouseTracking;
    trackingMoved = onMoved;
    trackingEnded = onEnded;
    // Reports the starting position at once. The local reference keeps the callback alive should
    // it end the tracking itself, which clears the member.
    if (const ph::Pointer<InvocationArg<ph::Vector<float>>> moved = trackingMoved)
        moved->invoke(ph::Vector<float>(mouseX, mouseY));
}

void Application::trackMouse(const InputEvent& event)
{
    // The button's state is asked on every event, so a release that never arrived as a MouseUp
    // still ends the drag at the next event of any kind.
    if (!engine || !engine->Input_IsKeyHeld(trackedButton)) {
        stopMouseTracking();
        return;
    }
    mouseMovedTo();
    if (event.type == InputEvent::MouseUp) {
        stopMouseTracking();
    } else if (event.type == InputEvent::MouseMove) {
        // Moves report the event's own position, while the start and end callbacks get the stored
        // mouse position.
        if (const ph::Pointer<InvocationArg<ph::Vector<float>>> moved = trackingMoved)
            moved->invoke(ph::Vector<float>(event.x, event.y));
    }
}

void Application::stopMouseTracking()
{
    if (!isTrackingMouse())
        return;
    // Tracking is over before the callback runs: a callback that fails, or that starts a new
    // drag, leaves a consistent state.
    const ph::Pointer<InvocationArg<ph::Vector<float>>> ended = trackingEnded;
    appFlags &= ~MouseTracking;
    trackingMoved = nullptr;
    trackingEnded = nullptr;
    if (ended)
        ended->invoke(ph::Vector<float>(mouseX, mouseY));
}

// ---- mouse and cursor ---------------------------------------------------------------------------

void Application::mouseMovedTo()
{
    if (!engine)
        return;
    float x = 0.0f, y = 0.0f;
    engine->Input_GetMouseXY(&x, &y);
    // Converts window pixels to the application's own coordinates, the reverse of the transform
    // set in beginScaledRender: at scale 1.5, pixel 300 becomes 200 and is drawn at 300 again. A
    // zero scale leaves the axis unconverted, avoiding a division by zero.
    if (scalingActive()) {
        if (scale.x != 0.0f)
            x /= scale.x;
        if (scale.y != 0.0f)
            y /= scale.y;
    }
    mouseX = x;
    mouseY = y;
}

// Puts the pointer where it already is, which prompts Windows to ask the window for its cursor
// again, so a new shape shows without a real movement.
void Application::refreshSystemCursor()
{
    POINT pt = {};
    // Over the window, the pointer is where the window's last mouse message put it: a global
    // query can lag behind moves that another program made (a remote desktop, a test driver),
    // and putting the pointer "back" there would make it jump away under the player's hand.
    GE_Impl* ge = application ? application->engine : nullptr;
    if (ge && ge->hwnd && ge->Input_IsMouseInside()) {
        pt.x = static_cast<LONG>(ge->mouseX);
        pt.y = static_cast<LONG>(ge->mouseY);
        // The engine's position is in client pixels, but SetCursorPos takes screen coordinates.
        if (ClientToScreen(ge->hwnd, &pt))
            SetCursorPos(pt.x, pt.y);
        return;
    }
    if (GetCursorPos(&pt))
        SetCursorPos(pt.x, pt.y);
}

HCURSOR Application::cursorHandleForMode() const
{
    // Only mode 3 uses the cursor's own handle; without a cursor or a handle it falls back to the
    // arrow, as the other modes do.
    if (cursorDisplayMode == 3 && cursor && cursor->handle)
        return cursor->handle;
    return arrowCursor();
}

void Application::SetCursorDisplayMode(int mode)
{
    if (mode == cursorDisplayMode)
        return;
    // Stored before the switch because cursorHandleForMode reads it for mode 3. A mode outside 0
    // to 4 is stored as well, but leaves the engine's cursor state alone.
    cursorDisplayMode = mode;
    if (engine) {
        switch (mode) {
        case 0:
            // Modes 0 and 1 both hide the system pointer and differ only in the handle; modes 2
            // and 4 show the arrow, and mode 3 shows the cursor's own shape.
            engine->Input_SetCursorHandle(nullptr);
            engine->System_SetBoolState(GE_BoolState::HideSystemCursor, true);
            break;
        case 1:
            engine->Input_SetCursorHandle(arrowCursor());
            engine->System_SetBoolState(GE_BoolState::HideSystemCursor, true);
            break;
        case 2:
        case 4:
            engine->Input_SetCursorHandle(arrowCursor());
            engine->System_SetBoolState(GE_BoolState::HideSystemCursor, false);
            break;
        case 3:
            engine->Input_SetCursorHandle(cursorHandleForMode());
            engine->System_SetBoolState(GE_BoolState::HideSystemCursor, false);
            break;
        default:
            break;
        }
    }
    refreshSystemCursor();
}

// Affects only the cursor that render draws; the system pointer follows the display mode.
void Application::SetCursorVisible(bool on)
{
    if (on)
        appFlags |= CursorVisible;
    else
        appFlags &= ~CursorVisible;
}

Cursor* Application::getCursorByName(const ph::string&) const
{
    return nullptr;
}

void Application::setCursor(Cursor* newCursor)
{
    if (newCursor == cursor.get())
        return;
    // Replaced before the handle is worked out, since cursorHandleForMode reads this member.
    cursor = newCursor;
    if (engine)
        engine->Input_SetCursorHandle(cursorHandleForMode());
    refreshSystemCursor();
}

void Application::autohideCursor()
{
    // Besides skipping a cursor that is already off, this keeps a second call from saving 0 over
    // the real mode. From mode 3 the first call saves 3 and sets 0, the second returns here, and
    // restoreCursor goes back to 3.
    if (cursorDisplayMode == 0)
        return;
    savedCursorDisplayMode = cursorDisplayMode;
    appFlags |= CursorAutohidden;
    cursorDisplayMode = 0;
    if (engine) {
        engine->Input_SetCursorHandle(nullptr);
        engine->System_SetBoolState(GE_BoolState::HideSystemCursor, true);
    }
    refreshSystemCursor();
    PH_LOG(ph::LogInfo) << "Autohiding cursor";
}

void Application::restoreCursor()
{
    if (!(appFlags & CursorAutohidden))
        return;
    PH_LOG(ph::LogInfo) << "restoring cursor";
    // The saved mode is never 0, so it differs from the hidden mode and the call applies it in
    // full. It also replaces any mode chosen while the cursor was hidden.
    SetCursorDisplayMode(savedCursorDisplayMode);
    appFlags &= ~CursorAutohidden;
}

// ---- display modes ------------------------------------------------------------------------------

bool Application::IsFullScreen()
{
    return engine && !engine->System_GetBoolState(GE_BoolState::Windowed);
}

void Application::SetFullScreen(bool fullScreen)
{
    // Asking for the mode already in use does nothing, so neither a message nor an Ini write
    // follows.
    if (!engine || IsFullScreen() == fullScreen)
        return;
    PH_LOG(ph::LogInfo) << "Trying switch fullscreen mode " << (fullScreen ? 1 : 0);
    if (!fullScreen && (appFlags & WindowDoesNotFit)) {
        PH_LOG(ph::LogInfo) << "Cannot switch to windowed.";
        DisplayMessage(localized("WARNING"), localized("CANNOT_SWITCH_WINDOWED"));
    } else {
        ph::AutoreleasePool pool;
        // Set on every switch, in either direction: from here on drawing and mouse positions go
        // through the scale.
        appBaseFlags |= ScalingActive;
        engine->System_SetBoolState(GE_BoolState::Windowed, !fullScreen);
        // The engine may refuse the switch (a scene is open, no back-buffer format): what is
        // stored is the mode it really has.
        const bool nowWindowed = engine->System_GetBoolState(GE_BoolState::Windowed);
        engine->Ini_WriteInt("SYSTEM", "Windowed", nowWindowed ? 1 : 0);
        // The scale maps the application's nominal size to the engine's screen size: a width of
        // 800 on a 1024-pixel screen gives 1.28. The test guards against dividing by zero.
        if (width > 0 && height > 0)
            scale = ph::Vector<float>(static_cast<float>(engine->System_GetIntState(GE_IntState::ScreenWidth)) / width,
                                      static_cast<float>(engine->System_GetIntState(GE_IntState::ScreenHeight)) / height);
        // The render context keeps its own copy of the scale, which has to match the one used for
        // drawing and the mouse.
        if (pr::renderContext) {
            pr::renderContext->scaleX = scale.x;
            pr::renderContext->scaleY = scale.y;
        }
    }
    PH_LOG(ph::LogInfo) << "Switch fullscreen mode complete " << (fullScreen ? 1 : 0);
}

void Application::forceFullscreenIfNeeded()
{
    // The message shown below can cost the window its focus and give it back, and onFocusGained
    // calls this method again; the flag stops that inner call.
    if (appFlags & ForcingFullScreen)
        return;
    // A size equal to the desktop's does not fit either: 1024 on a 1024-pixel desktop counts as
    // too wide. A desktop size of 0 means it is unknown, and that axis is not tested. The flag is
    // worked out afresh each time, so a larger desktop allows windowed mode again.
    const bool doesNotFit = (systemScreenWidth > 0 && width >= systemScreenWidth) ||
                            (systemScreenHeight > 0 && height >= systemScreenHeight);
    if (doesNotFit)
        appFlags |= WindowDoesNotFit;
    else
        appFlags &= ~WindowDoesNotFit;
    if (doesNotFit && engine && engine->System_GetBoolState(GE_BoolState::Windowed)) {
        PH_LOG(ph::LogInfo) << "Forcing fullscreen mode.";
        appFlags |= ForcingFullScreen;
        displaySystemMessage(localized("WARNING"), localized("FORCING_FULLSCREEN"));
        SetFullScreen(true);
        appFlags &= ~ForcingFullScreen;
    }
}

bool Application::confirmWindowedToggle()
{
    ph::AutoreleasePool pool;
    // Only leaving full screen can be refused; a switch from windowed to full screen is always
    // confirmed.
    if (IsFullScreen() && (appFlags & WindowDoesNotFit)) {
        DisplayMessage(localized("WARNING"), localized("CANNOT_SWITCH_WINDOWED"));
        return false;
    }
    return true;
}

void Application::saveWindowedSetting()
{
    // Stores the mode the engine reports after the switch under the key that init reads, so the
    // next start opens in the same mode.
    if (engine)
        engine->Ini_WriteInt("SYSTEM", "Windowed", engine->System_GetBoolState(GE_BoolState::Windowed) ? 1 : 0);
}

void Application::Minimize()
{
    // Without an engine or a main window there is nothing to minimize, and the call does nothing.
    if (HWND main = engine ? engine->System_GetHwndState(GE_HwndState::MainWindow) : nullptr)
        ShowWindow(main, SW_MINIMIZE);
}

}  // namespace wf
