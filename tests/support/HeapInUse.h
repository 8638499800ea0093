#pragma once
// The bytes the process's heap holds live, for tests that bound how much a
// piece of code keeps. Under the sanitizers freed blocks wait in a
// quarantine, so their own count of live bytes is used there.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORA_TEST_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELMORA_TEST_SANITIZED_HEAP 1
#endif
#endif

#ifdef VELMORA_TEST_SANITIZED_HEAP
// The sanitizer runtimes' count of live heap bytes (declared here: not every
// compiler ships the sanitizer headers).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace velmora::test {

inline size_t heapInUse() {
#ifdef VELMORA_TEST_SANITIZED_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace velmora::test
