/*
 * Draws sprite elements on the recording device and checks the resulting quads, colours, bounds
 * and pixel hits. Textures are filled from a function of the texel's position, wrapped in
 * animations that the fixture keeps, and given to sprites; frame() then renders a tree and returns
 * its quads. Corners, world bounds and hit tests reflect the last rendered frame, so a test
 * renders again after a move or turn before it reads them. The hot spot belongs to the animation,
 * so sprites sharing one share it too.
 */
#include "framework/scene/SpriteElement.h"

#include "compat/d3d8/RecordingDevice.h"
#include "engine/GE_Impl.h"
#include "platform/AutoreleasePool.h"
#include "render/DX8Texture.h"
#include "render/RenderClipper.h"
#include "tests/framework/scene/RecordingSceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

namespace rec = compat::d3d8;

constexpr float kPi = 3.14159265358979f;

// The engine on the recording device, and textures built from pixels in memory.
class SpriteElementTest : public scenetest::RecordingSceneFixture {
protected:
    // A w x h texture whose texels come from alphaAt(x, y) (colour white).
    template <class F>
    ph::Pointer<pr::Texture> texture(int w, int h, F alphaAt)
    {
        ph::Pointer<pr::Texture> t = ph::adopt<pr::Texture>(new pr::DX8Texture(ph::Vector<int>(w, h), engine->device));
        auto* bytes = static_cast<std::uint8_t*>(t->lock(ph::Rect_t<int>(0, 0, 0, 0), pr::Texture::LockWrite));
        EXPECT_NE(bytes, nullptr);
        if (bytes) {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // Rows are lockPitch() bytes apart, which may be more than w * 4. The alpha is
                    // the fourth byte of a texel.
                    std::uint8_t* p = bytes + y * t->lockPitch() + x * 4;
                    p[0] = p[1] = p[2] = 0xFF;
                    p[3] = static_cast<std::uint8_t>(alphaAt(x, y));
                }
            }
            t->unlock();
        }
        return t;
    }
    pr::Animation* animation(float w, float h)
    {
        ph::Pointer<pr::Texture> t = texture(static_cast<int>(w), static_cast<int>(h), [](int, int) { return 255; });
        // The vector holds a reference until TearDown clears it, ahead of the device. Its growth
        // moves only the pointers, so the raw pointer returned here stays valid.
        animations.push_back(ph::adopt(new pr::Animation(t.get(), 1, 1, 0, 0, w, h)));
        return animations.back().get();
    }
    ph::Pointer<wf::SpriteElement> sprite(pr::Animation* a, int z = 0)
    {
        ph::Pointer<wf::SpriteElement> s = ph::adopt(new wf::SpriteElement);
        s->SetAnimation(a);
        s->SetZ(z);
        return s;
    }
};

TEST_F(SpriteElementTest, DrawsBehindChildrenThenItsImageThenFrontChildren)
{
    pr::Animation* a = animation(8, 8);
    ph::Pointer<wf::SpriteElement> parent = sprite(a);
    parent->SetBlendColor(0xFF000001);
    const int orders[] = {2, -1, 0, -5};
    for (int z : orders) {
        ph::Pointer<wf::SpriteElement> child = sprite(a, z);
        // The low bits tell the children apart: order -5 becomes 0x105 and 2 becomes 0x10C, while
        // the parent is 0x001. Negative orders come out before the parent, 0 and above after it.
        child->SetBlendColor(0xFF000100u + static_cast<std::uint32_t>(z + 10));
        parent->Add(child.get());
    }
    std::vector<std::uint32_t> colours;
    for (const auto& q : frame(parent.get()))
        colours.push_back(q[0].color & 0xFFFF);
    EXPECT_EQ(colours, (std::vector<std::uint32_t>{0x105, 0x109, 0x001, 0x10A, 0x10C}));
}

