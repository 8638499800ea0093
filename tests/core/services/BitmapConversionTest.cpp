/*
 * Checks makeNewBitmap, which converts big-endian 565 pixels into a header and a pixel buffer in
 * native 555 form, and freeBitmap, which releases both. The first test follows known colours
 * through the conversion and back through the platform's DIB decoder; the second covers the
 * relation between width, height and byte count. A successful call hands the buffers to the
 * caller, so the tests free the pair before they use it again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/services/BitmapConversion.h"
#include "platform/gdi/Dib.h"
#include "tests/support/DeviceFixture.h"

using plat::gdi::BITMAPINFOHEADER;

namespace {

class BitmapConversionTest : public velmora::test::DeviceTest {
protected:
    static BITMAPINFOHEADER header(LONG width, LONG height) {
        BITMAPINFOHEADER h;
        h.biWidth = width;
        h.biHeight = height;
        h.biBitCount = 16;
        // These two counts are nonzero on purpose: the zeros expected in the output header then
        // show that the conversion clears them.
        h.biClrUsed = 7;
        h.biClrImportant = 3;
        return h;
    }
    static uint16_t pixel(const BitmapPair& pair, int i) {
        uint16_t v;
        // memcpy reads the value in native byte order and does not require an aligned address.
        std::memcpy(&v, pair.pixels + 2 * i, 2);
        return v;
    }
};

TEST_F(BitmapConversionTest, ConvertsBigEndian565ToNative555) {
    const BITMAPINFOHEADER h = header(4, 1);
    // Read high byte first, the pixels are 0xF800, 0x07E0, 0x001F and 0x0820. Four pixels of two
    // bytes fill an 8-byte row without padding.
    const std::vector<BYTE> source = {0xF8, 0x00, 0x07, 0xE0, 0x00, 0x1F, 0x08, 0x20};
    BitmapPair pair;
    ASSERT_EQ(makeNewBitmap(&h, nullptr, 8, source.data(), &pair), S_OK);
    EXPECT_EQ(pixel(pair, 0), 0x7C00);  // red
    EXPECT_EQ(pixel(pair, 1), 0x03E0);  // green
    EXPECT_EQ(pixel(pair, 2), 0x001F);  // blue
    EXPECT_EQ(pixel(pair, 3), 0x0400);  // 0x0820: red 1, green 1 -> its lowest bit dropped

    BITMAPINFOHEADER out;
    std::memcpy(&out, pair.header, sizeof out);
    EXPECT_EQ(out.biWidth, 4);
    EXPECT_EQ(out.biCompression, plat::gdi::BI_BITFIELDS);
    EXPECT_EQ(out.biClrUsed, 0u);
    EXPECT_EQ(out.biClrImportant, 0u);
    uint32_t masks[3];
    // With BI_BITFIELDS the red, green and blue masks follow directly after the 40-byte header.
    std::memcpy(masks, pair.header + 40, sizeof masks);
    EXPECT_EQ(masks[0], 0x7C00u);
    EXPECT_EQ(masks[1], 0x03E0u);
    EXPECT_EQ(masks[2], 0x001Fu);
    // The pair is a DIB the decoder reads back as the same colours.
    const auto decoded = plat::gdi::decodeDib(std::span<const uint8_t>(pair.header, kBitmapPairHeaderSize),
                                              std::span<const uint8_t>(pair.pixels, 8));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.image.pixels[0], 0xFF0000u);
    EXPECT_EQ(decoded.image.pixels[1], 0x00FF00u);
    freeBitmap(&pair);
    EXPECT_EQ(pair.header, nullptr);
    EXPECT_EQ(pair.pixels, nullptr);
    freeBitmap(&pair);  // twice is harmless
}

TEST_F(BitmapConversionTest, ChecksTheSizeAndZeroesWhatItDoesNotWrite) {
    // The 12 bytes cover the largest size used in this test, so a wrongly accepted case would
    // still read inside the vector.
    const std::vector<BYTE> source(12, 0xFF);
    BitmapPair pair;
    // An odd size: size / 2 pixels converted, the last byte zero.
    const BITMAPINFOHEADER two = header(2, 1);
    ASSERT_EQ(makeNewBitmap(&two, nullptr, 5, source.data(), &pair), S_OK);
    // Size 5 gives 5 / 2 = 2 pixels. Pixel 1 is 0xFFFF in 565 and becomes 0x7FFF, because 555
    // leaves the top bit clear.
    EXPECT_EQ(pixel(pair, 1), 0x7FFF);
    EXPECT_EQ(pair.pixels[4], 0);
    freeBitmap(&pair);

    struct Case {
        const char* name;
        BITMAPINFOHEADER h;
        long size;
    } refused[] = {
        {"fewer bytes than width x height", header(3, 2), 11},
        {"rows are 4-byte aligned: 3 pixels need 8 bytes a row", header(3, 1), 6},
        {"zero width", header(0, 1), 4},
        {"zero height", header(2, 0), 4},
        {"negative size", header(2, 1), -4},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(makeNewBitmap(&c.h, nullptr, c.size, source.data(), &pair), E_INVALIDARG) << c.name;
        // freeBitmap has already set both pointers to null, so these lines check that a refused
        // call leaves nothing behind to free.
        EXPECT_EQ(pair.header, nullptr) << c.name;
        EXPECT_EQ(pair.pixels, nullptr) << c.name;
    }
    // A negative height marks a DIB stored from the top row down. Its absolute value counts: 2
    // rows of 4 bytes make the 8 bytes passed below.
    const BITMAPINFOHEADER topDown = header(2, -2);
    ASSERT_EQ(makeNewBitmap(&topDown, nullptr, 8, source.data(), &pair), S_OK);
    freeBitmap(&pair);
}

}  // namespace
