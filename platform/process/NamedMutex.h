#pragma once
// A mutex named across the processes of one device. Backed by a lock file
// under <root>/system/mutex/ held with an exclusive advisory lock, so the
// system drops ownership when the owning process ends, however it ends.
//
// Ownership belongs to the object (not to a thread); two objects of one
// process opened on the same name exclude each other like two processes.

#include <cstdint>
#include <optional>
#include <string_view>

namespace plat {

class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(NamedMutex&& other) noexcept;
    NamedMutex& operator=(NamedMutex&& other) noexcept;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Opens the mutex, creating it when missing. With `initialOwner` it is
    // taken when nobody holds it. `*heldElsewhere` (the device's "already
    // exists", also set as the last error) tells that another holder had it
    // at that moment. nullopt with the last error when the lock file cannot
    // be made.
    static std::optional<NamedMutex> create(std::u16string_view name, bool initialOwner, bool* heldElsewhere = nullptr);

    // Takes the mutex, waiting at most `timeoutMs` (negative: until the
    // holder releases it or ends). True when owned; false with kErrTimeout.
    bool wait(int64_t timeoutMs = -1);
    bool owned() const { return owned_; }
    // Gives up ownership; the handle stays open.
    void release();

private:
    bool tryTake();
    int fd_ = -1;
    bool owned_ = false;
};

}  // namespace plat
