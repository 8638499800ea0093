/*
 * Opens both sides of a pseudo-terminal and writes to the master side in full or until it gives
 * up. The constructor leaves master_ at -1 on failure, which is what ok() reports.
 */
#include "tools/phone-sim/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/io/RetryOnInterrupt.h"

namespace phonesim {

namespace {

// Together these limit the waiting in one send() to about ten seconds; progress in between does
// not reset the count.
constexpr int kFullWaits = 1000;
constexpr int kFullWaitMs = 10;

}  // namespace

PseudoTerminal::PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        return;
    char name[128] = {};
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    slavePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ >= 0) {
        termios tio{};
        if (tcgetattr(slave_, &tio) == 0) {
            // Without raw mode the terminal would echo the phone's answers back to it and
            // translate line ends.
            cfmakeraw(&tio);
            tcsetattr(slave_, TCSANOW, &tio);
        }
    }
    int flags = fcntl(master_, F_GETFL);
    // Makes a full terminal show up as EAGAIN, which send() relies on to count its waits.
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

void PseudoTerminal::send(const std::string& bytes) {
    size_t done = 0;
    int waits = 0;
    while (done < bytes.size() && waits < kFullWaits) {
        ssize_t n = plat::retryOnInterrupt([&] { return ::write(master_, bytes.data() + done, bytes.size() - done); });
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EAGAIN) {
            ++waits;
            pollfd pfd{master_, POLLOUT, 0};
            ::poll(&pfd, 1, kFullWaitMs);
        } else {
            return;
        }
    }
}

}  // namespace phonesim
