/*
 * Tests what scripts can do with animations, sprites and clipping rectangles, using a real engine
 * object on a recording device in place of a display. The set-up builds the engine, then the
 * resource cache with one texture named 'sheet', then the Lua bindings; the tear-down closes Lua
 * first and the engine last. Scripts leave their objects in globals, and the C++ side fetches
 * these to advance time by hand or to count references. The tests on lifetime depend on which
 * factory made an animation, since some hand ownership to Lua and others to the current
 * autorelease pool.
 */
#include "script_api/ElementScript.h"
#include "script_api/CompositeObjectScript.h"
#include "script_api/GeometryScript.h"
#include "script_api/ObjectScript.h"
#include "script_api/RenderClipperScript.h"
#include "script_api/SpriteAnimationScript.h"
#include "script_api/SpriteElementScript.h"

#include "tests/script_api/ScriptFixture.h"

#include "compat/d3d8/RecordingDevice.h"
#include "engine/GE_Impl.h"
#include "framework/scene/SpriteElement.h"
#include "render/Animation.h"
#include "render/DX8Texture.h"
#include "render/RenderClipper.h"
#include "render/ResourceCache.h"

namespace {

namespace rec = compat::d3d8;

// An element with a clip rectangle, as GUI controls and composition sequences are.
class ClippedElement : public wf::Element, public pr::RenderClipper {};

class SpriteAnimationScriptTest : public scripttest::ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        rec::resetRecordingOptions();
        // Chosen before Gfx_CreateDevice below, so that the engine gets the recording device when
        // it creates its own.
        rec::selectRecordingDevice(true);
        engine = GE_Acquire();
        ASSERT_NE(engine, nullptr);
        engine->windowed = true;
        engine->screenWidth = 1024;
        engine->screenHeight = 768;
        ASSERT_TRUE(engine->Gfx_CreateDevice()) << engine->System_GetErrorText();
        // Scripts name textures by their key in this cache, so 'sheet' resolves without a file
        // being read.
        pr::resourceCache = new pr::ResourceCache;
        // A 64 x 64 sheet: four 32 x 32 frames.
        pr::resourceCache->textures["sheet"] =
            ph::adopt<pr::Texture>(new pr::DX8Texture(ph::Vector<int>(64, 64), engine->device));

        wf::bindObject(L);
        wf::bindCompositeObject(L);
        wf::bindElement(L);
        wf::bindSpriteAndAnimation(L);
        wf::bindSpriteElement(L);
        wf::bindRenderClipper(L);
        wf::bindGeometry(L);
        using namespace luabind;
        // Both bases have been registered by the calls above, which luabind needs before it can
        // link this class to them.
        module(L)[class_<ClippedElement, bases<wf::Element, pr::RenderClipper>>("ClippedElement")];
    }
    void TearDown() override
    {
        // Lua values may hold animations; they go before the engine does.
        ScriptFixture::TearDown();
        // The cached textures were made on the engine's device, so the cache goes before the
        // device is released.
        delete pr::resourceCache;
        pr::resourceCache = nullptr;
        // GoogleTest runs TearDown even when an assertion ended SetUp early, so the engine may
        // still be null here.
        if (engine) {
            engine->Gfx_ReleaseDevice();
            engine->Interface_Release();
        }
        rec::selectRecordingDevice(false);
        rec::resetRecordingOptions();
    }

    pr::Animation* animation(const char* name) { return global<pr::Animation*>(name); }

    GE_Impl* engine = nullptr;
};

