/*
 * Exposes the tree to Lua through luabind: scripts can construct one directly or call
 * createPhysTree, then add leaves and a background.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game_framework/PhysTree.h"

#include "script_api/ScriptArguments.h"

#include <luabind/luabind.hpp>

namespace gf {

bool bindPhysTree(lua_State* L)
{
    using namespace luabind;
    wf::registerScriptArgumentErrors();
    // createPhysTree is overloaded, so its bare address is ambiguous; these pointer types select
    // one version each. Both share a Lua name, and luabind chooses by the arguments passed.
    typedef PhysTree* (*Plain)(const ph::Vector<float>&, const ph::Vector<float>&);
    typedef PhysTree* (*WithBackground)(const ph::string&, const ph::Vector<float>&, const ph::Vector<float>&);
    module(L)[
        class_<PhysTree, bases<wf::Element>, wf::LuaHolder>("PhysTree")
            .def(constructor<const ph::Vector<float>&, const ph::Vector<float>&>())
            .def("addLeaf", &PhysTree::addLeaf)
            .def("addBackground", &PhysTree::addBackground),
        def("createPhysTree", static_cast<Plain>(&createPhysTree)),
        def("createPhysTree", static_cast<WithBackground>(&createPhysTree))
    ];
    return true;
}

}  // namespace gf
