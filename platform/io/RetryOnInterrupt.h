#pragma once
// Host calls that a signal arriving meanwhile can interrupt (they fail with
// EINTR and have done nothing): the one place the suite tries them again,
// and the loops that finish partial reads and writes. It speaks in host
// descriptors, for platform/ and the tools that stand in for hardware; it
// includes no host header itself. Any thread may call.

#include <cerrno>
#include <cstddef>
#include <cstdint>

struct pollfd;

namespace plat {

// Calls `call` (a host call that returns -1 and sets errno on failure) again
// for as long as it fails with EINTR; its last result, errno as it left it.
template <typename Call>
auto retryOnInterrupt(Call&& call) -> decltype(call()) {
    for (;;) {
        auto result = call();
        if (!(result == -1 && errno == EINTR)) {
            return result;
        }
    }
}

// Reads until `size` bytes have arrived or the input ends: the bytes read
// (fewer than `size` only at the end of the input), or -1 with errno set.
int64_t readFully(int fd, void* buffer, size_t size);

// Writes all `size` bytes, going on after partial writes: `size`, fewer when
// the host took no more without failing, or -1 with errno set (a part may
// have been written then).
int64_t writeFully(int fd, const void* data, size_t size);
// The same on a socket, with send() flags such as MSG_NOSIGNAL.
int64_t sendFully(int fd, const void* data, size_t size, int flags);
// readFully and writeFully at file offset `offset`, leaving the descriptor's
// own position where it was.
int64_t readFullyAt(int fd, void* buffer, size_t size, int64_t offset);
int64_t writeFullyAt(int fd, const void* data, size_t size, int64_t offset);

// poll() that, when interrupted, waits again for what is left of
// `timeoutMs` (negative: without limit); poll()'s result otherwise.
int pollRetrying(pollfd* fds, unsigned long count, int timeoutMs);

}  // namespace plat
