/*
 * Builds the library's resource module on first use and feeds it from three sources: a bitmap
 * composed in memory, strings looked up on demand in the string table, and dialog templates added
 * one by one. A dialog is recorded in two places, the template in the module and its id in the
 * resource table, and addQvrDialog keeps the two in step.
 */
#include "core/services/QvrResourceModule.h"

#include <cstring>

#include "core/services/LanguageCopies.h"
#include "core/services/Resources.h"
#include "platform/gdi/Dib.h"

using plat::gdi::BITMAPFILEHEADER;
using plat::gdi::BITMAPINFOHEADER;
using plat::gdi::RGBQUAD;

std::vector<uint8_t> comboArrowBitmap() {
    // A black triangle pointing down on white: two black rows, then white
    // edges growing by one pixel every two rows, the last row black only in
    // the middle.
    static const char* const rows[7] = {"BBBBBBB", "BBBBBBB", "WBBBBBW", "WBBBBBW", "WWBBBWW", "WWBBBWW", "WWWBWWW"};
    constexpr int kWidth = 7, kHeight = 7, kColors = 16;
    // Seven 4-bit pixels take 28 bits, and DIB rows are padded to a multiple of 4 bytes, so a row
    // has 4 bytes and the image 28.
    const size_t stride = plat::gdi::dibStride(kWidth, 4);
    BITMAPINFOHEADER info;
    info.biWidth = kWidth;
    info.biHeight = kHeight;
    info.biBitCount = 4;
    info.biClrUsed = kColors;
    info.biSizeImage = static_cast<DWORD>(stride * kHeight);
    RGBQUAD palette[kColors] = {};
    palette[15] = RGBQUAD{255, 255, 255, 0};  // index 0 black, 15 white
    BITMAPFILEHEADER file;
    // The pixels follow the two headers and the palette. With the BMP sizes of 14, 40 and 64 bytes
    // they start at 118, and the file has 146 bytes.
    file.bfOffBits = sizeof file + sizeof info + sizeof palette;
    file.bfSize = static_cast<DWORD>(file.bfOffBits + info.biSizeImage);

    // The zero fill is needed: pixels are OR-ed into the rows below, and the unused half byte at
    // the end of a row stays 0.
    std::vector<uint8_t> bytes(file.bfSize, 0);
    std::memcpy(bytes.data(), &file, sizeof file);
    std::memcpy(bytes.data() + sizeof file, &info, sizeof info);
    std::memcpy(bytes.data() + sizeof file + sizeof info, palette, sizeof palette);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = bytes.data() + file.bfOffBits + (kHeight - 1 - y) * stride;  // bottom-up
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t index = rows[y][x] == 'W' ? 15 : 0;
            // Two pixels share a byte, the left one in the high half: "WBBBBBW" becomes F0 00 00
            // F0.
            row[x / 2] |= (x % 2 == 0) ? static_cast<uint8_t>(index << 4) : index;
        }
    }
    return bytes;
}

plat::ui::ResourceModule& qvrResourceModule() {
    // The module is created once, even when threads race for it, and is not deleted, so references
    // to it stay valid until the process ends.
    static plat::ui::ResourceModule* module = [] {
        auto* m = new plat::ui::ResourceModule(u"QVR_DLL");
        m->addBitmap(IDB_COMBO_ARROW, comboArrowBitmap());
        // The library's strings live in its string table (Resources.h).
        m->setStringSource([](UINT id) -> std::optional<std::u16string> {
            std::u16string text = qvrResources().string(id);
            // The table answers an empty text for a missing id, so empty has to be reported as "no
            // string" here.
            return text.empty() ? std::nullopt : std::optional<std::u16string>(text);
        });
        plat::ui::ResourceModule::add(*m);
        return m;
    }();
    return *module;
}

void addQvrDialog(const plat::ui::DialogTemplate& dialog) {
    qvrResourceModule().addDialog(dialog);
    // The module needs the template to create the window, while the table only answers whether the
    // id exists; a dialog added to one alone would be half known.
    qvrResources().addDialog(static_cast<UINT>(dialog.id));
    for (const plat::ui::DialogTemplate& copy : DialogCopies(dialog)) {
        qvrResourceModule().addDialog(copy);
        qvrResources().addDialog(static_cast<UINT>(copy.id));
    }
}
