// The bare program that chooser's start-up is measured against: it is
// linked with the same host libraries as chooser, loads its font the way
// chooser does (the DejaVu face straight from its file through FreeType, no
// font configuration), paints one 240 x 320 frame of the same kind with the
// drawing library (a white page, a caption bar, seven coloured tiles with
// captions and a menu bar), then writes one byte to its standard output to
// say the frame is painted, and ends.

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;
constexpr double kBarHeight = 26;
constexpr double kTileSize = 32;

// The face chooser's captions are drawn in, from the folder its fonts come from.
std::string fontFile() {
    const char* dir = std::getenv("VELMORA_FONT_DIR");
    return std::string(dir && *dir ? dir : "/usr/share/fonts/truetype/dejavu") + "/DejaVuSans.ttf";
}

void paintFrame(cairo_t* cr, cairo_font_face_t* face) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0.5);
    cairo_rectangle(cr, 0, 0, kScreenWidth, kBarHeight);
    cairo_fill(cr);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, 13);
    const double tiles[7][2] = {{90, 36}, {11, 82}, {171, 82}, {71, 170}, {11, 180}, {171, 180}, {90, 210}};
    for (const auto& tile : tiles) {
        cairo_set_source_rgb(cr, 0.1, 0.35, 0.65);
        cairo_rectangle(cr, tile[0], tile[1] + kBarHeight, kTileSize, kTileSize);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, tile[0], tile[1] + kBarHeight + kTileSize + 14);
        cairo_show_text(cr, "Caption");
    }
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    cairo_rectangle(cr, 0, kScreenHeight - kBarHeight, kScreenWidth, kBarHeight);
    cairo_fill(cr);
}

}  // namespace

int main() {
    FT_Library library = nullptr;
    FT_Face ftFace = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontFile().c_str(), 0, &ftFace) != 0)
        return 2;
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight);
    cairo_t* cr = cairo_create(surface);
    paintFrame(cr, face);
    cairo_surface_flush(surface);
    const char painted = '1';
    const bool told = write(STDOUT_FILENO, &painted, 1) == 1;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_font_face_destroy(face);
    FT_Done_Face(ftFace);
    FT_Done_FreeType(library);
    return told ? 0 : 1;
}
