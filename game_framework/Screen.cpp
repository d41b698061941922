/*
 * Runs a screen's frame, builds its sprites, looks up its children by name and fades it in and
 * out. Each update stores the hit-test result in a weak pointer before the children run; testPoint
 * and GetElementUnderMouse only read that pointer, so between updates they answer for the mouse
 * position of the last one. Fades are built from children of the screen: an animator changes the
 * opacity, and for a fade-out a timer of equal length destroys the screen.
 */
#include "game_framework/Screen.h"

#include "framework/app/Application.h"
#include "framework/app/Invocation.h"
#include "framework/app/Timer.h"
#include "framework/scene/Animator.h"
#include "framework/scene/SpriteElement.h"
#include "game_framework/ScreenStack.h"
#include "platform/AutoreleasePool.h"
#include "platform/LogRecord.h"
#include "render/Animation.h"

#include <cstdint>
#include <ios>

namespace gf {

namespace {

constexpr float fadeTime = 0.25f;

// An opacity animator from one value to another over the fade time, added to the screen and
// played; the screen's child list keeps it.
void addOpacityFade(Screen& screen, float from, float to)
{
    ph::Pointer<wf::Animator> fade = ph::adopt(new wf::Animator());
    fade->SetKey(wf::Opacity, 0.0f, from);
    fade->SetKey(wf::Opacity, fadeTime, to);
    screen.Add(fade.get());
    fade->Play();
}

}  // namespace

bool Screen::TestPointPred::operator()(wf::Element* element)
{
    // The bound is strict: an element at an effective opacity of exactly 0.15 is passed over, so a
    // nearly faded one no longer reacts to the mouse.
    return element != excluded && element->GetIgnoresMouse() && element->getEffectiveOpacity() > 0.15f &&
           element->testPoint(point);
}

Screen::Screen(const ph::string& screenName)
{
    SetName(screenName);
    PH_LOG(ph::LogInfo) << "+++ created Screen [0x" << std::hex << reinterpret_cast<std::uintptr_t>(this) << std::dec
                        << "] {" << name << "}";
}

Screen::~Screen()
{
    PH_LOG(ph::LogInfo) << "--- deleted Screen [0x" << std::hex << reinterpret_cast<std::uintptr_t>(this) << std::dec
                        << "] {" << name << "}";
}

bool Screen::update(float dt)
{
    const ph::Vector<float> mouse = wf::getMousePosition();
    TestPointPred predicate(mouse, this);
    elementUnderMouse = wf::hitTest(this, predicate);
    // A dead screen returns before its children are updated. The flag is read again after them
    // because a child's update, such as the fade-out timer calling Destroy, can change it.
    if (dead)
        return false;
    updateChildren(dt);
    return !dead;
}

bool Screen::testPoint(ph::Vector<float>) const
{
    // The point passed in plays no part; the answer is the hit found at the mouse position by the
    // last update.
    return elementUnderMouse.get() != nullptr;
}

wf::SpriteElement* Screen::CreateObject(const ph::string& objectName, pr::Animation* animation, float x, float y,
                                        int objectOrder, float angleDegrees, float scaleX, float scaleY)
{
    ph::Pointer<wf::SpriteElement> sprite = ph::adopt(new wf::SpriteElement());
    sprite->SetName(objectName);
    sprite->SetAnimation(animation);
    sprite->SetXY(x, y);
    if (objectOrder != sprite->GetZ())
        sprite->SetZ(objectOrder);
    // Degrees become radians: 90 gives about 1.5708.
    const float radians = angleDegrees * 3.1415927f / 180.0f;
    if (radians != sprite->GetAngle())
        sprite->SetAngle(radians);
    sprite->SetScaleXY(scaleX, scaleY);
    sprite->SetIgnoresMouse(true);
    Add(sprite.get());
    sprite->nextResponder = static_cast<wf::Responder*>(this);
    // The creation reference moves to the pool, so the caller need not release the sprite.
    return ph::autorelease(sprite.detach());
}

wf::Element* Screen::GetElementUnderMouse() const
{
    return elementUnderMouse.get();
}

wf::Element* Screen::GetElementByName(const ph::string& elementName) const
{
    return wf::asElement(GetChildByName(elementName, true));
}

wf::Element* Screen::FindFirstElementByString(const ph::string& elementName) const
{
    return GetElementByName(elementName);
}

void Screen::Unload()
{
    // popScreen sets screenStack to null, so a repeated call does nothing.
    if (screenStack)
        screenStack->popScreen(this);
}

void Screen::FadeIn()
{
    addOpacityFade(*this, 0.0f, 1.0f);
}

void Screen::FadeOut()
{
    // The screen stays alive for the length of the call even when its stack held the last
    // reference to it.
    ph::Pointer<Screen> keep(this);
    // Leaving the stack first lets the screen below run again while this one is still fading.
    Unload();
    addOpacityFade(*this, 1.0f, 0.0f);
    ph::Pointer<wf::Invocation> destroy = ph::adopt(
        static_cast<wf::Invocation*>(new wf::InvocationImplVoid<wf::Object>(this, &wf::Object::Destroy)));
    ph::Pointer<wf::Timer> timer = ph::adopt(new wf::Timer(destroy.get(), fadeTime));
    Add(timer.get());
    // A screen paused by a later push is still stopped here, since popping it from below the top
    // resumes nothing; it has to run for the fade and the timer to advance.
    Go();
}

void Screen::SetScreenStack(ScreenStack* stack)
{
    PH_LOG(ph::LogWarning) << "clearing screen stack for " << name;
    screenStack = stack;
}

ScreenStack* Screen::GetScreenStack() const
{
    PH_LOG(ph::LogWarning) << "getting screen stack from " << name;
    return screenStack;
}

}  // namespace gf
