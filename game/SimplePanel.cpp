/*
 * Draws a widget's background as a plain filled box or as a texture stretched over it. bgColor
 * serves both: it is the fill colour without a texture and the colour of the quad's corners with
 * one, so its alpha and the widget's opacity also fade the image. The hit test takes the whole box
 * for a plain panel and looks at single pixels once there is a texture.
 */
#include "framework/app/LuaPointer.h"
#include "script_api/ObjectConverter.h"

#include "game/SimplePanel.h"

#include "engine/GE_Impl.h"
#include "game/SimpleLabel.h"
#include "platform/AffineTransform.h"
#include "render/Animation.h"
#include "render/Sprite.h"

#include <luabind/luabind.hpp>

#include <cmath>

SimplePanel::SimplePanel(const ph::string& panelName)
{
    name = panelName;
}

SimplePanel::~SimplePanel() = default;

void SimplePanel::SetBgTexture(const ph::string& file)
{
    bgTexture = ph::adopt(new pr::Animation(file));
    ph::Rect_t<float> box = bounds;
    // A side of 0 means "take it from the texture": a panel of 0 by 40 with a texture of 64 by 32
    // becomes 64 by 40. Sides already set are kept, so a later texture is stretched to the size in
    // force.
    if (box.size.x == 0.0f)
        box.size.x = bgTexture->GetWidth();
    if (box.size.y == 0.0f)
        box.size.y = bgTexture->GetHeight();
    if (box.size.x != bounds.size.x || box.size.y != bounds.size.y)
        setBounds(box);
    panelFlags |= Textured;
}

void SimplePanel::SetBgColor(int a, int r, int g, int b)
{
    bgColor = packColor(a, r, g, b);
}

void SimplePanel::draw()
{
    const float op = getEffectiveOpacity();
    if (op < 0.01f)
        return;
    const std::uint32_t colour = fadeColor(bgColor, op);
    if (!(panelFlags & Textured) || !bgTexture) {
        pr::fillRect(screenBounds, colour);
        return;
    }
    submitStretched(*bgTexture, screenBounds, colour);
}

bool SimplePanel::testPoint(ph::Vector<float> point) const
{
    if (!screenBounds.containsPoint(point))
        return false;
    if (!bgTexture)
        return true;
    const ph::AffineTransform& m = worldTransform;
    // The determinant is 0 when one scale is 0. The point then has no place in the texture, and
    // the panel is not hit.
    const float det = m.a * m.d - m.b * m.c;
    if (det == 0.0f || !std::isfinite(det))
        return false;
    const ph::Vector<float> local = ph::AffineTransform::invert(m).apply(point);
    return bgTexture->testPixel(local.x, local.y);
}

SimplePanel* CreateSimplePanelSolid(const ph::string& name, float width, float height, int r, int g, int b, int a)
{
    SimplePanel* panel = new SimplePanel(name);
    panel->setBounds(ph::Rect_t<float>(0, 0, width, height));
    // The script call takes alpha last, packColor takes it first.
    panel->bgColor = packColor(a, r, g, b);
    return ph::autorelease(panel);
}

SimplePanel* CreateSimplePanelTextured(const ph::string& name, float width, float height, const ph::string& file)
{
    SimplePanel* panel = new SimplePanel(name);
    // The size has to be set before the texture, because SetBgTexture fills in only the sides that
    // are 0 at that moment. Passing 0 for width and height therefore gives the panel the texture's
    // own size.
    panel->setBounds(ph::Rect_t<float>(0, 0, width, height));
    panel->SetBgTexture(file);
    return ph::autorelease(panel);
}

bool bindSimplePanel(lua_State* L)
{
    using namespace luabind;
    module(L)[
        class_<SimplePanel, bases<HalvexGUIElement>>("SimplePanel")
            .def("GetBgTexture", &SimplePanel::GetBgTexture)
            .def("SetBgTexture", &SimplePanel::SetBgTexture)
            .def("GetBgColor", &SimplePanel::GetBgColor)
            .def("SetBgColor", &SimplePanel::SetBgColor),
        def("CreateSimplePanelSolid", &CreateSimplePanelSolid),
        def("CreateSimplePanelTextured", &CreateSimplePanelTextured)
    ];
    return true;
}
