/*
 * Simulates a hanging cloth as a grid of Box2D bodies joined to their neighbours, and bends a
 * DistortionMesh to follow them. The bodies are stored row by row, and the constructor, node,
 * mouseDown and update all rely on that order. The physics works in metres in the cloth's own
 * space, while the mouse and the bounds are in the space worldTransform maps to. Each update first
 * moves the grabbed node's target and adds wind, then steps the world, and last copies the
 * positions to the mesh. The world owns all bodies and joints, so the pointers kept here are valid
 * only while it exists.
 */
#include "game_framework/PhysCloth.h"

#include "framework/app/Application.h"
#include "game_framework/Noise.h"
#include "game_framework/NumberArguments.h"
#include "render/Animation.h"
#include "script_api/ScriptArguments.h"

#include <box2d/box2d.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace gf {

namespace {

// This and the next constant must stay reciprocal, or positions read back would differ from those
// set: 250 pixels are 2.5 metres.
constexpr float kMetresPerPixel = 0.01f;
constexpr float kPixelsPerMetre = 100.0f;
// Frame times above this are simulated in several steps of this length.
constexpr float kMaxStep = 0.6666667f;
// More solver passes would hold the joints tighter, at a higher cost for every step.
constexpr int kVelocityIterations = 2;
constexpr int kPositionIterations = 2;
// The mouse joint's spring.
constexpr float kGrabFrequency = 5.0f;
// Below 1, so the spring swings a little past its target before it settles.
constexpr float kGrabDampingRatio = 0.7f;

b2Vec2 metres(float xPixels, float yPixels)
{
    return b2Vec2(xPixels * kMetresPerPixel, yPixels * kMetresPerPixel);
}

bool finite(const b2Vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// A static body with one box fixture (half-extents in pixels), friction 0.2, restitution 0.
b2Body* staticBox(b2World& world, const b2Vec2& position, float halfW, float halfH, int16 groupIndex)
{
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = position;
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(halfW * kMetresPerPixel, halfH * kMetresPerPixel);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.friction = 0.2f;
    fixture.restitution = 0.0f;
    fixture.density = 0.0f;
    fixture.filter.categoryBits = 1;
    fixture.filter.maskBits = 0xFFFF;
    // Fixtures that share a negative group never collide; with group 0 the category and mask bits
    // decide.
    fixture.filter.groupIndex = groupIndex;
    // Box2D clones the shape, so the local box may go out of scope.
    body->CreateFixture(&fixture);
    return body;
}

}  // namespace

void expandRect(ph::Rect_t<float>& rect, const ph::Vector<float>& point)
{
    // An all-zero rectangle stands for one without points, so the first point replaces it instead
    // of stretching it from the origin. Adding (30, 40) and then (10, 50) gives origin (10, 40)
    // and size (20, 10).
    if (rect == ph::Rect_t<float>(0.0f, 0.0f, 0.0f, 0.0f)) {
        rect = ph::Rect_t<float>(point.x, point.y, 0.0f, 0.0f);
        return;
    }
    const float minX = std::min(rect.origin.x, point.x);
    const float minY = std::min(rect.origin.y, point.y);
    const float maxX = std::max(rect.origin.x + rect.size.x, point.x);
    const float maxY = std::max(rect.origin.y + rect.size.y, point.y);
    rect = ph::Rect_t<float>(minX, minY, maxX - minX, maxY - minY);
}

PhysCloth::PhysCloth(pr::Animation* animation, int cols, int rows, float density, float linearDamping,
                     float jointFrequency, float jointDamping, float verticalStretch, bool fixedTop)
    : rows(rows), cols(cols)
{
    // Refused before anything is built: the cell size divides by the gaps of the grid.
    wf::requireObject(animation, "PhysCloth", "animation", "Animation");
    // Multiplied in 64 bits, because the product of two large ints could overflow and slip under
    // the limit. Grids with fewer than two rows or columns go straight on to checkMeshSize.
    if (rows >= 2 && cols >= 2 && static_cast<long long>(rows) * cols > maxNodes)
        throw MeshSizeError("PhysCloth: " + std::to_string(cols) + " columns x " + std::to_string(rows) +
                            " rows make " + std::to_string(static_cast<long long>(rows) * cols) +
                            " nodes, more than the " + std::to_string(maxNodes) + " of the largest cloth");
    checkMeshSize("PhysCloth", animation, rows, cols);
    if (animation->GetWidth() > maxPhysicalValue || animation->GetHeight() > maxPhysicalValue)
        throw MeshSizeError("PhysCloth: a picture of " + describeNumber(animation->GetWidth()) + " x " +
                            describeNumber(animation->GetHeight()) + " pixels is larger than " +
                            describeNumber(maxPhysicalValue) + " pixels across");
    requireInRange("PhysCloth", "density", density, 0.0f, maxPhysicalValue);
    requireInRange("PhysCloth", "linearDamping", linearDamping, 0.0f, maxPhysicalValue);
    // Zero or below makes the joints rigid.
    requireInRange("PhysCloth", "jointFrequency", jointFrequency, -maxPhysicalValue, maxPhysicalValue);
    requireInRange("PhysCloth", "jointDamping", jointDamping, 0.0f, maxPhysicalValue);
    requireInRange("PhysCloth", "verticalStretch", verticalStretch, 0.0f, maxPhysicalValue);

    // Gravity points along positive y, the direction in which the row number grows, so later rows
    // hang below earlier ones.
    world = std::make_unique<b2World>(b2Vec2(0.0f, 10.0f));
    world->SetAllowSleeping(false);

    // The mesh has the same rows and columns as the grid of bodies, so a node's row and column
    // address its mesh point directly in update.
    mesh = ph::adopt(new DistortionMesh(animation, rows, cols));
    mesh->setCenter(ph::Vector<float>(0.0f, 0.0f));
    mesh->SetIgnoresMouse(true);
    mesh->SetZ(1);
    insertAt(mesh.get(), static_cast<unsigned>(children.size()));
    clothWidth = animation->GetWidth();
    clothHeight = animation->GetHeight();

    // There is one gap fewer than there are columns: 3 columns across 100 pixels are 50 pixels
    // apart.
    const float cellW = clothWidth / static_cast<float>(cols - 1);
    const float cellH = clothHeight / static_cast<float>(rows - 1);

    // Never touches the nodes (same negative group): only the fixed end of the mouse joint.
    groundBody = staticBox(*world, metres(-clothWidth / 2.0f, 0.0f), clothWidth, 2.0f, -1);
    // Its top face lies at the cloth's rest bottom.
    floorBody = staticBox(*world, metres(static_cast<float>(cols) * cellW / 2.0f, static_cast<float>(rows) * cellH),
                          2048.0f, cellH, 0);
    // The ends of the rod.
    staticBox(*world, metres(-cellW, 0.0f), 1.0f, cellH, 0);
    staticBox(*world, metres(clothWidth + cellW, 0.0f), 1.0f, cellH, 0);

    bodies.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            // Node (0, 0) sits at the cloth's own origin. With cells of 50 x 20 pixels, row 2,
            // column 1 starts at (0.5, 0.4) metres.
            def.position = metres(static_cast<float>(c) * cellW, static_cast<float>(r) * cellH);
            def.angle = 0.0f;
            def.allowSleep = true;
            def.awake = true;
            def.gravityScale = 1.0f;
            b2Body* body = world->CreateBody(&def);
            b2PolygonShape square;
            square.SetAsBox(4.0f * kMetresPerPixel, 4.0f * kMetresPerPixel);
            b2FixtureDef fixture;
            fixture.shape = &square;
            fixture.friction = 0.2f;
            fixture.restitution = 0.0f;
            fixture.density = density;
            fixture.filter.categoryBits = 1;
            fixture.filter.maskBits = 0xFFFF;
            // Nodes pass through each other and through the ground body, which has the same group,
            // but still collide with the floor and the rod ends, whose group is 0.
            fixture.filter.groupIndex = -1;
            body->CreateFixture(&fixture);
            body->SetLinearDamping(linearDamping);
            if (r == 0) {
                b2Joint* hold = nullptr;
                if (fixedTop) {
                    b2WeldJointDef weld;
                    // The floor body serves only as a static partner; the weld keeps the node
                    // where it was created.
                    weld.Initialize(floorBody, body, body->GetWorldCenter());
                    hold = world->CreateJoint(&weld);
                } else {
                    // A wheel without spring: free along the rod, held at its height.
                    b2WheelJointDef wheel;
                    wheel.Initialize(floorBody, body, body->GetWorldCenter(), b2Vec2(1.0f, 0.0f));
                    wheel.enableMotor = false;
                    wheel.stiffness = 0.0f;
                    wheel.damping = 0.0f;
                    hold = world->CreateJoint(&wheel);
                }
                // Lets mouseDown find the joint that holds a grabbed node. Only top-row nodes have
                // an entry.
                topJoints[body] = hold;
            }
            bodies.push_back(body);
        }
    }

    // Springs between neighbours. The library's Initialize makes a rigid rod (minimum and
    // maximum length equal to the rest length); a spring needs the length free to change.
    auto link = [&](b2Body* a, b2Body* b, float stretch) {
        b2DistanceJointDef joint;
        joint.Initialize(a, b, a->GetWorldCenter(), b->GetWorldCenter());
        // Scales the rest length: a gap of 0.2 metres with a stretch of 1.2 rests at 0.24 metres.
        joint.length *= stretch;
        joint.collideConnected = false;
        if (jointFrequency > 0.0f) {
            joint.minLength = 0.0f;
            joint.maxLength = FLT_MAX;
            // Turns frequency and damping ratio into stiffness and damping from the masses of both
            // bodies, so the fixtures must already be in place.
            b2LinearStiffness(joint.stiffness, joint.damping, jointFrequency, jointDamping, a, b);
        } else {
            // Initialize set both limits to the unstretched distance; they are set again so that a
            // rigid link has the stretched length.
            joint.minLength = joint.length;
            joint.maxLength = joint.length;
        }
        world->CreateJoint(&joint);
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int i = r * cols + c;
            // Each node links only to its right and lower neighbours, so no pair is joined twice.
            // A 3 x 3 grid gets 6 horizontal and 6 vertical joints.
            if (c < cols - 1)
                link(bodies[i], bodies[i + 1], 1.0f);
            if (r < rows - 1)
                link(bodies[i], bodies[i + cols], verticalStretch);
        }
    }
}

