/// Real text in SVG output, where Cairo by itself would write only the outlines of the letters.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

#include "oxar/com/types.h"
#include "oxar/suite/coordinates.h"

namespace oxar::suite {

/// One line of text, in the user space of the context it is written to.
struct SvgTextLine {
    std::string_view text;  ///< UTF-8.
    std::string_view family;
    double size = 0;
    bool bold = false;
    bool italic = false;
    bool underlined = false;
    OLE_COLOR color = 0;
    WKSPoint origin;   ///< The left end of the baseline.
    double width = 0;  ///< A viewer that lacks the font still fills this width.
};

/// Makes an SVG surface take text lines.
void AcceptSvgText(cairo_surface_t* surface);
bool AcceptsSvgText(cairo_t* cairo);

/// Draws a placeholder, which holds the line's place among the clips, groups and other drawings.
void WriteSvgText(cairo_t* cairo, const SvgTextLine& line);

/// The document that the surface wrote, with a text element for each placeholder.
std::string ResolveSvgText(cairo_surface_t* surface, std::string_view document);

}  // namespace oxar::suite
