/// Pango, which shapes and paints text, is opened with the first text: a map without any, and a program that draws
/// nothing, then never loads it, nor GLib and the shaping libraries beneath it.
#pragma once

#include <pango/pangocairo.h>

#define OXAR_PANGO_FUNCTIONS(X)                 \
    X(g_object_unref)                           \
    X(pango_attr_list_insert)                   \
    X(pango_attr_list_new)                      \
    X(pango_attr_list_unref)                    \
    X(pango_attr_underline_new)                 \
    X(pango_cairo_context_set_font_options)     \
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
    X(pango_layout_set_text)                    \
    X(pango_layout_set_width)                   \
    X(pango_units_from_double)                  \
    X(pango_units_to_double)

namespace oxar::suite {

struct PangoFunctions {
#define OXAR_PANGO_POINTER(name) decltype(&::name) name = nullptr;
    OXAR_PANGO_FUNCTIONS(OXAR_PANGO_POINTER)
#undef OXAR_PANGO_POINTER
};

/// Opens the library on first use. Without it the program ends, as it did when it was linked to it.
const PangoFunctions& Pango();

}  // namespace oxar::suite
