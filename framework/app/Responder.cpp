/*
 * Lets a link notice that its responder is gone: the responder and the links to it share one
 * token, which the destructor marks as dead, so a link then reads as null although its raw pointer
 * is unchanged.
 */
#include "framework/app/Responder.h"

namespace wf {

ResponderLink& ResponderLink::operator=(Responder* responder)
{
    target = responder;
    if (!responder) {
        token.reset();
        return *this;
    }
    // One token serves all links to this responder, so a single write in the destructor reaches
    // them all.
    if (!responder->responderToken)
        responder->responderToken = ph::adopt(new LifeToken);
    token = responder->responderToken;
    return *this;
}

Responder::~Responder()
{
    if (responderToken)
        responderToken->alive = false;
}

bool Responder::mouseDown(const InputEvent&) { return false; }
bool Responder::mouseUp(const InputEvent&) { return false; }
bool Responder::rightMouseDown(const InputEvent&) { return false; }
bool Responder::rightMouseUp(const InputEvent&) { return false; }
bool Responder::mouseMoved(const InputEvent&) { return false; }
bool Responder::mouseEntered(const InputEvent&) { return false; }
bool Responder::mouseExited(const InputEvent&) { return false; }
bool Responder::scrollWheel(const InputEvent&) { return false; }
bool Responder::keyDown(const InputEvent&) { return false; }
bool Responder::keyUp(const InputEvent&) { return false; }
bool Responder::acceptsFirstResponder() { return false; }
bool Responder::becomeFirstResponder() { return true; }
bool Responder::resignFirstResponder() { return true; }

}  // namespace wf
