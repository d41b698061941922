#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/ObjectScript.h"

#include "framework/scene/CompositeObject.h"
#include "framework/scene/Object.h"
#include "platform/RefCounter.h"
#include "script_api/ScriptArguments.h"

#include <luabind/luabind.hpp>

#include <cstdint>
#include <iomanip>
#include <sstream>

namespace wf {

namespace {

// The functions below are free functions with the object first so that a call such as
// RefCounter.Release(nil) is an error rather than a call on a null object.

void addRef(ph::RefCounter* self)
{
    requireObject(self, "AddRef", "self", "RefCounter").AddRef();
}

void release(ph::RefCounter* self)
{
    requireObject(self, "Release", "self", "RefCounter").Release();
}

luabind::object autorelease(lua_State* L, ph::RefCounter* self)
{
    requireObject(self, "Autorelease", "self", "RefCounter");
    ph::RefCounter::Autorelease(self);
    // The object as the most-derived class the script knows, without taking a reference.
    pushObject(L, self);
    luabind::object result(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return result;
}

void attachTo(Object& self, Object* parent)
{
    self.AttachTo(&requireObject(parent, "AttachTo", "parent", "Object"));
}

ph::string toString(const Object& self)
{
    return objectDescription(self);
}

}  // namespace

ph::string objectDescription(const Object& object)
{
    std::ostringstream text;
    text << "Object " << std::uppercase << std::hex << std::setfill('0') << std::setw(2 * sizeof(void*))
         << reinterpret_cast<std::uintptr_t>(&object);
    return text.str();
}

void bindObject(lua_State* L)
{
    registerScriptArgumentErrors();
    using namespace luabind;
    module(L)[
        class_<ph::RefCounter>("RefCounter")
            .def("AddRef", &addRef)
            .def("Release", &release)
            .def("Autorelease", &autorelease),
        class_<Object, bases<ph::RefCounter>>("Object")
            .def("Destroy", &Object::Destroy)
            .def("GetName", &Object::GetName)
            .def("SetName", &Object::SetName)
            .property("name", &Object::GetName, &Object::SetName)
            .property("order", &Object::GetZ, &Object::SetZ)
            .def("IsDead", &Object::IsDead)
            .def("IsVisible", &Object::IsVisible)
            .def("SetVisible", &Object::SetVisible)
            .def("Show", &Object::Show)
            .def("Hide", &Object::Hide)
            .property("visible", &Object::IsVisible, &Object::SetVisible)
            .def("IsPaused", &Object::IsPaused)
            .def("SetPaused", &Object::SetPaused)
            .def("Go", &Object::Go)
            .def("Stop", &Object::Stop)
            .property("paused", &Object::IsPaused, &Object::SetPaused)
            .def("AttachTo", &attachTo)
            .def("Detach", &Object::Detach)
            .def("Parent", &Object::Parent)
            .def("__tostring", &toString)
    ];
}

}  // namespace wf
