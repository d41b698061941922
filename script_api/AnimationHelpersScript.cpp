/*
 * Builds short two-key animations on an element and registers them for Lua. The public functions
 * turn their arguments into Track entries, reading the element's current value where no start is
 * given, and animate creates, attaches, fills and starts the animator. Small wrappers in the
 * unnamed namespace give the overloaded functions distinct addresses for binding.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/AnimationHelpersScript.h"

#include "framework/scene/Animator.h"
#include "framework/scene/Element.h"
#include "platform/Pointer.h"
#include "script_api/ScriptArguments.h"

#include <luabind/luabind.hpp>

#include <initializer_list>

namespace wf {

namespace {

// One animated property: the value from is keyed at time 0 and to at the full duration.
struct Track {
    AnimationTraceID id;
    float from;
    float to;
};

// The local pointer takes over the creation reference and Add gives the element its own, so the
// animator must be attached before this function returns or it would be deleted with the local.
Animator* animate(Element* e, float duration, std::initializer_list<Track> tracks)
{
    // With a zero duration both keys of a track would fall on time 0.
    if (duration == 0.0f || !e)
        return nullptr;
    ph::Pointer<Animator> animator = ph::adopt(new Animator);
    e->Add(animator.get());
    for (const Track& t : tracks) {
        animator->SetKey(t.id, 0.0f, t.from);
        animator->SetKey(t.id, duration, t.to);
    }
    animator->Play();
    // The creation reference goes with `animator`: the element's child list keeps the only one.
    return animator.get();
}

// Taking the address of an overloaded name is ambiguous inside def, hence one plainly named
// function per overload.
Animator* opacityFromTo(Element* e, float duration, float from, float to)
{
    return opacityElementTo(e, duration, from, to);
}

Animator* opacityTo(Element* e, float duration, float to)
{
    return opacityElementTo(e, duration, to);
}

Animator* scaleFromTo(Element* e, float duration, float fromX, float fromY, float toX, float toY)
{
    return scaleElementTo(e, duration, fromX, fromY, toX, toY);
}

Animator* scaleTo(Element* e, float duration, float toX, float toY)
{
    return scaleElementTo(e, duration, toX, toY);
}

ph::Vector<float> worldPosition(const Element* e)
{
    return getElementWorldPosition(requireObject(e, "getElementWorldPosition", "element", "Element"));
}

}  // namespace

Animator* moveElementTo(Element* e, float duration, float x, float y)
{
    // Checked here as well as in animate, because GetX and GetY are called on the element before
    // animate runs.
    if (!e)
        return nullptr;
    return animate(e, duration, {{PositionX, e->GetX(), x}, {PositionY, e->GetY(), y}});
}

Animator* angleElementTo(Element* e, float duration, float angle)
{
    if (!e)
        return nullptr;
    return animate(e, duration, {{Angle, e->GetAngle(), angle}});
}

// Reads nothing from the element, so the null check in animate is enough.
Animator* opacityElementTo(Element* e, float duration, float from, float to)
{
    return animate(e, duration, {{Opacity, from, to}});
}

Animator* opacityElementTo(Element* e, float duration, float to)
{
    if (!e)
        return nullptr;
    return animate(e, duration, {{Opacity, e->GetOpacity(), to}});
}

Animator* scaleElementTo(Element* e, float duration, float fromX, float fromY, float toX, float toY)
{
    return animate(e, duration, {{ScaleX, fromX, toX}, {ScaleY, fromY, toY}});
}

Animator* scaleElementTo(Element* e, float duration, float toX, float toY)
{
    if (!e)
        return nullptr;
    return animate(e, duration, {{ScaleX, e->GetScaleX(), toX}, {ScaleY, e->GetScaleY(), toY}});
}

ph::Vector<float> getElementWorldPosition(const Element& e)
{
    // The centre is in the element's own coordinates; the world transform carries it to the
    // screen.
    return e.getWorldTransform().apply(e.getCenter());
}

void bindAnimationHelpers(lua_State* L)
{
    registerScriptArgumentErrors();
    using namespace luabind;
    // luabind tells overloads of one name apart by their arguments: opacityElementTo(e, 1, 0, 1)
    // fades from 0 to 1, opacityElementTo(e, 1, 0.5) from the current opacity to 0.5.
    module(L)[
        def("moveElementTo", &moveElementTo),
        def("angleElementTo", &angleElementTo),
        def("opacityElementTo", &opacityFromTo),
        def("opacityElementTo", &opacityTo),
        def("scaleElementTo", &scaleFromTo),
        def("scaleElementTo", &scaleTo),
        def("getElementWorldPosition", &worldPosition)
    ];
}

}  // namespace wf
