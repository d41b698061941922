#pragma once
// wf::Element: the placeable scene node. A composite object with a position, a scale, a hot
// spot (the pivot of scaling and rotation), an angle, two opacity factors and an optional link
// element that replaces the parent as its transform reference; also the input-handler base of
// the scene (wf::Responder).
//
// A local point p lands at R(angle) * S(scale) * (p - hotSpot) + position in the reference's
// coordinates. Both transforms are rebuilt at most once per frame (the frame stamp), and only
// when the element's own placement or its reference's world transform changed.
//
// The link is weak: when the linked element is destroyed the link counts as none. Links that
// form a cycle (an element linked to itself, to a partner linked back, or to one of its own
// descendants) are cut where the cycle closes: the element there uses the world transform its
// reference had before.
//
// wf::hitTest finds the topmost element under a point, in the reverse of the drawing order.

#include "framework/app/Responder.h"
#include "framework/scene/CompositeObject.h"
#include "framework/scene/WeakPointer.h"
#include "platform/AffineTransform.h"
#include "platform/Vector.h"

#include <cstdint>

namespace wf {

class Element : public CompositeObject, public Responder {
public:
    enum : std::uint32_t {
        IgnoresMouse = 1,
        IgnoresParentOpacity = 2,
    };

    Element() { elementNode = true; }
    ~Element() override;

    bool updateTransform(int frameStamp) override;

    // A plain element is never hit itself.
    virtual bool testPoint(ph::Vector<float> point) const;
    virtual void positionChanged(const ph::Vector<float>& old);
    virtual void opacityChanged(float old);
    virtual void scaleChanged(const ph::Vector<float>& old);
    virtual void hotSpotChanged(const ph::Vector<float>& old);
    virtual void angleChanged(float old);

    void setPosition(const ph::Vector<float>& p);
    const ph::Vector<float>& getPosition() const { return position; }
    void SetX(float x) { setPosition(ph::Vector<float>(x, position.y)); }
    void SetY(float y) { setPosition(ph::Vector<float>(position.x, y)); }
    void SetXY(float x, float y) { setPosition(ph::Vector<float>(x, y)); }
    float GetX() const { return position.x; }
    float GetY() const { return position.y; }

    void setScale(const ph::Vector<float>& s);
    const ph::Vector<float>& getScale() const { return scale; }
    void SetScale(float s) { setScale(ph::Vector<float>(s, s)); }
    void SetScaleX(float x) { setScale(ph::Vector<float>(x, scale.y)); }
    void SetScaleY(float y) { setScale(ph::Vector<float>(scale.x, y)); }
    void SetScaleXY(float x, float y) { setScale(ph::Vector<float>(x, y)); }
    // The larger of the two axes.
    float GetScale() const { return scale.x > scale.y ? scale.x : scale.y; }
    float GetScaleX() const { return scale.x; }
    float GetScaleY() const { return scale.y; }

    void setCenter(const ph::Vector<float>& c);
    const ph::Vector<float>& getCenter() const { return hotSpot; }
    void SetHotSpot(float x, float y) { setCenter(ph::Vector<float>(x, y)); }

    void SetAngle(float radians);
    float GetAngle() const { return angle; }

    // Clamped to [0, 1].
    void SetOpacity(float value);
    float GetOpacity() const { return opacity; }
    void SetTransparency(float value);
    float GetTransparency() const { return transparency; }

    void SetIgnoresMouse(bool on);
    bool GetIgnoresMouse() const { return (elementFlags & IgnoresMouse) != 0; }
    void SetIgnoresParentOpacity(bool on);
    bool GetIgnoresParentOpacity() const { return (elementFlags & IgnoresParentOpacity) != 0; }

    // The transform reference instead of the parent; null removes the link. Takes effect at
    // the element's next recomputation.
    void LinkTo(Element* target);
    // Links and re-expresses the element's own placement against the target, without
    // notifications. Null does nothing.
    void linkWithoutOffset(Element* target);
    // The linked element, or null (also once it has been destroyed).
    Element* getLink() const { return link.get(); }

    // opacity * transparency, times the parent element's effective opacity unless
    // IgnoresParentOpacity is set.
    float getEffectiveOpacity() const;

    const ph::AffineTransform& getLocalTransform() const { return localTransform; }
    const ph::AffineTransform& getWorldTransform() const { return worldTransform; }

    ph::AffineTransform localTransform;
    ph::AffineTransform worldTransform;
    std::int32_t transformStamp = 0;
    std::uint32_t elementFlags = 0;
    ph::Vector<float> position{0.0f, 0.0f};
    ph::Vector<float> scale{1.0f, 1.0f};
    ph::Vector<float> hotSpot{0.0f, 0.0f};
    float angle = 0.0f;
    float opacity = 1.0f;
    float transparency = 1.0f;

private:
    Element* transformReference() const;

    WeakPointer<Element> link;
    // Set while updateTransform runs, to cut link cycles.
    bool transformInProgress = false;
};

// The hit test's question about one element; screens derive their own.
class ElementHitTestPredicate {
public:
    explicit ElementHitTestPredicate(const ph::Vector<float>& point) : point(point) {}
    virtual ~ElementHitTestPredicate() = default;

    // False for elements that ignore the mouse, else the element's own point test.
    virtual bool operator()(Element* element);

    ph::Vector<float> point;
};

// The object as an element, or null.
inline Element* asElement(Object* object)
{
    return object && object->elementNode ? static_cast<Element*>(object) : nullptr;
}
inline const Element* asElement(const Object* object)
{
    return object && object->elementNode ? static_cast<const Element*>(object) : nullptr;
}

// The topmost element of root's subtree (root included) for which the predicate holds.
Element* hitTest(Object* root, ElementHitTestPredicate& predicate);

}  // namespace wf
