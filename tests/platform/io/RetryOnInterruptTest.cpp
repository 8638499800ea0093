/*
 * Checks the EINTR-retrying wrappers against real interruptions: a SIGUSR1 handler that does
 * nothing is installed, a helper thread keeps firing the signal at the thread under test, and a
 * pipe carries the data. InterruptingSignal has to be in place before an Interrupter starts and
 * has to outlive it, because the default action of SIGUSR1 ends the process. Other tests run
 * without signals and cover retry counts, end of file, error results and explicit offsets.
 */
#include "platform/io/RetryOnInterrupt.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

namespace {

// A signal whose handler does nothing and that does not restart calls: every
// blocking call it lands in fails with EINTR.
class InterruptingSignal {
public:
    InterruptingSignal() {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        // SA_RESTART is left out on purpose: with it the kernel would resume read and write by
        // itself and the retry loops would go untested.
        action.sa_flags = 0;
        sigaction(SIGUSR1, &action, &previous_);
    }
    ~InterruptingSignal() { sigaction(SIGUSR1, &previous_, nullptr); }

private:
    struct sigaction previous_ {};
};

// Signals `target` over and over until stopped, so that its blocking calls
// are interrupted wherever they stand.
class Interrupter {
public:
    explicit Interrupter(pthread_t target)
        : thread_([this, target] {
              while (!stop_) {
                  pthread_kill(target, SIGUSR1);
                  std::this_thread::sleep_for(std::chrono::microseconds(200));
              }
          }) {}
    // Joining here means no signal is sent once the scope ends. The target must still be running
    // until then, which holds because the tests create the Interrupter on the very thread it
    // signals.
    ~Interrupter() {
        stop_ = true;
        thread_.join();
    }

private:
    // Declared before thread_ because members are initialized in declaration order and the new
    // thread reads this flag at once.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Pipe {
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (fds[0] >= 0)
            ::close(fds[0]);
        // The -1 lets the destructor run after a test has closed this end by hand, without closing
        // the same descriptor number twice.
        fds[0] = -1;
    }
    void closeWrite() {
        if (fds[1] >= 0)
            ::close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
};

// The i / 251 term keeps the bytes from simply repeating every 256 positions: index 0 gives 0,
// while index 256 gives 1792 + 1, which is 1 as a byte. Pieces swapped or lost in transfer
// therefore show up in the comparison.
std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

}  // namespace

TEST(RetryOnInterrupt, RetriesOnlyInterruptedCalls) {
    struct Case {
        std::vector<int> errnos;  // of the failing calls before the last one
        int lastResult;
        int expectedCalls;
    };
    // With two EINTR failures the third call delivers the 0, hence 3 calls. With EAGAIN the first
    // -1 is final, so the 7 is never produced.
    const Case cases[] = {
        {{}, 5, 1}, {{EINTR, EINTR}, 0, 3}, {{EAGAIN}, 7, 1},  // another failure is the answer, not retried
    };
    for (const Case& c : cases) {
        int calls = 0;
        int result = plat::retryOnInterrupt([&] {
            if (calls < static_cast<int>(c.errnos.size())) {
                // Counting while indexing makes calls include the failing calls as well as the
                // last one.
                errno = c.errnos[calls++];
                return -1;
            }
            ++calls;
            return c.lastResult;
        });
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_EQ(result, c.errnos.empty() || c.errnos[0] == EINTR ? c.lastResult : -1);
        if (!c.errnos.empty() && c.errnos[0] != EINTR)
            EXPECT_EQ(errno, c.errnos[0]);
    }
}

TEST(RetryOnInterrupt, ReadAndWriteFullyCarryWholeBuffersThroughInterruptionsAndPartialTransfers) {
    InterruptingSignal signal;
    Pipe pipe;
    // Larger than a pipe holds: the writer blocks (and is interrupted) until
    // the reader has taken parts; the reader gets it in pieces.
    const std::vector<uint8_t> sent = pattern(1 << 20);
    std::vector<uint8_t> received(sent.size());
    // Neither a byte count nor the -1 of a failure, so a result that was never assigned stands
    // out.
    int64_t read = -2;
    std::thread reader([&] {
        // Created inside the lambda so that pthread_self names the reader thread and not the one
        // running the test.
        Interrupter interrupter(pthread_self());
        read = plat::readFully(pipe.fds[0], received.data(), received.size());
    });
    int64_t written = -2;
    {
        Interrupter interrupter(pthread_self());
        written = plat::writeFully(pipe.fds[1], sent.data(), sent.size());
    }
    // The results of the reader may be looked at only after the join, since nothing else
    // synchronizes them.
    reader.join();
    EXPECT_EQ(written, static_cast<int64_t>(sent.size()));
    EXPECT_EQ(read, static_cast<int64_t>(sent.size()));
    EXPECT_EQ(received, sent);
}

