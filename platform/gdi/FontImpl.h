#pragma once
// Inside of a loaded Font, shared by the drawing code of this folder only.

#include <cairo.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gdi/Font.h"

namespace plat::gdi {

using PlacedGlyph = TextLine::Glyph;

struct Font::Impl {
    LogFont description;
    TextMetrics metrics;
    double pixelSize = 0;
    LONG underlineOffset = 1;  // below the baseline
    LONG underlineThickness = 1;
    LONG strikeOffset = 3;  // above the baseline
    cairo_scaled_font_t* scaled = nullptr;

    struct Glyph {
        unsigned long index = 0;
        LONG advance = 0;
    };
    // Code points below kDirectGlyphs (all that 8-bit page text turns into,
    // bar a few punctuation marks) are looked up without a lock: each entry
    // is written once, as one word, by whichever thread first needs it (a
    // second writer stores the same value). Entry bits: 63 set once filled,
    // 32-62 the advance, 0-31 the glyph index.
    static constexpr char32_t kDirectGlyphs = 256;
    mutable std::array<std::atomic<uint64_t>, kDirectGlyphs> directGlyphs{};
    // The other code points, under the lock.
    mutable std::mutex glyphsLock;
    mutable std::unordered_map<char32_t, Glyph> glyphs;

    ~Impl();
    Glyph glyph(char32_t codePoint) const;
    // The glyph of a code point, loaded from the font file.
    Glyph loadGlyph(char32_t codePoint) const;
    // Places the characters of one line; returns the run's width. A surrogate
    // pair is one glyph; control characters have no advance and are not drawn.
    LONG layout(std::u16string_view text, std::vector<PlacedGlyph>* out, LONG* advances = nullptr) const;
};

}  // namespace plat::gdi
