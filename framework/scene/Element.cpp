/*
 * Holds an element's placement and opacity, derives its transforms from them and finds the element
 * under a point. Setters store a changed value and then call a hook; the placement hooks mark the
 * transform dirty, and updateTransform() later rebuilds it after bringing its reference up to
 * date. Opacity is multiplied up the parents on request. The hit test walks the sorted child lists
 * front to back, with the element itself between its front and back children.
 */
#include "framework/scene/Element.h"

#include "render/RenderClipper.h"

#include <cmath>

namespace wf {

Element::~Element() = default;

bool Element::testPoint(ph::Vector<float>) const
{
    return false;
}

void Element::positionChanged(const ph::Vector<float>&)
{
    // Setting the mark defers the work, so several changes in one frame cost one rebuild. An
    // override has to call this or set the mark itself, or the move stays unseen.
    transformDirty = true;
}

// Opacity is no part of the transform, so nothing is marked here.
void Element::opacityChanged(float) {}

void Element::scaleChanged(const ph::Vector<float>&)
{
    transformDirty = true;
}

void Element::hotSpotChanged(const ph::Vector<float>&)
{
    transformDirty = true;
}

void Element::angleChanged(float)
{
    transformDirty = true;
}

void Element::setPosition(const ph::Vector<float>& p)
{
    if (p.x == position.x && p.y == position.y)
        return;
    const ph::Vector<float> old = position;
    position = p;
    // The hook runs after the store: it finds the new value in the member and the old one in its
    // argument.
    positionChanged(old);
}

void Element::setScale(const ph::Vector<float>& s)
{
    if (s.x == scale.x && s.y == scale.y)
        return;
    const ph::Vector<float> old = scale;
    scale = s;
    scaleChanged(old);
}

void Element::setCenter(const ph::Vector<float>& c)
{
    if (c.x == hotSpot.x && c.y == hotSpot.y)
        return;
    const ph::Vector<float> old = hotSpot;
    hotSpot = c;
    hotSpotChanged(old);
}

void Element::SetAngle(float radians)
{
    if (radians == angle)
        return;
    const float old = angle;
    angle = radians;
    angleChanged(old);
}

namespace {

float clampUnit(float v)
{
    if (v < 0.0f)
        return 0.0f;
    if (v > 1.0f)
        return 1.0f;
    return v;  // NaN stays NaN: it compares false everywhere and draws nothing
}

}  // namespace

void Element::SetOpacity(float value)
{
    const float v = clampUnit(value);
    // Compared after clamping, so setting 3 on an element already at 1 notifies nobody.
    if (v == opacity)
        return;
    const float old = opacity;
    opacity = v;
    opacityChanged(old);
}

void Element::SetTransparency(float value)
{
    // Unlike SetOpacity(), this calls no hook.
    transparency = clampUnit(value);
}

void Element::SetIgnoresMouse(bool on)
{
    if (on)
        elementFlags |= IgnoresMouse;
    else
        elementFlags &= ~static_cast<std::uint32_t>(IgnoresMouse);
}

void Element::SetIgnoresParentOpacity(bool on)
{
    if (on)
        elementFlags |= IgnoresParentOpacity;
    else
        elementFlags &= ~static_cast<std::uint32_t>(IgnoresParentOpacity);
}

void Element::LinkTo(Element* target)
{
    link = target;
}

void Element::linkWithoutOffset(Element* target)
{
    if (!target)
        return;
    link = target;
    // Undoes the placement of an unrotated, unscaled target: with own x 30, target x 10 and target
    // hot spot 5 the result is 25, and 25 - 5 + 10 gives 30 again.
    position.x = target->hotSpot.x + (position.x - target->position.x);
    position.y = target->hotSpot.y + (position.y - target->position.y);
    angle -= target->angle;
    // Both scale factors of the target must be nonzero here.
    scale.x /= target->scale.x;
    scale.y /= target->scale.y;
}

Element* Element::transformReference() const
{
    Element* linked = link.get();
    // An element linked to itself falls back to its parent.
    if (linked && linked != this)
        return linked;
    return asElement(parent);
}

bool Element::updateTransform(int frameStamp)
{
    if (transformStamp == frameStamp)
        return false;
    // Reached again through a cycle of links: the element keeps its previous world transform
    // for whoever closed the cycle.
    if (transformInProgress)
        return false;
    transformInProgress = true;

    Element* reference = transformReference();
    bool referenceChanged = false;
    if (reference) {
        reference->updateTransform(frameStamp);
        // The stamp is compared because the call above also returns false when another element had
        // the reference rebuilt earlier in this frame.
        referenceChanged = reference->transformStamp == frameStamp;
    }

    // The order matters: the hot spot has to be at the origin before scaling and turning. With hot
    // spot 5, scale 2, no angle and position 100, a local x of 8 goes to 3, then 6, then 106.
    if (transformDirty) {
        ph::AffineTransform t;
        if (hotSpot.x != 0.0f || hotSpot.y != 0.0f)
            t.translate(-hotSpot.x, -hotSpot.y);
        if (scale.x != 1.0f || scale.y != 1.0f)
            t.scale(scale.x, scale.y);
        if (angle != 0.0f)
            t.rotate(angle);
        if (position.x != 0.0f || position.y != 0.0f)
            t.translate(position.x, position.y);
        localTransform = t;
    } else if (!referenceChanged) {
        // Any stamp other than the current one tells dependents that nothing changed: in frame 7
        // this leaves 6, and their comparison fails.
        transformStamp = frameStamp - 1;
        transformInProgress = false;
        return false;
    }

    // When just the reference moved, the stored local transform is reused and only the
    // concatenation is done again.
    worldTransform = localTransform;
    if (reference)
        worldTransform.concat(reference->worldTransform);
    transformDirty = false;
    transformStamp = frameStamp;
    transformInProgress = false;
    return true;
}

float Element::getEffectiveOpacity() const
{
    float e = opacity * transparency;
    // Opacity follows the parent even when a link replaces it for the transform. An opacity of 0.5
    // under a parent at 0.5 gives 0.25; a parent that is not an element ends the chain.
    if (!(elementFlags & IgnoresParentOpacity) && parent) {
        if (const Element* p = asElement(parent))
            e *= p->getEffectiveOpacity();
    }
    return e;
}

bool ElementHitTestPredicate::operator()(Element* element)
{
    if (!element || element->GetIgnoresMouse())
        return false;
    return element->testPoint(point);
}

namespace {

// False when the node clips its subtree and the point lies outside the clip rectangle.
bool insideClip(const Object* node, const ph::Vector<float>& point)
{
    // The cast result, null included, is kept on the node, so each node pays for it once; whether
    // it clips right now is still asked every time.
    if (!node->clipperKnown) {
        node->clipperNode = dynamic_cast<const pr::RenderClipper*>(node);
        node->clipperKnown = true;
    }
    const pr::RenderClipper* clipper = node->clipperNode;
    if (!clipper || !clipper->isClipping())
        return true;
    // Whole units, truncated toward zero; the edges count as inside.
    const double x = std::trunc(static_cast<double>(point.x));
    const double y = std::trunc(static_cast<double>(point.y));
    const ph::Rect_t<int> clip = clipper->clippingRect();
    // Taken as doubles, so that origin plus size cannot overflow an int.
    const double left = clip.origin.x, top = clip.origin.y;
    const double right = left + clip.size.x, bottom = top + clip.size.y;
    // For a clip from 0 with width 10, x = 10.9 truncates to 10 and is inside, 11 is outside, and
    // -0.7 counts as 0.
    return x >= left && x <= right && y >= top && y <= bottom;
}

// A child: an element without children (most of a scene) is tested here, without a walk of
// its empty list.
Element* hitChild(Object* child, ElementHitTestPredicate& predicate)
{
    Element* element = asElement(child);
    if (!element || !element->children.empty() || element->needsSort)
        return hitTest(child, predicate);
    // Must give the same answer as hitTest() for an empty list: the clip first, then the element's
    // own test.
    return insideClip(element, predicate.point) && predicate(element) ? element : nullptr;
}

}  // namespace

Element* hitTest(Object* root, ElementHitTestPredicate& predicate)
{
    if (!root)
        return nullptr;
    CompositeObject* composite = root->asCompositeObject();
    if (!composite)
        return nullptr;
    // The walk relies on highest order first; unsorted, the first loop could stop at a negative
    // order with front children still behind it.
    if (composite->needsSort) {
        composite->compactChildren();
        composite->sortChildren();
    }
    if (!insideClip(root, predicate.point))
        return nullptr;

    std::vector<ph::Pointer<Object>>& children = composite->children;
    // Shared by both loops, so the second resumes at the child that stopped the first. Orders 2, 0
    // and -1 are tested as 2, 0, root, -1.
    std::size_t i = 0;
    for (; i < children.size(); ++i) {
        prefetchNode(children, i + kPrefetchAhead);
        Object* child = children[i].get();
        if (!child)
            continue;
        if (child->order < 0)
            break;
        // A hidden child takes its whole subtree out of the test; the visible flag of root itself
        // is not consulted.
        if (child->visible) {
            if (Element* hit = hitChild(child, predicate))
                return hit;
        }
    }

    if (Element* self = asElement(root)) {
        if (predicate(self))
            return self;
    }

    for (; i < children.size(); ++i) {
        prefetchNode(children, i + kPrefetchAhead);
        Object* child = children[i].get();
        if (child && child->visible) {
            if (Element* hit = hitChild(child, predicate))
                return hit;
        }
    }
    return nullptr;
}

}  // namespace wf