PhysCloth::~PhysCloth()
{
    // The tracking handlers point at this object, so they are cut off before anything else goes.
    stopTracking();
    mouseJoint = nullptr;
    // Deletes every body and joint.
    world.reset();
}

void PhysCloth::stopTracking()
{
    // Compares the application's end handler with the cloth's own, so tracking started by someone
    // else is left running. This must be worked out before trackEnded is cleared below.
    const bool ours = wf::application && trackEnded && wf::application->isTrackingMouse() &&
                      wf::application->trackingEnded.get() == trackEnded.get();
    // Cut the handlers off first: ending the tracking calls the end handler.
    if (trackMoved)
        trackMoved->target = nullptr;
    if (trackEnded)
        trackEnded->target = nullptr;
    trackMoved = nullptr;
    trackEnded = nullptr;
    if (ours)
        wf::application->stopMouseTracking();
}

ph::Vector<float> PhysCloth::toWorld(const ph::Vector<float>& point) const
{
    // Undoes the cloth's placement and then scales to metres. For a cloth moved by (100, 50), the
    // point (150, 250) is (50, 200) locally and (0.5, 2) in the physics. Both callers check that
    // the result is finite before using it.
    const ph::Vector<float> local = ph::AffineTransform::invert(worldTransform).apply(point);
    return ph::Vector<float>(local.x * kMetresPerPixel, local.y * kMetresPerPixel);
}

