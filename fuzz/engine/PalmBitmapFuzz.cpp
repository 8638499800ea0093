// Bitmap data of a page's image records comes from the proxy: the conversion
// must refuse or convert anything without reading outside it, and what it
// converts must decode as a DIB.
#include <cstddef>
#include <cstdint>

#include "engine/browser/page/PalmBitmap.h"
#include "platform/gdi/Dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvr::PalmDib dib;
    if (qvr::palmBitmapToDib(data, size, nullptr, &dib) == qvr::PalmBitmapOutcome::Converted) {
        if (!plat::gdi::decodeDib(dib.info, dib.bits).ok())
            __builtin_trap();
    }
    return 0;
}
