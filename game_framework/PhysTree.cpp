/*
 * Simulates hanging leaves with Box2D and copies the result onto sprites each frame. addLeaf
 * builds a sprite, a dynamic body, a static pivot and a hinge joining the two bodies, and stores
 * sprite and body at the same index of two parallel vectors. update relies on that pairing: it
 * steps the world, adds random velocity that the next step turns into movement, then writes
 * positions back in pixels.
 */
#include "game_framework/PhysTree.h"

#include "game_framework/NumberArguments.h"
#include "platform/AutoreleasePool.h"
#include "render/Animation.h"
#include "script_api/ScriptArguments.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdlib>

namespace gf {

namespace {

constexpr float kMetresPerPixel = 0.01f;
constexpr float kPixelsPerMetre = 100.0f;
constexpr int kVelocityIterations = 2;
constexpr int kPositionIterations = 2;

// The integer part of a push bound, kept inside the int range.
int pushBound(float component)
{
    // NaN and infinity give 0, meaning no push. The clamp comes before the cast because converting
    // a float outside the int range is undefined; 3.9 gives 3, -0.5 gives 0 and 100000 gives
    // 32768.
    if (!std::isfinite(component))
        return 0;
    const float limit = 32768.0f;
    return static_cast<int>(std::fmax(-limit, std::fmin(limit, component)));
}

// A push between 0 and (|n| - 1) * dt: the remainder keeps the sign of the random value, which
// is never negative.
float push(int n, float dt)
{
    // Zero has to leave early, since r % 0 is undefined. With n = 5 and dt = 0.02 the remainder is
    // 0 to 4, so the result runs from 0 to 4 * 0.01 * 2 = 0.08; n = 1 or -1 yields 0.
    if (n == 0)
        return 0.0f;
    const int r = std::rand();
    return static_cast<float>(r % n) * 0.01f * (dt * 100.0f);
}

b2FixtureDef boxFixture(const b2PolygonShape& shape, float density)
{
    b2FixtureDef fixture;
    // Only the address is kept, so the shape must live until CreateFixture has made its own copy.
    fixture.shape = &shape;
    fixture.friction = 0.2f;
    fixture.restitution = 0.0f;
    fixture.density = density;
    fixture.filter.categoryBits = 1;
    fixture.filter.maskBits = 0xFFFF;
    // Fixtures sharing a negative group never collide, whatever the category and mask bits say.
    fixture.filter.groupIndex = -1;
    return fixture;
}

// Both vectors within the physical range; the script error names the function called.
void checkTreeArguments(const char* function, const ph::Vector<float>& gravity, const ph::Vector<float>& randomForce)
{
    requirePointInRange(function, "gravity", gravity);
    requirePointInRange(function, "randomForce", randomForce);
}

}  // namespace

PhysTree::PhysTree(const ph::Vector<float>& gravity, const ph::Vector<float>& randomForce)
    : gravity(gravity), randomForce(randomForce)
{
    checkTreeArguments("PhysTree", gravity, randomForce);
    world = std::make_unique<b2World>(b2Vec2(gravity.x, gravity.y));
    // Box2D stops simulating a body that has come to rest if sleeping is allowed.
    world->SetAllowSleeping(false);
}

PhysTree::~PhysTree()
{
    // Bodies and joints go with the world; the sprites are children as well.
    world.reset();
    leafBodies.clear();
    leaves.clear();
}

void PhysTree::addLeaf(const ph::string& animationName, const ph::Vector<float>& position,
                       const ph::Vector<float>& pivotOffset)
{
    // Refused before anything is made.
    requirePointInRange("addLeaf", "position", position);
    requirePointInRange("addLeaf", "pivotOffset", pivotOffset);
    if (leaves.size() >= static_cast<std::size_t>(maxLeaves))
        throw wf::ScriptArgumentError("addLeaf: the tree has " + std::to_string(leaves.size()) + " leaves, the most " +
                                      "it can have (" + std::to_string(maxLeaves) + ")");
    const ph::Pointer<pr::Animation> animation = ph::adopt(new pr::Animation(animationName));
    const ph::Pointer<wf::SpriteElement> leaf = ph::adopt(new wf::SpriteElement);
    leaf->SetAnimation(animation.get());
    leaf->SetZ(2);
    leaf->setPosition(position);
    Add(leaf.get());
    leaves.push_back(leaf);

    const float w = animation->GetWidth();
    const float h = animation->GetHeight();

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = b2Vec2(position.x * kMetresPerPixel, position.y * kMetresPerPixel);
    def.angle = 0.0f;
    b2Body* body = world->CreateBody(&def);
    b2PolygonShape box;
    // SetAsBox takes half extents: a 40 x 60 pixel picture gives 0.2 by 0.3 m.
    box.SetAsBox(w / 2.0f * kMetresPerPixel, h / 2.0f * kMetresPerPixel);
    const b2FixtureDef fixture = boxFixture(box, (w * h) / 0.0001f);
    body->CreateFixture(&fixture);
    body->SetLinearDamping(0.5f);
    leafBodies.push_back(body);

    b2BodyDef pivotDef;
    pivotDef.type = b2_staticBody;
    // Half the picture's size leads from its centre to its top-left corner, where pivotOffset
    // starts. For a 40 x 60 picture at (200, 100) with offset (20, 0) the pivot is at pixel (200,
    // 70), or (2.0, 0.7) m.
    pivotDef.position = b2Vec2((position.x - w / 2.0f + pivotOffset.x) * kMetresPerPixel,
                               (position.y - h / 2.0f + pivotOffset.y) * kMetresPerPixel);
    b2Body* pivot = world->CreateBody(&pivotDef);
    b2PolygonShape pivotBox;
    pivotBox.SetAsBox(2.0f * kMetresPerPixel, 2.0f * kMetresPerPixel);
    const b2FixtureDef pivotFixture = boxFixture(pivotBox, 0.0f);
    pivot->CreateFixture(&pivotFixture);

    b2RevoluteJointDef hinge;
    // Initialize derives both local anchors from where the bodies are now, so they must already be
    // in place.
    hinge.Initialize(pivot, body, pivot->GetPosition());
    hinge.enableLimit = false;
    hinge.enableMotor = false;
    hinge.collideConnected = false;
    world->CreateJoint(&hinge);
}

void PhysTree::addBackground(const ph::string& animationName)
{
    const ph::Pointer<pr::Animation> animation = ph::adopt(new pr::Animation(animationName));
    const ph::Pointer<wf::SpriteElement> background = ph::adopt(new wf::SpriteElement);
    background->SetAnimation(animation.get());
    background->setCenter(ph::Vector<float>(0.0f, 0.0f));
    background->setPosition(ph::Vector<float>(0.0f, 0.0f));
    // Leaves use 2, so the background stays behind them even when it is added later.
    background->SetZ(1);
    Add(background.get());
}

bool PhysTree::update(float dt)
{
    // The parent's update pass removes a dead child itself.
    if (dead)
        return true;
    updateChildren(dt);
    compactChildren();
    if (dead)
        return true;
    // A zero step moves nothing and also makes every push zero, so a bad frame time cannot reach
    // the bodies.
    if (!std::isfinite(dt) || dt < 0.0f)
        dt = 0.0f;

    if (world)
        world->Step(dt, kVelocityIterations, kPositionIterations);

    if (randomForce.x != 0.0f || randomForce.y != 0.0f) {
        const int nx = pushBound(randomForce.x);
        const int ny = pushBound(randomForce.y);
        // Each leaf draws its own random values, which keeps the leaves from moving in unison.
        for (b2Body* body : leafBodies) {
            const float kx = push(nx, dt);
            const float ky = push(ny, dt);
            body->SetLinearVelocity(body->GetLinearVelocity() + b2Vec2(kx, ky));
        }
    }

    for (std::size_t i = 0; i < leaves.size() && i < leafBodies.size(); ++i) {
        const b2Vec2& p = leafBodies[i]->GetPosition();
        leaves[i]->setPosition(ph::Vector<float>(p.x * kPixelsPerMetre, p.y * kPixelsPerMetre));
        leaves[i]->SetAngle(leafBodies[i]->GetAngle());
    }
    return true;
}

PhysTree* createPhysTree(const ph::Vector<float>& gravity, const ph::Vector<float>& randomForce)
{
    checkTreeArguments("createPhysTree", gravity, randomForce);
    return ph::autorelease(new PhysTree(gravity, randomForce));
}

PhysTree* createPhysTree(const ph::string& animationName, const ph::Vector<float>& gravity,
                         const ph::Vector<float>& randomForce)
{
    // The plain factory checks the vectors before the background is made.
    PhysTree* tree = createPhysTree(gravity, randomForce);
    tree->addBackground(animationName);
    return tree;
}

}  // namespace gf
