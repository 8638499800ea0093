// The bare program that chooser's start-up is measured against: it is
// linked with the same host libraries as chooser and paints one 240 x 320
// frame of what chooser's first frame shows with the drawing library: a white
// panel of seven coloured tiles, each with its sign in bold Arial and its
// caption below, and a menu bar of two buttons in Tahoma. It loads the faces
// that frame is drawn in the way chooser does (each file straight through
// FreeType, no font configuration, see bench/support/BareFaces.h), hands the
// frame over as a window does (bench/support/BareWindowFrame.h), then writes
// one byte to its standard output to say the frame is shown, and ends.

#include <unistd.h>

#include "bench/support/BareFaces.h"
#include "bench/support/BareWindowFrame.h"

namespace {

using velmora::bench::bareFaceFile;

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;
constexpr double kMenuBarHeight = 26;
constexpr double kTileSize = 32;
constexpr double kLargeTileSize = 64;

struct Tile {
    double x, y;
    bool large;
    double red, green, blue;
    const char* sign;
    const char* caption;
};

constexpr Tile kTiles[] = {
    {84, 10, false, 0.1, 0.35, 0.65, "WWW", "WWW"},
    {11, 56, false, 0.9, 0.55, 0.1, "@", "E-Mail"},
    {160, 56, false, 0.5, 0.5, 0.5, "off", "Connect..."},
    {68, 84, true, 0.1, 0.35, 0.65, "Velmora", "Wireless Internet"},
    {11, 152, false, 0.5, 0.2, 0.6, "A", "Assistant"},
    {160, 152, false, 0.75, 0.15, 0.15, "IR", "Beam"},
    {84, 182, false, 0.1, 0.55, 0.55, "e", "Explorer"},
};

struct Faces {
    cairo_font_face_t* menu;     // Tahoma
    cairo_font_face_t* sign;     // bold Arial
    cairo_font_face_t* caption;  // sans-serif
};

void showCentred(cairo_t* cr, const char* text, double centreX, double baseline) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    cairo_move_to(cr, centreX - extents.x_advance / 2, baseline);
    cairo_show_text(cr, text);
}

void paintFrame(cairo_t* cr, const Faces& faces) {
    velmora::bench::useDeviceTextOptions(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const Tile& tile : kTiles) {
        const double size = tile.large ? kLargeTileSize : kTileSize;
        cairo_set_source_rgb(cr, tile.red, tile.green, tile.blue);
        cairo_rectangle(cr, tile.x, tile.y, size, size);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_font_face(cr, faces.sign);
        cairo_set_font_size(cr, tile.large ? 15 : 12);
        showCentred(cr, tile.sign, tile.x + size / 2, tile.y + size / 2 + 5);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_font_face(cr, faces.caption);
        cairo_set_font_size(cr, 11);
        showCentred(cr, tile.caption, tile.x + size / 2, tile.y + size + 14);
    }
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    cairo_rectangle(cr, 0, kScreenHeight - kMenuBarHeight, kScreenWidth, kMenuBarHeight);
    cairo_fill(cr);
    cairo_set_font_face(cr, faces.menu);
    cairo_set_font_size(cr, 12);
    const char* buttons[] = {"Options", "Application"};
    double x = 1;
    for (const char* button : buttons) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, button, &extents);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, x + 0.5, kScreenHeight - kMenuBarHeight + 3.5, extents.x_advance + 8, kMenuBarHeight - 6);
        cairo_stroke(cr);
        cairo_move_to(cr, x + 4, kScreenHeight - 8);
        cairo_show_text(cr, button);
        x += extents.x_advance + 10;
    }
}

}  // namespace

int main() {
    velmora::bench::BareFaces loaded;
    const Faces faces{loaded.load(bareFaceFile(velmora::bench::kTahomaFolder, "tahoma")),
                      loaded.load(bareFaceFile(velmora::bench::kLiberationFolder, "LiberationSans-Bold")),
                      loaded.load(bareFaceFile(velmora::bench::kDejaVuFolder, "DejaVuSans"))};
    if (!faces.menu || !faces.sign || !faces.caption)
        return 2;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight);
    cairo_t* cr = cairo_create(surface);
    paintFrame(cr, faces);
    cairo_surface_flush(surface);
    velmora::bench::BareWindowFrame window;
    const char painted = '1';
    const bool told = window.show(surface) && write(STDOUT_FILENO, &painted, 1) == 1;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return told ? 0 : 1;
}
