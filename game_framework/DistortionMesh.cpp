/*
 * Builds a regular grid over a picture, lets callers move its vertices, and draws each cell as one
 * textured quad. Displacements change only the local positions and mark the transform dirty;
 * updateTransform() maps them to the screen positions that draw() reads. Positions, screen
 * positions and texture coordinates share one row-major index, so the three vectors must keep the
 * same length.
 */
#include "game_framework/DistortionMesh.h"

#include "engine/GE_Impl.h"
#include "render/Animation.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gf {

// The grid is checked before the picture, and a null animation passes once the grid is valid.
void checkMeshSize(const char* what, const pr::Animation* animation, int rows, int cols)
{
    if (rows < 2 || cols < 2)
        throw MeshSizeError(ph::string(what) + ": a grid needs at least 2 rows and 2 columns (got " +
                            std::to_string(rows) + " x " + std::to_string(cols) + ")");
    // Multiplied in 64 bits, so 65536 x 65536 cannot wrap to a small number. 1024 x 1024 is
    // exactly the limit and passes.
    if (static_cast<long long>(rows) * cols > maxMeshVertices)
        throw MeshSizeError(ph::string(what) + ": a grid of " + std::to_string(rows) + " x " +
                            std::to_string(cols) + " has more than " + std::to_string(maxMeshVertices) +
                            " vertices");
    if (!animation)
        return;
    const float w = animation->GetWidth();
    const float h = animation->GetHeight();
    // Written as a negated "greater than", so a NaN size is refused too.
    if (!(w > 0.0f && h > 0.0f && std::isfinite(w) && std::isfinite(h)))
        throw MeshSizeError(ph::string(what) + ": the picture has no area");
}

DistortionMesh::DistortionMesh(pr::Animation* animation, int rows, int cols) : rows(rows), cols(cols)
{
    const bool cells = rows >= 2 && cols >= 2;
    // Only a grid that is too large can throw here. The null animation leaves out the picture
    // check, because a picture without area gives an empty mesh instead of an error.
    if (cells)
        checkMeshSize("DistortionMesh", nullptr, rows, cols);
    SetAnimation(animation);
    if (!animation || !cells)
        return;

    const float w = animation->GetWidth();
    const float h = animation->GetHeight();
    // A picture of size 0 (or a negative or non-finite size) has no cells to draw.
    if (!(w > 0.0f && h > 0.0f && std::isfinite(w) && std::isfinite(h)))
        return;
    float tw = std::trunc(w);
    float th = std::trunc(h);
    if (const pr::Texture* texture = animation->getTexture()) {
        // Texture coordinates are fractions of the whole surface, not of the animation's frame.
        tw = static_cast<float>(texture->surfaceWidth());
        th = static_cast<float>(texture->surfaceHeight());
    }
    // An untextured picture narrower than a pixel: its coordinates are never sampled.
    if (tw <= 0.0f)
        tw = w;
    if (th <= 0.0f)
        th = h;

    // Vertices sit on both edges, so there is one gap fewer than columns: width 100 with 5 columns
    // gives cells of 25. On a surface 256 wide the last column's coordinate is 100 / 256.
    cellWidth = w / static_cast<float>(cols - 1);
    cellHeight = h / static_cast<float>(rows - 1);
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    positions.reserve(count);
    uvs.reserve(count);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            uvs.emplace_back(static_cast<float>(j) * cellWidth / tw, static_cast<float>(i) * cellHeight / th);
            positions.emplace_back(static_cast<float>(j) * cellWidth, static_cast<float>(i) * cellHeight);
        }
    }
    // Gives draw() valid entries to index even before the first transform update.
    worldPositions = positions;
}

DistortionMesh::~DistortionMesh() = default;

bool DistortionMesh::inGrid(int row, int col) const
{
    // The last test matters for a mesh that kept its rows and cols but has no vertices.
    return row >= 0 && row < rows && col >= 0 && col < cols && !positions.empty();
}

void DistortionMesh::setDisplacement(int row, int col, float dx, float dy)
{
    setDisplacement(row, col, dx, dy, FromRest);
}

void DistortionMesh::setDisplacement(int row, int col, float x, float y, int mode)
{
    if (!inGrid(row, col))
        return;
    // With 5 columns, row 2 and column 1 give index 11.
    ph::Vector<float>& p = positions[static_cast<std::size_t>(col) + static_cast<std::size_t>(row) * cols];
    if (mode == FromRest) {
        // Measured from the rest position, not the current one, so repeated calls do not add up.
        // Cells of 25 and x = 3 put column 2 at 53 each time.
        p = ph::Vector<float>(cellWidth * static_cast<float>(col) + x, cellHeight * static_cast<float>(row) + y);
    } else if (mode == FromCentre) {
        p = ph::Vector<float>(cellWidth * static_cast<float>(cols - 1) * 0.5f + x,
                              cellHeight * static_cast<float>(rows - 1) * 0.5f + y);
    } else {
        p = ph::Vector<float>(x, y);
    }
    // Without this the new position would stay off the screen until something else caused a
    // recomputation.
    transformDirty = true;
}

bool DistortionMesh::updateTransform(int frameStamp)
{
    const bool recomputed = SpriteElement::updateTransform(frameStamp);
    if (recomputed) {
        worldPositions.resize(positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i)
            worldPositions[i] = worldTransform.apply(positions[i]);
    }
    return recomputed;
}

void DistortionMesh::draw()
{
    if (!animation || positions.empty())
        return;
    const float e = getEffectiveOpacity();
    // Also nothing for a NaN opacity.
    if (!(e >= 0.01f))
        return;
    const std::uint32_t colour = (spriteFlags & HasBlendColor) ? blendColor : animation->GetColor();
    // Truncated, so opacity 0.5 on alpha 255 gives 127. The cap below stops an opacity above 1
    // from spilling out of the alpha byte.
    const std::uint32_t alpha = static_cast<std::uint32_t>(std::trunc(e * static_cast<float>(colour >> 24)));
    const std::uint32_t c = (std::min<std::uint32_t>(alpha, 255u) << 24) | (colour & 0x00FFFFFFu);

    GE_Impl* engine = GE_Acquire();
    if (!engine)
        return;
    // Works on a copy: the fields not set below come from the animation, whose own quad stays
    // unchanged.
    GE_Quad q = animation->quad;
    for (int j = 0; j + 1 < rows; ++j) {
        for (int i = 0; i + 1 < cols; ++i) {
            const std::size_t w = static_cast<std::size_t>(cols) * j + i;
            // The corners run around the cell from its top left. With 5 columns, cell (1, 1) uses
            // vertices 6, 7, 12 and 11; another order would twist the quad.
            const std::size_t corner[4] = {w, w + 1, w + cols + 1, w + cols};
            for (int k = 0; k < 4; ++k) {
                q.v[k].x = worldPositions[corner[k]].x;
                q.v[k].y = worldPositions[corner[k]].y;
                q.v[k].tx = uvs[corner[k]].x;
                q.v[k].ty = uvs[corner[k]].y;
                q.v[k].color = c;
            }
            engine->Gfx_SubmitQuad(&q);
        }
    }
    // Pairs with GE_Acquire() above; a return added between the two has to release the engine as
    // well.
    engine->Interface_Release();
}

}  // namespace gf
