/*
 * Lets scripts add, remove and find children of a composite object. Add and Remove pass through
 * wrappers that turn a nil child into a script error before the object is touched; GetChildByName
 * is bound to the member itself.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/CompositeObjectScript.h"

#include "framework/scene/CompositeObject.h"
#include "script_api/ScriptArguments.h"

#include <luabind/luabind.hpp>

namespace wf {

namespace {

// Through the virtual slots, so that subclasses that take children their own way react.
void add(CompositeObject& self, Object* child)
{
    self.Add(&requireObject(child, "Add", "child", "Object"));
}

void remove(CompositeObject& self, Object* child)
{
    self.Remove(&requireObject(child, "Remove", "child", "Object"));
}

}  // namespace

// Object has to be registered before this, as the base class.
void bindCompositeObject(lua_State* L)
{
    registerScriptArgumentErrors();
    using namespace luabind;
    module(L)[
        class_<CompositeObject, bases<Object>>("CompositeObject")
            .def("Add", &add)
            .def("Remove", &remove)
            .def("GetChildByName", &CompositeObject::GetChildByName)
    ];
}

}  // namespace wf
