/*
 * Lets scripts make a cursor from a texture name, turn it, and read its name and animation. The
 * name has no script setter, so a script chooses it once, in the factory call.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/CursorScript.h"

#include "framework/app/Cursor.h"
#include "render/Animation.h"

#include <luabind/luabind.hpp>

namespace wf {

Cursor* CreateCursorByTextureName(const ph::string& name, const ph::string& textureName)
{
    // Tested before anything is allocated, so a refused call has nothing to release; the null
    // reaches Lua as nil.
    if (name.empty() || textureName.empty())
        return nullptr;
    const ph::Pointer<pr::Animation> image = ph::adopt(new pr::Animation(textureName));
    Cursor* cursor = new Cursor;
    cursor->SetName(name);
    // The local pointer drops its reference on return, so the image outlives this call only
    // through a reference held by the cursor.
    cursor->SetAnimation(image.get());
    return ph::autorelease(cursor);
}

void bindCursor(lua_State* L)
{
    using namespace luabind;
    module(L)[
        class_<Cursor>("Cursor")
            .def("GetAngle", &Cursor::GetAngle)
            .def("SetAngle", &Cursor::SetAngle)
            .property("angle", &Cursor::GetAngle, &Cursor::SetAngle)
            .def("GetName", &Cursor::GetName)
            .property("name", &Cursor::GetName)
            .def("GetAnimation", &Cursor::GetAnimation),
        def("CreateCursorByTextureName", &CreateCursorByTextureName)
    ];
}

}  // namespace wf
