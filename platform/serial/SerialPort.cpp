/*
 * Opens the host terminal device configured for a port name, translates the port's settings to
 * termios and back, and moves bytes without blocking in the kernel's read or write. open() takes
 * the descriptor and an exclusive lock but applies no line settings; configure() puts the line in
 * raw mode. Waiting is done by poll() in write() and waitReadable(), measured on DeviceClock. A
 * descriptor of -1 means closed, and the calls that use the line check for it first.
 */
#include "platform/serial/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Error.h"
#include "platform/clock/DeviceClock.h"
#include "platform/io/RetryOnInterrupt.h"
#include "platform/telephony/TelephonyConfig.h"

namespace plat {

namespace {

// An unlisted rate is not refused: 14400 becomes B115200, and settings() then reports 115200.
speed_t speedFor(DWORD baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 230400: return B230400;
    case 115200:
    default: return B115200;
    }
}

DWORD baudFor(speed_t speed) {
    switch (speed) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B230400: return 230400;
    default: return 115200;
    }
}

// Tells a host device that has no such line control, as with a pseudo-terminal, from a call that
// really failed; escape() counts the former as success.
bool lineControlMissing(int err) { return err == ENOTTY || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP; }

}  // namespace

SerialPort::~SerialPort() { close(); }

SerialPort::SerialPort(SerialPort&& other) noexcept
    : fd_(other.fd_), name_(std::move(other.name_)), timeouts_(other.timeouts_) {
    // Leaves the source closed, so its destructor does not close the descriptor now owned here.
    other.fd_ = -1;
}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
    // Without this check, assigning a port to itself would close it and lose the descriptor.
    if (this != &other) {
        close();
        fd_ = other.fd_;
        name_ = std::move(other.name_);
        timeouts_ = other.timeouts_;
        other.fd_ = -1;
    }
    return *this;
}

std::optional<SerialPort> SerialPort::open(std::u16string_view portName, DWORD* error) {
    auto fail = [&](DWORD code) -> std::optional<SerialPort> {
        setLastError(code);
        if (error)
            *error = code;
        return std::nullopt;
    };
    TelephonyConfig config = TelephonyConfig::load();
    const TelephonyPort* port = config.findPort(portName);
    if (!port || port->hostPath.empty())
        return fail(kErrFileNotFound);
    // O_NONBLOCK keeps the open from waiting for a carrier and makes later reads and writes return
    // at once; O_NOCTTY keeps the device from becoming the process's controlling terminal.
    int fd = ::open(port->hostPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(errno == ENOENT ? kErrFileNotFound : kErrAccessDenied);
    // The lock belongs to this open of the device, so a second open() fails even within the same
    // process. It is advisory: only programs that also use flock() respect it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return fail(kErrAccessDenied);
    }
    SerialPort result;
    result.fd_ = fd;
    result.name_ = std::u16string(portName);
    if (error)
        *error = kErrSuccess;
    return result;
}

DWORD SerialPort::settings(SerialSettings* out) const {
    if (fd_ < 0)
        return kErrInvalidHandle;
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0)
        return kErrInvalidHandle;
    SerialSettings s;
    s.baudRate = baudFor(cfgetospeed(&tio));
    switch (tio.c_cflag & CSIZE) {
    case CS5: s.byteSize = 5; break;
    case CS6: s.byteSize = 6; break;
    case CS7: s.byteSize = 7; break;
    default: s.byteSize = 8; break;
    }
    // PARODD only means something while PARENB is set, so it is looked at second.
    s.parity = (tio.c_cflag & PARENB) ? ((tio.c_cflag & PARODD) ? 1 : 2) : 0;
    s.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 0;
    s.outxCtsFlow = (tio.c_cflag & CRTSCTS) != 0;
    s.inOutXonXoff = (tio.c_iflag & (IXON | IXOFF)) != 0;
    *out = s;
    return kErrSuccess;
}

DWORD SerialPort::configure(const SerialSettings& s) {
    if (fd_ < 0)
        return kErrInvalidHandle;
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0)
        return kErrInvalidHandle;
    // Must come before the fields below, since it sets eight data bits and no parity itself. The
    // size bits are then cleared as a group: or-ing CS7 onto the CS8 left here would still read as
    // CS8.
    cfmakeraw(&tio);
    cfsetispeed(&tio, speedFor(s.baudRate));
    cfsetospeed(&tio, speedFor(s.baudRate));
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // CREAD turns the receiver on; CLOCAL makes the line ignore the carrier signal.
    tio.c_cflag |= CREAD | CLOCAL;
    // Any size other than 5, 6 or 7 gives eight data bits.
    tio.c_cflag |= s.byteSize == 7 ? CS7 : s.byteSize == 6 ? CS6 : s.byteSize == 5 ? CS5 : CS8;
    if (s.parity == 1)
        tio.c_cflag |= PARENB | PARODD;
    else if (s.parity == 2)
        tio.c_cflag |= PARENB;
    if (s.stopBits == 2)
        tio.c_cflag |= CSTOPB;
    if (s.outxCtsFlow)
        tio.c_cflag |= CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (s.inOutXonXoff)
        tio.c_iflag |= IXON | IXOFF;
    // With both at 0 a read returns at once with whatever is there, which read() relies on to take
    // a count of 0 as nothing arrived.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(fd_, TCSANOW, &tio) != 0)
        return kErrInvalidParameter;
    return kErrSuccess;
}

