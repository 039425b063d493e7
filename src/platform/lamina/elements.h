/// Anchoring, checking and fitting graphic elements.
#pragma once

#include "oxar/com/com_ptr.h"
#include "oxar/suite/coordinates.h"
#include "oxar/suite/elements.h"

namespace oxar {

struct ISpatialReference;

/// The anchor's place in a rectangle given by its lower left corner and its size.
WKSPoint LowerLeftToAnchor(oxarAnchorPointEnum anchor, WKSPoint lower_left, double width, double height);

/// The move that brings the anchor's place in `envelope` to `target`; none for an empty envelope.
WKSPoint AnchorPointOffset(oxarAnchorPointEnum anchor, WKSPoint target, const WKSEnvelope& envelope);

/// Bottom left for an element without an anchor of its own.
oxarAnchorPointEnum GetAnchor(IElement* element);

/// The spatial reference of the element's geometry, or null.
ComPtr<ISpatialReference> GetSpatialReference(IElement* element);

/// Whether the element has a geometry that is not empty, as it may be after a projection.
bool IsValidElement(IElement* element);

/// The box of the symbol's text in the display's map units, with its lower left corner at the origin.
/// A `width` above 0 wraps the text; with `fill_width` the box is then at least that wide.
WKSEnvelope CalcParagraphEnvelope(ITextSymbol* symbol, double width, IDisplay* display, bool fill_width = false);

/// Places a text element in the box with the lower left corner (x, y), so that its alignment applies within it.
HRESULT UpdateTextGeometry(IElement* element, double x, double y, double width, double height);

/// The ways in which two text symbols can differ; a set of bits.
struct TextSymbolMutant {
    static constexpr int32_t kSize = 0x40;
    static constexpr int32_t kColor = 0x80;
    static constexpr int32_t kBold = 0x2000;
    static constexpr int32_t kItalic = 0x4000;
    static constexpr int32_t kUnderline = 0x8000;
    static constexpr int32_t kFontName = 0x20000;

    /// Whether `changed` differs from `original` in any of these ways; `differences` tells in which.
    static bool IsMutant(ITextSymbol* original, ITextSymbol* changed, int32_t& differences);
};

}  // namespace oxar
