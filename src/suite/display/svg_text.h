/// Real text in SVG output, where Cairo by itself would write only the outlines of the letters.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

#include "platform/os/cairo_access.h"

namespace oxar::suite {

/// Makes an SVG surface take text lines.
void AcceptSvgText(cairo_surface_t* surface);
bool AcceptsSvgText(cairo_t* cairo);

/// Draws a placeholder for a line given in the context's user space. It holds the line's place among the clips,
/// groups and other drawings.
void WriteSvgText(cairo_t* cairo, const WrittenLine& line);

/// The document that the surface wrote, with a text element for each placeholder.
std::string ResolveSvgText(cairo_surface_t* surface, std::string_view document);

}  // namespace oxar::suite
