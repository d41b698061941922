#pragma once
// wf::Cursor: one mouse pointer: a name, the animated image that the program draws itself (the
// software cursor), the Windows cursor used when the system draws the pointer, and the angle
// the image is drawn at. The game keeps its cursors by name; the application makes one of them
// current and draws it after the scene, according to its cursor display mode.

#include "compat/win32/windows.h"
#include "platform/Pointer.h"
#include "platform/RefCounter.h"
#include "platform/String.h"
#include "render/Animation.h"

#include <cstdint>

namespace wf {

class Cursor : public ph::RefCounter {
public:
    enum : std::uint32_t {
        // Draw the image small beside the system arrow in display mode 4.
        OverlayInMode4 = 0x1,
    };

    // The system's standard arrow, no image, no name, angle 0.
    Cursor();
    ~Cursor() override;

    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    const ph::string& GetName() const { return name; }
    void SetName(const ph::string& newName) { name = newName; }
    float GetAngle() const { return angle; }
    void SetAngle(float radians) { angle = radians; }
    pr::Animation* GetAnimation() const { return image.get(); }
    // Retains the new image.
    void SetAnimation(pr::Animation* animation) { image = animation; }

    // Draws the cursor's current frame at the logical position (x, y), where its hot spot
    // lands: in display mode 1 at full size, in mode 4 (only with OverlayInMode4) at 0.7 beside
    // the system arrow; in every other mode, or without cursor or image, nothing.
    static void draw(int displayMode, const Cursor* cursor, float x, float y);

    std::uint32_t cursorFlags = 0;
    ph::Pointer<pr::Animation> image;
    HCURSOR handle = nullptr;
    ph::string name;
    float angle = 0.0f;
};

}  // namespace wf
