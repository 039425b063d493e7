/// What symbols, layers and labels draw through.
#pragma once

#include <cairo.h>

#include <memory>
#include <span>

#include "oxar/suite/display.h"
#include "suite/display/path_builder.h"
#include "suite/display/viewport.h"

namespace oxar::suite {

class ParallelPainter;
struct RecordedPath;
class Shape;

/// The present mapping, for measuring; the display need not be drawing. Null gives a default viewport.
Viewport ViewportOf(IDisplayTransformation* transformation);
Viewport ViewportOf(IDisplay* display);

/// The part of a device context that a drawing of `frame`, in device units, covers: the frame and, beyond each side
/// that reaches the edge of what the device shows, its hidden margin, where the picture goes on out of sight so that
/// its edges look as they would on a larger device.
WKSEnvelope DrawnArea(OLE_HANDLE dc, const WKSEnvelope& frame);

/// The Cairo context of a display that is drawing, in device units and already clipped, with the mapping to it.
///
/// Pixels are drawn with fast antialiasing, bevel joins and thinned paths; vector output keeps every visible vertex
/// and has round joins. Fills are even-odd. Whatever is changed on the context is put back when the canvas ends.
/// A canvas is cheap to make, but a layer does best with one for all its features.
class Canvas {
public:
    explicit Canvas(IDisplay* display);
    Canvas(OLE_HANDLE dc, const Viewport& viewport);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    /// False when there is nothing to draw on; only View() may then be used.
    explicit operator bool() const { return cairo_ != nullptr; }

    /// The context itself. Whoever takes it may draw anything, so the bitmap's gathered bounds (SetBoundsRect)
    /// become the whole bitmap.
    cairo_t* Cairo() const;
    const Viewport& View() const { return viewport_; }
    /// The frame and the hidden margin beyond it (see DrawnArea), in device units.
    const WKSEnvelope& Area() const { return area_; }
    bool IsVector() const { return is_vector_; }

    /// Whether anything within `reach` device units of these map bounds can show.
    bool IsVisible(const WKSEnvelope& bounds, double reach = 0) const;

    /// Add to the context's path, from map coordinates. `reach` is how far the stroke will go beyond the path, in
    /// device units: half its width. They answer whether anything was added.
    bool AddPath(std::span<const WKSPoint> points, PathKind kind, double reach = 0);
    bool AddBox(const WKSEnvelope& box, double reach = 0);
    /// The paths of a polyline, or the rings of a polygon or envelope. Points add nothing.
    bool AddShape(IGeometry* shape, double reach = 0);
    bool AddShape(const Shape& shape, double reach = 0);

    /// `opacity` runs from 0 to 1.
    void SetColor(OLE_COLOR color, double opacity = 1);

    /// Stroke the path with lines `width` device units wide, or fill it, and keep the path. What they can reach, the
    /// path's bounds widened by the joins, caps and antialiasing, goes into the bounds that the device context
    /// gathers when the canvas ends.
    void Stroke(double width);
    void Fill();
    void NewPath();

private:
    /// Adds the path's bounds, widened by `reach` device units, to what the canvas has drawn.
    void NoteDrawn(double reach);
    /// Gives the context the path that was recorded for the painter, which it then builds on.
    void BuildRecordedPath() const;

    cairo_t* cairo_ = nullptr;
    OLE_HANDLE dc_ = 0;
    Viewport viewport_;
    WKSEnvelope area_;
    bool is_vector_ = false;
    bool gathers_bounds_ = false;                     ///< Whether the device context gathers the bounds of drawing.
    mutable bool drawn_anywhere_ = false;             ///< Whether that already spans the whole target.
    WKSEnvelope path_bounds_ = WKSEnvelope::Empty();  ///< Of the path that AddPath built, in device units.
    RECT drawn_{};                                    ///< The bounds of what was stroked and filled, in device pixels.
    std::unique_ptr<ParallelPainter> painter_;
    /// The path, while there is a painter and the context has none: it goes to the painter as it is.
    mutable std::shared_ptr<RecordedPath> recorded_;  ///< Draws the fills and strokes of a large picture, if any.
};

/// What is drawn on the canvas during its life shows with this opacity, from 0 to 1, as one picture.
class SeeThroughScope {
public:
    SeeThroughScope(Canvas& canvas, double opacity);
    SeeThroughScope(const SeeThroughScope&) = delete;
    SeeThroughScope& operator=(const SeeThroughScope&) = delete;
    ~SeeThroughScope();

private:
    cairo_t* cairo_;
    double opacity_;
};

}  // namespace oxar::suite
