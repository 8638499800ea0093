/*
 * Wraps malloc, realloc and free so that each block carries its requested size just in front of
 * the pointer handed out. Callers see only the address past that prefix and base() steps back to
 * the real start, so a block from here must be released through memFree, not plain free. A
 * mutex-guarded hook can make requests fail as if memory had run out.
 */
#include "engine/browser/LocalMemory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/support/TraceLog.h"
#include "platform/Error.h"

namespace qvr {

namespace {

// Every block carries its size in front of it; 16 bytes keep the alignment.
constexpr size_t kPrefix = 16;

std::mutex hookLock;
std::function<bool(size_t)> failureHook;

// The hook runs while hookLock is held, so it must not allocate through memAlloc or set a new
// hook: std::mutex cannot be locked twice by one thread.
bool injectedFailure(size_t size) {
    std::lock_guard lock(hookLock);
    return failureHook && failureHook(size);
}

unsigned char* base(const void* block) { return static_cast<unsigned char*>(const_cast<void*>(block)) - kPrefix; }

}  // namespace

void setAllocationFailureHook(std::function<bool(size_t)> hook) {
    std::lock_guard lock(hookLock);
    failureHook = std::move(hook);
}

void* memAlloc(size_t size) {
    // Without this bound size + kPrefix could wrap round to a few bytes, and malloc would return a
    // block far too small.
    if (size > SIZE_MAX - kPrefix || injectedFailure(size)) {
        plat::setLastError(plat::kErrNotEnoughMemory);
        return nullptr;
    }
    auto* p = static_cast<unsigned char*>(std::malloc(size + kPrefix));
    if (!p) {
        plat::setLastError(plat::kErrNotEnoughMemory);
        return nullptr;
    }
    std::memcpy(p, &size, sizeof size);
    return p + kPrefix;
}

void* memAllocZeroed(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) {
        plat::setLastError(plat::kErrNotEnoughMemory);
        return nullptr;
    }
    void* block = memAlloc(count * size);
    if (block)
        std::memset(block, 0, count * size);
    return block;
}

size_t memSize(const void* block) {
    if (!block)
        return 0;
    size_t size;
    std::memcpy(&size, base(block), sizeof size);
    return size;
}

void* memResize(void* block, size_t size) {
    if (!block) {
        void* fresh = memAlloc(size);
        if (fresh)
            std::memset(fresh, 0, size);
        return fresh;
    }
    const size_t old = memSize(block);
    void* grown = nullptr;
    if (size <= SIZE_MAX - kPrefix && !(size > old && injectedFailure(size)))
        grown = std::realloc(base(block), size + kPrefix);
    if (!grown) {
        plat::setLastError(plat::kErrNotEnoughMemory);
        TraceLog(u"failed %08lx size = %d\n", static_cast<unsigned long>(plat::lastError()), static_cast<int>(old));
        return nullptr;
    }
    auto* p = static_cast<unsigned char*>(grown);
    // The size is rewritten only after realloc succeeded, so a failed resize leaves the old block
    // with its old size. Growing from 10 to 25 bytes then zeroes the 15 bytes from offset 10.
    std::memcpy(p, &size, sizeof size);
    if (size > old)
        std::memset(p + kPrefix + old, 0, size - old);
    return p + kPrefix;
}

void memFree(void* block) {
    if (block)
        std::free(base(block));
}

}  // namespace qvr
