#include "game_framework/WaterMesh.h"

#include <cmath>

namespace gf {

WaterMesh::WaterMesh(pr::Animation* animation, int rows, int cols, float amplitude, float frequency,
                     float waveLength)
    : DistortionMesh(animation, rows, cols), amplitude(amplitude), frequency(frequency), waveLength(waveLength)
{
}

WaterMesh::~WaterMesh() = default;

bool WaterMesh::update(float dt)
{
    // When the base update returns false the clock stands still and the vertices keep their last
    // places.
    if (!SpriteElement::update(dt))
        return false;
    time += dt;
    placeVertices();
    return true;
}

void WaterMesh::placeVertices()
{
    // A mesh without cells has nothing to place (and may claim a huge row or column count).
    if (!hasVertices())
        return;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            float phase = time * frequency;
            if (waveLength != 0.0f)
                phase += static_cast<float>(i + j) / waveLength;
            setDisplacement(i, j, std::cos(phase) * amplitude, std::sin(phase) * amplitude);
        }
    }
}

}  // namespace gf
