#pragma once
// The drawing libraries (Cairo and FreeType), loaded on first use: a program
// that never draws does not load them, nor the X11 libraries Cairo pulls in.
// One entry per function the drawing code calls; DrawingCalls.h routes the
// calls through this table.

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace plat {

#define VELMORA_DRAWING_FUNCTIONS(X)         \
    X(FT_Done_Face)                          \
    X(FT_Get_Char_Index)                     \
    X(FT_Get_Sfnt_Table)                     \
    X(FT_Init_FreeType)                      \
    X(FT_New_Face)                           \
    X(cairo_clip)                            \
    X(cairo_create)                          \
    X(cairo_destroy)                         \
    X(cairo_font_face_destroy)               \
    X(cairo_font_face_set_user_data)         \
    X(cairo_font_face_status)                \
    X(cairo_font_options_create)             \
    X(cairo_font_options_destroy)            \
    X(cairo_font_options_merge)              \
    X(cairo_font_options_set_antialias)      \
    X(cairo_font_options_set_hint_metrics)   \
    X(cairo_font_options_set_hint_style)     \
    X(cairo_ft_font_face_create_for_ft_face) \
    X(cairo_ft_scaled_font_lock_face)        \
    X(cairo_ft_scaled_font_unlock_face)      \
    X(cairo_image_surface_create)            \
    X(cairo_image_surface_get_data)          \
    X(cairo_image_surface_get_stride)        \
    X(cairo_matrix_init_identity)            \
    X(cairo_matrix_init_scale)               \
    X(cairo_rectangle)                       \
    X(cairo_reset_clip)                      \
    X(cairo_scaled_font_create)              \
    X(cairo_scaled_font_destroy)             \
    X(cairo_scaled_font_extents)             \
    X(cairo_scaled_font_glyph_extents)       \
    X(cairo_scaled_font_status)              \
    X(cairo_set_antialias)                   \
    X(cairo_set_scaled_font)                 \
    X(cairo_set_source_rgb)                  \
    X(cairo_show_glyphs)                     \
    X(cairo_surface_destroy)                 \
    X(cairo_surface_flush)                   \
    X(cairo_surface_get_font_options)        \
    X(cairo_surface_mark_dirty)              \
    X(cairo_surface_status)                  \
    X(cairo_surface_write_to_png)

struct DrawingLibraries {
#define VELMORA_DRAWING_ENTRY(name) decltype(&::name) name = nullptr;
    VELMORA_DRAWING_FUNCTIONS(VELMORA_DRAWING_ENTRY)
#undef VELMORA_DRAWING_ENTRY
};

// The loaded table. Loads the libraries on the first call (thread-safe); a
// program that draws cannot go on without them, so a library or function
// that cannot be found ends the process with a message, as a missing library
// ended it at start before.
const DrawingLibraries& drawingLibraries();

}  // namespace plat
