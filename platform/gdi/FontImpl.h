#pragma once
// Inside of a loaded Font, shared by the drawing code of this folder only.

#include <cairo.h>

#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gdi/Font.h"

namespace plat::gdi {

struct PlacedGlyph {
    unsigned long index = 0;
    LONG x = 0;      // pen position of the glyph, from the start of the run
    bool visible = true;
};

struct Font::Impl {
    LogFont description;
    TextMetrics metrics;
    double pixelSize = 0;
    LONG underlineOffset = 1;     // below the baseline
    LONG underlineThickness = 1;
    LONG strikeOffset = 3;        // above the baseline
    cairo_scaled_font_t* scaled = nullptr;

    struct Glyph {
        unsigned long index = 0;
        LONG advance = 0;
    };
    mutable std::mutex glyphsLock;
    mutable std::unordered_map<char32_t, Glyph> glyphs;

    ~Impl();
    Glyph glyph(char32_t codePoint) const;
    // Places the characters of one line; returns the run's width. A surrogate
    // pair is one glyph; control characters have no advance and are not drawn.
    LONG layout(std::u16string_view text, std::vector<PlacedGlyph>* out, LONG* advances = nullptr) const;
};

}  // namespace plat::gdi
