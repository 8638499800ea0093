#pragma once
// An allocator over the engine's local heap (memAlloc, memFree), so that the
// engine's internal lists can be std::vector and still run short of memory
// where the engine's own allocations do (tests make them fail through
// setAllocationFailureHook). A failed allocation throws std::bad_alloc; the
// list's owner catches it and answers with its "no memory" result.

#include <cstddef>
#include <new>
#include <vector>

#include "engine/browser/LocalMemory.h"

namespace qvr {

template <class T>
struct LocalAllocator {
    using value_type = T;

    LocalAllocator() = default;
    template <class U>
    LocalAllocator(const LocalAllocator<U>&) {}

    T* allocate(size_t count) {
        void* block = memAllocZeroed(count, sizeof(T));
        if (!block) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { memFree(block); }

    template <class U>
    bool operator==(const LocalAllocator<U>&) const {
        return true;
    }
};

// A list on the local heap.
template <class T>
using LocalVector = std::vector<T, LocalAllocator<T>>;

}  // namespace qvr
