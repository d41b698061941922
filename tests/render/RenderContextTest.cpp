/*
 * Checks how a render context opens and closes frames and turns clip rectangles into device
 * viewports, and how a clipper keeps its rectangle. The context tests run on the recording device
 * that the shared fixture creates: they drive a pr::RenderContext and then read the Clear, Present
 * and SetViewport calls back from the log. What a test sees therefore depends on when the log was
 * last emptied. The clipper test needs no device and looks at the objects' own state.
 */
#include "render/RenderClipper.h"
#include "render/RenderContext.h"

#include "RenderTestSupport.h"

#include <climits>

using compat::d3d8::RecordedCall;
using compat::d3d8::recordingLog;

namespace {

class RenderContextTest : public rendertest::RecordingFixture {
protected:
    D3DVIEWPORT8 lastViewport()
    {
        // Reports with ADD_FAILURE because the ASSERT macros cannot be used in a function that
        // returns a value; the zeroed viewport lets the caller carry on.
        const auto calls = recordingLog().callsOf(RecordedCall::Kind::SetViewport);
        if (calls.empty()) {
            ADD_FAILURE() << "no viewport was set";
            return D3DVIEWPORT8{};
        }
        return calls.back().viewport;
    }
};

TEST_F(RenderContextTest, FrameStampCyclesFrom1To1000AndClearsWithTheClearColour)
{
    pr::RenderContext context;
    EXPECT_EQ(context.frameStamp, 0);
    context.clearColor = 0xFF336699u;
    for (int frame = 1; frame <= 1001; ++frame) {
        // Emptied on each pass, so the counts after the loop cover frame 1001 alone.
        recordingLog().clear();
        ASSERT_TRUE(context.beginFrame());
        EXPECT_NE(context.frameEngine, nullptr);
        context.endFrame();
        EXPECT_EQ(context.frameEngine, nullptr);
        // The stamp reaches 1000 itself and then wraps to 1, not to the initial 0.
        if (frame == 1000) {
            EXPECT_EQ(context.frameStamp, 1000);
        }
    }
    EXPECT_EQ(context.frameStamp, 1);
    const auto clears = recordingLog().callsOf(RecordedCall::Kind::Clear);
    ASSERT_FALSE(clears.empty());
    EXPECT_EQ(clears.back().value, 0xFF336699u);
    EXPECT_EQ(recordingLog().count(RecordedCall::Kind::Present), 1u);
}

TEST_F(RenderContextTest, LostDeviceGivesNoFrameAndKeepsTheEngineCount)
{
    pr::RenderContext context;
    // A refused frame must give back any engine reference it took, hence the comparison with this
    // count.
    const int before = GE_ReferenceCount();
    compat::d3d8::recordingOptions().cooperativeLevel = D3DERR_DEVICELOST;
    EXPECT_FALSE(context.beginFrame());
    EXPECT_EQ(context.frameEngine, nullptr);
    EXPECT_EQ(GE_ReferenceCount(), before);
    context.endFrame();  // nothing open: nothing happens
    EXPECT_EQ(GE_ReferenceCount(), before);
}

struct ClipCase {
    ph::Rect_t<int> rect;
    float scale;
    DWORD x, y, w, h;
};

TEST_F(RenderContextTest, ClipRectanglesAreNormalisedScaledAndTruncated)
{
    // A negative size moves the origin by its magnitude and turns positive: x 10 with width -30
    // gives x 40 and width 30.
    const ClipCase cases[] = {
        {{10, 20, -30, 40}, 1.0f, 40, 20, 30, 40},
        {{10, 20, 30, -40}, 1.0f, 10, 60, 30, 40},
        {{0, 0, 100, 100}, 1.25f, 0, 0, 125, 125},
        {{1, 1, 3, 3}, 1.5f, 1, 1, 4, 4},  // 1.5 and 4.5 cut, never rounded up
    };
    pr::RenderContext context;
    beginScene();
    for (const ClipCase& c : cases) {
        context.scaleX = context.scaleY = c.scale;
        context.setClipRect(c.rect);
        const D3DVIEWPORT8 vp = lastViewport();
        EXPECT_EQ(vp.X, c.x);
        EXPECT_EQ(vp.Y, c.y);
        EXPECT_EQ(vp.Width, c.w);
        EXPECT_EQ(vp.Height, c.h);
    }
    // Extreme rectangles neither overflow nor reach outside the target.
    context.scaleX = context.scaleY = 1.25f;
    // INT_MIN has no positive counterpart in int, so flipping its sign is the hard step. This call
    // just has to return; the viewport read below belongs to the next one.
    context.setClipRect(ph::Rect_t<int>(INT_MIN, INT_MIN, INT_MIN, INT_MIN));
    context.setClipRect(ph::Rect_t<int>(INT_MAX, 0, INT_MAX, 10));
    const D3DVIEWPORT8 outside = lastViewport();
    EXPECT_TRUE(outside.Width == 0 || outside.X + outside.Width <= 1024u);

    // The scale is still 1.25 here, yet the full target comes back as 1024 x 768, unscaled.
    context.resetClipRect();
    const D3DVIEWPORT8 whole = lastViewport();
    EXPECT_EQ(whole.X, 0u);
    EXPECT_EQ(whole.Y, 0u);
    EXPECT_EQ(whole.Width, 1024u);
    EXPECT_EQ(whole.Height, 768u);
    endScene();
}

TEST(RenderClipper, ResetKeepsTheRectangleAndAssignCopiesTheState)
{
    pr::RenderClipper a, b;
    EXPECT_FALSE(a.isClipping());
    a.SetClippingRect(1, 2, 3, 4);
    EXPECT_TRUE(a.isClipping());
    a.ResetClippingRect();
    EXPECT_FALSE(a.isClipping());
    EXPECT_EQ(a.clippingRect(), ph::Rect_t<int>(1, 2, 3, 4));

    b.SetClippingRect(9, 9, 9, 9);
    // The switched-off state is copied along with the rectangle, so b stops clipping although it
    // was clipping before.
    b.AssignClippingRect(&a);
    EXPECT_FALSE(b.isClipping());
    EXPECT_EQ(b.clippingRect(), ph::Rect_t<int>(1, 2, 3, 4));

    a.SetClippingRect(5, 6, 7, 8);
    b.AssignClippingRect(&a);
    EXPECT_TRUE(b.isClipping());
    EXPECT_EQ(b.clippingRect(), ph::Rect_t<int>(5, 6, 7, 8));

    // A script passing nil: nothing changes.
    b.AssignClippingRect(nullptr);
    EXPECT_TRUE(b.isClipping());
    EXPECT_EQ(b.clippingRect(), ph::Rect_t<int>(5, 6, 7, 8));
}

}  // namespace