TEST_F(SpriteAnimationScriptTest, ColourIsReadAsANumberAndWrittenAsHexText)
{
    // Colours are alpha, red, green, blue from the high byte down: '80FF0000' is 0x80FF0000, or
    // 2164195328. Text without hex digits gives 0. The property reads as a number but takes text
    // when assigned.
    EXPECT_TRUE(run(R"(
        local a = CreateAnimation('sheet', 0, 0, 32, 32, 4, 10)
        assert(a:GetColor() == 4294967295 and a:GetColorStr() == 'FFFFFFFF')
        a:SetColor('80FF0000')
        assert(a:GetColor() == 2164195328 and a:GetColorStr() == '80FF0000')
        assert(type(a.color) == 'number' and a.color == 2164195328)
        a.color = '000000FF'
        assert(a:GetColor() == 255)
        a:SetColor('no digits')
        assert(a:GetColor() == 0 and a:GetColorStr() == '00000000')
    )"));
    // Assigning a number is an error, although reading the property returns one.
    EXPECT_NE(errorOf("local a = CreateAnimation('sheet', 0, 0, 32, 32, 4, 10) a.color = 255"), "");
}

TEST_F(SpriteAnimationScriptTest, SpeedFramesAndPlaybackFollowTheScript)
{
    ASSERT_TRUE(run(R"(
        grid = CreateAnimation('sheet', 0, 0, 32, 32, 4, 10)
        assert(grid:GetFrame() == 0 and grid:GetFrames() == 4 and not grid:IsPlaying())
        grid:SetSpeed(10)
        assert(math.abs(grid:GetSpeed() - 10) < 1e-4 and math.abs(grid.speed - 10) < 1e-4)
        grid:Play()
    )"));
    pr::Animation* grid = animation("grid");
    // At 10 frames a second a frame lasts 0.1 s, so 0.15 s moves on one frame and leaves 0.05 s
    // over.
    grid->update(0.15f);
    EXPECT_EQ(grid->GetFrame(), 1);
    ASSERT_TRUE(run("grid:Stop() assert(not grid:IsPlaying())"));
    // A stopped animation ignores the time that passes.
    grid->update(1.0f);
    EXPECT_EQ(grid->GetFrame(), 1);
    // Resume keeps the 0.05 s already gathered.
    ASSERT_TRUE(run("grid:Resume()"));
    grid->update(0.05f);
    EXPECT_EQ(grid->GetFrame(), 2);
    // Play restarts at frame 0, unlike Resume. Frame numbers wrap by the frame count, so 5 of 4
    // becomes 1. Rewind(true) goes to the last frame, and setting mode 5 also moves there.
    ASSERT_TRUE(run(R"(
        grid:Play() assert(grid:GetFrame() == 0 and grid:IsPlaying())
        grid:SetFrames(4) grid.frame = 5 assert(grid:GetFrame() == 1)
        grid:Rewind(true) assert(grid.frame == 3)
        grid:Rewind(false) assert(grid.frame == 0)
        grid.mode = 5 assert(grid:GetMode() == 5 and grid.frame == 3)
        grid:SetTextureRect(32, 32, 32, 32) assert(grid:GetWidth() == 32)
        grid:SetHotSpot(3, 4) assert(grid:GetHotX() == 3 and grid:GetHotY() == 4)
        grid:SetBlendMode(2)
        grid:generateAlphaTestCache(1)
        grid:SetSpeed(0) assert(grid:GetSpeed() == 0)
    )"));
    const int frame = grid->GetFrame();
    // With speed 0 even 100 s leave the frame where it was.
    grid->update(100.0f);
    EXPECT_EQ(grid->GetFrame(), frame);
    EXPECT_EQ(grid->GetBlendMode(), 2);
}

TEST_F(SpriteAnimationScriptTest, FrameCountsBelowOneBecomeOne)
{
    // Both the method and the property are tried with 0 and with a negative count. With one frame
    // left, frame 7 wraps to 0.
    ASSERT_TRUE(run(R"(
        local a = CreateAnimation('sheet', 0, 0, 32, 32, 4, 10)
        for _, n in ipairs({0, -3}) do
            a:SetFrames(n) assert(a:GetFrames() == 1, n)
            a.frames = n assert(a.frames == 1, n)
        end
        a.frame = 7 assert(a.frame == 0)
    )"));
}

TEST_F(SpriteAnimationScriptTest, CreateAnimationWithoutTextureOrCountsGivesOneSecondFrames)
{
    // Zero frames and zero speed both become 1, and the hot spot starts at the centre, 16 of 32.
    // Setting a frame here reads back -1, where the textured animation of the previous test wraps
    // to 0.
    ASSERT_TRUE(run(R"(
        loose = CreateAnimation('no such texture', 0, 0, 32, 32, 0, 0)
        assert(loose:GetFrames() == 1 and loose:GetSpeed() == 1)
        assert(loose:GetHotX() == 16 and loose:GetHotY() == 16)
        assert(loose:GetWidth() == 32 and loose:GetHeight() == 32)
        loose.frame = 2 assert(loose.frame == -1)
    )"));
}

TEST_F(SpriteAnimationScriptTest, AnimationIsTheOwningFactoryAndCreateAnimationIsAutoreleased)
{
    ASSERT_TRUE(run(R"(
        assert(type(Animation) == 'function')
        assert(CreateAnimationByTextureName ~= nil)
        owned = Animation('sheet')
        assert(owned:GetFrame() == -1 and owned:GetFrames() == 1 and owned:GetWidth() == 64)
        shown = CreateAnimationByTextureName('sheet')
        shown:SetBlendMode(2)
        sprite = SpriteElement()
        sprite:SetAnimation(shown)
        assert(sprite:GetAnimation():GetWidth() == 64 and sprite:GetTexture() ~= nil)
        assert(sprite.blendMode == 2) sprite.blendMode = 1 assert(sprite:GetBlendMode() == 1)
    )"));
    // Our own reference keeps this animation alive when Lua drops its value below.
    ph::Pointer<pr::Animation> owned(animation("owned"));
    pr::Animation* shown = animation("shown");
    EXPECT_EQ(owned->refCount(), 2);  // the Lua value's and ours
    EXPECT_EQ(shown->refCount(), 2);  // the Lua value's and the sprite's
    // Clearing the globals does not drop the references yet; the Lua values let go when they are
    // collected.
    ASSERT_TRUE(run("owned, shown = nil, nil"));
    collectGarbage();
    EXPECT_EQ(owned->refCount(), 1);
    EXPECT_EQ(shown->refCount(), 1);

    ph::Pointer<pr::Animation> made;
    {
        // An inner pool stands for one step, so its end can be observed while the fixture's pool
        // lives on.
        ph::AutoreleasePool step;
        ASSERT_TRUE(run("made = CreateAnimation('sheet', 0, 0, 32, 32, 4, 10)"));
        made = animation("made");
        EXPECT_EQ(made->refCount(), 2);  // the pool's and ours
    }
    EXPECT_EQ(made->refCount(), 1);
    // A factory's animation that nothing kept is gone after its step; the kept value says so.
    {
        ph::AutoreleasePool step;
        ASSERT_TRUE(run("lost = CreateAnimation('sheet', 0, 0, 32, 32, 4, 10)"));
    }
    // A Lua value that outlives its object raises a named error when it is called or passed as an
    // argument.
    EXPECT_NE(errorOf("lost:GetFrames()").find("Animation:GetFrames: object no longer exists"), std::string::npos)
        << errorOf("lost:GetFrames()");
    EXPECT_NE(errorOf("sprite:SetAnimation(lost)").find("object no longer exists"), std::string::npos);
    // The sprite came from a constructor, so the script releases it itself, after taking its
    // animation away.
    ASSERT_TRUE(run("lost = nil made = nil sprite:SetAnimation(nil) sprite:Release() sprite = nil"));
}

TEST_F(SpriteAnimationScriptTest, ClippingRectanglesAreSetResetAndCopied)
{
    ph::Pointer<ClippedElement> a = ph::adopt(new ClippedElement);
    ph::Pointer<ClippedElement> b = ph::adopt(new ClippedElement);
    luabind::globals(L)["a"] = a.get();
    luabind::globals(L)["b"] = b.get();
    ASSERT_TRUE(run("a:SetClippingRect(1, 2, 30, 40) a.x = 5"));
    EXPECT_TRUE(a->isClipping());
    EXPECT_EQ(a->clippingRect(), ph::Rect_t<int>(1, 2, 30, 40));
    // Reset turns clipping off but keeps the rectangle. Assign copies both the rectangle and the
    // on or off state, so b stops clipping and takes over a's numbers.
    ASSERT_TRUE(run("a:ResetClippingRect() b:SetClippingRect(9, 9, 9, 9) b:AssignClippingRect(a)"));
    EXPECT_FALSE(b->isClipping());
    EXPECT_EQ(b->clippingRect(), ph::Rect_t<int>(1, 2, 30, 40));
    // Assigning nil leaves the rectangle and its state as they were.
    ASSERT_TRUE(run("a:SetClippingRect(3, 3, 3, 3) a:AssignClippingRect(nil)"));
    EXPECT_TRUE(a->isClipping());
    EXPECT_EQ(a->clippingRect(), ph::Rect_t<int>(3, 3, 3, 3));
    EXPECT_NE(errorOf("a:SetClippingRect(1, 2)"), "");
}

}  // namespace
