/*
 * Draws a shape with a symbol's coats, reports the map area they cover, and swaps the symbol's
 * colour as a property. Draw and QueryBounds each build a fresh SymbolPainter, so they use the
 * symbol's values of that moment. CurrentLike and Take are a pair: one hands out the current
 * colour, the other stores a new one.
 */
#include "suite/symbols/symbol.h"

#include "oxar/suite/geometry.h"
#include "suite/symbols/property_objects.h"

namespace oxar::suite {

HRESULT Symbol::Draw(IDisplay* display, IGeometry* geometry) {
    if (!display || !geometry) return E_INVALIDARG;
    return Guarded([&] {
        Canvas canvas(display);
        if (!canvas) return E_UNEXPECTED;
        // Shapes drawn one by one are frames, patches and scale bars: few, and looked at closely.
        constexpr double kRightAnglesOnly = 1.5;
        cairo_set_antialias(canvas.Cairo(), CAIRO_ANTIALIAS_DEFAULT);
        cairo_set_line_join(canvas.Cairo(), CAIRO_LINE_JOIN_MITER);
        // A right angle has a miter ratio of 1 / sin(45°) = 1.41, under 1.5, so it stays pointed;
        // a 60° corner has a ratio of 2 and is cut off.
        cairo_set_miter_limit(canvas.Cairo(), kRightAnglesOnly);
        SymbolPainter(AsUnknown()).Paint(canvas, geometry);
        return S_OK;
    });
}

HRESULT Symbol::QueryBounds(IDisplay* display, IGeometry* geometry, IEnvelope* bounds) {
    if (!display || !geometry || !bounds) return E_INVALIDARG;
    return Guarded([&] {
        const WKSEnvelope box = SymbolPainter(AsUnknown()).Bounds(ViewportOf(display), geometry);
        return bounds->PutWKSCoords(&box);
    });
}

ComPtr<IUnknown> Symbol::CurrentLike(IUnknown* property) {
    const bool wrapped = Supports<IColorProperty>(property);
    if (!wrapped && !Supports<IColor>(property)) return nullptr;
    Color color;
    StoreColor(color, Get(this, &Symbol::GetColor));
    return wrapped ? MakeValue<ColorProperty>(color) : MakeValue<RgbColor>(color);
}

HRESULT Symbol::Take(IUnknown* property) {
    const auto wrapper = As<IColorProperty>(property);
    return SetColor(wrapper ? Get(wrapper, &IColorProperty::GetValue) : As<IColor>(property));
}

}  // namespace oxar::suite
