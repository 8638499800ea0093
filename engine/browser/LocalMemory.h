#pragma once
// The engine's allocation wrappers over the process's local heap. Every block
// remembers its size, so a resize can zero-fill the part it adds.

#include <cstddef>
#include <functional>

namespace qvr {

// Allocates `size` bytes, not zeroed; nullptr on failure.
void* memAlloc(size_t size);
// Allocates count x size bytes, zeroed; nullptr on failure or overflow.
void* memAllocZeroed(size_t count, size_t size);
// Resizes a block (nullptr: allocates one); the added part is zero-filled.
// On failure traces "failed %08lx size = %d\n" with the error code and the old
// size and gives nullptr; the old block stays valid.
void* memResize(void* block, size_t size);
void memFree(void* block);
// The size a block was allocated with; 0 for nullptr.
size_t memSize(const void* block);

// Tests: a predicate asked before every allocation and growing resize with the
// requested size; when it answers true the request fails. Empty: none.
void setAllocationFailureHook(std::function<bool(size_t)> hook);

}  // namespace qvr
