/*
 * Drives an animation over a 64 by 64 sheet and checks which cell its quad shows after frame
 * numbers are set or time passes. The fixture makes the sheet before each test, and grid() lays a
 * fresh animation over it with 32 by 32 cells, so two cells fit in a row and four fill the sheet.
 * Tests then call SetFrame, or Play followed by update, and read back the frame, the quad's
 * texture coordinates and the time left over. The closing tests cover an animation made from a
 * name, and the vertices a drawn frame records.
 */
#include "render/Animation.h"

#include "RenderTestSupport.h"

#include <cmath>
#include <limits>
#include <vector>

using rendertest::Image;

namespace {

class AnimationTest : public rendertest::RecordingFixture {
protected:
    void SetUp() override
    {
        rendertest::RecordingFixture::SetUp();
        sheet = pngTexture("data/walk.png", Image(64, 64));
        // A fatal failure here makes the test framework skip the test body, so tests can use the
        // sheet without checking it.
        ASSERT_TRUE(sheet);
    }
    void TearDown() override
    {
        // The texture reference is dropped while the base fixture is still up; after its TearDown
        // the release would come too late.
        sheet = nullptr;
        rendertest::RecordingFixture::TearDown();
    }

    ph::Pointer<pr::Animation> grid(int frames, float fps)
    {
        return ph::adopt(new pr::Animation(sheet.get(), frames, fps, 0, 0, 32, 32));
    }

    // Corner 0 is the top left of the quad and corner 2 the opposite one. The half added is 32 /
    // 64, so this check holds only for the cell size that grid() uses.
    static void expectFrameAt(const pr::Animation& a, float u, float v)
    {
        EXPECT_FLOAT_EQ(a.quad.v[0].tx, u);
        EXPECT_FLOAT_EQ(a.quad.v[0].ty, v);
        EXPECT_FLOAT_EQ(a.quad.v[2].tx, u + 0.5f);
        EXPECT_FLOAT_EQ(a.quad.v[2].ty, v + 0.5f);
    }

    ph::Pointer<pr::Texture> sheet;
};

TEST_F(AnimationTest, FramesRunLeftToRightThenRowByRowAndWrap)
{
    auto a = grid(4, 10);
    EXPECT_EQ(a->GetFrame(), 0);
    EXPECT_FLOAT_EQ(a->GetHotX(), 16);
    EXPECT_FLOAT_EQ(a->GetHotY(), 16);
    // Numbers outside 0 to 3 wrap in both directions: 5 shows 1, -1 shows 3, and -6 shows 2
    // because -6 + 8 = 2. A plain C++ remainder would give -2 for the last one. Frame 2 opens the
    // second row, hence u = 0 and v = 0.5.
    const struct {
        int set, shown;
        float u, v;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 0.5f, 0}, {2, 2, 0, 0.5f}, {3, 3, 0.5f, 0.5f},
                 {5, 1, 0.5f, 0}, {-1, 3, 0.5f, 0.5f}, {-6, 2, 0, 0.5f}};
    for (const auto& c : cases) {
        a->SetFrame(c.set);
        EXPECT_EQ(a->GetFrame(), c.shown) << "SetFrame(" << c.set << ")";
        expectFrameAt(*a, c.u, c.v);
    }
    a->Rewind(true);
    EXPECT_EQ(a->GetFrame(), 3);
    a->Rewind(false);
    EXPECT_EQ(a->GetFrame(), 0);

    // A new frame rectangle re-applies the current frame.
    a->SetFrame(1);
    // Frame 1 lies one new cell width to the right of the rectangle's origin: 0 + 16 = 16. If the
    // setter did not apply the frame again, u would be that of frame 0.
    a->SetTextureRect(0, 32, 16, 16);
    EXPECT_EQ(a->GetFrame(), 1);
    EXPECT_FLOAT_EQ(a->quad.v[0].tx, 16.0f / 64);
    EXPECT_FLOAT_EQ(a->quad.v[0].ty, 32.0f / 64);
}

