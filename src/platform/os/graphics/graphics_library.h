/// Cairo and Pango, which the device contexts draw and write with, and with which the suite sets its text, are opened
/// with the first device context and the first text rather than with the platform. A program that draws nothing, such
/// as a data tool, then does not have every library that it opens later look for its symbols in them and in the GLib,
/// Fontconfig and X libraries beneath them.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#define OXAR_GRAPHICS_FUNCTIONS(X)         \
    X(cairo_clip)                          \
    X(cairo_clip_extents)                  \
    X(cairo_copy_clip_rectangle_list)      \
    X(cairo_create)                        \
    X(cairo_destroy)                       \
    X(cairo_fill)                          \
    X(cairo_get_fill_rule)                 \
    X(cairo_get_matrix)                    \
    X(cairo_get_source)                    \
    X(cairo_get_target)                    \
    X(cairo_identity_matrix)               \
    X(cairo_image_surface_create)          \
    X(cairo_image_surface_create_for_data) \
    X(cairo_image_surface_get_data)        \
    X(cairo_image_surface_get_format)      \
    X(cairo_image_surface_get_height)      \
    X(cairo_image_surface_get_stride)      \
    X(cairo_image_surface_get_width)       \
    X(cairo_move_to)                       \
    X(cairo_new_path)                      \
    X(cairo_paint)                         \
    X(cairo_paint_with_alpha)              \
    X(cairo_pattern_set_extend)            \
    X(cairo_pattern_set_filter)            \
    X(cairo_pdf_surface_create)            \
    X(cairo_recording_surface_create)      \
    X(cairo_rectangle)                     \
    X(cairo_rectangle_list_destroy)        \
    X(cairo_reference)                     \
    X(cairo_restore)                       \
    X(cairo_save)                          \
    X(cairo_scale)                         \
    X(cairo_set_antialias)                 \
    X(cairo_set_fill_rule)                 \
    X(cairo_set_matrix)                    \
    X(cairo_set_operator)                  \
    X(cairo_set_source_rgb)                \
    X(cairo_set_source_surface)            \
    X(cairo_status)                        \
    X(cairo_surface_destroy)               \
    X(cairo_surface_finish)                \
    X(cairo_surface_flush)                 \
    X(cairo_surface_get_type)              \
    X(cairo_surface_mark_dirty)            \
    X(cairo_surface_reference)             \
    X(cairo_surface_get_device_offset)     \
    X(cairo_surface_set_device_offset)     \
    X(cairo_surface_set_device_scale)      \
    X(cairo_surface_set_user_data)         \
    X(cairo_surface_show_page)             \
    X(cairo_surface_status)                \
    X(cairo_translate)

#define OXAR_TEXT_FUNCTIONS(X)                  \
    X(g_object_unref)                           \
    X(pango_attr_list_insert)                   \
    X(pango_attr_list_new)                      \
    X(pango_attr_list_unref)                    \
    X(pango_attr_strikethrough_new)             \
    X(pango_attr_underline_new)                 \
    X(pango_cairo_context_set_font_options)     \
    X(pango_cairo_create_layout)                \
    X(pango_cairo_font_map_get_default)         \
    X(pango_cairo_layout_path)                  \
    X(pango_cairo_show_layout)                  \
    X(pango_context_set_base_dir)               \
    X(pango_context_set_round_glyph_positions)  \
    X(pango_font_description_free)              \
    X(pango_font_description_new)               \
    X(pango_font_description_set_absolute_size) \
    X(pango_font_description_set_family)        \
    X(pango_font_description_set_style)         \
    X(pango_font_description_set_weight)        \
    X(pango_font_map_create_context)            \
    X(pango_layout_get_baseline)                \
    X(pango_layout_get_extents)                 \
    X(pango_layout_get_iter)                    \
    X(pango_layout_get_pixel_extents)           \
    X(pango_layout_get_text)                    \
    X(pango_layout_iter_free)                   \
    X(pango_layout_iter_get_baseline)           \
    X(pango_layout_iter_get_line_extents)       \
    X(pango_layout_iter_get_line_readonly)      \
    X(pango_layout_iter_next_line)              \
    X(pango_layout_new)                         \
    X(pango_layout_set_alignment)               \
    X(pango_layout_set_attributes)              \
    X(pango_layout_set_auto_dir)                \
    X(pango_layout_set_font_description)        \
    X(pango_layout_set_single_paragraph_mode)   \
    X(pango_layout_set_text)                    \
    X(pango_layout_set_width)                   \
    X(pango_units_from_double)                  \
    X(pango_units_to_double)

namespace oxar::os {

#define OXAR_GRAPHICS_POINTER(name) decltype(&::name) name = nullptr;
struct GraphicsFunctions {
    OXAR_GRAPHICS_FUNCTIONS(OXAR_GRAPHICS_POINTER)
};

struct TextFunctions {
    OXAR_TEXT_FUNCTIONS(OXAR_GRAPHICS_POINTER)
};
#undef OXAR_GRAPHICS_POINTER

/// Cairo, opened on first use. Without it the program ends, as it did when it was linked to it.
const GraphicsFunctions& Graphics();

/// Pango, opened with the first text: drawing without text loads neither it nor GLib nor the shaping libraries. The
/// suite's text blocks use it too, so that the library is looked up in one place.
const TextFunctions& Text();

// For UniqueHandle, which takes a function.
void DestroyContext(cairo_t* cairo);
void DestroySurface(cairo_surface_t* surface);
void DestroyRectangles(cairo_rectangle_list_t* rectangles);
void ReleaseObject(gpointer object);
void FreeFontDescription(PangoFontDescription* description);
void ReleaseAttributes(PangoAttrList* attributes);
void FreeLayoutIter(PangoLayoutIter* lines);

}  // namespace oxar::os
