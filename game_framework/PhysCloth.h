#pragma once
// gf::PhysCloth: a picture shown as a hanging cloth. A grid of small rigid bodies in a physics
// world, tied to their neighbours by springy distance joints and hung from a top row that is
// either welded in place or free to slide sideways like curtain rings on a rod. Every frame the
// physics advances and the bodies' positions become the vertices of a distortion mesh that
// draws the picture. The player grabs the cloth with the left mouse button and pulls it;
// scripts blow wind across it, in gusts of one-dimensional value noise.
//
// The physics works in metres, the scene in pixels: 1 m is 100 pixels. Gravity is 10 m/s²
// downward (toward larger y).
//
// A grab lasts until the tracked left button is released. A cloth destroyed during a grab ends
// the application's mouse tracking first, so nothing calls into it afterwards.

#include "framework/app/Invocation.h"
#include "framework/scene/Element.h"
#include "game_framework/DistortionMesh.h"
#include "game_framework/NumberArguments.h"
#include "platform/Pointer.h"
#include "platform/Rect.h"
#include "platform/Vector.h"

#include <map>
#include <memory>
#include <vector>

class b2Body;
class b2Joint;
class b2MouseJoint;
class b2World;

struct lua_State;

namespace pr {
class Animation;
}

namespace gf {

// Grows the rectangle to contain the point. An all-zero rectangle counts as empty: the first
// point makes it a rectangle of size zero at that point.
void expandRect(ph::Rect_t<float>& rect, const ph::Vector<float>& point);

class PhysCloth : public wf::Element {
public:
    // The most nodes a cloth has. The physics of a frame grows with the nodes, and faster than
    // that when the cells are small (Box2D pairs every node with each one near it); at this size
    // the first frame of a cloth folded onto a single pixel, its worst case, steps in about 4 ms
    // and every later one in less.
    static constexpr int maxNodes = 400;

    // The cloth's picture is the animation (required, of positive size up to maxPhysicalValue
    // pixels across); cols x rows nodes (at least 2 x 2, at most maxNodes). jointFrequency (Hz)
    // and jointDamping (damping ratio) make the distance joints springs; a frequency of 0 or
    // below makes them rigid. The vertical joints' rest length is multiplied by verticalStretch.
    // fixedTop welds the top row in place, else it slides sideways. Density, linearDamping,
    // jointDamping and verticalStretch lie in [0, maxPhysicalValue], jointFrequency in
    // [-maxPhysicalValue, maxPhysicalValue]; other values, grids and pictures are script errors
    // (wf::ScriptArgumentError, MeshSizeError), raised before anything is built.
    PhysCloth(pr::Animation* animation, int cols, int rows, float density, float linearDamping, float jointFrequency,
              float jointDamping, float verticalStretch, bool fixedTop);
    ~PhysCloth() override;

    // Drag, wind, physics step, then the mesh and the bounds follow the nodes.
    bool update(float dt) override;
    // Inside the nodes' bounding box, edges included.
    bool testPoint(ph::Vector<float> point) const override;
    // Grabs the node nearest to the mouse and starts the mouse tracking that ends the grab.
    bool mouseDown(const wf::InputEvent& event) override;

    // The direction is normalised (a zero vector stays zero). Every value lies in
    // [-maxPhysicalValue, maxPhysicalValue]; another one is a script error and leaves the wind
    // as it was.
    void applyWind(float dirX, float dirY, float speed, float strength, float frequency);
    void cancelWind();

    // The end of the grab.
    void onMouseRelease(ph::Vector<float> position);
    // The tracking's move handler: the cloth reads the mouse itself each frame.
    void onMouseMoved(ph::Vector<float> position);

    // Scene pixels to the cloth's local metres.
    ph::Vector<float> toWorld(const ph::Vector<float>& point) const;

    // The node's position in local pixels.
    ph::Vector<float> nodePosition(int row, int col) const;
    b2Body* node(int row, int col) const;
    DistortionMesh* getMesh() const { return mesh.get(); }
    b2World* getWorld() const { return world.get(); }
    const ph::Rect_t<float>& getBounds() const { return bounds; }

    std::unique_ptr<b2World> world;
    std::vector<b2Body*> bodies;
    int grabbedIndex = -1;
    int rows = 0;
    int cols = 0;
    float clothWidth = 0.0f;
    float clothHeight = 0.0f;
    ph::Rect_t<float> bounds;
    b2MouseJoint* mouseJoint = nullptr;
    ph::Pointer<DistortionMesh> mesh;
    std::map<b2Body*, b2Joint*> topJoints;
    b2Body* groundBody = nullptr;
    b2Body* floorBody = nullptr;
    bool windActive = false;
    ph::Vector<float> windDirection{0.0f, 0.0f};
    float windSpeed = 1.0f;
    float windStrength = 0.0f;
    float windFrequency = 0.0f;
    float windTime = 0.0f;

private:
    typedef wf::InvocationImplArg<PhysCloth, ph::Vector<float>> TrackingHandler;

    void releaseMouseJoint();
    void stopTracking();

    // The handlers handed to the application's mouse tracking, kept to cut them off.
    ph::Pointer<TrackingHandler> trackMoved;
    ph::Pointer<TrackingHandler> trackEnded;
};

// Registers the Lua class "PhysCloth" (base "Element", which must be registered already).
bool bindPhysCloth(lua_State* L);

}  // namespace gf
