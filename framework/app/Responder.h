#pragma once
// wf::Responder: the input-handler base of every element and of the application.
//
// Each handler gets the event and returns true when it handled it; an unhandled event goes on
// to nextResponder (the application walks the chain). The defaults handle nothing.
//
// nextResponder does not own the next responder, and nothing tells a responder when the one it
// points at goes (a screen's sprite moved under another parent outlives its popped screen): the
// link reads as null once its target is destroyed, so a chain never leads into freed memory.

#include "framework/scene/WeakPointer.h"
#include "platform/Pointer.h"

namespace wf {

class InputEvent;
class Responder;

// A non-owning link to a responder that reads as null once the responder is gone.
class ResponderLink {
public:
    ResponderLink() = default;
    ResponderLink(Responder* responder) { *this = responder; }
    ResponderLink& operator=(Responder* responder);

    Responder* get() const { return token && token->alive ? target : nullptr; }
    operator Responder*() const { return get(); }
    Responder* operator->() const { return get(); }

private:
    Responder* target = nullptr;
    ph::Pointer<LifeToken> token;
};

class Responder {
public:
    Responder() = default;
    // A copy is another responder: it has its own links to it, none of the original's.
    Responder(const Responder& other) : nextResponder(other.nextResponder) {}
    Responder& operator=(const Responder& other)
    {
        nextResponder = other.nextResponder;
        return *this;
    }
    virtual ~Responder();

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

    // Not owning; null ends the chain, and so does a next responder that has been destroyed.
    ResponderLink nextResponder;

private:
    friend class ResponderLink;
    // Shared with the links to this responder; cleared when it dies. Made on the first link.
    mutable ph::Pointer<LifeToken> responderToken;
};

}  // namespace wf
