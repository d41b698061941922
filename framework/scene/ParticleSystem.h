#pragma once
// wf::ParticleSystem: one engine particle system (GE_ParticleSystem) in the scene tree. It
// starts the system on its first update, advances it while visible, moves the emitter with the
// element every frame (optionally to a random point of an emitter rectangle, or of the ellipse
// inscribed in it) and draws the particles at the element's effective opacity. A finite system
// leaves its parent by itself once it has stopped and its last particle has died; an endless
// one stays until the script removes it.
//
// An invisible particle element neither advances its system (the particles freeze) nor ends.

#include "framework/scene/Element.h"
#include "platform/Pointer.h"
#include "platform/Rect.h"
#include "platform/String.h"
#include "platform/Vector.h"
#include "render/Animation.h"

#include <cstdint>
#include <memory>

struct lua_State;
class GE_ParticleSystem;

namespace wf {

class ParticleSystem : public Element {
public:
    enum : std::uint32_t {
        Fired = 1,
        HasEmitterRect = 2,
    };

    // The engine system is loaded from the preset file with the animation as its particle
    // sprite; it starts stopped. A null animation gives a system that draws nothing.
    ParticleSystem(const ph::string& presetName, pr::Animation* animation);
    // Deletes the engine system (which gives back its engine reference), then the sprite.
    ~ParticleSystem() override;

    // The first call only fires the system; later ones advance it while the element is
    // visible, draw a new emitter offset inside the emitter rectangle, and return false (leave
    // the parent) once a stopped system has no live particle.
    bool update(float dt) override;
    void draw() override;

    // Runs the system: endless for a preset lifetime of -1, else from age 0.
    void Fire();
    // Moves the emitter with its live particles; the next draw places it at the element again.
    void MoveTo(float x, float y);
    // The rectangle is relative to the element's origin, in screen units: it neither turns nor
    // scales with the element.
    void SetEmiterRect(const ph::Rect_t<float>& rect, bool elliptic);
    void SetEmiterRect(float x, float y, float width, float height, bool elliptic);
    // The emitter rectangle, or (0, 0, 0, 0) while none is set.
    const ph::Rect_t<float>& GetEmiterRect() const;
    bool HasEmiterRect() const { return (particleFlags & HasEmitterRect) != 0; }
    pr::Animation* GetParticleSprite() const { return sprite.get(); }

    GE_ParticleSystem* engineSystem() const { return system.get(); }

    std::uint32_t particleFlags = 0;
    std::unique_ptr<GE_ParticleSystem> system;
    ph::Pointer<pr::Animation> sprite;
    ph::Rect_t<float> emitterRect;
    ph::Vector<float> emitterOffset{0.0f, 0.0f};
    bool elliptic = false;
};

// A new particle element handed to the current autorelease pool.
ParticleSystem* CreateParticleSystem(const ph::string& presetName, pr::Animation* sprite);

// Registers the Lua class "ParticleSystem" (base "Element", no constructor) and the global
// CreateParticleSystem.
void bindParticleSystem(lua_State* L);

}  // namespace wf
