#include "game_framework/DistortionMesh.h"
#include "game_framework/WaterMesh.h"

#include "tests/game_framework/MeshTestSupport.h"

#include "framework/scene/SpriteElement.h"

#include <cmath>
#include <string>

namespace {

using meshtest::Quad;
typedef ph::Vector<float> V;

class DistortionMeshTest : public meshtest::RecordingDeviceFixture {
protected:
    ph::Pointer<gf::DistortionMesh> mesh(pr::Animation* a, int rows, int cols)
    {
        ph::Pointer<gf::DistortionMesh> m = ph::adopt(new gf::DistortionMesh(a, rows, cols));
        m->SetHotSpot(0, 0);
        return m;
    }
};

void expectAt(const Quad& q, int k, V position, V uv)
{
    EXPECT_FLOAT_EQ(q[k].x, position.x) << "vertex " << k;
    EXPECT_FLOAT_EQ(q[k].y, position.y) << "vertex " << k;
    EXPECT_FLOAT_EQ(q[k].u0, uv.x) << "vertex " << k;
    EXPECT_FLOAT_EQ(q[k].v0, uv.y) << "vertex " << k;
}

// A 3 x 3 grid over a 64 x 32 picture at the top-left of a 128 x 64 texture: cells of 32 x 16,
// texture coordinates up to the picture's part of the texture (0.5), one quad per cell drawn
// top-left, top-right, bottom-right, bottom-left.
TEST_F(DistortionMeshTest, GridVerticesTextureCoordinatesAndQuads)
{
    ph::Pointer<gf::DistortionMesh> m = mesh(animation(64, 32, 128, 64), 3, 3);
    EXPECT_FLOAT_EQ(m->getCellWidth(), 32);
    EXPECT_FLOAT_EQ(m->getCellHeight(), 16);
    const std::vector<V> positions = {{0, 0}, {32, 0}, {64, 0}, {0, 16}, {32, 16}, {64, 16}, {0, 32}, {32, 32}, {64, 32}};
    const std::vector<V> uvs = {{0, 0},     {0.25f, 0},     {0.5f, 0},     {0, 0.25f}, {0.25f, 0.25f},
                                {0.5f, 0.25f}, {0, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.5f}};
    EXPECT_EQ(m->getPositions(), positions);
    EXPECT_EQ(m->getTextureCoordinates(), uvs);

    m->SetXY(10, 20);
    const std::vector<Quad> quads = frame(m.get());
    ASSERT_EQ(quads.size(), 4u);
    // Cell (row 1, column 0): vertices 3, 4, 7, 6.
    const Quad& q = quads[2];
    expectAt(q, 0, V(10, 36), uvs[3]);
    expectAt(q, 1, V(42, 36), uvs[4]);
    expectAt(q, 2, V(42, 52), uvs[7]);
    expectAt(q, 3, V(10, 52), uvs[6]);
    for (const Quad& each : quads)
        for (const auto& v : each)
            EXPECT_EQ(v.color, 0xFFFFFFFFu);
}

// One cell is the sprite itself, wherever the hot spot and the placement put it.
TEST_F(DistortionMeshTest, OneCellDrawsTheSpritesQuad)
{
    pr::Animation* a = animation(256, 128, 256, 128);
    ph::Pointer<gf::DistortionMesh> m = ph::adopt(new gf::DistortionMesh(a, 2, 2));
    EXPECT_EQ(m->getTextureCoordinates(), (std::vector<V>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    EXPECT_FLOAT_EQ(m->getCellWidth(), 256);
    EXPECT_FLOAT_EQ(m->getCellHeight(), 128);
    m->SetXY(300, 200);
    m->SetAngle(0.3f);
    ph::Pointer<wf::SpriteElement> s = ph::adopt(new wf::SpriteElement);
    s->SetAnimation(a);
    s->SetXY(300, 200);
    s->SetAngle(0.3f);
    const std::vector<Quad> meshQuads = frame(m.get());
    const std::vector<Quad> spriteQuads = frame(s.get());
    ASSERT_EQ(meshQuads.size(), 1u);
    ASSERT_EQ(spriteQuads.size(), 1u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(meshQuads[0][k].x, spriteQuads[0][k].x, 1e-3f) << k;
        EXPECT_NEAR(meshQuads[0][k].y, spriteQuads[0][k].y, 1e-3f) << k;
        EXPECT_FLOAT_EQ(meshQuads[0][k].u0, spriteQuads[0][k].u0) << k;
        EXPECT_FLOAT_EQ(meshQuads[0][k].v0, spriteQuads[0][k].v0) << k;
    }
}

// The local vertices survive a transform update: a second update maps them from the local
// positions again instead of transforming the world positions twice.
TEST_F(DistortionMeshTest, WorldPositionsAfterTwoTransformUpdates)
{
    ph::Pointer<gf::DistortionMesh> m = mesh(animation(64, 32, 64, 32), 3, 3);
    m->setDisplacement(1, 1, 3, -2);
    m->SetXY(100, 50);
    frame(m.get());
    EXPECT_EQ(m->getWorldPositions()[4], V(135, 64));
    EXPECT_EQ(m->getWorldPositions()[8], V(164, 82));

    m->SetXY(200, 60);
    m->SetScale(2);
    const std::vector<Quad> quads = frame(m.get());
    EXPECT_EQ(m->getPositions()[4], V(35, 14));
    EXPECT_EQ(m->getWorldPositions()[4], V(270, 88));
    EXPECT_EQ(m->getWorldPositions()[8], V(328, 124));
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_FLOAT_EQ(quads[3][0].x, 270);  // the last cell starts at vertex 4
    EXPECT_FLOAT_EQ(quads[3][0].y, 88);

    // A displacement alone brings a recomputation.
    m->setDisplacement(2, 2, 0, 0, gf::DistortionMesh::Absolute);
    frame(m.get());
    EXPECT_EQ(m->getWorldPositions()[8], V(200, 60));
}

TEST_F(DistortionMeshTest, DisplacementForms)
{
    ph::Pointer<gf::DistortionMesh> m = mesh(animation(64, 32, 64, 32), 3, 3);
    struct Case {
        int mode;  // -1: the four-argument form
        V expected;
    } cases[] = {
        {-1, V(37, 37)},                              // rest (32, 32) plus (5, 5)
        {gf::DistortionMesh::FromRest, V(37, 37)},
        {gf::DistortionMesh::Absolute, V(5, 5)},
        {gf::DistortionMesh::FromCentre, V(37, 21)},  // centre (32, 16) plus (5, 5)
        {7, V(5, 5)},                                 // any other mode is absolute
    };
    for (const Case& c : cases) {
        if (c.mode < 0)
            m->setDisplacement(2, 1, 5, 5);
        else
            m->setDisplacement(2, 1, 5, 5, c.mode);
        EXPECT_EQ(m->getPositions()[7], c.expected) << "mode " << c.mode;
    }

    // Outside the grid nothing changes, and the transform is not made dirty.
    frame(m.get());
    const std::vector<V> before = m->getPositions();
    const int outside[][2] = {{-1, 0}, {3, 0}, {0, -1}, {0, 3}, {3, 3}};
    for (const auto& rc : outside) {
        m->setDisplacement(rc[0], rc[1], 9, 9);
        m->setDisplacement(rc[0], rc[1], 9, 9, 1);
    }
    EXPECT_EQ(m->getPositions(), before);
    EXPECT_FALSE(m->transformDirty);
}

TEST_F(DistortionMeshTest, OpacityAndBlendColour)
{
    ph::Pointer<gf::DistortionMesh> m = mesh(animation(64, 32, 64, 32), 2, 3);
    m->SetOpacity(0.005f);
    EXPECT_TRUE(frame(m.get()).empty());

    m->SetOpacity(0.5f);
    m->SetBlendColor(0x80123456u);
    const std::vector<Quad> quads = frame(m.get());
    ASSERT_EQ(quads.size(), 2u);
    for (const Quad& q : quads)
        for (const auto& v : q)
            EXPECT_EQ(v.color, 0x40123456u);
}

// A grid without a cell (fewer than 2 rows or columns, a picture of size 0) has no vertices and
// draws nothing, as a mesh without animation does, and a water mesh over it has nothing to move;
// only a grid beyond the vertex cap is refused.
TEST_F(DistortionMeshTest, GridsWithoutCellsDrawNothing)
{
    pr::Animation* a = animation(64, 32, 64, 32);
    const struct {
        pr::Animation* picture;
        int rows, cols;
    } cases[] = {{a, 1, 3},
                 {a, 3, 1},
                 {a, 0, 0},
                 {a, -2, 5},
                 {a, 1, 2147483647},
                 {animation(0, 32, 64, 32), 3, 3},
                 {animation(64, 0, 64, 32), 3, 3},
                 {animation(-64, 32, 64, 32), 3, 3},
                 {nullptr, 3, 3}};
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.rows) + " x " + std::to_string(c.cols);
        ph::Pointer<gf::DistortionMesh> m = mesh(c.picture, c.rows, c.cols);
        EXPECT_EQ(m->getRows(), c.rows) << what;
        EXPECT_EQ(m->getCols(), c.cols) << what;
        EXPECT_TRUE(m->getPositions().empty()) << what;
        m->setDisplacement(0, 0, 2, 2);
        m->setDisplacement(1, 1, 2, 2, 1);
        EXPECT_TRUE(frame(m.get()).empty()) << what;

        ph::Pointer<gf::WaterMesh> w = ph::adopt(new gf::WaterMesh(c.picture, c.rows, c.cols, 4, 1, 1));
        EXPECT_TRUE(w->update(0.5f)) << what;
        EXPECT_TRUE(w->getPositions().empty()) << what;
        EXPECT_TRUE(frame(w.get()).empty()) << what;
    }
    EXPECT_THROW(gf::DistortionMesh(a, 2, 1 << 20), gf::MeshSizeError);
    EXPECT_EQ(mesh(a, 2, 1 << 19)->getPositions().size(), std::size_t(1) << 20);
}

class WaterMeshTest : public meshtest::RecordingDeviceFixture {};

// Every vertex circles its rest position with the amplitude as radius; the phase of vertex
// (i, j) is (i + j) / waveLength + time * frequency.
TEST_F(WaterMeshTest, VerticesCircleTheirRestPositions)
{
    ph::Pointer<gf::WaterMesh> w = ph::adopt(new gf::WaterMesh(animation(64, 32, 64, 32), 3, 3, 4, 2, 2));
    const float times[] = {0.5f, 0.75f};
    const float steps[] = {0.5f, 0.25f};
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(w->update(steps[n]));
        EXPECT_FLOAT_EQ(w->getTime(), times[n]);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                const float phase = static_cast<float>(i + j) / 2.0f + times[n] * 2.0f;
                const V p = w->getPositions()[j + i * 3];
                const V rest(32.0f * j, 16.0f * i);
                EXPECT_NEAR(p.x, rest.x + 4 * std::cos(phase), 1e-4f) << i << "," << j;
                EXPECT_NEAR(p.y, rest.y + 4 * std::sin(phase), 1e-4f) << i << "," << j;
                EXPECT_NEAR(std::hypot(p.x - rest.x, p.y - rest.y), 4.0f, 1e-4f);
            }
        }
    }
    // What the update wrote is what a frame draws.
    w->SetHotSpot(0, 0);
    const std::vector<Quad> quads = frame(w.get());
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_FLOAT_EQ(quads[3][2].x, w->getPositions()[8].x);
    EXPECT_FLOAT_EQ(quads[3][2].y, w->getPositions()[8].y);
}

