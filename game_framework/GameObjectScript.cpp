/*
 * Describes GameObject to Lua through luabind, with small wrappers where a member's signature does
 * not suit the script side, and ties the release of script listeners to the closing of the same
 * state.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game_framework/GameObject.h"

#include "framework/scene/ParticleSystem.h"
#include "render/Animation.h"

#include <luabind/luabind.hpp>

namespace gf {

namespace {

// A copy: the bounds live in the object, which the script may let go of.
ph::Rect_t<float> boundsOf(const GameObject& object)
{
    return object.GetBounds();
}

bool testPointOf(const GameObject& object, const ph::Vector<float>& point)
{
    // The script side passes the point by reference, while the member takes its own copy.
    return object.testPoint(point);
}

}  // namespace

bool bindGameObject(lua_State* L)
{
    using namespace luabind;
    // AddParticleSystem is overloaded, so its address is ambiguous until a cast to one of these
    // types picks the version.
    typedef wf::ParticleSystem* (GameObject::*ByName)(const ph::string&, const ph::string&, bool);
    typedef wf::ParticleSystem* (GameObject::*ByAnimation)(const ph::string&, pr::Animation*, bool);
    module(L)[
        class_<GameObject, bases<wf::SpriteElement, EventDispatcher>>("GameObject")
            .def("AddListener", &GameObject::AddListener)
            .def("AddParticleSystem", static_cast<ByName>(&GameObject::AddParticleSystem))
            .def("AddParticleSystem", static_cast<ByAnimation>(&GameObject::AddParticleSystem))
            .def("GetParticleSystemByIndex", &GameObject::GetParticleSystemByIndex)
            .def("GetBounds", &boundsOf)
            .def("SetCursorName", &GameObject::SetCursorName)
            .def("AttachJumpTo", &GameObject::AttachJumpTo)
            .def("ReplaceBy", &GameObject::ReplaceBy)
            .def("testPoint", &testPointOf)
    ];
    // Done as part of the binding, so a state that receives the class also receives the clean-up
    // hook.
    GameObject::dropScriptListenersWhenClosed(L);
    return true;
}

}  // namespace gf
