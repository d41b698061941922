// Reference counting shared by every object of the Direct3D 8 layer.
#pragma once

#include "compat/d3d8/d3d8.h"

namespace compat::d3d8 {

// Implements the IUnknown part of interface I: the count starts at 1 (the creator's
// reference) and the object deletes itself when it reaches 0. Objects are used from the
// window's thread only, so the count is not atomic.
template <class I>
class ComObject : public I {
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;
    virtual ~ComObject() = default;

    HRESULT QueryInterface(REFIID, void** ppvObject) override {
        if (ppvObject) *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    ULONG references() const { return references_; }

private:
    ULONG references_ = 1;
};

// Holds one reference to a COM object; used for the objects a device keeps bound.
template <class T>
class ComRef {
public:
    ComRef() = default;
    explicit ComRef(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    ComRef(const ComRef& o) : ComRef(o.p_) {}
    ComRef& operator=(const ComRef& o) {
        reset(o.p_);
        return *this;
    }
    ~ComRef() { reset(nullptr); }

    void reset(T* p) {
        if (p) p->AddRef();
        if (p_) p_->Release();
        p_ = p;
    }
    // Takes over a reference the caller already holds.
    void adopt(T* p) {
        if (p_) p_->Release();
        p_ = p;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

}  // namespace compat::d3d8