TEST_F(SpriteElementTest, CornersFollowTheHotSpotAndTheRotation)
{
    ph::Pointer<wf::SpriteElement> s = sprite(animation(20, 10));
    EXPECT_EQ(s->getCenter(), ph::Vector<float>(10, 5));  // the animation's hot spot
    s->SetXY(100, 100);
    auto quads = frame(s.get());
    ASSERT_EQ(quads.size(), 1u);
    const float xs[] = {90, 110, 110, 90}, ys[] = {95, 95, 105, 105};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quads[0][i].x, xs[i]);
        EXPECT_FLOAT_EQ(quads[0][i].y, ys[i]);
    }
    EXPECT_EQ(s->GetBounds(), ph::Rect_t<float>(0, 0, 20, 10));

    s->SetAngle(kPi / 2);
    quads = frame(s.get());
    ASSERT_EQ(quads.size(), 1u);
    // A clockwise quarter turn takes an offset (x, y) from the hot spot to (-y, x). The top-left
    // corner at (-10, -5) goes to (5, -10), that is (105, 90), and stays the first vertex. The
    // world bounds swap width and height.
    const float rx[] = {105, 105, 95, 95}, ry[] = {90, 110, 110, 90};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(quads[0][i].x, rx[i], 1e-4f) << i;
        EXPECT_NEAR(quads[0][i].y, ry[i], 1e-4f) << i;
    }
    const ph::Rect_t<float>& b = s->getWorldBounds();
    EXPECT_NEAR(b.origin.x, 95, 1e-4f);
    EXPECT_NEAR(b.origin.y, 90, 1e-4f);
    EXPECT_NEAR(b.size.x, 10, 1e-4f);
    EXPECT_NEAR(b.size.y, 20, 1e-4f);

    // Entirely at negative coordinates: the right and bottom edges are its own largest corners.
    ph::Pointer<wf::SpriteElement> n = sprite(animation(20, 10));
    n->SetHotSpot(0, 0);
    n->SetXY(-100, -50);
    frame(n.get());
    EXPECT_EQ(n->getWorldBounds(), ph::Rect_t<float>(-100, -50, 20, 10));
}

TEST_F(SpriteElementTest, AlphaIsTheProductOfOpacityAndColourWithACutOff)
{
    struct Case {
        float opacity;
        bool blend;
        std::size_t quads;
        std::uint32_t colour;
    } cases[] = {
        {0.005f, false, 0, 0},
        {0.01f, false, 1, 0x02FFFFFF},
        {1.0f, false, 1, 0xFFFFFFFF},
        {0.5f, true, 1, 0x40123456},  // blend colour alpha 128 at 0.5: 64
    };
    // The alpha is cut to a whole number: 0.005 * 255 gives 1 and draws nothing, while 0.01 * 255
    // = 2.55 gives 2 and is drawn.
    for (const Case& c : cases) {
        ph::Pointer<wf::SpriteElement> s = sprite(animation(4, 4));
        s->SetOpacity(c.opacity);
        if (c.blend)
            s->SetBlendColor(0x80123456);
        auto quads = frame(s.get());
        ASSERT_EQ(quads.size(), c.quads) << c.opacity;
        if (c.quads) {
            for (const auto& v : quads[0])
                EXPECT_EQ(v.color, c.colour) << c.opacity;
        }
    }

    // The parent's opacity multiplies in; the blend colour is the element's own.
    pr::Animation* shared = animation(4, 4);
    ph::Pointer<wf::SpriteElement> parent = sprite(shared);
    ph::Pointer<wf::SpriteElement> child = sprite(shared, 1);
    parent->Add(child.get());
    parent->SetOpacity(0.5f);
    child->SetBlendColor(0xFF00FF00);
    auto quads = frame(parent.get());
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0][0].color, 0x7FFFFFFFu);
    EXPECT_EQ(quads[1][0].color, 0x7F00FF00u);
}