TEST_F(AnimationTest, ModesStepAsATable)
{
    // Read as bits, the modes are: 1 starts at the last frame and runs backward, 2 turns round at
    // the end, 4 repeats. A turn does not show the end frame twice, so three frames in mode 6
    // repeat after four steps: 1 2 1 0.
    const struct {
        int mode;
        std::vector<int> frames;  // after each one-period update
        bool playingAtEnd;
    } cases[] = {
        {0, {1, 2, 2, 2, 2, 2, 2, 2}, false},
        {1, {1, 0, 0, 0, 0, 0, 0, 0}, false},
        {2, {1, 2, 1, 0, 0, 0, 0, 0}, false},
        {3, {1, 0, 1, 2, 2, 2, 2, 2}, false},
        {4, {1, 2, 0, 1, 2, 0, 1, 2}, true},
        {5, {1, 0, 2, 1, 0, 2, 1, 0}, true},
        {6, {1, 2, 1, 0, 1, 2, 1, 0}, true},
        {7, {1, 0, 1, 2, 1, 0, 1, 2}, true},
    };
    for (const auto& c : cases) {
        auto a = grid(3, 1);
        a->SetMode(c.mode);
        a->Play();
        // Play itself picks the starting frame from the mode, which is why SetMode comes before
        // it.
        EXPECT_EQ(a->GetFrame(), (c.mode & 1) ? 2 : 0) << "mode " << c.mode;
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            a->update(1.0f);
            seen.push_back(a->GetFrame());
        }
        EXPECT_EQ(seen, c.frames) << "mode " << c.mode;
        EXPECT_EQ(a->IsPlaying(), c.playingAtEnd) << "mode " << c.mode;
    }
}

TEST_F(AnimationTest, UpdateSpendsWholePeriodsAndKeepsTheRest)
{
    auto a = grid(4, 10);
    a->Play();
    // At 10 frames a second a period is 0.1, so 0.35 pays for three steps and leaves 0.05. The
    // tolerance is there because floats do not hold 0.1 exactly.
    a->update(0.35f);
    EXPECT_EQ(a->GetFrame(), 3);
    EXPECT_NEAR(a->time, 0.05f, 1e-5);

    // Mode 0 has to be set because a new animation repeats. One second is ten periods, more than
    // the three steps to the last frame, and the surplus must not carry it past the end.
    auto once = grid(4, 10);
    once->SetMode(0);
    once->Play();
    once->update(1.0f);
    EXPECT_EQ(once->GetFrame(), 3);
    EXPECT_FALSE(once->IsPlaying());
    once->Play();
    EXPECT_TRUE(once->IsPlaying());
    EXPECT_EQ(once->GetFrame(), 0);

    // Stop and Resume keep frame and time; a stopped animation does not step.
    a->Stop();
    a->update(1.0f);
    EXPECT_EQ(a->GetFrame(), 3);
    a->Resume();
    // The kept 0.05 plus 0.06 is just over one period, so frame 3 wraps to 0. It would not step if
    // the remainder were lost, and would land elsewhere if the stopped second had been counted.
    a->update(0.06f);
    EXPECT_EQ(a->GetFrame(), 0);
}

TEST_F(AnimationTest, RatesThatAreNotPositiveNeverSpin)
{
    auto zeroFps = grid(4, 0);
    // A rate of zero falls back to a period of one second, which avoids dividing by zero.
    EXPECT_FLOAT_EQ(zeroFps->secondsPerFrame, 1.0f);

    auto stopped = grid(4, 10);
    stopped->SetSpeed(0);
    EXPECT_FLOAT_EQ(stopped->GetSpeed(), 0.0f);
    stopped->Play();
    stopped->update(100.0f);
    EXPECT_EQ(stopped->GetFrame(), 0);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float fps, speed, dt;
    } cases[] = {
        {-10, 10, 1},  // negative rate at construction
        {nan, 10, 1},  // NaN rate at construction
        {10, -5, 1},   // negative SetSpeed
        {10, nan, 1},  // NaN SetSpeed
        {10, inf, 1},  // infinite rate: a zero period
        {10, 10, inf}, // an infinite frame delta
    };
    for (const auto& c : cases) {
        auto a = grid(4, c.fps);
        // The first two rows must keep the bad rate given at construction, so SetSpeed is skipped
        // for them; NaN compares unequal to 10 and takes that path too.
        if (c.fps == 10)
            a->SetSpeed(c.speed);
        a->Play();
        a->update(c.dt);  // returns: the loop must not spin
        EXPECT_EQ(a->GetFrame(), 0) << c.fps << " " << c.speed << " " << c.dt;
    }
}

