/*
 * Swaps the application's cursor for a named one and later gives the saved one back; a null saved
 * cursor means there is nothing to restore.
 */
#include "framework/gui/HoverCursor.h"

#include "framework/app/Application.h"
#include "framework/app/Cursor.h"

namespace wf {

void applyHoverCursor(const ph::string& name, ph::Pointer<Cursor>& saved)
{
    if (name.empty() || !application)
        return;
    Cursor* named = application->getCursorByName(name);
    if (!named)
        return;
    // Must come before the switch, after which the application reports the named cursor.
    saved = application->getCursor();
    application->setCursor(named);
}

void restoreHoverCursor(ph::Pointer<Cursor>& saved)
{
    if (!saved)
        return;
    if (application)
        application->setCursor(saved.get());
    saved = nullptr;
}

}  // namespace wf