TEST_F(SpriteElementTest, HitTestsUseTheTexelsUnlessBoundsOnly)
{
    // 8 x 4: opaque on the left half, transparent on the right.
    ph::Pointer<pr::Texture> t = texture(8, 4, [](int x, int) { return x < 4 ? 255 : 0; });
    animations.push_back(ph::adopt(new pr::Animation(t.get(), 1, 1, 0, 0, 8, 4)));
    ph::Pointer<wf::SpriteElement> s = sprite(animations.back().get());
    s->SetHotSpot(0, 0);
    s->SetXY(10, 10);
    frame(s.get());
    struct Case {
        float x, y;
        bool hit, boundsOnlyHit;
    } cases[] = {
        {11, 11, true, true},    // opaque texel
        {16, 11, false, true},   // transparent texel
        {10, 10, true, true},    // top-left edge
        {18, 11, false, true},   // right edge: inside the bounds, outside the pixel test
        {18.5f, 11, false, false},
        {9, 11, false, false},
    };
    // Less the sprite's origin of 10, x = 16 is texel column 6, which is transparent. x = 18 is
    // column 8, one past the last, but the bounds include their far edge. The flag takes effect at
    // once, with no new frame.
    for (const Case& c : cases) {
        s->SetHitTestBoundsOnly(false);
        EXPECT_EQ(s->testPoint(ph::Vector<float>(c.x, c.y)), c.hit) << c.x << "," << c.y;
        s->SetHitTestBoundsOnly(true);
        EXPECT_EQ(s->testPoint(ph::Vector<float>(c.x, c.y)), c.boundsOnlyHit) << c.x << "," << c.y;
    }
    s->SetHitTestBoundsOnly(false);

    // Rotated by 45 degrees: the corner of the bounds lies outside the picture.
    s->SetAngle(kPi / 4);
    frame(s.get());
    const ph::Rect_t<float>& b = s->getWorldBounds();
    // Turned about (10, 10), the picture spans roughly x 7.2 to 15.7 and y 10 to 18.5, and leaves
    // the top-left corner of its bounds empty. (10.5, 12) turns back to about (1.8, 1.1), an
    // opaque texel.
    EXPECT_FALSE(s->testPoint(ph::Vector<float>(b.origin.x + 0.5f, b.origin.y + 0.5f)));
    EXPECT_TRUE(s->testPoint(ph::Vector<float>(10.5f, 12)));

    // A collapsed picture never hits, even on its own degenerate bounds.
    s->SetAngle(0);
    // At scale 0 all corners fall on (10, 10), so the bounds do contain the tested point and the
    // miss must come from the lack of area.
    s->SetScale(0);
    frame(s.get());
    EXPECT_FALSE(s->testPoint(ph::Vector<float>(10, 10)));

    // Through the hit test: IgnoresMouse hides the sprite, not its children.
    s->SetScale(1);
    // It shares the animation and with it the hot spot (0, 0) set above, so both sprites cover the
    // point and the child, drawn in front, is found first.
    ph::Pointer<wf::SpriteElement> child = sprite(animations.back().get());
    // At the parent's own origin, so it covers the same pixels.
    s->Add(child.get());
    frame(s.get());
    wf::ElementHitTestPredicate at(ph::Vector<float>(11, 11));
    EXPECT_EQ(wf::hitTest(s.get(), at), child.get());
    child->SetIgnoresMouse(true);
    EXPECT_EQ(wf::hitTest(s.get(), at), s.get());
}

TEST_F(SpriteElementTest, ANewAnimationOfAnotherSizeRebuildsTheCorners)
{
    ph::Pointer<wf::SpriteElement> s = sprite(animation(10, 10));
    s->SetHotSpot(0, 0);
    frame(s.get());
    pr::Animation* bigger = animation(20, 20);
    // A fresh 20 x 20 animation would have its hot spot at (10, 10). Matching the old one leaves
    // the size as the only difference, which the next frame has to notice by itself; until then
    // GetBounds still says 10.
    bigger->SetHotSpot(0, 0);  // same hot spot: no notification from it
    s->SetAnimation(bigger);
    EXPECT_EQ(s->GetBounds().size.x, 10);
    auto quads = frame(s.get());
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0][2].x, 20);
    EXPECT_EQ(s->GetBounds(), ph::Rect_t<float>(0, 0, 20, 20));

    s->SetAnimation(nullptr);
    EXPECT_TRUE(frame(s.get()).empty());
    EXPECT_EQ(s->GetBlendMode(), -1);
    s->SetBlendMode(3);  // nothing to set it on
}

TEST_F(SpriteElementTest, ElementsSharingAnAnimationShareItsHotSpotAndBlendMode)
{
    pr::Animation* shared = animation(10, 10);
    ph::Pointer<wf::SpriteElement> a = sprite(shared);
    ph::Pointer<wf::SpriteElement> b = sprite(shared);
    a->SetHotSpot(2, 3);
    EXPECT_EQ(shared->GetHotX(), 2);
    EXPECT_EQ(shared->GetHotY(), 3);
    b->SetBlendMode(GE_BlendFlags::ColorAdd);
    EXPECT_EQ(a->GetBlendMode(), GE_BlendFlags::ColorAdd);
    // The blend colour is kept per element, so b stays at the default white although hot spot and
    // blend mode went through to the shared animation.
    a->SetBlendColor(0xFF112233);
    EXPECT_EQ(b->GetBlendColor(), 0xFFFFFFFFu);
}

TEST_F(SpriteElementTest, OnlyAVisibleSpriteAdvancesItsAnimation)
{
    ph::Pointer<pr::Texture> t = texture(8, 4, [](int, int) { return 255; });
    // Two 4 x 4 frames lie side by side on the 8 x 4 texture. The same 1.5 seconds leave a hidden
    // sprite on frame 0 and bring a visible one to frame 1.
    animations.push_back(ph::adopt(new pr::Animation(t.get(), 2, 1, 0, 0, 4, 4)));
    pr::Animation* a = animations.back().get();
    a->Play();
    ph::Pointer<wf::SpriteElement> s = sprite(a);
    s->Hide();
    s->update(1.5f);
    EXPECT_EQ(a->GetFrame(), 0);
    s->Show();
    s->update(1.5f);
    EXPECT_EQ(a->GetFrame(), 1);
}

}  // namespace