b2Body* PhysCloth::node(int row, int col) const
{
    if (row < 0 || row >= rows || col < 0 || col >= cols)
        return nullptr;
    return bodies[static_cast<std::size_t>(row) * cols + col];
}

// The position is in the cloth's own pixels, not on the screen. A row or column outside the grid
// gives (0, 0), which can also be a real node's position.
ph::Vector<float> PhysCloth::nodePosition(int row, int col) const
{
    const b2Body* body = node(row, col);
    if (!body)
        return ph::Vector<float>(0.0f, 0.0f);
    const b2Vec2& p = body->GetPosition();
    return ph::Vector<float>(p.x * kPixelsPerMetre, p.y * kPixelsPerMetre);
}

void PhysCloth::applyWind(float dirX, float dirY, float speed, float strength, float frequency)
{
    // All refused before the wind changes.
    requireInRange("applyWind", "dirX", dirX, -maxPhysicalValue, maxPhysicalValue);
    requireInRange("applyWind", "dirY", dirY, -maxPhysicalValue, maxPhysicalValue);
    requireInRange("applyWind", "speed", speed, -maxPhysicalValue, maxPhysicalValue);
    requireInRange("applyWind", "strength", strength, -maxPhysicalValue, maxPhysicalValue);
    requireInRange("applyWind", "frequency", frequency, -maxPhysicalValue, maxPhysicalValue);
    // The direction is reduced to length 1, so (3, 4) becomes (0.6, 0.8) and the force comes from
    // strength alone. A zero direction leaves a wind that pushes nothing.
    const float length = std::sqrt(dirX * dirX + dirY * dirY);
    windDirection = length > 0.0f && std::isfinite(length) ? ph::Vector<float>(dirX / length, dirY / length)
                                                            : ph::Vector<float>(0.0f, 0.0f);
    windActive = true;
    windTime = 0.0f;
    windSpeed = speed;
    windStrength = strength;
    windFrequency = frequency;
}

