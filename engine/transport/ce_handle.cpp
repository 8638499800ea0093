/*
 * Allocates, copies, resizes and frees a length-and-data record that owns its heap block. The data
 * comes from malloc or realloc and the record from new, so ce_handle_free must release both.
 */
#include "engine/transport/ce_handle.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/support/TraceLog.h"

namespace qvr {

ce_handle* ce_handle_alloc(uint32_t size) {
    auto* h = new (std::nothrow) ce_handle;
    if (!h) {
        return nullptr;
    }
    // A zero size still gets one byte, so a null result means only failure; length stays 0.
    h->data = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!h->data) {
        delete h;
        return nullptr;
    }
    h->length = size;
    return h;
}

ce_handle* ce_handle_dup(const void* data, uint32_t size) {
    ce_handle* h = ce_handle_alloc(size);
    if (h && size) {
        std::memcpy(h->data, data, size);
    }
    return h;
}

void ce_handle_free(ce_handle** handle) {
    if (!handle || !*handle) {
        return;
    }
    std::free((*handle)->data);
    delete *handle;
    *handle = nullptr;
}

ce_handle* ce_handle_realloc(ce_handle* handle, uint32_t size) {
    if (!handle) {
        return nullptr;
    }
    // Kept in a local, since a failed realloc leaves the old block valid and owned by the handle.
    void* grown = std::realloc(handle->data, size ? size : 1);
    if (!grown) {
        TraceLog(u"ce_handle_realloc NULL\n");
        return nullptr;
    }
    handle->data = static_cast<uint8_t*>(grown);
    handle->length = size;
    return handle;
}

}  // namespace qvr
