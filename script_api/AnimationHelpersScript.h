#pragma once
// Script registration of the element animation shortcuts (moveElementTo, angleElementTo,
// opacityElementTo, scaleElementTo) and of getElementWorldPosition.
//
// Each shortcut attaches a new animator to the element with a key at time 0 (the start value)
// and one at the duration (the target) on each track it drives, plays it and returns it as a
// plain pointer: the element's child list holds its only reference, and when the run ends it
// stays attached, paused. A zero duration or a missing element gives nil and creates nothing.

#include "platform/Vector.h"

struct lua_State;

namespace wf {

class Animator;
class Element;

void bindAnimationHelpers(lua_State* L);

Animator* moveElementTo(Element* e, float duration, float x, float y);
Animator* angleElementTo(Element* e, float duration, float angle);
Animator* opacityElementTo(Element* e, float duration, float from, float to);
Animator* opacityElementTo(Element* e, float duration, float to);
// Scaling drives the separate x and y tracks.
Animator* scaleElementTo(Element* e, float duration, float fromX, float fromY, float toX, float toY);
Animator* scaleElementTo(Element* e, float duration, float toX, float toY);

// Where the element's hot spot was drawn on the screen in the last render pass.
ph::Vector<float> getElementWorldPosition(const Element& e);

}  // namespace wf
