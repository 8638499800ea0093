#pragma once
// A scope-owned ce_handle: the handle it holds is freed (ce_handle_free) when
// it goes, so a buffer that a function makes and drops needs no free on each
// way out. Handles that travel in a structure other code frees (PacketParts,
// the session key) stay plain pointers there.
//
// Move-only; one owner's, like the pointer it replaces.

#include <utility>

#include "engine/transport/ce_handle.h"

namespace qvr {

class OwnedHandle {
public:
    OwnedHandle() = default;
    // Takes over `handle` (nullptr: holds none).
    explicit OwnedHandle(ce_handle* handle) : handle_(handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            reset(other.detach());
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { ce_handle_free(&handle_); }

    ce_handle* get() const { return handle_; }
    ce_handle* operator->() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    // Frees the handle held and takes over `handle`.
    void reset(ce_handle* handle = nullptr) {
        ce_handle_free(&handle_);
        handle_ = handle;
    }
    // For the calls that hand back a new handle through a ce_handle**: frees
    // the handle held and gives the place for the new one.
    ce_handle** out() {
        ce_handle_free(&handle_);
        return &handle_;
    }
    // Gives up the handle without freeing it: the caller owns it now.
    [[nodiscard]] ce_handle* detach() { return std::exchange(handle_, nullptr); }

private:
    ce_handle* handle_ = nullptr;
};

}  // namespace qvr
