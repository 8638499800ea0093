// The bare counterpart of QVRWeb's start-up: a program linking the host
// libraries the suite's programs use (SQLite, OpenSSL, zlib, curl, Cairo,
// FreeType) that opens a database, loads a font and paints one 240 x 320
// frame of a page: a caption bar, a few lines of text, a link, a status bar.
// Once the frame is painted it writes one byte to its standard output (the
// benchmark's end of the timed span), then tidies up and ends.

#include <cairo-ft.h>
#include <cairo.h>
#include <curl/curl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <openssl/sha.h>
#include <sqlite3.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const char* database = argc > 1 ? argv[1] : ":memory:";
    const char* fontFile = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    curl_global_init(CURL_GLOBAL_DEFAULT);
    sqlite3* db = nullptr;
    if (sqlite3_open(database, &db) != SQLITE_OK)
        return 1;
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS t(k TEXT PRIMARY KEY, v TEXT)", nullptr, nullptr, nullptr);
    const char text[] = "Velmora";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text), std::strlen(text), digest);
    const uLong crc = crc32(0, digest, sizeof digest);

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontFile, 0, &face) != 0)
        return 2;
    cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 240, 320);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_font_face(cr, fontFace);
    cairo_set_font_size(cr, 12);
    cairo_set_source_rgb(cr, 0, 0, 0.5);
    cairo_rectangle(cr, 0, 0, 240, 26);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 4, 18);
    cairo_show_text(cr, "Velmora - QVRWeb");
    const char* lines[] = {"Welcome to Velmora", "Today's news", "Weather", "Sport results", "Search the web"};
    double y = 60;
    for (const char* line : lines) {
        cairo_set_source_rgb(cr, 0, 0, line == lines[1] ? 0.75 : 0);
        cairo_move_to(cr, 8, y);
        cairo_show_text(cr, line);
        y += 18;
    }
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    cairo_rectangle(cr, 0, 294, 240, 26);
    cairo_fill(cr);
    cairo_surface_flush(surface);
    // A pixel of the page below the caption bar, right of the text, is white.
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int result = pixels[40 * cairo_image_surface_get_stride(surface) + 230 * 4] == 0xFF && crc != 0 ? 0 : 3;
    if (result == 0) {
        std::fputc('P', stdout);
        std::fflush(stdout);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_font_face_destroy(fontFace);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    sqlite3_close(db);
    curl_global_cleanup();
    return result;
}
