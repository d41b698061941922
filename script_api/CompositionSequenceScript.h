#pragma once
// Script registration of the class "CompositionSequence" (bases "CompositionElement" and
// "RenderClipper", no constructor) and of the factory CreateCompositionSequence.

struct lua_State;

namespace wf {

class CompositionSequence;

void bindCompositionSequence(lua_State* L);

// A new sequence, handed to the current autorelease pool.
CompositionSequence* CreateCompositionSequence();

}  // namespace wf
