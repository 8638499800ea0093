#pragma once
// Fonts: a description as the device's code gives it (height, weight, italic,
// underline, face) and the loaded font that draws and measures with it.
//
// The device's faces are drawn from faces of the same metrics, loaded through
// FreeType: "Tahoma" (also "Microsoft Sans Serif", "System" and an unnamed
// sans face, as the device maps them) from Wine's Tahoma, "Arial", "Times New
// Roman" and "Courier New" from the Liberation faces. Every other face, and a
// device face whose package is missing, falls back on DejaVu: serif faces
// (roman family) on DejaVu Serif, fixed-pitch faces (modern family, fixed
// pitch) on DejaVu Sans Mono, the rest on DejaVu Sans. Weights of 600 and
// above take the bold file, italic the oblique/italic file (Tahoma, which has
// none, stays upright). Advances are whole pixels, so a
// text's extent depends only on the font file and the description. A font may
// be used and measured from several threads at once.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"
#include "platform/gdi/Geometry.h"

namespace plat::gdi {

enum FontWeight : LONG {
    FW_DONTCARE = 0,
    FW_THIN = 100,
    FW_LIGHT = 300,
    FW_NORMAL = 400,
    FW_MEDIUM = 500,
    FW_SEMIBOLD = 600,
    FW_BOLD = 700,
    FW_HEAVY = 900
};
enum FontPitchAndFamily : BYTE {
    DEFAULT_PITCH = 0,
    FIXED_PITCH = 1,
    VARIABLE_PITCH = 2,
    FF_DONTCARE = 0x00,
    FF_ROMAN = 0x10,
    FF_SWISS = 0x20,
    FF_MODERN = 0x30,
    FF_SCRIPT = 0x40,
    FF_DECORATIVE = 0x50
};
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int kPixelsPerInch = 96;

// What the code asks for. A negative height is the character (em) height in
// pixels, a positive one the cell height (ascent + descent), 0 the default
// height (12 pixels).
struct LogFont {
    LONG height = 0;
    LONG width = 0;
    LONG escapement = 0;
    LONG orientation = 0;
    LONG weight = FW_NORMAL;
    BYTE italic = 0;
    BYTE underline = 0;
    BYTE strikeOut = 0;
    BYTE charSet = DEFAULT_CHARSET;
    BYTE outPrecision = 0;
    BYTE clipPrecision = 0;
    BYTE quality = 0;
    BYTE pitchAndFamily = 0;
    std::u16string faceName;
};

// The height of a font of `points` points on the device: -(points * 96 / 72).
LONG fontHeightForPoints(int points);

// Metrics of a loaded font, in whole pixels.
struct TextMetrics {
    LONG height = 0;  // ascent + descent
    LONG ascent = 0;
    LONG descent = 0;
    LONG internalLeading = 0;  // height - em size
    LONG externalLeading = 0;
    LONG aveCharWidth = 0;  // advance of "x"
    LONG maxCharWidth = 0;
    LONG weight = FW_NORMAL;
    BYTE italic = 0;
    BYTE underlined = 0;
    BYTE struckOut = 0;
    BYTE pitchAndFamily = 0;
};

class Font;

// One line of text laid out in one font: its glyphs at their pen positions
// and its width, so that text measured first and drawn afterwards is laid
// out once (DeviceContext::drawText takes it). It refers to its font, which
// must outlive it.
class TextLine {
public:
    struct Glyph {
        unsigned long index = 0;
        LONG x = 0;  // pen position, from the start of the line
    };
    TextLine() = default;
    // Sum of the advances, as Font::textExtent gives it.
    LONG width() const { return width_; }
    const Font* font() const { return font_; }
    const std::vector<Glyph>& glyphs() const { return glyphs_; }

private:
    friend class Font;
    const Font* font_ = nullptr;
    LONG width_ = 0;
    std::vector<Glyph> glyphs_;
};

class Font {
public:
    // Loads the font for a description. Gives nullptr and sets the last error
    // (kErrFileNotFound) when the font file cannot be loaded.
    static std::shared_ptr<const Font> create(const LogFont& description);

    // The file a description maps to: the device face's file of its package,
    // else the DejaVu file under /usr/share/fonts/truetype/dejavu. With
    // $VELMORA_FONT_DIR set, every file is looked for in that folder.
    static std::filesystem::path fileFor(const LogFont& description);

    const LogFont& description() const;
    const TextMetrics& metrics() const;
    // The em size in pixels the font is drawn at.
    double pixelSize() const;

    // Width (sum of the advances) and height (the font's height) of a single
    // line of text; control characters other than tab count as nothing.
    SIZE textExtent(std::u16string_view text) const;
    // The advance of each character of `text`, in pixels.
    void advances(std::u16string_view text, LONG* out) const;
    // A single line of text laid out for drawing (control characters other
    // than tab take no room and draw nothing); its width is textExtent's.
    TextLine layOut(std::u16string_view text) const;

    struct Impl;
    const Impl& impl() const { return *impl_; }
    explicit Font(std::unique_ptr<Impl> impl);
    ~Font();

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat::gdi

// A font as window messages carry it (WM_SETFONT, WM_GETFONT): the loaded font,
// kept alive by whoever created it.
using HFONT = const plat::gdi::Font*;