TEST(RetryOnInterrupt, ReadFullyStopsAtTheEndAndReportsFailures) {
    Pipe pipe;
    const uint8_t bytes[3] = {1, 2, 3};
    ASSERT_EQ(::write(pipe.fds[1], bytes, sizeof bytes), 3);
    // Without this close the read below would block, waiting for the five bytes missing from its
    // eight.
    pipe.closeWrite();
    uint8_t buffer[8] = {};
    EXPECT_EQ(plat::readFully(pipe.fds[0], buffer, sizeof buffer), 3);
    EXPECT_EQ(buffer[2], 3);
    EXPECT_EQ(plat::readFully(pipe.fds[0], buffer, sizeof buffer), 0);

    errno = 0;
    EXPECT_EQ(plat::readFully(-1, buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(plat::writeFully(-1, bytes, sizeof bytes), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST(RetryOnInterrupt, TheAtFormsWorkAtTheirOffsetAndLeaveThePositionAlone) {
    char path[] = "/tmp/retry-at-XXXXXX";
    // mkstemp writes the final name into path, so it must be a writable array. The name is
    // unlinked right away and the file lives on until its descriptor is closed.
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::unlink(path);
    const std::vector<uint8_t> head = pattern(100);
    ASSERT_EQ(plat::writeFully(fd, head.data(), head.size()), 100);

    const uint8_t patch[4] = {0xA1, 0xA2, 0xA3, 0xA4};
    // Four bytes from offset 98 cover 98 to 101, so the file grows from 100 to 102 bytes while the
    // position stays at 100.
    EXPECT_EQ(plat::writeFullyAt(fd, patch, sizeof patch, 98), 4);  // runs past the old end
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 100);

    uint8_t back[8] = {};
    // From 96 to the end at 102 there are six bytes: two left from head, then the four of patch.
    EXPECT_EQ(plat::readFullyAt(fd, back, sizeof back, 96), 6);  // the file ends at 102
    const uint8_t expected[6] = {head[96], head[97], 0xA1, 0xA2, 0xA3, 0xA4};
    EXPECT_TRUE(std::equal(expected, expected + 6, back));
    EXPECT_EQ(plat::readFullyAt(fd, back, sizeof back, 500), 0);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 100);
    ::close(fd);

    errno = 0;
    EXPECT_EQ(plat::readFullyAt(-1, back, sizeof back, 0), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(plat::writeFullyAt(-1, patch, sizeof patch, 0), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST(RetryOnInterrupt, AnInterruptedPollWaitsOnForItsEvent) {
    InterruptingSignal signal;
    Pipe pipe;
    std::atomic<bool> polling{false};
    int ready = -2;
    short events = 0;
    std::thread waiter([&] {
        Interrupter interrupter(pthread_self());
        pollfd p{pipe.fds[0], POLLIN, 0};
        polling = true;
        ready = plat::pollRetrying(&p, 1, -1);
        events = p.revents;
    });
    // The flag is set just before the poll call, not inside it, which is why a short sleep follows
    // as well.
    while (!polling)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let a few signals land first
    ASSERT_EQ(::write(pipe.fds[1], "x", 1), 1);
    waiter.join();
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(events & POLLIN);
}

TEST(RetryOnInterrupt, AnInterruptedPollWithATimeOutStillEndsWithNothingReady) {
    InterruptingSignal signal;
    Pipe pipe;
    pollfd p{pipe.fds[0], POLLIN, 0};
    Interrupter interrupter(pthread_self());
    // Signals come about every 200 microseconds, so a retry that began again with the full 30 ms
    // each time would never run out.
    EXPECT_EQ(plat::pollRetrying(&p, 1, 30), 0);
}
