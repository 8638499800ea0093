#pragma once
// A scope-owned reference to one of the engine's reference-counted objects:
// record sets (AddRef and Release members) and the objects that carry their
// counting in a table (fetchers, requests, content streams: slots addRef and
// release). Inside the engine it stands where a reference would otherwise be
// counted by hand; the tables themselves stay what crosses the library.
//
// Constructing or copying from an object adds a reference; `adopt` takes over
// one the caller already holds (a fresh object, a reference handed over);
// destruction, `reset` and assignment drop the one held. It reads as the
// plain pointer where one is passed on; a plain pointer never becomes a
// reference without saying which of the two (construct or adopt) is meant. A type counted some
// other way gives its two calls through a specialisation of ReferenceCalls.
//
// Threads: a CountedReference is one owner's, like the pointer it replaces;
// the count it works on is as thread-safe as the object's own calls.

#include <utility>

namespace qvr {

template <class Object>
struct ReferenceCalls {
    static void acquire(Object* object) {
        if constexpr (requires { object->AddRef(); }) {
            object->AddRef();
        } else {
            object->table->addRef(object);
        }
    }
    static void release(Object* object) {
        if constexpr (requires { object->Release(); }) {
            object->Release();
        } else {
            object->table->release(object);
        }
    }
};

template <class Object>
class CountedReference {
public:
    CountedReference() = default;
    // Adds a reference on `object` (none for nullptr).
    explicit CountedReference(Object* object) : object_(object) {
        if (object_) {
            ReferenceCalls<Object>::acquire(object_);
        }
    }
    // Takes over a reference the caller holds on `object`.
    static CountedReference adopt(Object* object) {
        CountedReference held;
        held.object_ = object;
        return held;
    }

    CountedReference(const CountedReference& other) : CountedReference(other.object_) {}
    CountedReference(CountedReference&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    CountedReference& operator=(CountedReference other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~CountedReference() { reset(); }

    Object* get() const { return object_; }
    Object* operator->() const { return object_; }
    // Reads as the plain pointer, for the calls that take one (without a
    // reference of their own).
    operator Object*() const { return object_; }

    // Drops the reference held.
    void reset() {
        if (Object* object = std::exchange(object_, nullptr)) {
            ReferenceCalls<Object>::release(object);
        }
    }
    // Holds a reference on `object` instead (adding one; nothing when it is
    // the object already held).
    void reset(Object* object) {
        if (object != object_) {
            *this = CountedReference(object);
        }
    }
    // Gives up the reference without dropping it: the caller owns it now.
    [[nodiscard]] Object* detach() { return std::exchange(object_, nullptr); }

private:
    Object* object_ = nullptr;
};

}  // namespace qvr
