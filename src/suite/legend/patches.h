/// The samples of a layer's symbols in a legend.
#pragma once

#include "oxar/suite/elements.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/legend_items.h"
#include "suite/layers/plain_object.h"

namespace oxar::suite {

class LinePatch final : public PlainObject<LinePatch, ILinePatch> {
public:
    OXAR_CLASS(LinePatch, CLSID_LinePatch);
    using PlainObject::PlainObject;

    HRESULT CreateShape(IEnvelope* box, IGeometry** line) override;

    void Describe(auto& fields) { fields(); }
};

class AreaPatch final : public PlainObject<AreaPatch, IAreaPatch> {
public:
    OXAR_CLASS(AreaPatch, CLSID_AreaPatch);
    using PlainObject::PlainObject;

    HRESULT CreateShape(IEnvelope* box, IGeometry** area) override;

    void Describe(auto& fields) { fields(); }
};

/// How symbols are turned into patches.
struct PatchStyle {
    ComPtr<IAreaPatch> area;
    ComPtr<ILinePatch> line;
    /// What the map's reference scale multiplies the symbols' sizes by.
    double size_factor = 1;
    /// The layer's transparency, from 0 to 1. Colours are faded by it, as if they lay on white paper.
    double fade = 0;
};

/// An element that shows the symbol in `box`, on a page in points. Lines and outlines end inside the box; a marker or
/// a line that is too large for it keeps its size. Null for a symbol that is no fill, line or marker.
ComPtr<IElement> MakePatch(ISymbol* symbol, const WKSEnvelope& box, const PatchStyle& style);

}  // namespace oxar::suite
