/*
 * Runs an engine particle system as a scene element. The first update only fires it; later updates
 * of a visible element advance the particles and, with an emitter rectangle set, pick a new random
 * offset. draw subtracts that offset from the element's world origin to place the emitter, so a
 * new offset shows at the next draw.
 */
#include "framework/scene/ParticleSystem.h"

#include "compat/win32/crt.h"
#include "engine/GE_ParticleSystem.h"
#include "platform/AutoreleasePool.h"
#include "render/Sprite.h"

#include <algorithm>
#include <cmath>

namespace wf {

ParticleSystem::ParticleSystem(const ph::string& presetName, pr::Animation* animation)
    : system(std::make_unique<GE_ParticleSystem>(presetName.c_str(), animation)), sprite(animation)
{
}

ParticleSystem::~ParticleSystem()
{
    // The engine system points at the sprite: it goes first.
    system.reset();
    sprite.reset();
}

void ParticleSystem::Fire()
{
    // A continuous preset keeps the marker value as its age, while a finite one starts again from
    // 0.
    system->age = system->preset.lifetime == GE_ParticleSystem::continuous ? GE_ParticleSystem::continuous : 0.0f;
    particleFlags |= Fired;
    Go();
}

void ParticleSystem::MoveTo(float x, float y)
{
    system->moveTo(x, y, true);
}

void ParticleSystem::SetEmiterRect(const ph::Rect_t<float>& rect, bool onEllipse)
{
    emitterRect = rect;
    elliptic = onEllipse;
    particleFlags |= HasEmitterRect;
}

void ParticleSystem::SetEmiterRect(float x, float y, float width, float height, bool onEllipse)
{
    SetEmiterRect(ph::Rect_t<float>(x, y, width, height), onEllipse);
}

const ph::Rect_t<float>& ParticleSystem::GetEmiterRect() const
{
    static const ph::Rect_t<float> none(0.0f, 0.0f, 0.0f, 0.0f);
    return (particleFlags & HasEmitterRect) ? emitterRect : none;
}

bool ParticleSystem::update(float dt)
{
    if (!(particleFlags & Fired)) {
        // A new element starts here: it emits from the next update on.
        Fire();
    } else if (visible) {
        system->update(dt);
        if (particleFlags & HasEmitterRect) {
            const float x = emitterRect.origin.x, y = emitterRect.origin.y;
            const float w = emitterRect.size.x, h = emitterRect.size.y;
            const float cx = x + w / 2.0f, cy = y + h / 2.0f;
            if (elliptic) {
                const float a = static_cast<float>(compat_rand() % 100) * 0.01f * 6.2831855f;
                // draw subtracts the offset, so the centre enters negated: at scale 1 the emitter
                // lands at origin + centre - sin(a) * w / 2, on the ellipse's outline.
                emitterOffset.x = std::sin(a) * (w * 0.5f) - cx;
                emitterOffset.y = std::cos(a) * (h * 0.5f) - cy;
            } else {
                const float r1 = static_cast<float>(compat_rand() % 100);
                const float r2 = static_cast<float>(compat_rand() % 100);
                // With x = 0 and w = 100, r1 = 0 gives -100 and r1 = 99 gives -1, so at scale 1
                // the emitter lands 100 or 1 right of the origin.
                emitterOffset.x = r1 * 0.01f * w - w * 0.5f - cx;
                emitterOffset.y = r2 * 0.01f * h - h * 0.5f - cy;
            }
        }
        // Stopping only ends emission; the element stays until the remaining particles are gone.
        if (system->age == GE_ParticleSystem::stopped && system->liveCount == 0)
            return false;
    }
    return CompositeObject::update(dt);
}

void ParticleSystem::draw()
{
    const ph::Vector<float> origin = worldTransform.apply(ph::Vector<float>(0.0f, 0.0f));
    const float s = GetScale();
    const float qx = (origin.x - emitterOffset.x) * s;
    const float qy = (origin.y - emitterOffset.y) * s;
    system->moveTo(qx, qy, false);
    if (system->liveCount <= 0 || !sprite)
        return;
    const float savedAlpha = system->alpha;
    // The effective opacity replaces the system's own alpha for this render call only.
    system->alpha = getEffectiveOpacity();
    system->render<pr::Sprite>();
    system->alpha = savedAlpha;
}

ParticleSystem* CreateParticleSystem(const ph::string& presetName, pr::Animation* sprite)
{
    return ph::autorelease(new ParticleSystem(presetName, sprite));
}

}  // namespace wf
