#pragma once
// Owner of one growable telephony result buffer (VARSTRING, LINEDEVCAPS,
// LINETRANSLATECAPS): its first 32-bit word is the total size the caller
// offers, its second the size the service needs.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/Types.h"

namespace TapiHelp {

inline constexpr LONG kOutOfMemory = LONG(0x8007000E);

template <typename T>
struct QVRVarDefaultSize;
template <typename T>
class QVRVarData {
public:
    QVRVarData() = default;
    ~QVRVarData() { std::free(data_); }
    QVRVarData(const QVRVarData&) = delete;
    QVRVarData& operator=(const QVRVarData&) = delete;

    // Allocates `size` bytes (0: the record's default size), zeroed, with the
    // total size in the first word. 0 or kOutOfMemory.
    LONG alloc(DWORD size = 0) {
        if (size == 0)
            size = QVRVarDefaultSize<T>::value;
        if (size < sizeof(DWORD) * 2)
            size = sizeof(DWORD) * 2;
        void* p = std::realloc(data_, size);
        if (!p)
            return kOutOfMemory;
        data_ = static_cast<T*>(p);
        std::memset(data_, 0, size);
        std::memcpy(data_, &size, sizeof size);
        return 0;
    }
    // Grows to the size the service asked for; 0 when the data fit already.
    LONG grow() {
        if (!data_)
            return alloc();
        DWORD total = 0, needed = 0;
        std::memcpy(&total, data_, sizeof total);
        std::memcpy(&needed, reinterpret_cast<const uint8_t*>(data_) + sizeof(DWORD), sizeof needed);
        if (needed <= total)
            return 0;
        return alloc(needed);
    }
    bool fits() const {
        if (!data_)
            return false;
        DWORD total = 0, needed = 0;
        std::memcpy(&total, data_, sizeof total);
        std::memcpy(&needed, reinterpret_cast<const uint8_t*>(data_) + sizeof(DWORD), sizeof needed);
        return needed <= total;
    }
    T* get() const { return data_; }
    T* operator->() const { return data_; }
    DWORD totalSize() const {
        DWORD total = 0;
        if (data_)
            std::memcpy(&total, data_, sizeof total);
        return total;
    }

private:
    T* data_ = nullptr;
};

}  // namespace TapiHelp
