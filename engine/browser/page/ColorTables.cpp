/*
 * Supplies the fixed grey and colour tables and holds the current page's own table. The fixed ones
 * are built on first use and shared by reference; the page table can be replaced or cleared, so a
 * mutex guards it and readers get a copy.
 */
#include "engine/browser/page/ColorTables.h"

#include <mutex>

namespace qvr {

namespace {

// RGBQUAD stores blue first, so the arguments are turned round here.
plat::gdi::RGBQUAD quad(uint8_t r, uint8_t g, uint8_t b) { return plat::gdi::RGBQUAD{b, g, r, 0}; }

std::mutex pageLock;
std::optional<ColorTable> pageTable;

}  // namespace

const std::array<plat::gdi::RGBQUAD, 4>& grey2BitTable() {
    static const std::array<plat::gdi::RGBQUAD, 4> table = {quad(255, 255, 255), quad(170, 170, 170), quad(85, 85, 85),
                                                            quad(0, 0, 0)};
    return table;
}

const std::array<plat::gdi::RGBQUAD, 16>& grey4BitTable() {
    static const std::array<plat::gdi::RGBQUAD, 16> table = [] {
        const uint8_t levels[16] = {255, 238, 219, 203, 187, 170, 155, 136, 119, 102, 85, 67, 51, 34, 17, 0};
        std::array<plat::gdi::RGBQUAD, 16> t{};
        for (int i = 0; i < 16; ++i)
            t[i] = quad(levels[i], levels[i], levels[i]);
        return t;
    }();
    return table;
}

const ColorTable& palmPalette256() {
    static const ColorTable table = [] {
        ColorTable t{};
        const uint8_t steps[6] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
        int i = 0;
        // Green runs fastest, then blue, then red, so a colour's index is 36 * red step + 6 * blue
        // step + green step: FF red, 99 green, CC blue is 0 + 2 + 6 = 8.
        for (uint8_t r : steps)
            for (uint8_t b : steps)
                for (uint8_t g : steps)
                    t[i++] = quad(r, g, b);
        // Indices 216 to 225 hold the greys that the cube, with its steps of 0x33, lacks.
        for (uint8_t grey : {0x11, 0x22, 0x44, 0x55, 0x77, 0x88, 0xAA, 0xBB, 0xDD, 0xEE})
            t[i++] = quad(grey, grey, grey);
        t[i++] = quad(0xC0, 0xC0, 0xC0);
        t[i++] = quad(0x80, 0x80, 0x80);
        t[i++] = quad(0x80, 0x00, 0x00);
        t[i++] = quad(0x80, 0x00, 0x80);
        t[i++] = quad(0x00, 0x80, 0x00);
        t[i++] = quad(0x00, 0x80, 0x80);
        // The remaining entries stay black.
        return t;
    }();
    return table;
}

void setPageColorTable(const uint8_t* triples, int count) {
    ColorTable t{};
    t[0] = quad(255, 255, 255);
    // Entry 0 is kept white, so triple 0 lands in entry 1 and at most 255 triples fit. With null
    // triples only the white entry is set.
    if (count > 255)
        count = 255;
    for (int i = 0; triples && i < count; ++i)
        t[i + 1] = quad(triples[3 * i], triples[3 * i + 1], triples[3 * i + 2]);
    std::lock_guard lock(pageLock);
    pageTable = t;
}

void clearPageColorTable() {
    std::lock_guard lock(pageLock);
    pageTable.reset();
}

std::optional<ColorTable> pageColorTable() {
    std::lock_guard lock(pageLock);
    return pageTable;
}

}  // namespace qvr
