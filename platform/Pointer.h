#pragma once
// ph::Pointer<T>: a strong reference to a RefCounter-derived object.
//
// Built from a raw pointer it either retains the object (the object already has an owner) or
// adopts the creator's reference of a freshly made object (count 1), and the two forms are
// spelled differently so that the choice is visible at the call site:
//
//     ph::Pointer<Stream> s = ph::adopt(fs.openRead(path));   // takes over the new reference
//     ph::Pointer<Object> c = ph::retain(child);              // adds a reference
//
// The explicit one-argument constructor retains (it is what the script binding uses for its
// holders); assignment from a raw pointer retains too.

#include "platform/RefCounter.h"

#include <cstddef>
#include <functional>
#include <utility>

namespace ph {

struct RetainRefTag { explicit RetainRefTag() = default; };
struct AdoptRefTag { explicit AdoptRefTag() = default; };
inline constexpr RetainRefTag retainRef{};
inline constexpr AdoptRefTag adoptRef{};

template <class T>
class Pointer {
public:
    using element_type = T;

    Pointer() noexcept = default;
    Pointer(std::nullptr_t) noexcept {}

    // Retaining form.
    explicit Pointer(T* object) noexcept : ptr(object) { retainIfAny(ptr); }
    Pointer(T* object, RetainRefTag) noexcept : ptr(object) { retainIfAny(ptr); }
    // Adopting form: no AddRef; the pointer now owns the reference the caller had.
    Pointer(T* object, AdoptRefTag) noexcept : ptr(object) {}

    static Pointer retain(T* object) noexcept { return Pointer(object, retainRef); }
    static Pointer adopt(T* object) noexcept { return Pointer(object, adoptRef); }

    Pointer(const Pointer& other) noexcept : ptr(other.ptr) { retainIfAny(ptr); }
    template <class U>
    Pointer(const Pointer<U>& other) noexcept : ptr(other.get()) { retainIfAny(ptr); }
    Pointer(Pointer&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
    template <class U>
    Pointer(Pointer<U>&& other) noexcept : ptr(other.detach()) {}

    ~Pointer()
    {
        if (ptr)
            ptr->Release();
        ptr = nullptr;
    }

    // Retains the new object before releasing the old one, so self-assignment and assigning an
    // object that only the old pointee kept alive are safe.
    Pointer& operator=(T* object) noexcept
    {
        retainIfAny(object);
        T* old = ptr;
        ptr = object;
        if (old)
            old->Release();
        return *this;
    }
    Pointer& operator=(const Pointer& other) noexcept { return *this = other.ptr; }
    template <class U>
    Pointer& operator=(const Pointer<U>& other) noexcept { return *this = other.get(); }
    Pointer& operator=(Pointer&& other) noexcept
    {
        if (this != &other) {
            T* old = ptr;
            ptr = other.ptr;
            other.ptr = nullptr;
            if (old)
                old->Release();
        }
        return *this;
    }
    Pointer& operator=(std::nullptr_t) noexcept
    {
        reset();
        return *this;
    }

    void reset() noexcept
    {
        T* old = ptr;
        ptr = nullptr;
        if (old)
            old->Release();
    }

    // Gives up ownership without releasing: the caller now holds the reference.
    T* detach() noexcept
    {
        T* p = ptr;
        ptr = nullptr;
        return p;
    }

    T* get() const noexcept { return ptr; }
    T* operator->() const noexcept { return ptr; }
    T& operator*() const noexcept { return *ptr; }
    explicit operator bool() const noexcept { return ptr != nullptr; }
    bool isNull() const noexcept { return ptr == nullptr; }

    void swap(Pointer& other) noexcept { std::swap(ptr, other.ptr); }

private:
    static void retainIfAny(T* object) noexcept
    {
        if (object)
            object->AddRef();
    }

    T* ptr = nullptr;
};

template <class T>
inline Pointer<T> retain(T* object) noexcept { return Pointer<T>(object, retainRef); }
template <class T>
inline Pointer<T> adopt(T* object) noexcept { return Pointer<T>(object, adoptRef); }

// For the script binding's holder type.
template <class T>
inline T* get_pointer(const Pointer<T>& p) noexcept { return p.get(); }

template <class T, class U>
inline bool operator==(const Pointer<T>& a, const Pointer<U>& b) noexcept { return a.get() == b.get(); }
template <class T, class U>
inline bool operator!=(const Pointer<T>& a, const Pointer<U>& b) noexcept { return a.get() != b.get(); }
template <class T, class U>
inline bool operator==(const Pointer<T>& a, U* b) noexcept { return a.get() == b; }
template <class T, class U>
inline bool operator!=(const Pointer<T>& a, U* b) noexcept { return a.get() != b; }
template <class T>
inline bool operator==(const Pointer<T>& a, std::nullptr_t) noexcept { return !a; }
template <class T>
inline bool operator!=(const Pointer<T>& a, std::nullptr_t) noexcept { return static_cast<bool>(a); }
template <class T, class U>
inline bool operator<(const Pointer<T>& a, const Pointer<U>& b) noexcept
{
    return std::less<const void*>()(a.get(), b.get());
}

}  // namespace ph

namespace std {
template <class T>
struct hash<ph::Pointer<T>> {
    size_t operator()(const ph::Pointer<T>& p) const noexcept { return hash<T*>()(p.get()); }
};
}  // namespace std
