#pragma once
// wf::Responder: the input-handler base of every element and of the application.
//
// Each handler gets the event and returns true when it handled it; an unhandled event goes on
// to nextResponder (the application walks the chain). The defaults handle nothing.

namespace wf {

class InputEvent;

class Responder {
public:
    Responder() = default;
    virtual ~Responder() = default;

    virtual bool mouseDown(const InputEvent& event);
    virtual bool mouseUp(const InputEvent& event);
    virtual bool rightMouseDown(const InputEvent& event);
    virtual bool rightMouseUp(const InputEvent& event);
    // A move over the element that was already under the mouse.
    virtual bool mouseMoved(const InputEvent& event);
    // The element became, or stopped being, the one under the mouse; the result is ignored.
    virtual bool mouseEntered(const InputEvent& event);
    virtual bool mouseExited(const InputEvent& event);
    virtual bool scrollWheel(const InputEvent& event);
    virtual bool keyDown(const InputEvent& event);
    virtual bool keyUp(const InputEvent& event);

    virtual bool acceptsFirstResponder();
    // Nothing asks these yet; a responder agrees by default.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();

    // Not owning; null ends the chain.
    Responder* nextResponder = nullptr;
};

}  // namespace wf