TEST_F(AnimationTest, VeryShortPeriodsKeepTheirPhaseWithoutSteppingEveryPeriod)
{
    // Periods and times that floats hold exactly: 2^40 steps (which stepping one by one would
    // never finish) and 2^20 + 3 steps; the frame is the one stepping them all would show.
    const struct {
        int mode;
        float period, dt;
        int expected;
    } cases[] = {
        {4, 0x1p-20f, 0x1p20f, 0},                  // 2^40 mod 4 = 0
        {5, 0x1p-20f, 0x1p20f, 3},                  // backward from 3
        {6, 0x1p-20f, 0x1p20f, 2},                  // 2^40 mod 6 = 4: 0 1 2 3 [2]
        {0, 0x1p-20f, 0x1p20f, 3},                  // plays once and stops
        {2, 0x1p-20f, 0x1p20f, 0},
        {4, 0x1p-10f, 1024.0f + 3 * 0x1p-10f, 3},   // (2^20 + 3) mod 4 = 3
        {5, 0x1p-10f, 1024.0f + 3 * 0x1p-10f, 0},
        {6, 0x1p-10f, 1024.0f + 3 * 0x1p-10f, 1},   // (2^20 + 3) mod 6 = 1
    };
    for (const auto& c : cases) {
        auto a = grid(4, 1);
        a->SetMode(c.mode);
        a->Play();
        // Set directly and after Play, so that update works with exactly this power of two.
        a->secondsPerFrame = c.period;
        a->update(c.dt);
        EXPECT_EQ(a->GetFrame(), c.expected) << "mode " << c.mode << " period " << c.period;
        if (a->IsPlaying()) {
            // A remainder of a full period or more would mean a step is still owed. Animations
            // that have stopped are left out.
            EXPECT_LT(a->time, c.period) << "mode " << c.mode;
        }
    }
}

TEST_F(AnimationTest, FrameCountStaysAtLeastOne)
{
    // A count below one is raised to one, so wrapping has a divisor: 7 mod 1 = 0. Time passing
    // then leaves the single frame in place.
    auto a = grid(0, 10);
    EXPECT_EQ(a->GetFrames(), 1);
    a->SetFrames(0);
    EXPECT_EQ(a->GetFrames(), 1);
    a->SetFrame(7);
    EXPECT_EQ(a->GetFrame(), 0);
    a->Play();
    a->update(0.25f);
    EXPECT_EQ(a->GetFrame(), 0);

    a->SetFrames(4);
    a->SetFrame(5);
    EXPECT_EQ(a->GetFrame(), 1);
}

TEST_F(AnimationTest, AnimationFromANameWithoutTexture)
{
    makeCache();
    ph::Pointer<pr::Animation> a = ph::adopt(new pr::Animation(ph::string("data/nothing")));
    // Frame -1 marks an animation that has no frame rectangle set; SetFrame, Play and update all
    // leave it so.
    EXPECT_EQ(a->GetFrame(), -1);
    EXPECT_EQ(a->GetFrames(), 1);
    EXPECT_FLOAT_EQ(a->secondsPerFrame, 1.0f);
    a->SetFrame(0);
    EXPECT_EQ(a->GetFrame(), -1);
    a->Play();
    a->update(3.0f);
    EXPECT_EQ(a->GetFrame(), -1);

    // The name finds the sheet from SetUp without its file ending. The size is that of the whole
    // texture, with the hot spot at its centre, yet the frame stays -1.
    ph::Pointer<pr::Animation> named = ph::adopt(new pr::Animation(ph::string("data/walk")));
    EXPECT_EQ(named->GetFrame(), -1);
    EXPECT_FLOAT_EQ(named->GetWidth(), 64);
    EXPECT_FLOAT_EQ(named->GetHotX(), 32);
}

TEST_F(AnimationTest, RendersTheCurrentFrame)
{
    auto a = grid(4, 10);
    a->SetFrame(3);
    beginScene();
    a->render(100, 100);
    endScene();
    const auto v = drawnVertices();
    ASSERT_EQ(v.size(), 4u);
    // The hot spot is the centre of the cell, so drawing at 100 puts the left and top edges at 100
    // - 16 = 84. Frame 3 is the lower right cell, whose u runs from 0.5 to 1.
    EXPECT_FLOAT_EQ(v[0].x, 84);
    EXPECT_FLOAT_EQ(v[0].y, 84);
    EXPECT_FLOAT_EQ(v[0].u0, 0.5f);
    EXPECT_FLOAT_EQ(v[0].v0, 0.5f);
    EXPECT_FLOAT_EQ(v[2].u0, 1.0f);
}

}  // namespace
