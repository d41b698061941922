#include "framework/app/Cursor.h"

#include "platform/Pointer.h"
#include "render/Animation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A cursor over an untextured 40 x 20 image whose hot spot is its centre (20, 10). The image
// keeps the quad of its last draw, which shows where and how it was drawn.
class CursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        image = ph::adopt(new pr::Animation(nullptr, 1, 0.0f, 0, 0, 40, 20));
        cursor = ph::adopt(new wf::Cursor());
        cursor->SetAnimation(image.get());
        markUndrawn();
    }
    void markUndrawn()
    {
        for (auto& v : image->quad.v)
            v.x = v.y = -1000.0f;
    }
    void expectCorner(int i, float x, float y)
    {
        EXPECT_NEAR(image->quad.v[i].x, x, 1e-3) << "vertex " << i;
        EXPECT_NEAR(image->quad.v[i].y, y, 1e-3) << "vertex " << i;
    }

    ph::Pointer<pr::Animation> image;
    ph::Pointer<wf::Cursor> cursor;
};

TEST(CursorDefaultsTest, NewCursorHasTheArrowAndNothingElse)
{
    ph::Pointer<wf::Cursor> cursor = ph::adopt(new wf::Cursor());
    EXPECT_EQ(cursor->handle, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_NE(cursor->handle, nullptr);
    EXPECT_EQ(cursor->GetAnimation(), nullptr);
    EXPECT_EQ(cursor->GetName(), "");
    EXPECT_EQ(cursor->GetAngle(), 0.0f);
    EXPECT_EQ(cursor->cursorFlags, 0u);
    wf::Cursor::draw(1, cursor.get(), 10, 10);  // no image: nothing to draw
    wf::Cursor::draw(1, nullptr, 10, 10);
}

TEST_F(CursorTest, ModeOneDrawsFullSizeAtTheHotSpot)
{
    EXPECT_EQ(image->refCount(), 2);
    wf::Cursor::draw(1, cursor.get(), 100, 100);
    expectCorner(0, 80, 90);
    expectCorner(2, 120, 110);

    // A quarter turn about the hot spot: the top-left corner (-20, -10) goes to (10, -20).
    cursor->SetAngle(static_cast<float>(M_PI / 2));
    wf::Cursor::draw(1, cursor.get(), 100, 100);
    expectCorner(0, 110, 80);
    expectCorner(2, 90, 120);
}

TEST_F(CursorTest, ModeFourDrawsOnlyTheFlaggedOverlay)
{
    wf::Cursor::draw(4, cursor.get(), 100, 100);
    expectCorner(0, -1000, -1000);

    cursor->cursorFlags = wf::Cursor::OverlayInMode4;
    wf::Cursor::draw(4, cursor.get(), 100, 100);
    expectCorner(0, 120 - 14, 115 - 7);  // 0.7 of the hot-spot offsets, beside the arrow
    expectCorner(2, 120 + 14, 115 + 7);

    markUndrawn();
    for (int mode : {0, 2, 3, 5, -1})
        wf::Cursor::draw(mode, cursor.get(), 100, 100);
    expectCorner(0, -1000, -1000);
}

}  // namespace
