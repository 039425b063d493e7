/// Fills and strokes over a large picture, drawn on several threads while the next shapes are read.
#pragma once

#include <cairo.h>

#include <memory>
#include <utility>
#include <vector>

namespace oxar::suite {

/// Lets the contexts that draw straight onto this image hand their fills and strokes to a ParallelPainter, for as long
/// as it lives. For pictures whose pixels nobody reads while they are drawn.
void AllowParallelPainting(cairo_surface_t* image);

/// A path as it would be given to a context, in the user's units: parts of points, each closed or not.
struct RecordedPath {
    std::vector<std::pair<double, double>> points;
    std::vector<std::pair<size_t, bool>> parts;  ///< Where each part ends among the points, and whether it is closed.
};

/// Takes over the fills and strokes of one context over an image that allows it, and draws them on several threads.
///
/// Each operation is drawn whole, over the whole image, as the context would have drawn it: Cairo rasterises a shape
/// cut into pieces, or clipped to bands of rows, a little apart from the shape in one piece, so the pixels are only
/// those of the context when no piece is cut. Operations that can touch a pixel in common keep their order, and others
/// are drawn side by side, which can be in any order. What an operation can touch is first the box about its path,
/// widened by what its line and antialiasing reach, and, for a large one, once a thread has found them, the cells of a
/// few pixels that lie near its outline or inside it.
class ParallelPainter {
public:
    /// Null unless `cairo` draws straight onto an image that allows parallel painting, in device units, and no other
    /// painter is at work on this thread, which is then finished.
    static std::unique_ptr<ParallelPainter> For(cairo_t* cairo);

    ParallelPainter(const ParallelPainter&) = delete;
    ParallelPainter& operator=(const ParallelPainter&) = delete;
    ~ParallelPainter();

    /// Hands over the fill or the stroke of a path with the context's present state; the context's own path is left
    /// alone. False, having taken nothing, when that state does not carry over: a source other than a colour, a clip
    /// of other than whole pixels, another mapping or a group. The caller then finishes and draws it itself.
    bool Fill(std::shared_ptr<const RecordedPath> path);
    bool Stroke(std::shared_ptr<const RecordedPath> path);

    /// Waits until all that was handed over is drawn, after which the image may be drawn on directly.
    void Finish();

    struct Operation;
    struct Shared;

private:
    ParallelPainter(cairo_t* cairo, cairo_surface_t* target);
    bool Hand(std::shared_ptr<const RecordedPath> path, bool stroke);
    /// Gives the threads what was handed over and is still kept back.
    void HandOver();

    cairo_t* cairo_;
    cairo_surface_t* target_;
    std::unique_ptr<Shared> shared_;
};

}  // namespace oxar::suite
