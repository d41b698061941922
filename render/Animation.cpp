#include "render/Animation.h"

#include <cmath>

namespace pr {

Animation::Animation(Texture* tex, int frames, float fps, float x, float y, float w, float h)
    : Sprite(tex, x, y, w, h)
{
    frameCount = frames <= 0 ? 1 : frames;
    secondsPerFrame = fps == 0.0f ? 1.0f : 1.0f / fps;
    time = 0.0f;
    direction = 1;
    mode = ModeLoop;
    playing = false;
    hotX = w / 2;
    hotY = h / 2;
    SetFrame(0);
}

Animation::Animation(const ph::string& textureName) : Sprite(textureName)
{
}

Animation::~Animation() = default;

void Animation::update(float dt)
{
    if (!playing)
        return;
    // A period that is not a positive number (a negative or NaN rate, or one made zero by an
    // infinite rate) would never leave the loop below; such an animation does not step.
    if (!(secondsPerFrame > 0.0f) || !std::isfinite(dt))
        return;

    const int count = frameCount < 1 ? 1 : frameCount;
    time += dt;
    int f = currentFrame;

    // A very short period (a script asking for millions of frames per second) would step the
    // loop below that many times per frame. Every mode either stops within 2 x count steps or
    // repeats with a period dividing P, so whole multiples of P beyond that can be dropped.
    const double steps = std::floor(static_cast<double>(time) / static_cast<double>(secondsPerFrame));
    const double period = count == 1 ? 2.0 : 2.0 * count * (count - 1.0);
    const double settle = 2.0 * count;
    if (steps > settle + period) {
        const double drop = std::floor((steps - settle) / period) * period;
        time = static_cast<float>(static_cast<double>(time) - drop * static_cast<double>(secondsPerFrame));
    }
    while (secondsPerFrame <= time) {
        if (time - secondsPerFrame == time) {
            // The period is below the time's precision: keep only the phase.
            time = std::fmod(time, secondsPerFrame);
            continue;
        }
        time -= secondsPerFrame;
        if (f + direction == count) {
            if ((mode & 6) == 6 || mode == 2) {
                direction = static_cast<std::int8_t>(-direction);
            } else if ((mode & 3) == 3 || mode == 0) {
                playing = false;
                break;
            }
        } else if (f + direction < 0) {
            if ((mode & 6) == 6 || mode == 3) {
                direction = static_cast<std::int8_t>(-direction);
            } else if ((mode & 2) != 0 || mode == 1) {
                playing = false;
                break;
            }
        }
        f += direction;
        // Wrapping here is what SetFrame does below; it keeps f bounded over long updates.
        if (f >= count || f < 0)
            f = ((f % count) + count) % count;
    }
    if (f != currentFrame)
        SetFrame(f);
}

void Animation::Play()
{
    time = 0.0f;
    playing = true;
    const bool reversed = (mode & ModeReverse) != 0;
    direction = reversed ? -1 : 1;
    SetFrame(reversed ? frameCount - 1 : 0);
}

void Animation::SetMode(int newMode)
{
    mode = newMode;
    const bool reversed = (mode & ModeReverse) != 0;
    direction = reversed ? -1 : 1;
    SetFrame(reversed ? frameCount - 1 : 0);
}

void Animation::SetFrame(int n)
{
    if (!texture)
        return;
    const int count = frameCount < 1 ? 1 : frameCount;
    n %= count;
    if (n < 0)
        n += count;
    currentFrame = n;

    // The integer part of the rectangle width; widths below 1 (or absurd ones) give one column.
    const int frameWidth = rectW >= 1.0f && rectW < 2147483520.0f ? static_cast<int>(rectW) : 0;
    const int perRow = frameWidth > 0 ? texture->imageWidth() / frameWidth : 0;
    const int column = perRow > 0 ? n % perRow : 0;
    const int row = perRow > 0 ? n / perRow : 0;

    const float left = (static_cast<float>(column) * rectW + rectX) / texWidth;
    const float top = (static_cast<float>(row) * rectH + rectY) / texHeight;
    const float right = left + rectW / texWidth;
    const float bottom = top + rectH / texHeight;
    quad.v[0].tx = left;
    quad.v[0].ty = top;
    quad.v[1].tx = right;
    quad.v[1].ty = top;
    quad.v[2].tx = right;
    quad.v[2].ty = bottom;
    quad.v[3].tx = left;
    quad.v[3].ty = bottom;
}

void Animation::Rewind(bool toEnd)
{
    SetFrame(toEnd ? frameCount - 1 : 0);
}

void Animation::SetTextureRect(float x, float y, float w, float h)
{
    setTextureRegion(x, y, w, h);
    SetFrame(currentFrame);
}

}  // namespace pr