// Ends the pushes only; the nodes keep the speed they already have until damping and the joints
// use it up.
void PhysCloth::cancelWind()
{
    windActive = false;
    windDirection = ph::Vector<float>(0.0f, 0.0f);
    windTime = 0.0f;
    windSpeed = 0.0f;
    windStrength = 0.0f;
    windFrequency = 0.0f;
}

bool PhysCloth::testPoint(ph::Vector<float> point) const
{
    // Tests the rectangle around the nodes as the last update left it, not the cloth's outline.
    return bounds.containsPoint(point);
}

void PhysCloth::releaseMouseJoint()
{
    if (mouseJoint && world)
        world->DestroyJoint(mouseJoint);
    // Cleared so that a second release finds no joint to destroy.
    mouseJoint = nullptr;
}

bool PhysCloth::mouseDown(const wf::InputEvent&)
{
    if (bodies.empty())
        return true;
    const ph::Vector<float> mouse = wf::getMousePosition();
    int nearest = -1;
    float best = std::numeric_limits<float>::infinity();
    // Looks for the node nearest to the mouse as seen on the screen, with no limit on the
    // distance, so a press always selects one.
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const b2Vec2& p = bodies[i]->GetPosition();
        const ph::Vector<float> screen =
            worldTransform.apply(ph::Vector<float>(p.x * kPixelsPerMetre, p.y * kPixelsPerMetre));
        const float dx = screen.x - mouse.x, dy = screen.y - mouse.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        // The first node is taken whatever its distance, so the index below is valid even when no
        // distance is finite.
        if (nearest < 0 || distance < best) {
            nearest = static_cast<int>(i);
            best = distance;
        }
    }
    const ph::Vector<float> target = toWorld(mouse);
    // Leaves before anything has changed, so an earlier grab stays as it was.
    if (!std::isfinite(target.x) || !std::isfinite(target.y))
        return true;

    // A second grab without a release in between replaces the first.
    releaseMouseJoint();
    grabbedIndex = nearest;
    b2Body* body = bodies[static_cast<std::size_t>(nearest)];
    // A grabbed top-row node stays free from then on.
    const auto top = topJoints.find(body);
    if (top != topJoints.end()) {
        // The joint and its map entry go together, so the map never names a destroyed joint.
        world->DestroyJoint(top->second);
        topJoints.erase(top);
    }

    b2MouseJointDef def;
    def.bodyA = groundBody;
    def.bodyB = body;
    def.target = b2Vec2(target.x, target.y);
    // The limit grows with the whole cloth: 30 times the mass of all nodes, taking each to weigh
    // as much as this one. That is three times their weight under a gravity of 10, enough to lift
    // the cloth by a single node.
    def.maxForce = 30.0f * body->GetMass() * static_cast<float>(rows) * static_cast<float>(cols);
    // Without stiffness the library's mouse joint does not pull at all.
    b2LinearStiffness(def.stiffness, def.damping, kGrabFrequency, kGrabDampingRatio, groundBody, body);
    def.collideConnected = false;
    mouseJoint = static_cast<b2MouseJoint*>(world->CreateJoint(&def));

    // Handlers are installed only when nobody is tracking the mouse. stopTracking first cuts off
    // any that an earlier grab left behind.
    if (wf::application && !wf::application->isTrackingMouse()) {
        stopTracking();
        trackMoved = TrackingHandler::create(this, &PhysCloth::onMouseMoved);
        trackEnded = TrackingHandler::create(this, &PhysCloth::onMouseRelease);
        wf::application->startMouseTracking(trackMoved.get(), trackEnded.get());
    }
    return true;
}

