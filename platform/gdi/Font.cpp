#include "platform/gdi/Font.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

#include "platform/Error.h"
#include "platform/gdi/DrawingCalls.h"  // last: routes the drawing calls
#include "platform/gdi/FontImpl.h"

namespace plat::gdi {

namespace {

enum class Family { Sans, Serif, Mono };

// The device's own faces, each drawn from a face of the same metrics: every
// character as wide as on the device, so texts take the room the dialog
// templates give them.
enum class DeviceFace { None, Tahoma, Arial, TimesNewRoman, CourierNew };

std::u16string lowered(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

Family familyFor(const LogFont& d) {
    const std::u16string face = lowered(d.faceName);
    const auto has = [&face](std::u16string_view part) { return face.find(part) != std::u16string::npos; };
    if (has(u"courier") || has(u"mono") || has(u"console") || has(u"fixedsys"))
        return Family::Mono;
    if (has(u"sans") || has(u"tahoma") || has(u"arial") || has(u"gothic") || has(u"helvetica") || has(u"verdana") ||
        has(u"system"))
        return Family::Sans;
    if (has(u"times") || has(u"serif") || has(u"georgia") || has(u"roman"))
        return Family::Serif;
    if ((d.pitchAndFamily & 0x03) == 1 /* FIXED_PITCH */ || (d.pitchAndFamily & 0xF0) == FF_MODERN)
        return Family::Mono;
    if ((d.pitchAndFamily & 0xF0) == FF_ROMAN)
        return Family::Serif;
    return Family::Sans;
}

// The device maps "Microsoft Sans Serif", "System" and an unnamed face onto
// Tahoma, its system font.
DeviceFace deviceFaceFor(const LogFont& d) {
    const std::u16string face = lowered(d.faceName);
    if (face == u"tahoma" || face == u"microsoft sans serif" || face == u"ms sans serif" || face == u"system" ||
        (face.empty() && familyFor(d) == Family::Sans))
        return DeviceFace::Tahoma;
    if (face == u"arial" || face == u"helvetica")
        return DeviceFace::Arial;
    if (face == u"times new roman" || face == u"times")
        return DeviceFace::TimesNewRoman;
    if (face == u"courier new" || face == u"courier")
        return DeviceFace::CourierNew;
    return DeviceFace::None;
}

std::filesystem::path fontDir() {
    if (const char* dir = std::getenv("VELMORA_FONT_DIR"); dir && *dir)
        return dir;
    return "/usr/share/fonts/truetype/dejavu";
}

// Where the metric-compatible faces lie: $VELMORA_FONT_DIR when set (a test's
// own folder, which then holds every face), else the folders of the font
// packages. None when the face's package is not installed.
std::filesystem::path deviceFaceFile(DeviceFace face, bool bold, bool italic) {
    std::filesystem::path folder;
    std::string name;
    if (face == DeviceFace::Tahoma) {
        // Tahoma has no italic; the device draws italic Tahoma upright.
        folder = "/usr/share/wine/fonts";
        name = bold ? "tahomabd" : "tahoma";
    } else {
        folder = "/usr/share/fonts/truetype/liberation2";
        switch (face) {
        case DeviceFace::Arial: name = "LiberationSans"; break;
        case DeviceFace::TimesNewRoman: name = "LiberationSerif"; break;
        default: name = "LiberationMono"; break;
        }
        name += bold && italic ? "-BoldItalic" : bold ? "-Bold" : italic ? "-Italic" : "-Regular";
    }
    if (const char* dir = std::getenv("VELMORA_FONT_DIR"); dir && *dir)
        folder = dir;
    std::filesystem::path file = folder / (name + ".ttf");
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) ? file : std::filesystem::path();
}

// One FreeType library and one Cairo font face per file, kept for the life of
// the process: faces are shared by every font drawn from that file.
class FontFaces {
public:
    static FontFaces& instance() {
        static FontFaces* faces = new FontFaces;
        return *faces;
    }
    cairo_font_face_t* faceFor(const std::filesystem::path& file) {
        std::lock_guard lock(mutex_);
        if (auto it = faces_.find(file); it != faces_.end())
            return it->second;
        if (!library_ && FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return nullptr;
        }
        FT_Face ftFace = nullptr;
        if (FT_New_Face(library_, file.c_str(), 0, &ftFace) != 0)
            return nullptr;
        cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
        static cairo_user_data_key_t key;
        if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
            cairo_font_face_set_user_data(face, &key, ftFace, [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); }) !=
                CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(face);
            FT_Done_Face(ftFace);
            return nullptr;
        }
        faces_.emplace(file, face);
        return face;
    }

private:
    std::mutex mutex_;
    FT_Library library_ = nullptr;
    std::map<std::filesystem::path, cairo_font_face_t*> faces_;
};

