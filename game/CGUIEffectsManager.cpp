#include "game/CGUIEffectsManager.h"

#include "game/GUIEffect.h"

CGUIEffectsManager& CGUIEffectsManager::instance()
{
    static const ph::Pointer<CGUIEffectsManager> manager = ph::adopt(new CGUIEffectsManager);
    return *manager;
}

bool CGUIEffectsManager::add(int effectId, GUIEffectInstance* effectInstance)
{
    if (!effectInstance || byEffectId.count(effectId))
        return false;
    instances.emplace_back(effectInstance);
    byEffectId[effectId] = ph::Pointer<GUIEffectInstance>(effectInstance);
    return true;
}

bool CGUIEffectsManager::update(float dt)
{
    // A copy: an instance that finishes may take its widget out of the scene, and nothing it
    // does may invalidate this walk.
    const std::vector<ph::Pointer<GUIEffectInstance>> running = instances;
    for (const ph::Pointer<GUIEffectInstance>& each : running) {
        if (each->isActive())
            each->update(dt);
    }
    for (auto it = byEffectId.begin(); it != byEffectId.end();) {
        if (it->second->isActive())
            ++it;
        else
            it = byEffectId.erase(it);
    }
    std::vector<ph::Pointer<GUIEffectInstance>> kept;
    for (ph::Pointer<GUIEffectInstance>& each : instances)
        if (each->isActive())
            kept.push_back(std::move(each));
    instances.swap(kept);
    return true;
}

void CGUIEffectsManager::clear()
{
    // Moved out first: an instance's destructor finishes it, which may touch the scene.
    std::vector<ph::Pointer<GUIEffectInstance>> gone;
    gone.swap(instances);
    byEffectId.clear();
    gone.clear();
}
