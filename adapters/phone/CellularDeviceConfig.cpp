/*
 * Checks both arguments in full before the first write, so a refused call changes nothing, then
 * clears the block and lays the GPRS values over the zeros.
 */
#include "adapters/phone/CellularDeviceConfig.h"

#include <cstring>

#include "platform/bytes/ByteOrder.h"

namespace zol {

namespace {

constexpr size_t kCallKindOffset = 76;
constexpr size_t kGprsFieldsOffset = 80;
constexpr size_t kApnOffset = 88;

void putDword(BYTE* block, size_t offset, DWORD value) { plat::bytes::storeLE32(block + offset, value); }

}  // namespace

HRESULT fillCellularDeviceConfig(BYTE* block, const char16_t* apn) {
    if (!block)
        return E_INVALIDARG;
    size_t apnChars = 0;
    if (apn) {
        while (apn[apnChars] != u'\0') {
            // Counting stops at the 172nd character, so an overlong name is not read to its end.
            if (++apnChars > kMaxApnChars)
                return E_INVALIDARG;
        }
    }
    std::memset(block + 12, 0, kCellularConfigSize - 12);
    if (!apn)
        return S_OK;
    putDword(block, kCallKindOffset, 1);
    putDword(block, kGprsFieldsOffset, 2);
    putDword(block, kGprsFieldsOffset + 4, 2);
    // No terminator is copied: 171 characters end just before offset 430, and the zeros after them
    // close the text.
    std::memcpy(block + kApnOffset, apn, apnChars * sizeof(char16_t));
    return S_OK;
}

}  // namespace zol
