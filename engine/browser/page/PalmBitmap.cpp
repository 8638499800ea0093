/*
 * Turns big-endian, top-down bitmap rows into a DIB header with its table and bottom-up rows. The
 * header is decoded first, then shape and row sizes are checked before pixels are read. From there
 * 16-bit images go through makeNewBitmap, while 2-, 4- and 8-bit rows are copied unchanged beside
 * a colour table. The caller's output is assigned only on success, so other outcomes leave it
 * untouched.
 */
#include "engine/browser/page/PalmBitmap.h"

#include <algorithm>
#include <cstring>

#include "core/services/BitmapConversion.h"
#include "platform/bytes/ByteOrder.h"

namespace qvr {

namespace {

using plat::bytes::readBE16;

// Appends the entries as raw bytes, so the table directly follows the header already in info; 16
// entries add 64 bytes.
template <size_t N>
void appendTable(std::vector<uint8_t>& info, const std::array<plat::gdi::RGBQUAD, N>& table) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(table.data());
    info.insert(info.end(), bytes, bytes + N * sizeof(plat::gdi::RGBQUAD));
}

}  // namespace

std::optional<PalmBitmapHeader> readPalmBitmapHeader(const uint8_t* data, size_t length) {
    if (!data || length < kPalmBitmapHeaderSize)
        return std::nullopt;
    PalmBitmapHeader h;
    h.width = readBE16(data);
    h.height = readBE16(data + 2);
    h.rowBytes = readBE16(data + 4);
    h.flags = readBE16(data + 6);
    h.pixelSize = data[8];
    h.version = data[9];
    h.nextDepthOffset = readBE16(data + 10);
    h.transparentIndex = data[12];
    h.compressionType = data[13];
    h.reserved = readBE16(data + 14);
    return h;
}

PalmBitmapOutcome palmBitmapToDib(const uint8_t* data, size_t length, const ColorTable* pageTable, PalmDib* out) {
    const auto header = readPalmBitmapHeader(data, length);
    if (!header)
        return PalmBitmapOutcome::Malformed;
    const PalmBitmapHeader& h = *header;
    const int depth = h.pixelSize;
    // The side and area tests use width + 1 because a 16-bit row may gain one padding pixel below.
    if ((h.flags & (kPalmBitmapCompressed | kPalmBitmapHasColorTable)) ||
        (depth != 2 && depth != 4 && depth != 8 && depth != 16) || h.width == 0 || h.height == 0 ||
        h.width + 1 > plat::gdi::kMaxDibSide || h.height > plat::gdi::kMaxDibSide ||
        static_cast<int64_t>(h.width + 1) * h.height > plat::gdi::kMaxDibPixels)
        return PalmBitmapOutcome::NotShown;
    // Rounds the row's bits up to whole bytes: 10 pixels at 4 bits need 5.
    const size_t minRow = (static_cast<size_t>(h.width) * depth + 7) / 8;
    const size_t rows = static_cast<size_t>(h.rowBytes) * h.height;
    // The subtraction cannot wrap, since readPalmBitmapHeader has already refused data shorter
    // than the header.
    if (h.rowBytes < minRow || rows > length - kPalmBitmapHeaderSize)
        return PalmBitmapOutcome::Malformed;
    const uint8_t* pixels = data + kPalmBitmapHeaderSize;

    PalmDib dib;
    dib.width = h.width;
    dib.height = h.height;
    plat::gdi::BITMAPINFOHEADER info;
    info.biHeight = h.height;
    info.biBitCount = static_cast<WORD>(depth);
    if (depth == 16) {
        // Rows of an even number of pixels fill whole 4-byte DIB rows.
        const size_t evenWidth = (static_cast<size_t>(h.width) + 1) & ~size_t{1};
        const size_t rowLength = evenWidth * 2;
        // Zero-filled, so a padding pixel the source row lacks stays 0: width 5 gives 12-byte
        // rows, of which a 10-byte source row fills 10.
        std::vector<uint8_t> source(rowLength * h.height, 0);
        for (size_t y = 0; y < h.height; ++y)
            std::memcpy(source.data() + y * rowLength, pixels + y * h.rowBytes,
                        std::min<size_t>(h.rowBytes, rowLength));
        info.biWidth = static_cast<LONG>(evenWidth);
        info.biSizeImage = static_cast<DWORD>(source.size());
        BitmapPair pair;
        const HRESULT hr = makeNewBitmap(&info, nullptr, static_cast<long>(source.size()), source.data(), &pair);
        if (hr != S_OK)
            return hr == E_OUTOFMEMORY ? PalmBitmapOutcome::NoMemory : PalmBitmapOutcome::Malformed;
        // Header and pixels are copied out of the pair before freeBitmap releases it.
        dib.info.assign(pair.header, pair.header + kBitmapPairHeaderSize);
        dib.bits.resize(source.size());
        for (size_t y = 0; y < h.height; ++y)
            std::memcpy(dib.bits.data() + (h.height - 1 - y) * rowLength, pair.pixels + y * rowLength, rowLength);
        freeBitmap(&pair);
    } else {
        // Here biWidth is the image's own width; in the 16-bit branch it can be one more than
        // dib.width.
        info.biWidth = h.width;
        info.biClrUsed = 1u << depth;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
        dib.info.assign(bytes, bytes + sizeof info);
        if (depth == 2)
            appendTable(dib.info, grey2BitTable());
        else if (depth == 4)
            appendTable(dib.info, grey4BitTable());
        else
            appendTable(dib.info, pageTable ? *pageTable : palmPalette256());
        const size_t stride = plat::gdi::dibStride(h.width, depth);
        dib.bits.assign(stride * h.height, 0);
        // Source and DIB rows may differ in length: a 5-byte row goes into an 8-byte stride with
        // zeros after it, and surplus source bytes are dropped. Row 0 lands last, giving bottom-up
        // order.
        for (size_t y = 0; y < h.height; ++y)
            std::memcpy(dib.bits.data() + (h.height - 1 - y) * stride, pixels + y * h.rowBytes,
                        std::min<size_t>(h.rowBytes, stride));
    }
    *out = std::move(dib);
    return PalmBitmapOutcome::Converted;
}

}  // namespace qvr
