/*
 * Measures, compares and transforms page elements through whichever interfaces they support.
 * Outlines and bounds are asked of the element together with a display, since text and framed
 * elements depend on it for their size. Measuring without a real window goes through a display set
 * up as a square page in points at the screen's resolution. The changing helpers work in place and
 * do nothing to an element that lacks the needed interface.
 */
#include "surrounds/element_helpers.h"

#include <cmath>

#include "framework/device.h"
#include "oxar/com/persistence.h"
#include "platform/kernos/units.h"
#include "platform/lamina/elements.h"

namespace oxar::carto {
namespace {

ComPtr<IDisplayTransformation> TransformationOf(IDisplay* display) {
    return Get(display, &IDisplay::GetTransformation);
}

void SetDisplaySpatialReference(IDisplay* display, IGeometry* geometry) {
    if (display && geometry)
        geometry->SetSpatialReference(Get(TransformationOf(display), &IDisplayTransformation::GetSpatialReference));
}

/// The outline of an element whose geometry does not tell its size, and otherwise the geometry.
ComPtr<IGeometry> GetElementGeometry(IElement* element, IDisplay* display) {
    const bool sized_by_content = Get(As<IBoundsProperties>(element), &IBoundsProperties::GetSizedByContent);
    // A frame is drawn around the geometry, so its outline is asked for; map frames are excepted
    // and use their geometry.
    const bool framed = Supports<IElementFrame>(element) && !Supports<IMapFrame>(element);
    if (!sized_by_content && !framed) return Get(element, &IElement::GetGeometry);

    const auto outline = Create<IPolygon>(CLSID_Polygon);
    if (outline) element->QueryOutline(display, outline);
    // Done after the query, so that the outline carries the display's spatial reference.
    SetDisplaySpatialReference(display, outline);
    return outline;
}

// Gives an area for any element with a geometry: a polygon passes through, and anything else
// becomes a rectangle around its bounds.
ComPtr<IGeometry> GetElementOutline(IElement* element, IDisplay* display) {
    auto geometry = GetElementGeometry(element, display);
    if (!geometry || Supports<IPolygon>(geometry)) return geometry;

    WKSEnvelope box = BoundsOf(geometry);
    // A horizontal line from (0, 5) to (10, 5) has no height, so the bounds of the drawn element
    // are used. The negated test also catches NaN.
    if (!(box.Width() > 0 && box.Height() > 0)) box = GetElementBounds(element, display);
    auto outline = MakeRectangle(box);
    SetDisplaySpatialReference(display, outline);
    return outline;
}

}  // namespace

oxarUnits GetDisplayUnits(IDisplay* display) {
    return Get(TransformationOf(display), &IDisplayTransformation::GetUnits);
}

double PointsToPageUnits(double points, IDisplay* display) {
    return ConvertUnits(points, oxarPoints, GetDisplayUnits(display));
}

// Maps a square of `side` points onto a device frame of matching size, so that measurements come
// out in points.
void SetUpMeasuringPage(IDisplay* display, HDC dc, double side) {
    const auto transformation = TransformationOf(display);
    if (!transformation) return;
    const double resolution = GetDeviceDpiY(dc);
    // With 72 points to the inch, 1000 points at 96 dots per inch give 1333.33, rounded to 1333
    // pixels.
    const auto pixels = static_cast<LONG>(std::lround(side * resolution / kPointsPerInch));
    const RECT frame{0, 0, pixels, pixels};
    const auto page = MakeEnvelope({0, 0, side, side});
    transformation->SetBounds(page);
    transformation->SetVisibleBounds(page);
    transformation->SetDeviceFrame(&frame);
    transformation->SetResolution(resolution);
    transformation->SetUnits(oxarPoints);
}

ComPtr<IDisplay> MakeMeasuringDisplay() {
    constexpr double kSide = 1000;
    auto display = Create<IDisplay>(CLSID_PlainDisplay);
    // The temporary holder lives until the end of this statement, which is enough: the device
    // context is used only to read the resolution.
    SetUpMeasuringPage(display, ScreenDcHolder().Get(), kSide);
    return display;
}

RECT DeviceRectOf(IDisplay* display, IEnvelope* bounds) {
    // Stays all zero when the display has no transformation.
    RECT rect{};
    if (const auto transformation = TransformationOf(display))
        transformation->TransformRect(bounds, &rect, TransformOption::MapToDevice);
    return rect;
}

bool EnvelopesEqualWithin(const WKSEnvelope& a, const WKSEnvelope& b, double tolerance) {
    // Two empty envelopes are equal, and an empty one never equals a filled one. This is settled
    // first, as the coordinates of an empty envelope are not meaningful to compare.
    if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() == b.IsEmpty();
    // The tolerance itself still counts as close: with 0.5, the edges 10 and 10.5 match.
    const auto close = [tolerance](double x, double y) { return std::abs(x - y) <= tolerance; };
    return close(a.XMin, b.XMin) && close(a.YMin, b.YMin) && close(a.XMax, b.XMax) && close(a.YMax, b.YMax);
}

bool IsUsableFactor(double factor) {
    return std::isfinite(factor) && factor > 0;
}

WKSEnvelope GetElementBounds(IElement* element, IDisplay* display) {
    const auto bounds = MakeEnvelope();
    if (element && bounds) element->QueryBounds(display, bounds);
    return BoundsOf(bounds);
}

WKSEnvelope GetElementListBounds(const ElementList& elements, IDisplay* display, size_t start) {
    // A start past the end yields a default envelope rather than the one that Empty() makes.
    if (start >= elements.size()) return {};
    auto bounds = WKSEnvelope::Empty();
    // Elements before `start` are skipped: start 2 in a list of five joins the bounds of items 2,
    // 3 and 4.
    for (size_t i = start; i < elements.size(); ++i) bounds.Union(GetElementBounds(elements[i], display));
    return bounds;
}

WKSEnvelope GetElementOutlineEnvelope(IElement* element, IDisplay* display) {
    const auto outline = GetElementOutline(element, display);
    const auto envelope = IsEmptyGeometry(outline) ? nullptr : Get(outline, &IGeometry::GetEnvelope);
    if (!envelope) return WKSEnvelope::Empty();
    // The reference has to be set before snapping, because snapping rounds to the grid of that
    // reference.
    envelope->SetSpatialReference(GetSpatialReference(element));
    envelope->SnapToSpatialReference();
    return BoundsOf(envelope);
}

// Copies the whole state by Assign when both sides support IClone. The result of Assign is not
// passed on.
void CopyElementProperties(IUnknown* source, IUnknown* target) {
    const auto from = As<IClone>(source);
    const auto to = As<IClone>(target);
    if (from && to) to->Assign(from);
}

void MoveElement(IElement* element, double dx, double dy) {
    if (const auto transform = As<ITransform2D>(element)) transform->Move(dx, dy);
}

// Carries `from` to `to`, scaling around it. With from (10, 5), sx 2, sy 1 and to (100, 50), the
// point (12, 5) goes to (2, 0), then (4, 0), then (104, 50).
void TransformElement(IElement* element, WKSPoint from, double sx, double sy, WKSPoint to) {
    const auto transform = As<ITransform2D>(element);
    const auto scaling = As<IElementScaling>(element);
    if (!transform || !scaling) return;

    const VARIANT_BOOL transformed_symbol = Get(scaling, &IElementScaling::GetTransformsSymbol);
    // Switched off so that the geometry alone is scaled and the symbol keeps its size; the
    // caller's setting is put back at the end.
    scaling->SetTransformsSymbol(VARIANT_FALSE);
    if (from != WKSPoint{}) transform->Move(-from.X, -from.Y);
    // Scaling is about the origin, so it must come between the two moves; otherwise `from` would
    // not land on `to`.
    if (sx != 1 || sy != 1) transform->Scale(MakePoint({0, 0}), sx, sy);
    transform->Move(to.X, to.Y);
    scaling->SetTransformsSymbol(transformed_symbol);
}

// Multiplies the size of a text element, or of each text inside a group at any depth. Other
// elements are left alone.
void ScaleTextSizes(IElement* element, double factor) {
    if (factor == 1) return;
    if (const auto text = As<ITextElement>(element)) {
        const auto symbol = Get(text, &ITextElement::GetSymbol);
        if (!symbol) return;
        symbol->SetSize(Get(symbol, &ITextSymbol::GetSize) * factor);
        // The resized symbol is handed back, so the change does not rely on GetSymbol sharing the
        // element's own object.
        text->SetSymbol(symbol);
    } else if (const auto group = As<IGroupElement>(element)) {
        const auto members = Get(group, &IGroupElement::GetElements);
        while (const auto member = NextItem(members)) ScaleTextSizes(member, factor);
    }
}

double FontSizeInPoints(IFont* font) {
    if (!font) return 0;
    // The ratio scales the size that a font reports, so it is set to 1:1 before the size is read.
    // The caller's font keeps this ratio afterwards.
    font->SetRatio(1, 1);
    return ToPoints(Get(font, &IFont::GetSize));
}

// Gives two decimals, left alignment and grouped thousands, or null when the format object cannot
// be created.
ComPtr<INumberFormat> MakeDefaultNumberFormat() {
    constexpr int32_t kDecimals = 2;
    const auto format = Create<INumericFormat>(CLSID_NumericFormat);
    if (!format) return nullptr;
    format->SetRounding(NumberRounding::Decimals);
    format->SetDigits(kDecimals);
    format->SetAlignment(NumberAlignment::Left);
    format->SetGroupThousands(VARIANT_TRUE);
    return format.As<INumberFormat>();
}

}  // namespace oxar::carto
