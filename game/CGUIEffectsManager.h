#pragma once
// CGUIEffectsManager: holds the running GUI effect instances and advances them. The game
// application drives it once per frame; a finished instance is dropped, so its effect can run
// again at its next trigger, while a trigger that comes while it still runs is ignored (one
// instance per effect at a time). The game application empties it when it shuts down, before
// the script state and the engine go.

#include "framework/scene/Element.h"
#include "platform/Pointer.h"

#include <map>
#include <vector>

class GUIEffectInstance;

class CGUIEffectsManager : public wf::Element {
public:
    // The one manager, made on first use.
    static CGUIEffectsManager& instance();

    // Keeps the instance under the effect's id, unless that effect has a running instance.
    // True when it was kept.
    bool add(int effectId, GUIEffectInstance* effectInstance);
    // Advances every active instance, in the order they were added, then drops the finished
    // ones. Always true.
    bool update(float dt) override;
    // Lets go of every instance.
    void clear();
    bool contains(int effectId) const { return byEffectId.count(effectId) != 0; }
    std::size_t size() const { return instances.size(); }

    std::vector<ph::Pointer<GUIEffectInstance>> instances;
    std::map<int, ph::Pointer<GUIEffectInstance>> byEffectId;
};
