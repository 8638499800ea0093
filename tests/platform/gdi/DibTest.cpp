/*
 * Decodes and encodes device-independent bitmaps held in memory and compares the pixels. The first
 * test gives decodeDib an information block and separate pixel bytes, the second joins such parts
 * behind a file header, and the third goes from encodeBmpFile through decodeBmpFile and back to
 * the same bytes. Two colour orders meet here: decoded pixels are 0xRRGGBB, while a COLORREF keeps
 * red in its low byte. Decoded images and surfaces count rows from the top, though a positive
 * height means that the bottom row is stored first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Error.h"
#include "platform/gdi/BmpEncoder.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/DibBitmap.h"

using namespace plat::gdi;

namespace {

// Builds the information block of a DIB: header, then masks or colour table.
std::vector<uint8_t> info(LONG width, LONG height, WORD bits, DWORD compression = BI_RGB,
                          std::vector<uint32_t> extra = {}, DWORD colorsUsed = 0) {
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = bits;
    h.biCompression = compression;
    h.biClrUsed = colorsUsed;
    std::vector<uint8_t> out(sizeof h + 4 * extra.size());
    std::memcpy(out.data(), &h, sizeof h);
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!extra.empty())
        std::memcpy(out.data() + sizeof h, extra.data(), 4 * extra.size());
    return out;
}

// One row of the decoding table. The information block and the pixel bytes are kept apart because
// decodeDib takes them as two arguments, and pixels stays empty where an error is expected.
struct DecodeCase {
    const char* name;
    std::vector<uint8_t> info;
    std::vector<uint8_t> bits;
    DibError error;
    std::vector<uint32_t> pixels;  // top-down, when it decodes
};

TEST(DibTest, DecodesEveryDepthAndRejectsBadInput) {
    const uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF, black = 0;
    const std::vector<uint32_t> bw = {0x000000, 0xFFFFFF};
    const std::vector<uint32_t> four = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};
    // Only entries 5 and 10 have a colour, so the byte 0x5A must give red and then blue: the high
    // four bits are the left pixel. Swapped halves would give blue first.
    std::vector<uint32_t> sixteen(16, 0);
    sixteen[5] = 0xFF0000;
    sixteen[10] = 0x0000FF;
    // Two far-apart entries, 200 and 7, show that the whole byte is used as the index.
    std::vector<uint32_t> table256(256, 0);
    table256[200] = 0x00FF00;
    table256[7] = 0xFF0000;
    // Rows end on 4-byte boundaries. In the 1-bit case the first stored row, 101, is the bottom
    // one, so the expected list starts with 010. In 5-6-5, 0x8410 holds 16, 32 and 16, which widen
    // to 0x84, 0x82 and 0x84. A colour count of 0 means a full table, so three entries are too few
    // for 8 bits. The huge image fails on its size although it has no pixel bytes either. The last
    // row needs its padding too: two rows of 12 bytes are wanted and 21 are given.
    const DecodeCase cases[] = {
        // 1-bit, 3x2, bottom-up: stored bottom row first. Rows padded to 4 bytes.
        {"1-bit",
         info(3, 2, 1, BI_RGB, bw),
         {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0},
         DibError::None,
         {black, white, black, white, black, white}},
        {"2-bit top-down",
         info(4, -1, 2, BI_RGB, four),
         {0b00011011, 0, 0, 0},
         DibError::None,
         {white, red, green, blue}},
        {"4-bit", info(2, 1, 4, BI_RGB, sixteen), {0x5A, 0, 0, 0}, DibError::None, {red, blue}},
        {"8-bit", info(2, 1, 8, BI_RGB, table256), {200, 7, 0, 0}, DibError::None, {green, red}},
        {"8-bit short table: past the table is black",
         info(2, 1, 8, BI_RGB, {0x123456}, 1),
         {0, 9, 0, 0},
         DibError::None,
         {0x123456, black}},
        {"16-bit plain is 5-5-5", info(2, 1, 16), {0x00, 0x7C, 0x1F, 0x00}, DibError::None, {red, blue}},
        {"16-bit bitfields 5-5-5",
         info(2, 1, 16, BI_BITFIELDS, {0x7C00, 0x03E0, 0x001F}),
         {0xE0, 0x03, 0x1F, 0x00},
         DibError::None,
         {green, blue}},
        {"16-bit bitfields 5-6-5",
         info(3, 1, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}),
         {0x00, 0xF8, 0xE0, 0x07, 0x10, 0x84, 0, 0},
         DibError::None,
         {red, green, 0x848284}},
        {"24-bit", info(1, 1, 24), {0x01, 0x02, 0x03, 0}, DibError::None, {0x030201}},
        {"32-bit", info(1, 1, 32), {0x01, 0x02, 0x03, 0xFF}, DibError::None, {0x030201}},
        {"header cut off", std::vector<uint8_t>(20), {}, DibError::TooShort, {}},
        {"colour table cut off", info(2, 1, 8, BI_RGB, {1, 2, 3}), {0, 0, 0, 0}, DibError::TooShort, {}},
        {"masks cut off", info(1, 1, 16, BI_BITFIELDS, {0x7C00}), {0, 0, 0, 0}, DibError::TooShort, {}},
        {"zero width", info(0, 1, 8, BI_RGB, table256), {}, DibError::BadHeader, {}},
        {"zero height", info(1, 0, 8, BI_RGB, table256), {}, DibError::BadHeader, {}},
        {"more colours than the depth", info(1, 1, 1, BI_RGB, bw, 3), {0, 0, 0, 0}, DibError::BadHeader, {}},
        {"3-bit", info(1, 1, 3), {0, 0, 0, 0}, DibError::UnsupportedDepth, {}},
        {"run-length", info(1, 1, 8, BI_RLE8, table256), {0, 0, 0, 0}, DibError::UnsupportedCompression, {}},
        {"bitfields on a palette",
         info(1, 1, 8, BI_BITFIELDS, table256),
         {0, 0, 0, 0},
         DibError::UnsupportedCompression,
         {}},
        {"huge", info(100000, 100000, 1, BI_RGB, bw), {}, DibError::TooLarge, {}},
        {"pixel rows missing", info(4, 4, 8, BI_RGB, table256), std::vector<uint8_t>(12), DibError::PixelDataShort, {}},
        {"last row short", info(3, 2, 24), std::vector<uint8_t>(12 + 9), DibError::PixelDataShort, {}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DibDecodeResult r = decodeDib(c.info, c.bits);
        EXPECT_EQ(r.error, c.error) << dibErrorName(r.error);
        // Pixels are compared only after a successful decode. A wrong error is already reported
        // above, and the loop goes on to the next case.
        if (c.error == DibError::None && r.ok()) {
            EXPECT_EQ(r.image.pixels, c.pixels);
        }
    }
}

TEST(DibTest, DecodesBmpFilesIntoBitmaps) {
    std::vector<uint8_t> header = info(2, 2, 24);
    // Two pixels take 6 bytes, padded to 8 per row, and each pixel is stored blue, green, red.
    std::vector<uint8_t> bits = {0,   0, 255, 0,   255, 0,   0, 0,   // bottom row: red, green
                                 255, 0, 0,   255, 255, 255, 0, 0};  // top row: blue, white
    BITMAPFILEHEADER fh;
    // The pixels start right after both headers, at 14 + 40 = 54, and the 16 pixel bytes bring the
    // file to 70.
    fh.bfOffBits = sizeof fh + header.size();
    fh.bfSize = fh.bfOffBits + bits.size();
    std::vector<uint8_t> file(sizeof fh);
    std::memcpy(file.data(), &fh, sizeof fh);
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), bits.begin(), bits.end());

    auto bitmap = createBitmapFromBmpFile(file);
    ASSERT_TRUE(bitmap);
    // Row 0 of the bitmap is the second stored row, so blue is at the top left and red below it.
    EXPECT_EQ(bitmap->pixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(bitmap->pixel(1, 0), RGB(255, 255, 255));
    EXPECT_EQ(bitmap->pixel(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(bitmap->pixel(1, 1), RGB(0, 255, 0));

    auto screen = Surface::create(10, 10);
    DeviceContext dc(screen);
    // Drawn at (8, 8), the bitmap fills the last two columns and rows of the screen, so its pixel
    // (1, 1) lands on (9, 9).
    dc.drawSurface(8, 8, *bitmap);
    EXPECT_EQ(screen->pixel(9, 9), RGB(0, 255, 0));

    DibError error = DibError::None;
    // Damages the first signature byte only, so the refusal can't come from the sizes or the pixel
    // data.
    file[0] = 'X';
    EXPECT_FALSE(createBitmapFromBmpFile(file, &error));
    EXPECT_EQ(error, DibError::NotABitmapFile);
    EXPECT_EQ(plat::lastError(), plat::kErrInvalidData);
    // The signature is put back before the file is cut, or the second call would stop at the first
    // error again. Four bytes fewer leave 12 of the 16 pixel bytes.
    file[0] = 'B';
    file.resize(file.size() - 4);
    EXPECT_FALSE(createBitmapFromBmpFile(file, &error));
    EXPECT_EQ(error, DibError::PixelDataShort);
}

// A width whose rows need padding: the pixels come back where they were
// given, and a surface of the same pixels encodes to the same file.
TEST(DibTest, EncodesBmpFilesFromPixelsAndSurfaces) {
    constexpr int kWidth = 3, kHeight = 2;
    // Red changes with x, green with y and blue with both, so swapped axes, flipped rows or mixed
    // channels show up. Pixel (2, 1), for example, is RGB(12, 101, 203).
    auto colourAt = [](int x, int y) { return RGB(BYTE(10 + x), BYTE(100 + y), BYTE(200 + x + y)); };
    const std::vector<uint8_t> file = encodeBmpFile(kWidth, kHeight, colourAt);
    // Three 24-bit pixels take 9 bytes and are padded to 12, so the two rows add 24 bytes to the
    // headers.
    ASSERT_EQ(file.size(), sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + dibStride(kWidth, 24) * kHeight);
    const DibDecodeResult decoded = decodeBmpFile(file);
    ASSERT_TRUE(decoded.ok()) << dibErrorName(decoded.error);
    // The sizes are asserted because the loop below indexes the pixel list with them.
    ASSERT_EQ(decoded.image.width, kWidth);
    ASSERT_EQ(decoded.image.height, kHeight);
    auto surface = Surface::create(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const COLORREF colour = colourAt(x, y);
            // Moves red from the low byte to the high one to match the decoder's order: RGB(12,
            // 101, 203) becomes 0x0C65CB.
            const uint32_t expected =
                uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
            EXPECT_EQ(decoded.image.pixels[size_t(y * kWidth + x)], expected) << x << "," << y;
            surface->setPixel(x, y, colour);
        }
    }
    // Compares whole files, so the headers and the row padding must agree as well as the colours.
    // The surface is complete only once the loop has set its last pixel.
    EXPECT_EQ(encodeBmpFile(*surface), file);
}

}  // namespace
