/*
 * Implements a cross-process mutex as an exclusive flock on a file whose name is derived from the
 * mutex name. create() opens the file and probes the lock once; wait() and release() then take and
 * drop it on the same descriptor. The descriptor and the owned flag travel together when an object
 * is moved, and closing the descriptor ends ownership.
 */
#include "platform/process/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "platform/Error.h"
#include "platform/HostError.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/io/RetryOnInterrupt.h"
#include "platform/text/WideText.h"

namespace plat {

namespace {

// Device names compare without case; anything but letters, digits, '-' and
// '_' is spelled as %XXXX so that every name gives one plain file name.
std::string lockFileName(std::u16string_view name) {
    // Lower-casing comes first so that names differing only in case share one file: "A b" becomes
    // "a%0020b.lock", the space being written as four hex digits.
    static const char kHex[] = "0123456789ABCDEF";
    std::string file;
    for (char16_t c : wideToLower(name)) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_') {
            file += static_cast<char>(c);
        } else {
            file += '%';
            for (int shift = 12; shift >= 0; shift -= 4)
                file += kHex[(c >> shift) & 0xF];
        }
    }
    return file + ".lock";
}

}  // namespace

NamedMutex::~NamedMutex() {
    if (fd_ >= 0)
        ::close(fd_);  // closing the descriptor drops the lock
}

NamedMutex::NamedMutex(NamedMutex&& other) noexcept : fd_(other.fd_), owned_(other.owned_) {
    // The source must give up the descriptor, or its destructor would close it and drop the lock
    // that this object now holds.
    other.fd_ = -1;
    other.owned_ = false;
}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        owned_ = other.owned_;
        other.fd_ = -1;
        other.owned_ = false;
    }
    return *this;
}

std::optional<NamedMutex> NamedMutex::create(std::u16string_view name, bool initialOwner, bool* heldElsewhere) {
    if (heldElsewhere)
        *heldElsewhere = false;
    if (name.empty()) {
        setLastError(kErrInvalidParameter);
        return std::nullopt;
    }
    auto folder = DeviceRoot::systemSubdir("mutex");
    auto path = folder / lockFileName(name);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        setLastErrorFromErrno(errno);
        return std::nullopt;
    }
    NamedMutex mutex;
    mutex.fd_ = fd;
    // The lock is tried even when the caller does not want ownership, because failing to get it is
    // how another holder is noticed. An unwanted lock is given back at once.
    bool taken = mutex.tryTake();
    if (!initialOwner && taken)
        mutex.release();
    if (!taken) {
        if (heldElsewhere)
            *heldElsewhere = true;
        // The object is still returned here, open but not owned, so the caller can wait() on it.
        setLastError(kErrAlreadyExists);
    } else {
        setLastError(kErrSuccess);
    }
    return mutex;
}

bool NamedMutex::tryTake() {
    if (owned_)
        return true;
    if (fd_ < 0)
        return false;
    // An flock belongs to the open file description, and each create() opens its own, so two
    // objects in one process exclude each other.
    owned_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    return owned_;
}

bool NamedMutex::wait(int64_t timeoutMs) {
    if (fd_ < 0) {
        setLastError(kErrInvalidHandle);
        return false;
    }
    // Taking is not counted: after two successful waits a single release() gives the mutex up.
    if (owned_)
        return true;
    if (timeoutMs < 0) {
        if (retryOnInterrupt([&] { return ::flock(fd_, LOCK_EX); }) != 0) {
            setLastErrorFromErrno(errno);
            return false;
        }
        owned_ = true;
        return true;
    }
    // A bounded wait polls every 5 ms, since flock has no timeout. With a timeout of 0 the lock is
    // tried once before kErrTimeout.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!tryTake()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            setLastError(kErrTimeout);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void NamedMutex::release() {
    if (owned_ && fd_ >= 0)
        ::flock(fd_, LOCK_UN);
    owned_ = false;
}

}  // namespace plat
