/*
 * Turns map geometry into Cairo paths on a device context and strokes or fills them. A path is
 * mapped to device units, cut to the drawn area and thinned; then it goes straight into the
 * context or, when a bitmap has a painter, into a record that the painter draws from. Whoever
 * needs the context itself must first have the painter finish and the record built into an
 * ordinary path, or drawing would come out of order. Meanwhile the bounds of all strokes and fills
 * are gathered, and the device context gets them when the canvas ends.
 */
#include "suite/display/canvas.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "platform/os/cairo_access.h"
#include "platform/os/windows.h"
#include "suite/display/parallel_painter.h"
#include "suite/display/transformation.h"
#include "suite/geometry/geometry_access.h"

namespace oxar::suite {
namespace {

/// Vertices closer than half a pixel make no difference to pixels. Vector output may be looked at more closely.
constexpr double kPixelTolerance = 0.5;
constexpr double kVectorTolerance = 0.01;

/// Keeps the stretches that a cut path gets along the edge, and their antialiasing, out of sight.
constexpr double kEdgeMargin = 2;

}  // namespace

Viewport ViewportOf(IDisplayTransformation* transformation) {
    const auto state = As<ITransformationState>(transformation);
    return state ? state->View() : Viewport();
}

Viewport ViewportOf(IDisplay* display) {
    return ViewportOf(Get(display, &IDisplay::GetTransformation));
}

WKSEnvelope DrawnArea(OLE_HANDLE dc, const WKSEnvelope& frame) {
    const DeviceArea device = AreaOf(FromOleHandle<HDC>(dc));
    const RECT& shown = device.shown;
    const RECT& held = device.held;
    WKSEnvelope area = frame;
    // With a shown left edge of 0 and a held one of -16, a frame that starts at 0 is widened to
    // -16, while one that starts at 10 lies inside the picture and keeps its edge.
    if (frame.XMin <= shown.left) area.XMin = std::fmin(frame.XMin, held.left);
    if (frame.YMin <= shown.top) area.YMin = std::fmin(frame.YMin, held.top);
    if (frame.XMax >= shown.right) area.XMax = std::fmax(frame.XMax, held.right);
    if (frame.YMax >= shown.bottom) area.YMax = std::fmax(frame.YMax, held.bottom);
    return area;
}

Canvas::Canvas(IDisplay* display) : Canvas(Get(display, &IDisplay::GetDeviceContext), ViewportOf(display)) {}

Canvas::Canvas(OLE_HANDLE dc, const Viewport& viewport)
    : cairo_(CairoContext(FromOleHandle<HDC>(dc), DrawnBounds::ByCaller)),
      dc_(dc),
      viewport_(viewport),
      area_(viewport.Frame()) {
    if (!cairo_) return;
    area_ = DrawnArea(dc, viewport.Frame());
    is_vector_ = cairo_surface_get_type(cairo_get_target(cairo_)) != CAIRO_SURFACE_TYPE_IMAGE;
    RECT ignored;
    // Called with no flags, this only reads the state; DCB_ENABLE in the answer means that
    // gathering is switched on.
    gathers_bounds_ = (GetBoundsRect(FromOleHandle<HDC>(dc_), &ignored, 0) & DCB_ENABLE) != 0;
    // The reference keeps the context alive until the destructor, which undoes the save and then
    // lets go.
    cairo_reference(cairo_);
    cairo_save(cairo_);
    // Saving does not set the path aside, so one left by earlier drawing would otherwise be
    // stroked along with ours.
    cairo_new_path(cairo_);
    cairo_set_fill_rule(cairo_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_antialias(cairo_, is_vector_ ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_FAST);
    cairo_set_line_join(cairo_, is_vector_ ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_BEVEL);
    if (!is_vector_) painter_ = ParallelPainter::For(cairo_);
}

Canvas::~Canvas() {
    if (!cairo_) return;
    // The painter works on this context, so it ends while the context still has its state and its
    // reference.
    painter_.reset();
    // The context keeps its path, as it would have without a painter.
    BuildRecordedPath();
    // Once Cairo() has been called, the whole target is already counted and the gathered box adds
    // nothing.
    if (!drawn_anywhere_ && !IsRectEmpty(&drawn_)) SetBoundsRect(FromOleHandle<HDC>(dc_), &drawn_, DCB_ACCUMULATE);
    cairo_restore(cairo_);
    cairo_destroy(cairo_);
}

bool Canvas::IsVisible(const WKSEnvelope& bounds, double reach) const {
    if (bounds.IsEmpty()) return false;
    WKSEnvelope device = viewport_.ToDevice(bounds);
    // Widened after the mapping, so that `reach` means device units at any map scale.
    device.Expand(reach, reach);
    return device.Intersects(area_);
}

bool Canvas::AddPath(std::span<const WKSPoint> points, PathKind kind, double reach) {
    // Shared by all canvases of the thread, so the path it returns is used up before this method
    // ends.
    thread_local PathBuilder builder;
    WKSEnvelope box = area_;
    box.Expand(reach + kEdgeMargin, reach + kEdgeMargin);
    const auto path = builder.Build(points, kind, viewport_, box, is_vector_ ? kVectorTolerance : kPixelTolerance);
    if (path.size() < 2) return false;

    if (gathers_bounds_) {
        for (const WKSPoint& point : path) path_bounds_.Union(point);
    }
    // A record is begun only while the context has no path of its own, since one path cannot be
    // split between the two.
    if (painter_ && (recorded_ || !cairo_has_current_point(cairo_))) {
        // A path that the painter holds stays as it is.
        if (!recorded_) {
            recorded_ = std::make_shared<RecordedPath>();
        } else if (recorded_.use_count() > 1) {
            recorded_ = std::make_shared<RecordedPath>(*recorded_);
        }
        for (const WKSPoint& point : path) recorded_->points.emplace_back(point.X, point.Y);
        // Each part stores the index just past its last point: a ring of 4 points and then a line
        // of 3 give 4 and 7.
        recorded_->parts.emplace_back(recorded_->points.size(), kind == PathKind::Ring);
        return true;
    }
    cairo_move_to(cairo_, path.front().X, path.front().Y);
    for (const WKSPoint& point : path.subspan(1)) cairo_line_to(cairo_, point.X, point.Y);
    if (kind == PathKind::Ring) cairo_close_path(cairo_);
    return true;
}

bool Canvas::AddBox(const WKSEnvelope& box, double reach) {
    const WKSPoint corners[] = {{box.XMin, box.YMin}, {box.XMin, box.YMax}, {box.XMax, box.YMax}, {box.XMax, box.YMin}};
    return !box.IsEmpty() && AddPath(corners, PathKind::Ring, reach);
}

bool Canvas::AddShape(const Shape& shape, double reach) {
    const PathKind kind = shape.Type() == GeometryType::Polygon ? PathKind::Ring : PathKind::Line;
    bool added = false;
    // The |= makes every part go through AddPath, even after one was added.
    for (size_t part = 0; part < shape.PartCount(); ++part) added |= AddPath(shape.Part(part), kind, reach);
    return added;
}

bool Canvas::AddShape(IGeometry* shape, double reach) {
    return AddShape(ShapeOf(shape), reach);
}

// Replays the parts by their end indexes: with ends 4 and 7, points 0 to 3 make the first part and
// 4 to 6 the second. Dropping the record afterwards keeps the path from being built twice.
void Canvas::BuildRecordedPath() const {
    if (!recorded_) return;
    size_t at = 0;
    for (const auto& [end, closed] : recorded_->parts) {
        cairo_move_to(cairo_, recorded_->points[at].first, recorded_->points[at].second);
        for (++at; at < end; ++at) cairo_line_to(cairo_, recorded_->points[at].first, recorded_->points[at].second);
        if (closed) cairo_close_path(cairo_);
    }
    recorded_.reset();
}

cairo_t* Canvas::Cairo() const {
    if (painter_) painter_->Finish();
    BuildRecordedPath();
    // The exchange makes sure that the whole target is reported only once per canvas.
    if (gathers_bounds_ && !std::exchange(drawn_anywhere_, true))
        CairoContext(FromOleHandle<HDC>(dc_), DrawnBounds::Anywhere);
    return cairo_;
}

void Canvas::NoteDrawn(double reach) {
    if (!gathers_bounds_ || drawn_anywhere_ || path_bounds_.IsEmpty()) return;
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo_, &matrix);
    // The path's bounds are in device units, so they hold only under an identity matrix; otherwise
    // Cairo() counts the whole target instead.
    const bool in_device_units =
        matrix.xx == 1 && matrix.yy == 1 && matrix.xy == 0 && matrix.yx == 0 && matrix.x0 == 0 && matrix.y0 == 0;
    // Other operators change what lies outside the path too.
    if (!in_device_units || cairo_get_operator(cairo_) != CAIRO_OPERATOR_OVER || !std::isfinite(reach)) {
        Cairo();
        return;
    }
    // Antialiasing touches the pixels that an edge passes through, and one more for safety.
    constexpr double kAntialiasing = 1;
    constexpr double kFarthest = 1 << 22;  // Cairo's coordinates have 24 whole bits.
    // Clamped before the cast, because converting a double that LONG cannot hold is undefined.
    const auto whole = [&](double value) {
        return static_cast<LONG>(std::fmax(-kFarthest, std::fmin(value, kFarthest)));
    };
    WKSEnvelope box = path_bounds_;
    box.Expand(reach + kAntialiasing, reach + kAntialiasing);
    const RECT drawn{whole(std::floor(box.XMin)), whole(std::floor(box.YMin)), whole(std::ceil(box.XMax)),
                     whole(std::ceil(box.YMax))};
    // UnionRect ignores an empty rectangle, so the first box replaces the initial zeros.
    UnionRect(&drawn_, &drawn_, &drawn);
}

void Canvas::Stroke(double width) {
    if (!cairo_) return;
    cairo_set_line_width(cairo_, width);
    // A join reaches half the width from its vertex, a miter up to the miter limit times that, a square cap the
    // corner of a half-width square.
    double reach =
        cairo_get_line_join(cairo_) == CAIRO_LINE_JOIN_MITER ? std::fmax(1, cairo_get_miter_limit(cairo_)) : 1;
    if (cairo_get_line_cap(cairo_) == CAIRO_LINE_CAP_SQUARE) reach = std::fmax(reach, std::numbers::sqrt2);
    // At width 4, bevel joins reach 2 units, square caps about 2.83, and miters with a limit of 10
    // reach 20.
    NoteDrawn(reach * std::fabs(width) / 2);
    // A record exists only where there is a painter, so the pointer is good here. If the painter
    // declines, its earlier work is finished first and the context then strokes the path itself.
    if (recorded_ && painter_->Stroke(recorded_)) return;
    if (painter_) painter_->Finish();
    BuildRecordedPath();
    cairo_stroke_preserve(cairo_);
}

void Canvas::Fill() {
    if (!cairo_) return;
    // A fill goes no further than its path, so only the antialiasing is added.
    NoteDrawn(0);
    if (recorded_ && painter_->Fill(recorded_)) return;
    if (painter_) painter_->Finish();
    BuildRecordedPath();
    cairo_fill_preserve(cairo_);
}

void Canvas::NewPath() {
    if (!cairo_) return;
    cairo_new_path(cairo_);
    // Drops only the canvas's own share; a painter that still holds the record can go on drawing
    // from it.
    recorded_.reset();
    path_bounds_ = WKSEnvelope::Empty();
}

void Canvas::SetColor(OLE_COLOR color, double opacity) {
    // OLE_COLOR keeps red in the lowest byte: 0x0000FF gives red 1, green 0 and blue 0.
    const auto channel = [color](int shift) { return ((color >> shift) & 0xFF) / 255.0; };
    cairo_set_source_rgba(cairo_, channel(0), channel(8), channel(16), opacity);
}

// At full opacity no group is opened and Cairo() is not called, so the painter and the gathered
// bounds stay in use. The scope must end before its canvas, whose destructor restores the context.
SeeThroughScope::SeeThroughScope(Canvas& canvas, double opacity)
    : cairo_(opacity < 1 ? canvas.Cairo() : nullptr), opacity_(opacity) {
    if (cairo_) cairo_push_group(cairo_);
}

SeeThroughScope::~SeeThroughScope() {
    if (!cairo_) return;
    cairo_pop_group_to_source(cairo_);
    // The group is laid down once as a whole, so shapes that overlap inside it do not show through
    // each other.
    cairo_paint_with_alpha(cairo_, opacity_);
}

}  // namespace oxar::suite
