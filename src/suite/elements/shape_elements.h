/// Marker, line, polygon and rectangle elements.
#pragma once

#include "suite/elements/element.h"
#include "suite/symbols/shape_symbols.h"

namespace oxar::suite {

/// A new element has a new symbol of the class `Default`.
template <class SymbolFace, class Default>
struct DefaultSymbolPlacement : SymbolPlacement<SymbolFace> {
    // Set in the constructor because the member belongs to the base; `this->` is needed since that
    // base depends on the template parameters.
    DefaultSymbolPlacement() { this->symbol = Owned<SymbolFace>::Adopt(Make<Default>()); }
};

using MarkerPlacement = DefaultSymbolPlacement<IMarkerSymbol, SimpleMarkerSymbol>;
using LinePlacement = DefaultSymbolPlacement<ILineSymbol, SimpleLineSymbol>;
using FillPlacement = DefaultSymbolPlacement<IFillSymbol, SimpleFillSymbol>;

class MarkerElement final : public SymbolElement<MarkerElement, MarkerPlacement, IMarkerSymbol, IMarkerElement> {
public:
    OXAR_CLASS(MarkerElement, CLSID_MarkerElement);
    using SymbolElement::SymbolElement;

private:
    // The symbol sets the size, as a point has none. FootprintOn therefore takes the outline if
    // there is a display.
    bool IsSizedByContent() const override { return true; }

    // A size of 8 with a factor of 1.5 becomes 12. Without a symbol there is nothing to scale.
    void ScaleSymbol(double factor) override {
        if (Symbol()) Symbol()->SetSize(Get(Symbol(), &IMarkerSymbol::GetSize) * factor);
    }

    // The turn is added to the present angle and not wrapped here: 350 and 20 make 370.
    void TurnSymbol(double degrees) override {
        if (Symbol()) Symbol()->SetAngle(Get(Symbol(), &IMarkerSymbol::GetAngle) + degrees);
    }
};

/// An element that is hit on its geometry or on the stroke along it.
template <class Class, class Record, class SymbolFace, class... Faces>
class StrokedElement : public SymbolElement<Class, Record, SymbolFace, Faces...> {
public:
    using StrokedElement::SymbolElement::SymbolElement;

private:
    // The symbol's reach is in points and has to become map units before it joins the tolerance.
    // With a reach of 1.5, 4 map units per point and a tolerance of 2, the limit is 6 + 2 = 8. An
    // inactive element has no display to convert with, so only the tolerance counts.
    bool IsNear(IPoint* point, double tolerance) final {
        IDisplay* const display = this->ActiveDisplay();
        const double stroke = display ? SymbolPainter(this->Symbol()).Reach() * ViewportOf(display).MapPerPoint() : 0;
        return IsWithin(this->Geometry(), point, tolerance + stroke);
    }
};

// Does not override ScaleSymbol, so scaling the element changes the line's shape but not its
// symbol's width.
struct LineElement final : StrokedElement<LineElement, LinePlacement, ILineSymbol, ILineElement> {
    OXAR_CLASS(LineElement, CLSID_LineElement);
    using StrokedElement::StrokedElement;
};

struct PolygonElement final : StrokedElement<PolygonElement, FillPlacement, IFillSymbol, IFillShapeElement> {
    OXAR_CLASS(PolygonElement, CLSID_PolygonElement);
    using StrokedElement::StrokedElement;
};

// Differs from a polygon element only in its class identity and the extra interface; drawing and
// hit tests are the same.
struct RectangleElement final
    : StrokedElement<RectangleElement, FillPlacement, IFillSymbol, IFillShapeElement, IRectangleElement> {
    OXAR_CLASS(RectangleElement, CLSID_RectangleElement);
    using StrokedElement::StrokedElement;
};

}  // namespace oxar::suite
