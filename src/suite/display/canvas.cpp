#include "suite/display/canvas.h"

#include "platform/os/cairo_access.h"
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

Canvas::Canvas(IDisplay* display) : Canvas(Get(display, &IDisplay::GetDeviceContext), ViewportOf(display)) {}

Canvas::Canvas(OLE_HANDLE dc, const Viewport& viewport)
    : cairo_(CairoContext(FromOleHandle<HDC>(dc))), viewport_(viewport) {
    if (!cairo_) return;
    is_vector_ = cairo_surface_get_type(cairo_get_target(cairo_)) != CAIRO_SURFACE_TYPE_IMAGE;
    cairo_reference(cairo_);
    cairo_save(cairo_);
    cairo_new_path(cairo_);
    cairo_set_fill_rule(cairo_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_antialias(cairo_, is_vector_ ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_FAST);
    cairo_set_line_join(cairo_, is_vector_ ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_BEVEL);
}

Canvas::~Canvas() {
    if (!cairo_) return;
    cairo_restore(cairo_);
    cairo_destroy(cairo_);
}

bool Canvas::IsVisible(const WKSEnvelope& bounds, double reach) const {
    if (bounds.IsEmpty()) return false;
    WKSEnvelope device = viewport_.ToDevice(bounds);
    device.Expand(reach, reach);
    return device.Intersects(viewport_.Frame());
}

bool Canvas::AddPath(std::span<const WKSPoint> points, PathKind kind, double reach) {
    thread_local PathBuilder builder;
    WKSEnvelope box = viewport_.Frame();
    box.Expand(reach + kEdgeMargin, reach + kEdgeMargin);
    const auto path = builder.Build(points, kind, viewport_, box, is_vector_ ? kVectorTolerance : kPixelTolerance);
    if (path.size() < 2) return false;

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
    for (size_t part = 0; part < shape.PartCount(); ++part) added |= AddPath(shape.Part(part), kind, reach);
    return added;
}

bool Canvas::AddShape(IGeometry* shape, double reach) {
    return AddShape(ShapeOf(shape), reach);
}

void Canvas::SetColor(OLE_COLOR color, double opacity) {
    const auto channel = [color](int shift) { return ((color >> shift) & 0xFF) / 255.0; };
    cairo_set_source_rgba(cairo_, channel(0), channel(8), channel(16), opacity);
}

SeeThroughScope::SeeThroughScope(Canvas& canvas, double opacity)
    : cairo_(opacity < 1 ? canvas.Cairo() : nullptr), opacity_(opacity) {
    if (cairo_) cairo_push_group(cairo_);
}

SeeThroughScope::~SeeThroughScope() {
    if (!cairo_) return;
    cairo_pop_group_to_source(cairo_);
    cairo_paint_with_alpha(cairo_, opacity_);
}

}  // namespace oxar::suite
