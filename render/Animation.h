#pragma once
// pr::Animation: a sprite whose texture rectangle steps through the frames of a sprite sheet.
//
// Frames are laid out from the rectangle's origin, left to right in steps of its width, then
// row by row in steps of its height; a row holds (image width) / (integer rectangle width)
// frames. Mode bits: 1 reverse, 2 ping-pong, 4 loop. 0 plays forward once and stops on the last
// frame; 1 backward once to frame 0; 2 forward, back, stops on 0; 3 backward, forward, stops on
// the last; 4 loops forward; 5 loops backward; 6 and 7 bounce forever.
//
// A frame rate of 0 given to the constructor means one second per frame; SetSpeed(0) makes the
// period infinite (no stepping, GetSpeed answers 0). A negative or NaN rate or period never
// steps.

#include "render/Sprite.h"

#include <cstdint>

namespace pr {

class Animation : public Sprite {
public:
    enum : int {
        ModeReverse = 0x1,
        ModePingPong = 0x2,
        ModeLoop = 0x4,
    };

    // frames <= 0 count as 1; hot spot at the rectangle's centre; frame 0 set; mode 4, stopped.
    Animation(Texture* texture, int frames, float fps, float x, float y, float w, float h);
    // The whole image of the cached texture as one frame; one second per frame; current frame
    // -1 until one is set.
    explicit Animation(const ph::string& textureName);
    ~Animation() override;

    void update(float dt);

    // Time 0, playing, first frame (last when reversed).
    void Play();
    void Stop() { playing = false; }
    void Resume() { playing = true; }
    bool IsPlaying() const { return playing; }
    // Stores the mode and moves to the first (last when reversed) frame.
    void SetMode(int newMode);
    int GetMode() const { return mode; }
    // Frames per second (seconds per frame = 1 / fps).
    void SetSpeed(float fps) { secondsPerFrame = 1.0f / fps; }
    float GetSpeed() const { return 1.0f / secondsPerFrame; }
    // Values below 1 are taken as 1 (the frame arithmetic needs at least one frame).
    void SetFrames(int count) { frameCount = count < 1 ? 1 : count; }
    int GetFrames() const { return frameCount; }
    // n reduced modulo the frame count (negative values wrap upward). Nothing without a texture.
    void SetFrame(int n);
    int GetFrame() const { return currentFrame; }
    void Rewind(bool toEnd);
    void SetTextureRect(float x, float y, float w, float h);

    bool playing = false;
    std::int8_t direction = 1;
    float secondsPerFrame = 1.0f;
    float time = 0.0f;
    int mode = ModeLoop;
    int frameCount = 1;
    int currentFrame = -1;
};

}  // namespace pr
