/*
 * Turns single host calls that may stop early into whole transfers, and keeps poll() within its
 * time limit across signals. The read, write and send functions differ only in the step they pass
 * to transferFully(), which repeats it through retryOnInterrupt() and moves the offset on.
 * pollRetrying() has its own loop, because its timeout must shrink with each retry.
 */
#include "platform/io/RetryOnInterrupt.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <type_traits>

#include <chrono>
#include <cstdint>

namespace plat {

// The header spells the count as unsigned long to avoid a host header; this stops the build where
// nfds_t is another type.
static_assert(std::is_same_v<nfds_t, unsigned long>, "pollRetrying() passes its count on to poll()");

namespace {

// Runs `step(offset, remaining)` until `size` bytes are through; see readFully.
template <typename Step>
int64_t transferFully(size_t size, Step step) {
    size_t done = 0;
    while (done < size) {
        // If 4 of 10 bytes go through first, the next step gets offset 4 and 6 remaining.
        ssize_t n = retryOnInterrupt([&] { return step(done, size - done); });
        if (n < 0) {
            // The count of bytes already moved is lost to the caller here.
            return -1;
        }
        // End of input for a read, no progress for a write; trying again could loop forever.
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

}  // namespace

int64_t readFully(int fd, void* buffer, size_t size) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    return transferFully(size, [&](size_t at, size_t left) { return ::read(fd, bytes + at, left); });
}

int64_t writeFully(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    return transferFully(size, [&](size_t at, size_t left) { return ::write(fd, bytes + at, left); });
}

int64_t readFullyAt(int fd, void* buffer, size_t size, int64_t offset) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    return transferFully(
        size, [&](size_t at, size_t left) { return ::pread(fd, bytes + at, left, static_cast<off_t>(offset + at)); });
}

int64_t writeFullyAt(int fd, const void* data, size_t size, int64_t offset) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    return transferFully(
        size, [&](size_t at, size_t left) { return ::pwrite(fd, bytes + at, left, static_cast<off_t>(offset + at)); });
}

int64_t sendFully(int fd, const void* data, size_t size, int flags) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    return transferFully(size, [&](size_t at, size_t left) { return ::send(fd, bytes + at, left, flags); });
}

int pollRetrying(pollfd* fds, unsigned long count, int timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    int wait = timeoutMs;
    for (;;) {
        int ready = ::poll(fds, count, wait);
        if (ready >= 0 || errno != EINTR) {
            return ready;
        }
        if (timeoutMs >= 0) {
            auto passed =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
            // With a timeout of 500 and a signal after 180 ms, the next wait is 320. Once the time
            // is used up it is 0, not negative, since poll() would take a negative value as no
            // limit.
            wait = passed >= timeoutMs ? 0 : static_cast<int>(timeoutMs - passed);
        }
    }
}

}  // namespace plat