// Every new value is stored, also over a zero; a wave length of 0 moves the grid in step.
TEST_F(WaterMeshTest, SettersStoreEveryValueAndZeroWaveLengthMeansNoTravel)
{
    ph::Pointer<gf::WaterMesh> w = ph::adopt(new gf::WaterMesh(animation(64, 32, 64, 32), 3, 3, 0, 0, 0));
    w->setAmplitude(3);
    w->setFrequency(1);
    w->setWaveLength(0);
    EXPECT_FLOAT_EQ(w->getAmplitude(), 3);
    EXPECT_FLOAT_EQ(w->getFrequency(), 1);
    EXPECT_FLOAT_EQ(w->getWaveLength(), 0);
    ASSERT_TRUE(w->update(0.5f));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const V p = w->getPositions()[j + i * 3];
            EXPECT_NEAR(p.x - 32.0f * j, 3 * std::cos(0.5f), 1e-4f);
            EXPECT_NEAR(p.y - 16.0f * i, 3 * std::sin(0.5f), 1e-4f);
        }
    w->setAmplitude(0);
    ASSERT_TRUE(w->update(0.1f));
    EXPECT_EQ(w->getPositions()[8], V(64, 32));
    w->setAmplitude(2);
    EXPECT_FLOAT_EQ(w->getAmplitude(), 2);
}

TEST_F(WaterMeshTest, DeadMeshAsksToBeRemoved)
{
    ph::Pointer<gf::WaterMesh> w = ph::adopt(new gf::WaterMesh(animation(64, 32, 64, 32), 2, 2, 4, 1, 1));
    w->dead = true;
    EXPECT_FALSE(w->update(0.5f));
    EXPECT_FLOAT_EQ(w->getTime(), 0);
}

}  // namespace
