#pragma once
// gf::DistortionMesh: draws the picture of a sprite animation through a grid of movable
// vertices, one textured quad per grid cell, so that moving the vertices bends the picture
// (flags, cloth, water, heat haze).
//
// The vertices are kept in the mesh's local coordinates (origin at the picture's top-left) and,
// separately, in screen coordinates: each recomputation of the element's world transform maps
// every local vertex anew, so a vertex left unchanged between two recomputations lands on the
// same screen position again.
//
// The texture coordinates start at the texture's top-left corner whatever frame the animation
// shows: the mesh shows the top-left animation-sized part of the texture.
//
// A grid of cells needs at least 2 rows and 2 columns and a picture of positive size (cells are
// the picture divided by the number of gaps). A mesh without cells (fewer rows or columns, a
// picture of size 0) or without animation has no vertices and draws nothing; a grid of more
// than maxMeshVertices vertices is refused with a MeshSizeError.

#include "framework/scene/SpriteElement.h"
#include "platform/Vector.h"

#include <stdexcept>
#include <vector>

struct lua_State;

namespace pr {
class Animation;
}

namespace gf {

// A grid or picture size that gives no cell. Scripts see its message as the error.
class MeshSizeError : public std::invalid_argument {
public:
    explicit MeshSizeError(const ph::string& message) : std::invalid_argument(message) {}
};

// Throws MeshSizeError unless rows and cols are at least 2, their product stays within
// maxMeshVertices, and the picture (when there is one) has a positive, finite size: the checks
// of an effect that cannot do without cells (the cloth). `what` names the class in the message.
void checkMeshSize(const char* what, const pr::Animation* animation, int rows, int cols);

constexpr long long maxMeshVertices = 1 << 20;

class DistortionMesh : public wf::SpriteElement {
public:
    // The three forms of the five-argument setDisplacement.
    enum : int {
        FromRest = 0,
        Absolute = 1,
        FromCentre = 2,
    };

    // Without cells (see above) the mesh keeps rows and cols but has no vertices.
    DistortionMesh(pr::Animation* animation, int rows, int cols);
    ~DistortionMesh() override;

    void draw() override;
    // The sprite element's transform update; when the world transform was recomputed, every
    // local vertex is mapped into screen coordinates.
    bool updateTransform(int frameStamp) override;

    // The vertex at its rest position plus (dx, dy).
    void setDisplacement(int row, int col, float dx, float dy);
    // Mode 0 rest position plus (x, y), mode 2 the grid's centre plus (x, y), any other mode
    // the position (x, y) itself. Rows and columns outside the grid change nothing.
    void setDisplacement(int row, int col, float x, float y, int mode);

    int getRows() const { return rows; }
    int getCols() const { return cols; }
    float getCellWidth() const { return cellWidth; }
    float getCellHeight() const { return cellHeight; }
    // Row-major, index col + row * cols; empty without animation or cells.
    const std::vector<ph::Vector<float>>& getPositions() const { return positions; }
    const std::vector<ph::Vector<float>>& getWorldPositions() const { return worldPositions; }
    const std::vector<ph::Vector<float>>& getTextureCoordinates() const { return uvs; }

    int rows = 0;
    int cols = 0;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    // Local coordinates, written by setDisplacement.
    std::vector<ph::Vector<float>> positions;
    // Screen coordinates of the last recomputation, drawn by draw().
    std::vector<ph::Vector<float>> worldPositions;
    std::vector<ph::Vector<float>> uvs;

    // Whether the mesh has its rows x cols vertices (it has cells and an animation).
    bool hasVertices() const { return !positions.empty(); }

private:
    bool inGrid(int row, int col) const;
};

// Registers the Lua class "DistortionMesh" (base "SpriteElement", which must be registered
// already).
bool bindDistortionMesh(lua_State* L);

// Makes the binding report a MeshSizeError with its own message. Acts once.
void registerMeshSizeErrors();

}  // namespace gf
