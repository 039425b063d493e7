/*
 * Turns a layer's symbol into an element that shows it as the map does. MakePatch copies the
 * symbol, scales and fades the copy, and for fills and lines has the style's patch object draw a
 * shape inside a box reduced by the symbol's reach. LinePatch and AreaPatch are such patch
 * objects, giving a line through the middle and the whole rectangle.
 */
#include "suite/legend/patches.h"

#include <algorithm>
#include <cmath>

#include "oxar/suite/symbol_helpers.h"
#include "suite/symbols/symbol_painter.h"

namespace oxar::suite {
namespace {

// Moves each channel towards 255: at a fade of 0.4 a channel of 100 becomes 162, and at 1 it is
// white. A colour without an RGB value, or a fade of 0, returns the same object.
ComPtr<IColor> Faded(IColor* color, double fade) {
    const auto rgb = RgbOf(color);
    if (!rgb || fade == 0) return color;
    const auto part = [&](int shift) {
        return static_cast<BYTE>(std::lround(std::lerp(*rgb >> shift & 0xFF, 0xFF, fade)));
    };
    return MakeColor(MakeRgb(part(0), part(8), part(16)));
}

// The Restyle overloads change the symbol in place, so they must be given a copy. AsOnTheMap sees
// to that.
void Restyle(ILineSymbol* line, const PatchStyle& style) {
    line->SetColor(Faded(Get(line, &ILineSymbol::GetColor), style.fade));
    line->SetWidth(Get(line, &ILineSymbol::GetWidth) * style.size_factor);
}

void Restyle(IFillSymbol* fill, const PatchStyle& style) {
    // A stack is restyled through its layers, which may be stacks themselves. It returns before
    // the plain fill's steps, so its own colour and outline are left alone.
    if (const auto stack = As<IMultiLayerFillSymbol>(fill)) {
        const int32_t count = Get(stack, &IMultiLayerFillSymbol::GetLayerCount);
        for (int32_t index = 0; index < count; ++index)
            Restyle(Get(stack, &IMultiLayerFillSymbol::GetLayer, index), style);
        return;
    }
    fill->SetColor(Faded(Get(fill, &IFillSymbol::GetColor), style.fade));
    if (const auto outline = Get(fill, &IFillSymbol::GetOutline)) {
        Restyle(outline, style);
        // Put back after the change, so that it takes effect even where the getter hands out a
        // copy.
        fill->SetOutline(outline);
    }
}

void Restyle(IMarkerSymbol* marker, const PatchStyle& style) {
    marker->SetColor(Faded(Get(marker, &IMarkerSymbol::GetColor), style.fade));
    marker->SetSize(Get(marker, &IMarkerSymbol::GetSize) * style.size_factor);
    // Only simple markers have an outline to treat here; other kinds are done after colour and
    // size.
    if (const auto simple = As<ISimpleMarkerSymbol>(marker)) {
        simple->SetOutlineColor(Faded(Get(simple, &ISimpleMarkerSymbol::GetOutlineColor), style.fade));
        simple->SetOutlineSize(Get(simple, &ISimpleMarkerSymbol::GetOutlineSize) * style.size_factor);
    }
}

/// A copy of the symbol as the map shows it; null for a symbol of another kind.
template <class Kind>
ComPtr<Kind> AsOnTheMap(ISymbol* symbol, const PatchStyle& style) {
    const auto copy = CloneOf(As<Kind>(symbol));
    if (copy) Restyle(copy, style);
    return copy;
}

/// The box less the reach of the symbol's strokes, though never less than half of it.
ComPtr<IEnvelope> InnerBox(WKSEnvelope box, IUnknown* symbol) {
    const double reach = SymbolPainter(symbol).Reach();
    // A quarter is the most that each side gives up. In a box of 24 by 12, a reach of 2 leaves 20
    // by 8, while a reach of 10 is cut to 6 and 3 and leaves 12 by 6.
    box.Expand(-std::min(reach, box.Width() / 4), -std::min(reach, box.Height() / 4));
    return MakeEnvelope(box);
}

// `id` must name an element class that supports `Face`. Without a shape no element is created.
template <class Face, class Symbol>
ComPtr<IElement> MakeElement(REFCLSID id, const Symbol& symbol, IGeometry* shape) {
    const auto element = shape ? Create<IElement>(id) : nullptr;
    if (!element) return nullptr;
    As<Face>(element)->SetSymbol(symbol);
    element->SetGeometry(shape);
    return element;
}

}  // namespace

// A box from (0, 0) to (24, 12) gives the line from (0, 6) to (24, 6). An empty box is refused.
HRESULT LinePatch::CreateShape(IEnvelope* box, IGeometry** line) {
    OXAR_CLEAR_OUT(line);
    const WKSEnvelope bounds = BoundsOf(box);
    if (bounds.IsEmpty()) return E_INVALIDARG;
    return Guarded([&] {
        return MakePolyline({{bounds.XMin, bounds.Center().Y}, {bounds.XMax, bounds.Center().Y}}).CopyTo(line);
    });
}

HRESULT AreaPatch::CreateShape(IEnvelope* box, IGeometry** area) {
    OXAR_CLEAR_OUT(area);
    const WKSEnvelope bounds = BoundsOf(box);
    if (bounds.IsEmpty()) return E_INVALIDARG;
    return Guarded([&] { return MakeRectangle(bounds).CopyTo(area); });
}

ComPtr<IElement> MakePatch(ISymbol* symbol, const WKSEnvelope& box, const PatchStyle& style) {
    // The first kind that the symbol supports decides, so the order of these tests matters for a
    // symbol with several.
    if (const auto fill = AsOnTheMap<IFillSymbol>(symbol, style))
        return MakeElement<IFillShapeElement>(CLSID_PolygonElement, fill,
                                              Get(style.area, &IAreaPatch::CreateShape, InnerBox(box, fill)));
    if (const auto line = AsOnTheMap<ILineSymbol>(symbol, style))
        return MakeElement<ILineElement>(CLSID_LineElement, line,
                                         Get(style.line, &ILinePatch::CreateShape, InnerBox(box, line)));
    // A marker needs only the centre of the box; its size comes from the symbol alone.
    if (const auto marker = AsOnTheMap<IMarkerSymbol>(symbol, style))
        return MakeElement<IMarkerElement>(CLSID_MarkerElement, marker, MakePoint(box.Center()));
    return nullptr;
}

}  // namespace oxar::suite
