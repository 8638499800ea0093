#pragma once
// What the bare programs of the start-up benchmarks share: loading a font
// face the way the suite's programs do (the file straight through FreeType,
// no font configuration, $VELMORA_FONT_DIR in place of the packages' folders
// when set), so that each loads the faces its program's first frame is drawn
// in.

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <string>

namespace velmora::bench {

// The system face of the device and its bold, from the folder of the font package.
constexpr char kTahomaFolder[] = "/usr/share/wine/fonts";
// The face Arial is drawn in.
constexpr char kLiberationFolder[] = "/usr/share/fonts/truetype/liberation2";
// The face every other sans-serif name is drawn in.
constexpr char kDejaVuFolder[] = "/usr/share/fonts/truetype/dejavu";

// The file of face `name` (without ".ttf") from `folder`, or from
// $VELMORA_FONT_DIR when that is set.
inline std::string bareFaceFile(const char* folder, const char* name) {
    const char* dir = std::getenv("VELMORA_FONT_DIR");
    return std::string(dir && *dir ? dir : folder) + "/" + name + ".ttf";
}

// The faces a bare program has loaded; each Cairo face holds its FreeType face
// until both are released when the set ends.
class BareFaces {
public:
    BareFaces() = default;
    ~BareFaces() {
        for (int i = 0; i < count_; ++i) {
            cairo_font_face_destroy(faces_[i]);
            FT_Done_Face(ftFaces_[i]);
        }
        if (library_)
            FT_Done_FreeType(library_);
    }
    BareFaces(const BareFaces&) = delete;
    BareFaces& operator=(const BareFaces&) = delete;

    // Loads the face of `file`; nullptr when it cannot be loaded or the set is full.
    cairo_font_face_t* load(const std::string& file) {
        if (count_ == kMaxFaces || (!library_ && FT_Init_FreeType(&library_) != 0))
            return nullptr;
        FT_Face ftFace = nullptr;
        if (FT_New_Face(library_, file.c_str(), 0, &ftFace) != 0)
            return nullptr;
        ftFaces_[count_] = ftFace;
        faces_[count_] = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
        return faces_[count_++];
    }

private:
    static constexpr int kMaxFaces = 4;
    FT_Library library_ = nullptr;
    FT_Face ftFaces_[kMaxFaces] = {};
    cairo_font_face_t* faces_[kMaxFaces] = {};
    int count_ = 0;
};

// The programs draw text without smoothing, fully hinted, at whole-pixel
// advances, as on the device's screen.
inline void useDeviceTextOptions(cairo_t* cr) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

}  // namespace velmora::bench