// fsSelection bit of the OS/2 table: the face's line metrics are its typographic ones.
constexpr FT_UShort kUseTypoMetrics = 1u << 7;

LONG ceilPixels(double v) { return static_cast<LONG>(std::ceil(v - 1e-6)); }

// The options text is drawn with: the device's (no antialiasing, full
// hinting, whole-pixel metrics) over those of the image surfaces drawn on. A
// drawing context merges its target's options with the font's and looks up
// the scaled font for the result; made with the same merged options, the
// font's own scaled font is the one it finds, so a glyph measured here is
// not loaded again, into a twin's cache, when drawn. Worked out once; kept
// for the life of the process.
const cairo_font_options_t* drawingOptions() {
    static const cairo_font_options_t* const options = [] {
        cairo_font_options_t* merged = cairo_font_options_create();
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        cairo_surface_get_font_options(image, merged);
        cairo_surface_destroy(image);
        cairo_font_options_t* device = cairo_font_options_create();
        cairo_font_options_set_antialias(device, CAIRO_ANTIALIAS_NONE);
        cairo_font_options_set_hint_style(device, CAIRO_HINT_STYLE_FULL);
        cairo_font_options_set_hint_metrics(device, CAIRO_HINT_METRICS_ON);
        cairo_font_options_merge(merged, device);
        cairo_font_options_destroy(device);
        return merged;
    }();
    return options;
}

}  // namespace

LONG fontHeightForPoints(int points) { return -(points * kPixelsPerInch / 72); }

std::filesystem::path Font::fileFor(const LogFont& d) {
    const bool bold = d.weight >= FW_SEMIBOLD;
    const bool italic = d.italic != 0;
    if (const DeviceFace face = deviceFaceFor(d); face != DeviceFace::None) {
        if (std::filesystem::path file = deviceFaceFile(face, bold, italic); !file.empty())
            return file;
    }
    std::string name;
    switch (familyFor(d)) {
    case Family::Sans: name = "DejaVuSans"; break;
    case Family::Serif: name = "DejaVuSerif"; break;
    case Family::Mono: name = "DejaVuSansMono"; break;
    }
    const bool serif = familyFor(d) == Family::Serif;
    if (bold && italic)
        name += serif ? "-BoldItalic" : "-BoldOblique";
    else if (bold)
        name += "-Bold";
    else if (italic)
        name += serif ? "-Italic" : "-Oblique";
    return fontDir() / (name + ".ttf");
}

