#pragma once
// The engine's owning buffer record: a byte length and the data it owns.
// Handles travel between the transport, the cache filter and the loader; every
// operation that allocates returns nullptr when memory runs out.

#include <cstdint>

namespace qvr {

struct ce_handle {
    uint32_t length = 0;
    uint8_t* data = nullptr;
};

// A new handle with `size` bytes of undefined content.
ce_handle* ce_handle_alloc(uint32_t size);
// A new handle holding a copy of `size` bytes.
ce_handle* ce_handle_dup(const void* data, uint32_t size);
// Frees data and record and clears *handle; nothing for an empty pointer.
void ce_handle_free(ce_handle** handle);
// Resizes the data block; on failure the handle is unchanged and nullptr returned.
ce_handle* ce_handle_realloc(ce_handle* handle, uint32_t size);

}  // namespace qvr
