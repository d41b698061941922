#pragma once
// SimplePanel: the game's rectangle widget. It fills its box with a colour, or draws a texture
// stretched over the box, tinted by that colour: backgrounds, dimming layers, framed areas.

#include "game/HalvexGUIElement.h"
#include "platform/Pointer.h"

#include <cstdint>

namespace pr {
class Animation;
}

class SimplePanel : public HalvexGUIElement {
public:
    enum : std::uint32_t {
        Textured = 0x4,
    };

    explicit SimplePanel(const ph::string& name);
    ~SimplePanel() override;

    // The whole texture as one frame; a box side that is still 0 takes the texture's size.
    // From then on the panel draws the texture.
    void SetBgTexture(const ph::string& file);
    pr::Animation* GetBgTexture() const { return bgTexture.get(); }
    // ((a * 256 + r) * 256 + g) * 256 + b in 32 bits, unmasked.
    void SetBgColor(int a, int r, int g, int b);
    std::uint32_t GetBgColor() const { return bgColor; }

    void draw() override;
    // A plain panel is hit anywhere in its box, a textured one where its texture is not fully
    // transparent (at the point's local coordinates). Being suspended does not matter.
    bool testPoint(ph::Vector<float> point) const override;

    std::uint32_t panelFlags = 0;
    std::uint32_t bgColor = 0xFFFFFFFFu;
    ph::Pointer<pr::Animation> bgTexture;
};

// New panels in the current autorelease pool. Note the colour order: r, g, b, a here.
SimplePanel* CreateSimplePanelSolid(const ph::string& name, float width, float height, int r, int g, int b, int a);
SimplePanel* CreateSimplePanelTextured(const ph::string& name, float width, float height, const ph::string& file);

// Registers the Lua class "SimplePanel" (base "HalvexGUIElement") and the two factories.
bool bindSimplePanel(lua_State* L);
