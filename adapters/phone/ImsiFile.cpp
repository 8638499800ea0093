/*
 * Reads the five network digits straight from their nibbles: bytes 08 29 62 10 give 2, 2, 6, 0, 1
 * and so 22601.
 */
#include "adapters/phone/ImsiFile.h"

namespace zol {

std::optional<long> homeNetworkFromImsiFile(const BYTE* bytes, size_t size) {
    if (!bytes || size < 4 || bytes[0] <= 2)
        return std::nullopt;
    const int nibbles[5] = {bytes[1] >> 4, bytes[2] & 0x0F, bytes[2] >> 4, bytes[3] & 0x0F, bytes[3] >> 4};
    long value = 0;
    for (int digit : nibbles) {
        if (digit > 9)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace zol
