/*
 * Hands out shared fonts by index, creating each on first request and falling back to the system
 * font when that fails. select and smallFont turn a request into a table index and leave fontAt to
 * create or return the entry. One mutex guards the table pointer and its entries; fontAt follows
 * that pointer unchecked, so build must have run before it.
 */
#include "engine/browser/page/FontTable.h"

#include <array>

#include "platform/gdi/StockObjects.h"

namespace qvr {

using plat::gdi::Font;
using plat::gdi::LogFont;

// The fonts made so far; an entry is made when first asked for (a page uses
// a few of them, and making one loads and scales its face).
struct FontTable::Table {
    mutable std::array<std::shared_ptr<const Font>, kFontTableSize> fonts;
    // Kept apart from the font pointer so that a failed creation, which leaves a null font, is not
    // repeated on each request.
    mutable std::array<bool, kFontTableSize> tried{};  // made, or failed to be made
};

FontTable& FontTable::instance() {
    static FontTable* table = new FontTable;
    return *table;
}

LogFont FontTable::descriptionOf(int index) {
    static const int sizes[6] = {7, 8, 9, 10, 12, 14};
    LogFont d;
    d.charSet = plat::gdi::DEFAULT_CHARSET;
    d.pitchAndFamily = plat::gdi::FF_SWISS;
    d.weight = plat::gdi::FW_NORMAL;
    int points = 6;
    if (index < 48) {
        // The quotient picks the size and the remainder the style: index 29 gives 29 / 8 = 3, so
        // 10 points, and 29 % 8 = 5, so italic underlined.
        points = sizes[index / 8];
        const int variant = index % 8;
        d.faceName = u"Microsoft Sans Serif";
        d.underline = variant & 1;
        d.weight = (variant == 2 || variant == 3 || variant >= 6) ? plat::gdi::FW_BOLD : plat::gdi::FW_NORMAL;
        d.italic = variant >= 4 ? 1 : 0;
    } else if (index == kSmallFontIndex || index == kSmallBoldFontIndex) {
        d.faceName = u"Arial";
        d.weight = index == kSmallBoldFontIndex ? plat::gdi::FW_BOLD : plat::gdi::FW_NORMAL;
    } else {
        d.faceName = u"Tahoma";
    }
    d.height = plat::gdi::fontHeightForPoints(points);
    return d;
}

void FontTable::build() {
    std::lock_guard lock(lock_);
    if (!table_)
        table_ = std::make_shared<Table>();
}

std::shared_ptr<const Font> FontTable::fontAt(int index) {
    std::lock_guard lock(lock_);
    const Table& table = *table_;
    if (!table.tried[index]) {
        table.fonts[index] = Font::create(descriptionOf(index));
        table.tried[index] = true;
    }
    return table.fonts[index];
}

bool FontTable::isBuilt() const { return table() != nullptr; }

std::shared_ptr<const FontTable::Table> FontTable::table() const {
    std::lock_guard lock(lock_);
    return table_;
}

std::shared_ptr<const Font> FontTable::select(int index, bool underline) {
    build();
    if (index > 128)
        index = 0;
    // The index is tested as well as the variant, because -1 with underline would give variant 0.
    // Index 50 with underline gives 51, just beyond the table, and so the system font.
    const int variant = index + (underline ? 1 : 0);
    if (index < 0 || variant >= kFontTableSize)
        return plat::gdi::systemFont();
    const auto font = fontAt(variant);
    return font ? font : plat::gdi::systemFont();
}

std::shared_ptr<const Font> FontTable::smallFont(bool bold) {
    if (!isBuilt()) {
        build();
        return plat::gdi::systemFont();
    }
    const auto font = fontAt(bold ? kSmallBoldFontIndex : kSmallFontIndex);
    return font ? font : plat::gdi::systemFont();
}

}  // namespace qvr
