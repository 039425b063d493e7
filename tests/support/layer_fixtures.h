/// Feature layers in plain colours, to be drawn on a Sheet.
#pragma once

#include "oxar/suite/basics.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/renderers.h"
#include "support/data_fixtures.h"
#include "support/sheet.h"

namespace oxar::test {

inline constexpr OLE_COLOR kRed = MakeRgb(255, 0, 0);
inline constexpr OLE_COLOR kGreen = MakeRgb(0, 255, 0);
inline constexpr OLE_COLOR kBlue = MakeRgb(0, 0, 255);

inline std::string BoxWkt(int left, int bottom, int right, int top) {
    const auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    return "POLYGON ((" + at(left, bottom) + "," + at(left, top) + "," + at(right, top) + "," + at(right, bottom) +
           "," + at(left, bottom) + "))";
}

inline ComPtr<ISymbol> Fill(OLE_COLOR color) {
    return MakeFillSymbol(color).As<ISymbol>();
}

/// Without a symbol, the layer keeps its default renderer.
inline ComPtr<ILabelledLayer> LayerOver(IFeatureClass* features, ISymbol* symbol = nullptr) {
    const auto layer = Create<ILabelledLayer>(CLSID_FeatureLayer);
    EXPECT_OK(layer->SetFeatureClass(features));
    if (symbol) Get(layer, &ILabelledLayer::GetRenderer).As<ISimpleRenderer>()->SetSymbol(symbol);
    return layer;
}

/// One rectangle, in a new feature class of that name.
inline ComPtr<ILabelledLayer> BoxLayer(IWorkspace* workspace, std::u16string_view name, const std::string& box,
                                       OLE_COLOR color) {
    return LayerOver(MakeFeatureClass(workspace, name, 0, {}, {{box}}), Fill(color));
}

/// Makes the sheet show an area of the earth.
inline void ShowArea(Sheet& sheet, const WKSEnvelope& area, ISpatialReference* reference) {
    sheet.Transformation()->SetSpatialReference(reference);
    sheet.Transformation()->SetVisibleBounds(MakeEnvelope(area, reference));
}

}  // namespace oxar::test