// Empty because update reads the mouse position itself in every frame.
void PhysCloth::onMouseMoved(ph::Vector<float>)
{
}

void PhysCloth::onMouseRelease(ph::Vector<float>)
{
    // update moves the target only while an index is set and the joint exists; a release clears
    // both.
    grabbedIndex = -1;
    releaseMouseJoint();
    trackMoved = nullptr;
    trackEnded = nullptr;
}

bool PhysCloth::update(float dt)
{
    // An unusable frame time counts as zero: the cloth does not advance, but the mesh and the
    // bounds are still refreshed.
    if (!std::isfinite(dt) || dt < 0.0f)
        dt = 0.0f;

    if (grabbedIndex != -1 && mouseJoint) {
        const b2Vec2 m = [&] {
            const ph::Vector<float> v = toWorld(wf::getMousePosition());
            return b2Vec2(v.x, v.y);
        }();
        if (finite(m)) {
            const b2Vec2 p = bodies[static_cast<std::size_t>(grabbedIndex)]->GetPosition();
            b2Vec2 d = m - p;
            // In the first ten rows the target stays within 1 metre of the node, so a mouse 3
            // metres away pulls towards a point 1 metre off in its direction. With 8 columns,
            // index 79 is in row 9 and limited, while index 80 is in row 10 and follows the mouse
            // fully.
            if (grabbedIndex / cols < 10 && d.Length() > 1.0f)
                d *= 1.0f / d.Length();
            mouseJoint->SetTarget(p + d);
        }
    }

    if (windActive) {
        windTime += dt * windSpeed;
        for (int r = 0; r < rows; ++r) {
            // Lower rows read the noise slightly further on, by a share of this frame's advance,
            // so the rows are not all pushed alike.
            const double x = windTime + dt * windSpeed * (static_cast<float>(r) / static_cast<float>(rows));
            // Three octaves at persistence 0.5 weigh 0.5 + 0.25 + 0.125 = 0.875 at most. With the
            // added 0.5, a gust lies between -0.375 and 1.375 times the strength: mostly along the
            // wind, at times against it.
            const float g = static_cast<float>((noise1D(x, windFrequency, 0.5, 3) + 0.5) * windStrength);
            const b2Vec2 push(windDirection.x * g * 0.01f, windDirection.y * g * 0.01f);
            for (int c = 0; c < cols; ++c) {
                b2Body* body = bodies[static_cast<std::size_t>(r) * cols + c];
                if (body->GetType() == b2_staticBody)
                    continue;
                // Changes the velocity directly instead of applying a force, so a node's mass
                // makes no difference.
                body->SetLinearVelocity(body->GetLinearVelocity() + push);
            }
        }
    }

    float left = dt;
    // A frame of 1.5 takes two full steps and one of about 0.1667. The step after the loop runs in
    // every update, even with nothing left.
    while (left > kMaxStep) {
        world->Step(kMaxStep, kVelocityIterations, kPositionIterations);
        left -= kMaxStep;
    }
    world->Step(left, kVelocityIterations, kPositionIterations);

    // Reset to the empty mark of expandRect, so the bounds can shrink as well as grow.
    bounds = ph::Rect_t<float>(0.0f, 0.0f, 0.0f, 0.0f);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // Reverses the row-by-row index: with 4 columns, index 6 is row 1, column 2.
        const int row = static_cast<int>(i) / cols;
        const int col = static_cast<int>(i) % cols;
        const b2Vec2& p = bodies[i]->GetPosition();
        const ph::Vector<float> local(p.x * kPixelsPerMetre, p.y * kPixelsPerMetre);
        // The mesh takes the cloth's own coordinates, while the bounds are collected after
        // worldTransform, since testPoint compares them with outside points.
        mesh->setDisplacement(row, col, local.x, local.y, DistortionMesh::Absolute);
        expandRect(bounds, worldTransform.apply(local));
    }

    // Comes last, so the children are updated with the mesh already in its new shape.
    return CompositeObject::update(dt);
}

}  // namespace gf