DWORD SerialPort::setTimeouts(const SerialTimeouts& timeouts) {
    if (fd_ < 0)
        return kErrInvalidHandle;
    // Only write() acts on these, through the two write fields; read() returns at once whatever
    // the read fields say.
    timeouts_ = timeouts;
    return kErrSuccess;
}

DWORD SerialPort::escape(SerialEscape function) {
    if (fd_ < 0)
        return kErrInvalidHandle;
    int bits = 0;
    unsigned long request = 0;
    switch (function) {
    case SerialEscape::SetDtr:
        bits = TIOCM_DTR;
        request = TIOCMBIS;
        break;
    case SerialEscape::ClrDtr:
        bits = TIOCM_DTR;
        request = TIOCMBIC;
        break;
    case SerialEscape::SetRts:
        bits = TIOCM_RTS;
        request = TIOCMBIS;
        break;
    case SerialEscape::ClrRts:
        bits = TIOCM_RTS;
        request = TIOCMBIC;
        break;
    case SerialEscape::SetXoff:
        return tcflow(fd_, TCOOFF) == 0 || lineControlMissing(errno) ? kErrSuccess : kErrInvalidParameter;
    case SerialEscape::SetXon:
        return tcflow(fd_, TCOON) == 0 || lineControlMissing(errno) ? kErrSuccess : kErrInvalidParameter;
    case SerialEscape::SetIr:
    case SerialEscape::ClrIr:
        // No host port has an infrared mode; the device's driver ignores it too.
        return kErrSuccess;
    }
    // Reached only by the DTR and RTS cases. TIOCMBIS raises and TIOCMBIC drops just the line
    // named in bits, leaving the others as they are.
    if (ioctl(fd_, request, &bits) != 0 && !lineControlMissing(errno))
        return kErrInvalidParameter;
    return kErrSuccess;
}

DWORD SerialPort::write(const void* data, size_t size) {
    if (fd_ < 0)
        return kErrInvalidHandle;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // With the default time-outs, 20 bytes get 1000 + 10 * 20 = 1200 ms. The sum is made in 64
    // bits so that large values do not wrap, and a limit of 0 means waiting without end.
    uint64_t limit = uint64_t(timeouts_.writeTotalConstant) + uint64_t(timeouts_.writeTotalMultiplier) * size;
    uint64_t start = DeviceClock::nowMs();
    size_t done = 0;
    while (done < size) {
        ssize_t n = retryOnInterrupt([&] { return ::write(fd_, p + done, size - done); });
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return errno == EIO ? kErrHandleEof : kErrAccessDenied;
        uint64_t passed = DeviceClock::nowMs() - start;
        // Checked only when the device takes nothing more, so a write that keeps moving is not cut
        // off. Bytes already taken stay sent, and their count is not reported.
        if (limit != 0 && passed >= limit)
            return kErrTimeout;
        // Waits in slices of at most 50 ms, less near the end: at 1180 of 1200 ms the slice is 20.
        // The check above ensures that limit - passed cannot go below zero.
        uint32_t wait = uint32_t(limit == 0 ? 50 : std::min<uint64_t>(50, limit - passed));
        pollfd pfd{fd_, POLLOUT, 0};
        if (::poll(&pfd, 1, int(DeviceClock::realSliceFor(wait))) == 0)
            DeviceClock::pollTimedOut(wait);
    }
    return kErrSuccess;
}

size_t SerialPort::read(void* buffer, size_t capacity, DWORD* error) {
    if (error)
        *error = kErrSuccess;
    if (fd_ < 0) {
        if (error)
            *error = kErrInvalidHandle;
        return 0;
    }
    if (capacity == 0)
        return 0;
    ssize_t n = retryOnInterrupt([&] { return ::read(fd_, buffer, capacity); });
    if (n > 0)
        return size_t(n);
    // With VMIN and VTIME at 0 an empty read returns 0: nothing has arrived.
    // A vanished peer shows as EIO (a pseudo-terminal whose other side closed).
    if (n < 0 && errno == EIO) {
        if (error)
            *error = kErrHandleEof;
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        if (error)
            *error = kErrAccessDenied;
    }
    return 0;
}

bool SerialPort::waitReadable(uint32_t ms) {
    if (fd_ < 0)
        return false;
    pollfd pfd{fd_, POLLIN, 0};
    int rc = ::poll(&pfd, 1, int(DeviceClock::realSliceFor(ms)));
    // poll() also reports a hang-up or an error here, so true can mean that the other side has
    // gone; the next read() tells which.
    if (rc > 0)
        return true;
    DeviceClock::pollTimedOut(ms);
    return false;
}

void SerialPort::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Makes a second call do nothing, as when the destructor follows an explicit close().
        // Closing the descriptor also gives up the lock taken in open().
        fd_ = -1;
    }
}

}  // namespace plat
