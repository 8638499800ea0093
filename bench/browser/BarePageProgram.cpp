// The bare counterpart of QVRWeb's start-up: a program linking the host
// libraries the suite's programs use (SQLite, OpenSSL, zlib, curl, Cairo,
// FreeType) that opens a database, loads the faces QVRWeb's start page is
// drawn in the way QVRWeb does (Tahoma and its bold, each file straight
// through FreeType, no font configuration, see bench/support/BareFaces.h)
// and paints one 240 x 320 frame of what that page shows: its title, a bold
// line, two links, another bold line and a link, and a menu bar of two
// buttons, and hands the frame over as a window does
// (bench/support/BareWindowFrame.h). Once the frame is shown it writes one
// byte to its standard output (the benchmark's end of the timed span), then
// tidies up and ends.

#include <curl/curl.h>
#include <openssl/sha.h>
#include <sqlite3.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "bench/support/BareFaces.h"
#include "bench/support/BareWindowFrame.h"

namespace {

constexpr double kMenuBarHeight = 26;
// The start page's title colour (tools/proxy-sim/DemoPages.cpp), its links' colour.
constexpr double kTitleRed = 0x20 / 255.0, kTitleGreen = 0x20 / 255.0, kTitleBlue = 0x80 / 255.0;
constexpr double kLinkBlue = 0.75;

struct Line {
    bool bold;
    bool link;
    const char* text;
};

constexpr Line kLines[] = {
    {true, false, "Welcome to the mobile Internet."},
    {false, true, "Today's news"},
    {false, true, "Weather"},
    {true, false, "Tap a link to go on."},
    {false, true, "A long page"},
};

}  // namespace

int main(int argc, char** argv) {
    const char* database = argc > 1 ? argv[1] : ":memory:";
    curl_global_init(CURL_GLOBAL_DEFAULT);
    sqlite3* db = nullptr;
    if (sqlite3_open(database, &db) != SQLITE_OK)
        return 1;
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS t(k TEXT PRIMARY KEY, v TEXT)", nullptr, nullptr, nullptr);
    const char text[] = "Velmora";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text), std::strlen(text), digest);
    const uLong crc = crc32(0, digest, sizeof digest);

    int result = 2;
    {
        velmora::bench::BareFaces loaded;
        cairo_font_face_t* regular = loaded.load(velmora::bench::bareFaceFile(velmora::bench::kTahomaFolder, "tahoma"));
        cairo_font_face_t* bold = loaded.load(velmora::bench::bareFaceFile(velmora::bench::kTahomaFolder, "tahomabd"));
        if (regular && bold) {
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 240, 320);
            cairo_t* cr = cairo_create(surface);
            velmora::bench::useDeviceTextOptions(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            cairo_set_font_face(cr, regular);
            cairo_set_font_size(cr, 16);
            cairo_set_source_rgb(cr, kTitleRed, kTitleGreen, kTitleBlue);
            cairo_move_to(cr, 4, 16);
            cairo_show_text(cr, "Velmora");
            cairo_set_font_size(cr, 13);
            double y = 44;
            for (const Line& line : kLines) {
                cairo_set_font_face(cr, line.bold ? bold : regular);
                cairo_set_source_rgb(cr, 0, 0, line.link ? kLinkBlue : 0);
                cairo_move_to(cr, 4, y);
                cairo_show_text(cr, line.text);
                y += line.bold ? 24 : 20;
            }
            cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
            cairo_rectangle(cr, 0, 320 - kMenuBarHeight, 240, kMenuBarHeight);
            cairo_fill(cr);
            cairo_set_font_face(cr, regular);
            cairo_set_font_size(cr, 12);
            cairo_set_source_rgb(cr, 0, 0, 0);
            const char* buttons[] = {"Go", "View"};
            double x = 1;
            for (const char* button : buttons) {
                cairo_text_extents_t extents;
                cairo_text_extents(cr, button, &extents);
                cairo_rectangle(cr, x + 0.5, 320 - kMenuBarHeight + 3.5, extents.x_advance + 8, kMenuBarHeight - 6);
                cairo_stroke(cr);
                cairo_move_to(cr, x + 4, 320 - 8);
                cairo_show_text(cr, button);
                x += extents.x_advance + 10;
            }
            cairo_surface_flush(surface);
            velmora::bench::BareWindowFrame window;
            // A pixel of the page below the title, right of the text, is white.
            const unsigned char* pixels = cairo_image_surface_get_data(surface);
            result = pixels[40 * cairo_image_surface_get_stride(surface) + 230 * 4] == 0xFF && crc != 0 ? 0 : 3;
            if (result == 0 && !window.show(surface))
                result = 4;
            if (result == 0) {
                std::fputc('P', stdout);
                std::fflush(stdout);
            }
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
    }
    sqlite3_close(db);
    curl_global_cleanup();
    return result;
}
