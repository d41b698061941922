/*
 * Drives a textured button from state bits that the control base keeps. Each update turns those
 * bits into a frame number and the matching caption; the transform pass places the frame's corners
 * in world space, and draw submits a quad at those corners, so it shows the last transform
 * computed. Hit testing goes the other way and takes the point back into frame coordinates. The
 * texture has to be in place before the mode is set, because the mode's frame layout is written
 * into it.
 */
#include "framework/gui/Button.h"

#include "engine/GE_Impl.h"

#include <algorithm>
#include <cmath>

namespace wf {

Button::Button(const ph::string& buttonName, const ph::string& textureName)
{
    caption = ph::adopt(new TextField);
    captionMouseOver = ph::adopt(new TextField);
    captionMouseDown = ph::adopt(new TextField);
    captionDisable = ph::adopt(new TextField);
    hint = ph::adopt(new TextField);
    SetName(buttonName);
    if (!textureName.empty()) {
        // The order matters: SetMode stores the mode even without a texture, and a second call
        // with the same mode returns early, so the frames would not be laid out.
        SetTexture(textureName);
        SetMode(ButtonModeFourStates);
    }
    for (TextField* field : {caption.get(), captionMouseOver.get(), captionMouseDown.get(), captionDisable.get(), hint.get()}) {
        // The texts are part of the button: a click on them is a click on the button.
        field->SetIgnoresMouse(true);
        Add(field);
        if (field != caption.get())
            field->Hide();
    }
}

Button::~Button() = default;

void Button::SetTitle(const ph::string& title)
{
    caption->SetText(title);
    captionMouseOver->SetText(title);
    captionMouseDown->SetText(title);
    captionDisable->SetText(title);
}

void Button::SetTexture(const ph::string& textureName)
{
    texture = ph::adopt(new pr::Animation(textureName));
    texture->generateAlphaTestCache(1);
}

void Button::SetTexture(pr::Animation* animation)
{
    texture = animation;
    if (texture)
        texture->generateAlphaTestCache(1);
}

void Button::SetMode(std::int32_t newMode)
{
    if (newMode == mode)
        return;
    mode = newMode;
    if (!texture || !texture->getTexture())
        return;
    const float w = static_cast<float>(texture->getTexture()->imageWidth());
    const float h = static_cast<float>(texture->getTexture()->imageHeight());
    ph::Vector<float> hot;
    if (mode == ButtonModeFourStates) {
        texture->SetFrames(4);
        texture->SetTextureRect(0, 0, w, h * 0.25f);
        // A 100 by 200 image gives frames of 100 by 50 with the hot spot at (50, 25), the middle
        // of one frame.
        hot = ph::Vector<float>(w * 0.5f, h * 0.125f);
    } else if (mode == ButtonModeSingle) {
        texture->SetFrames(1);
        texture->SetTextureRect(0, 0, w, h);
        hot = ph::Vector<float>(w * 0.5f, h * 0.5f);
    } else {
        return;
    }
    texture->SetHotSpot(hot.x, hot.y);
    setCenter(hot);
    transformDirty = true;
    texture->SetFrame(0);
}

bool Button::update(float dt)
{
    // The base update may fire the key equivalent's action, and that script may drop the last
    // other reference to the button.
    const ph::Pointer<Button> self(this);
    hint->SetVisible(IsEnabled() && (state & GUIState::mouseInside));
    if (texture) {
        for (TextField* field : {caption.get(), captionMouseOver.get(), captionMouseDown.get(), captionDisable.get()})
            field->Hide();
        int s = 0;
        TextField* shown = caption.get();
        // Disabled wins over pressed and pressed over hover: with the enabled, inside and left
        // bits set, state is 7 and frame 2 shows.
        if (!IsEnabled()) {
            s = 3;
            shown = captionDisable.get();
        } else if (state & GUIState::leftPressed) {
            s = 2;
            shown = captionMouseDown.get();
        } else if (state & GUIState::mouseInside) {
            s = 1;
            shown = captionMouseOver.get();
        }
        shown->Show();
        if (texture->GetFrame() != s)
            texture->SetFrame(s);
    }
    return GUIControl::update(dt);
}

bool Button::updateTransform(int frameStamp)
{
    if (!GUIControl::updateTransform(frameStamp))
        return false;
    if (texture) {
        const float w = texture->GetWidth(), h = texture->GetHeight();
        const ph::Vector<float> local[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        for (int i = 0; i < 4; ++i)
            corners[i] = worldTransform.apply(local[i]);
    }
    return true;
}

void Button::draw()
{
    beginClip();
    if (texture) {
        GE_Quad q;
        texture->copyQuad(&q);
        // An opacity of 0.5 gives 127.5, cut to 127, so the colour becomes 0x7FFFFFFF: white with
        // the alpha in the top byte.
        const float alpha = std::trunc(255.0f * getEffectiveOpacity());
        const std::uint32_t colour = (static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 255.0f)) << 24) | 0x00FFFFFFu;
        for (int i = 0; i < 4; ++i) {
            q.v[i].x = corners[i].x;
            q.v[i].y = corners[i].y;
            q.v[i].color = colour;
        }
        if (GE_Impl* engine = GE_Acquire()) {
            engine->Gfx_SubmitQuad(&q);
            engine->Interface_Release();
        }
    }
    endClip();
}

bool Button::testPoint(ph::Vector<float> point) const
{
    if (!texture)
        return false;
    const ph::AffineTransform& m = worldTransform;
    const float det = m.a * m.d - m.b * m.c;
    // A zero scale flattens the button and leaves no inverse to map the point with, so nothing is
    // hit.
    if (det == 0.0f || !std::isfinite(det))
        return false;
    const ph::Vector<float> local = m.inverted().apply(point);
    return texture->testPixel(local.x, local.y);
}

}  // namespace wf
