/// Painting many shapes with one symbol, without a call to the symbol for each.
#pragma once

#include <array>
#include <variant>
#include <vector>

#include "suite/display/canvas.h"
#include "suite/symbols/looks.h"

namespace oxar::suite {

inline constexpr int32_t kNoLevel = -1;

/// One coat of paint: a simple symbol, or one layer of a layered one.
struct Coat {
    std::variant<FillLook, LineLook, MarkerLook, TextLook> look;
    int32_t level = kNoLevel;
};

/// How the suite's symbols hand over their values.
struct ICoatSource : IUnknown {
    OXAR_INTERFACE_ID("58B1179C-6E6F-4848-9921-2C913B419CFB");

    /// Appends the symbol's coats, the bottom one first.
    virtual void AddCoats(std::vector<Coat>& coats) const = 0;  // 3
};

/// A snapshot of a fill, line or marker symbol. A null symbol paints nothing.
class SymbolPainter {
public:
    SymbolPainter() = default;
    explicit SymbolPainter(IUnknown* symbol);

    /// Fill and outline come from one path. With a `level`, which may be kNoLevel, only its coats are painted.
    void Paint(Canvas& canvas, IGeometry* shape, std::optional<int32_t> level = std::nullopt) const;

    /// How far the paint reaches beyond a shape, in points.
    double Reach() const;

    /// The map area that painting `shape` covers.
    WKSEnvelope Bounds(const Viewport& view, IGeometry* shape) const;

    const std::vector<Coat>& Coats() const { return coats_; }

private:
    std::vector<Coat> coats_;
};

/// The values of a text symbol, for TextBlock and MeasureText; the default look for null.
TextLook TextLookOf(ITextSymbol* symbol);

/// The corners of a box that may be turned.
using Corners = std::array<WKSPoint, 4>;

WKSEnvelope EnvelopeOf(const Corners& corners);

/// Where a text with its halo lies on the map when it is anchored at a map point.
Corners TextCorners(const Viewport& view, const TextLook& look, std::u16string_view text, WKSPoint anchor,
                    double wrap_width = 0);

/// Paints a text at a map point, unless it lies out of sight.
void PaintText(Canvas& canvas, const TextLook& look, std::u16string_view text, WKSPoint anchor, double wrap_width = 0);

}  // namespace oxar::suite
