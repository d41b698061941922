#include "framework/app/Cursor.h"

namespace wf {

Cursor::Cursor() : handle(LoadCursorA(nullptr, IDC_ARROW))
{
}

Cursor::~Cursor() = default;

void Cursor::draw(int displayMode, const Cursor* cursor, float x, float y)
{
    if (!cursor || !cursor->image)
        return;
    if (displayMode == 1) {
        cursor->image->renderEx(x, y, cursor->angle, 1.0f, 1.0f);
    } else if (displayMode == 4 && (cursor->cursorFlags & OverlayInMode4)) {
        // Below and to the right of the system arrow's tip.
        cursor->image->renderEx(x + 20.0f, y + 15.0f, cursor->angle, 0.7f, 0.7f);
    }
}

}  // namespace wf