std::shared_ptr<const Font> Font::create(const LogFont& description) {
    const std::filesystem::path file = fileFor(description);
    cairo_font_face_t* face = FontFaces::instance().faceFor(file);
    if (!face) {
        setLastError(kErrFileNotFound);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->description = description;

    // Em size: a negative height is the em, a positive one the cell height.
    double em = 12;
    std::optional<std::pair<double, double>> windowsCell;  // ascent and descent in ems
    FT_Face ft = nullptr;
    {
        // Read the design metrics through a temporary scaled font's face lock.
        cairo_matrix_t unit, identity;
        cairo_matrix_init_scale(&unit, 16, 16);
        cairo_matrix_init_identity(&identity);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_scaled_font_t* probe = cairo_scaled_font_create(face, &unit, &identity, options);
        cairo_font_options_destroy(options);
        ft = cairo_ft_scaled_font_lock_face(probe);
        if (!ft) {
            cairo_scaled_font_destroy(probe);
            setLastError(kErrFileNotFound);
            return nullptr;
        }
        const double upm = ft->units_per_EM ? ft->units_per_EM : 2048;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        // The device's text cell is the face's Windows ascent and descent,
        // which reach over the accents of capitals (Ü, É, Ñ). For a face that
        // asks for its typographic metrics (Tahoma, the system font, does)
        // FreeType reports those instead; they stop at the capitals' height,
        // so the accents would lie above the cell and be cut off at the top
        // of a label. Such a face's cell is taken from its Windows metrics.
        if (os2 && os2->version != 0xFFFF && (os2->fsSelection & kUseTypoMetrics) && os2->usWinAscent > 0)
            windowsCell.emplace(os2->usWinAscent / upm, os2->usWinDescent / upm);
        const double cell = windowsCell ? windowsCell->first + windowsCell->second
                                        : static_cast<double>(ft->ascender - ft->descender) / upm;
        if (description.height < 0)
            em = -static_cast<double>(description.height);
        else if (description.height > 0)
            em = std::max(1.0, std::round(description.height / (cell > 0 ? cell : 1.0)));
        impl->underlineOffset = std::max<LONG>(1, std::lround(-ft->underline_position * em / upm));
        impl->underlineThickness = std::max<LONG>(1, std::lround(ft->underline_thickness * em / upm));
        if (os2)
            impl->strikeOffset = std::max<LONG>(1, std::lround(os2->yStrikeoutPosition * em / upm));
        else
            impl->strikeOffset = std::max<LONG>(1, std::lround(em / 3));
        cairo_ft_scaled_font_unlock_face(probe);
        cairo_scaled_font_destroy(probe);
    }
    impl->pixelSize = em;

    cairo_matrix_t fontMatrix, ctm;
    cairo_matrix_init_scale(&fontMatrix, em, em);
    cairo_matrix_init_identity(&ctm);
    impl->scaled = cairo_scaled_font_create(face, &fontMatrix, &ctm, drawingOptions());
    if (cairo_scaled_font_status(impl->scaled) != CAIRO_STATUS_SUCCESS) {
        setLastError(kErrNotEnoughMemory);
        return nullptr;
    }

    cairo_font_extents_t extents;
    cairo_scaled_font_extents(impl->scaled, &extents);
    TextMetrics& m = impl->metrics;
    // Rounded to whole pixels as the device rounds them.
    m.ascent = windowsCell ? std::lround(windowsCell->first * em) : ceilPixels(extents.ascent);
    m.descent = windowsCell ? std::lround(windowsCell->second * em) : ceilPixels(extents.descent);
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max<LONG>(0, m.height - std::lround(em));
    m.externalLeading = 0;
    m.aveCharWidth = impl->glyph(U'x').advance;
    m.maxCharWidth = ceilPixels(extents.max_x_advance);
    m.weight = description.weight == FW_DONTCARE ? FW_NORMAL : description.weight;
    m.italic = description.italic;
    m.underlined = description.underline;
    m.struckOut = description.strikeOut;
    m.pitchAndFamily = description.pitchAndFamily;
    return std::make_shared<const Font>(std::move(impl));
}

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

Font::Impl::~Impl() {
    if (scaled)
        cairo_scaled_font_destroy(scaled);
}

Font::Impl::Glyph Font::Impl::loadGlyph(char32_t codePoint) const {
    Glyph g;
    if (FT_Face ft = cairo_ft_scaled_font_lock_face(scaled)) {
        g.index = FT_Get_Char_Index(ft, codePoint);
        cairo_ft_scaled_font_unlock_face(scaled);
    }
    cairo_glyph_t cg{g.index, 0, 0};
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(scaled, &cg, 1, &extents);
    g.advance = std::lround(extents.x_advance);
    return g;
}

Font::Impl::Glyph Font::Impl::glyph(char32_t codePoint) const {
    constexpr uint64_t kFilled = uint64_t{1} << 63;
    constexpr uint64_t kIndexMask = 0xFFFFFFFFu;
    constexpr uint64_t kAdvanceMask = 0x7FFFFFFFu;
    if (codePoint < kDirectGlyphs) {
        std::atomic<uint64_t>& entry = directGlyphs[codePoint];
        uint64_t packed = entry.load(std::memory_order_acquire);
        if (!(packed & kFilled)) {
            const Glyph g = loadGlyph(codePoint);
            packed = kFilled | ((static_cast<uint64_t>(std::max<LONG>(0, g.advance)) & kAdvanceMask) << 32) |
                     (static_cast<uint64_t>(g.index) & kIndexMask);
            entry.store(packed, std::memory_order_release);
        }
        return Glyph{static_cast<unsigned long>(packed & kIndexMask), static_cast<LONG>((packed >> 32) & kAdvanceMask)};
    }
    std::lock_guard lock(glyphsLock);
    if (auto it = glyphs.find(codePoint); it != glyphs.end())
        return it->second;
    const Glyph g = loadGlyph(codePoint);
    glyphs.emplace(codePoint, g);
    return g;
}

LONG Font::Impl::layout(std::u16string_view text, std::vector<PlacedGlyph>* out, LONG* advances) const {
    LONG x = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        size_t units = 1;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            units = 2;
        }
        LONG advance = 0;
        if (c >= 0x20 && c != 0x7F) {
            const Glyph g = glyph(c);
            advance = g.advance;
            if (out)
                out->push_back(PlacedGlyph{g.index, x});
        }
        if (advances) {
            advances[i] = advance;
            if (units == 2)
                advances[i + 1] = 0;
        }
        x += advance;
        i += units - 1;
    }
    return x;
}

const LogFont& Font::description() const { return impl_->description; }
const TextMetrics& Font::metrics() const { return impl_->metrics; }
double Font::pixelSize() const { return impl_->pixelSize; }

SIZE Font::textExtent(std::u16string_view text) const {
    return SIZE{impl_->layout(text, nullptr), impl_->metrics.height};
}

void Font::advances(std::u16string_view text, LONG* out) const { impl_->layout(text, nullptr, out); }

TextLine Font::layOut(std::u16string_view text) const {
    TextLine line;
    line.font_ = this;
    line.glyphs_.reserve(text.size());
    line.width_ = impl_->layout(text, &line.glyphs_);
    return line;
}

}  // namespace plat::gdi
