#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/ListViewScript.h"

#include "framework/gui/ListView.h"
#include "platform/RefCounter.h"
#include "script_api/ScriptArguments.h"

#include <luabind/luabind.hpp>

namespace wf {

namespace {

void selectByText(ListView& self, const ph::string& text)
{
    self.SelectItem(text);
}
void selectByValue(ListView& self, int value)
{
    self.SelectItem(value);
}
// nil goes back to the filled bar.
void setSelectionAnimation(ListView& self, pr::Animation* animation)
{
    self.SetSelectionAnimation(animation);
}

}  // namespace

ListView* CreateListView()
{
    return ph::autorelease(new ListView);
}

void bindListView(lua_State* L)
{
    // Without these handlers the error from setSelectionAnimation would reach scripts with
    // luabind's own decoration.
    registerScriptArgumentErrors();
    using namespace luabind;
    module(L)[
        class_<ListView, bases<GUIControl>>("ListView")
            .def("AddItem", &ListView::AddItem)
            .def("RemoveAllItems", &ListView::RemoveAllItems)
            .def("SelectItem", &selectByText)
            .def("SelectItem", &selectByValue)
            .def("GetSelectedItem", &ListView::GetSelectedItem)
            .def("SetSelectionColor", &ListView::SetSelectionColor)
            .def("GetSelectedPos", &ListView::GetSelectedPos)
            .def("SetSelectedPos", &ListView::SetSelectedPos)
            .property("selectedPos", &ListView::GetSelectedPos, &ListView::SetSelectedPos)
            .def("GetSelectionAnimation", &ListView::GetSelectionAnimation)
            .def("SetSelectionAnimation", &setSelectionAnimation)
            .def("SetLineHeight", &ListView::SetLineHeight),
        def("CreateListView", &CreateListView)
    ];
}

}  // namespace wf
