/// Shaping, measuring and painting text.
#pragma once

#include <cairo.h>

#include <array>
#include <memory>
#include <string_view>

#include "oxar/suite/coordinates.h"
#include "suite/symbols/looks.h"

using PangoLayout = struct _PangoLayout;  // NOLINT(bugprone-reserved-identifier): Pango's name

namespace oxar::suite {

/// The size of a text in points. It is unhinted, so it holds at every zoom and resolution.
struct TextMetrics {
    double width = 0;
    double height = 0;
    double baseline = 0;  ///< Of the first line, from the top.
};

/// Lines break at line ends and, when `wrap_width` (points) is above 0, between words. Recent answers are remembered.
TextMetrics MeasureText(const TextLook& look, std::u16string_view text, double wrap_width = 0);

/// The box of the unturned text around its anchor, in points with y downwards.
WKSEnvelope AlignedBox(const TextLook& look, const TextMetrics& metrics);

/// The corners of `box`, given in points around `anchor`, on a device with `scale` pixels to the point.
std::array<WKSPoint, 4> PlaceBox(const WKSEnvelope& box, WKSPoint anchor, double degrees, double scale);

/// A shaped text, ready to be painted.
class TextBlock {
public:
    TextBlock(TextLook look, std::u16string_view text, double wrap_width = 0);

    const TextMetrics& Metrics() const { return metrics_; }

    /// Paints halo and letters, aligned and turned about `anchor` (device), at `scale` pixels to the point.
    void Paint(cairo_t* cairo, WKSPoint anchor, double scale) const;

    /// The box of the letters' own shapes, in points from the top left corner of the text.
    WKSEnvelope InkBox() const;

private:
    struct LayoutDeleter {
        void operator()(PangoLayout* layout) const;
    };

    TextLook look_;
    std::unique_ptr<PangoLayout, LayoutDeleter> layout_;
    TextMetrics metrics_;
    double left_ = 0;  ///< Where the text starts in the layout, in layout units.
};

}  // namespace oxar::suite
