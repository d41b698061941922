#pragma once
// gf::WaterMesh: a distortion mesh whose vertices each circle their rest position every frame,
// with a phase that travels diagonally across the grid, which makes the picture ripple.
//
// Vertex (i, j) sits at its rest position plus amplitude * (cos p, sin p), with
// p = (i + j) / waveLength + time * frequency: vertices on one anti-diagonal move together and
// neighbouring anti-diagonals are 1 / waveLength radians apart. A wave length of 0 means no
// travelling phase (the whole grid circles in step).

#include "game_framework/DistortionMesh.h"

struct lua_State;

namespace gf {

class WaterMesh : public DistortionMesh {
public:
    WaterMesh(pr::Animation* animation, int rows, int cols, float amplitude, float frequency, float waveLength);
    ~WaterMesh() override;

    // As the sprite element's update, then time += dt and every vertex placed on its circle.
    bool update(float dt) override;

    void setAmplitude(float value) { amplitude = value; }
    void setFrequency(float value) { frequency = value; }
    void setWaveLength(float value) { waveLength = value; }
    float getAmplitude() const { return amplitude; }
    float getFrequency() const { return frequency; }
    float getWaveLength() const { return waveLength; }
    float getTime() const { return time; }

    // Places every vertex for the current time.
    void placeVertices();

    float amplitude = 0.0f;
    float frequency = 0.0f;
    float waveLength = 0.0f;
    float time = 0.0f;
};

// Registers the Lua class "WaterMesh" (base "DistortionMesh", which must be registered
// already).
bool bindWaterMesh(lua_State* L);

}  // namespace gf
