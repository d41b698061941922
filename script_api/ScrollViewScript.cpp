/*
 * Exposes the scrolling container to Lua, with its content view, scroll step and ScrollTo, plus a
 * factory. The SetContentView method and writes to the contentView property share one wrapper, so
 * both treat nil alike.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "script_api/ScrollViewScript.h"

#include "framework/gui/ScrollView.h"
#include "platform/RefCounter.h"

#include <luabind/luabind.hpp>

namespace wf {

namespace {

// nil empties the view.
void setContentView(ScrollView& self, GUIControl* content)
{
    self.SetContentView(content);
}

}  // namespace

ScrollView* CreateScrollView()
{
    // Autoreleased, so the script owns no reference to the new view unless it calls AddRef.
    return ph::autorelease(new ScrollView);
}

void bindScrollView(lua_State* L)
{
    using namespace luabind;
    // GUIControl must be registered first, because it is looked up as the base here.
    module(L)[
        class_<ScrollView, bases<GUIControl>>("ScrollView")
            .def("GetContentView", &ScrollView::GetContentView)
            .def("SetContentView", &setContentView)
            .property("contentView", &ScrollView::GetContentView, &setContentView)
            .def("GetScrollStep", &ScrollView::GetScrollStep)
            .def("SetScrollStep", &ScrollView::SetScrollStep)
            .property("scrollStep", &ScrollView::GetScrollStep, &ScrollView::SetScrollStep)
            .def("ScrollTo", &ScrollView::ScrollTo),
        def("CreateScrollView", &CreateScrollView)
    ];
}

}  // namespace wf
