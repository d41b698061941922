#pragma once
// gf::PhysTree: leaves that sway. Each leaf is a sprite hanging from a fixed pivot on a free
// hinge in a physics world with a chosen gravity; small random pushes keep the leaves moving.
// Every frame the world advances and each leaf sprite takes its body's position and angle. An
// optional background sprite (the tree itself) sits behind the leaves.
//
// 1 m of physics is 100 pixels. Leaves never collide with each other or with the pivots.

#include "framework/scene/Element.h"
#include "framework/scene/SpriteElement.h"
#include "game_framework/NumberArguments.h"
#include "platform/Pointer.h"
#include "platform/String.h"
#include "platform/Vector.h"

#include <memory>
#include <vector>

class b2Body;
class b2World;

struct lua_State;

namespace gf {

class PhysTree : public wf::Element {
public:
    // The most leaves a tree has. Box2D pairs every leaf (and its pivot) with each one near it,
    // so leaves heaped in one place cost the square of their number; at this size the first
    // frame of leaves all in one spot, the worst case, steps in about 4 ms and the later ones
    // in under 2 ms.
    static constexpr int maxLeaves = 256;

    // gravity in m/s²; randomForce bounds the pushes: each frame a leaf's velocity grows by a
    // whole multiple of dt between 0 and (|n| - 1) * dt m/s on each axis, n being the integer
    // part of that component (no push on an axis whose n is 0). The coordinates of both lie in
    // [-maxPhysicalValue, maxPhysicalValue]; others are a script error (wf::ScriptArgumentError).
    PhysTree(const ph::Vector<float>& gravity, const ph::Vector<float>& randomForce);
    ~PhysTree() override;

    bool update(float dt) override;

    // A leaf showing the texture, its centre at position (pixels), hanging from the point
    // pivotOffset measured from the picture's top-left corner. Coordinates out of
    // [-maxPhysicalValue, maxPhysicalValue], or a leaf beyond maxLeaves, are a script error and
    // add nothing.
    void addLeaf(const ph::string& animationName, const ph::Vector<float>& position,
                 const ph::Vector<float>& pivotOffset);
    // The texture as a sprite at the tree's origin, behind the leaves.
    void addBackground(const ph::string& animationName);

    const std::vector<ph::Pointer<wf::SpriteElement>>& getLeaves() const { return leaves; }
    const std::vector<b2Body*>& getLeafBodies() const { return leafBodies; }
    b2World* getWorld() const { return world.get(); }

    std::unique_ptr<b2World> world;
    ph::Vector<float> gravity;
    ph::Vector<float> randomForce;
    std::vector<ph::Pointer<wf::SpriteElement>> leaves;
    std::vector<b2Body*> leafBodies;
};

// A new tree, handed to the current autorelease pool. Its values are checked as by the
// constructor, the script error naming createPhysTree.
PhysTree* createPhysTree(const ph::Vector<float>& gravity, const ph::Vector<float>& randomForce);
// The same with a background made from the texture.
PhysTree* createPhysTree(const ph::string& animationName, const ph::Vector<float>& gravity,
                         const ph::Vector<float>& randomForce);

// Registers the Lua class "PhysTree" (base "Element", which must be registered already) and
// the global createPhysTree. Its arguments are "Point" values.
bool bindPhysTree(lua_State* L);

}  // namespace gf
