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
//
// A script gives back only references it holds: its own AddRef, and the creation reference of
// an object it built. Any further Release or Autorelease would take a reference that an owner
// (a parent, the screen stack, the application) still counts on and free the object under it,
// so it is refused with a script error and the object stays as it is.

void requireScriptReference(const ph::RefCounter& self, const char* function)
{
    if (self.weakLink()->scriptReferences <= 0)
        throw ScriptArgumentError(ph::string(function) + ": the script holds no reference to this object "
                                                         "(only its own AddRef or the object it built can be given back)");
}

void addRef(ph::RefCounter* self)
{
    ph::RefCounter& object = requireObject(self, "AddRef", "self", "RefCounter");
    object.weakLink()->scriptReferences += 1;
    object.AddRef();
}

void release(ph::RefCounter* self)
{
    ph::RefCounter& object = requireObject(self, "Release", "self", "RefCounter");
    requireScriptReference(object, "Release");
    object.weakLink()->scriptReferences -= 1;
    object.Release();
}

luabind::object autorelease(lua_State* L, ph::RefCounter* self)
{
    ph::RefCounter& object = requireObject(self, "Autorelease", "self", "RefCounter");
    requireScriptReference(object, "Autorelease");
    object.weakLink()->scriptReferences -= 1;
    ph::RefCounter::Autorelease(&object);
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
