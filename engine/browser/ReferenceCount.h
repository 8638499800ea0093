#pragma once
// The reference count of the objects that cross between the engine and its
// clients through tables (requests, fetchers, record sets). Slot 0 adds a
// reference and slot 1 drops one; the last release of an object made on the
// local heap destroys and frees it.
//
// Objects made through makeLocal and freed through releaseLocal name this
// class a friend, so that their constructors and destructors stay private.

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

#include "engine/browser/LocalMemory.h"

namespace qvr {

class ReferenceCount {
public:
    explicit ReferenceCount(int32_t initial = 1) : count_(initial) {}

    // The new count.
    int32_t add() { return ++count_; }
    int32_t drop() { return --count_; }
    int32_t count() const { return count_.load(); }

    // Makes an object on the local heap (memAlloc); nullptr without memory.
    template <class Object, class... Args>
    static Object* makeLocal(Args&&... args) {
        void* block = memAlloc(sizeof(Object));
        return block ? new (block) Object(std::forward<Args>(args)...) : nullptr;
    }

    // Drops one of the references `references` counts for an object made with
    // makeLocal; the last one destroys and frees the object. The count left.
    template <class Object>
    static int32_t releaseLocal(Object* object, ReferenceCount& references) {
        const int32_t left = references.drop();
        if (left == 0) {
            object->~Object();
            memFree(object);
        }
        return left;
    }

private:
    std::atomic<int32_t> count_;
};

}  // namespace qvr
