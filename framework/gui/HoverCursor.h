#pragma once
// The hover cursor of GUI elements and controls: a cursor chosen by name that shows while the
// mouse is over the widget. The name is looked up on the running application (the game's
// application keeps the registry); the cursor that was current at entry is given back at exit.

#include "platform/Pointer.h"
#include "platform/String.h"

namespace wf {

class Cursor;

// When the name is registered: saved takes the application's current cursor (empty when there
// is none) and the named cursor becomes current. An empty or unknown name changes nothing.
void applyHoverCursor(const ph::string& name, ph::Pointer<Cursor>& saved);
// When a cursor was saved: makes it current again and empties saved.
void restoreHoverCursor(ph::Pointer<Cursor>& saved);

}  // namespace wf
