#pragma once
// An allocator over the engine's local heap (memAlloc, memFree), so that the
// engine's internal lists can be std::vector and still run short of memory
// where the engine's own allocations do (tests make them fail through
// setAllocationFailureHook). A failed allocation throws std::bad_alloc; the
// list's owner catches it and answers with its "no memory" result. Beside it,
// a scope-owned block of the local heap, for byte buffers that are filled with
// memcpy (a vector with this allocator constructs its elements one by one).

#include <cstddef>
#include <cstdint>
#include <memory>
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
        void* block = count > SIZE_MAX / sizeof(T) ? nullptr : memAlloc(count * sizeof(T));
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

// A block from memAlloc, freed with memFree when its holder goes.
struct LocalFree {
    void operator()(void* block) const { memFree(block); }
};
template <class T>
using LocalBlock = std::unique_ptr<T, LocalFree>;

}  // namespace qvr
