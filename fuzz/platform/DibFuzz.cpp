// Bitmap bytes from files and resources: the BMP/DIB decoder must refuse or
// decode anything without reading outside its input.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gdi/Dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    (void)plat::gdi::decodeBmpFile(bytes);
    // The same bytes as an information block followed by its bits.
    const size_t split = size > 0 ? data[0] * 4u : 0;
    if (split <= size)
        (void)plat::gdi::decodeDib(bytes.subspan(0, split), bytes.subspan(split));
    return 0;
}
