/// Short ways to set up what several of these tests need.
#pragma once

#include "oxar/suite/basics.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/graphics.h"
#include "oxar/suite/masking.h"
#include "support/map_fixture.h"

namespace oxar::test {

inline ComPtr<ILayer> Group(const std::string& name, const std::vector<ComPtr<ILayer>>& members = {}) {
    return MakeLayer(CLSID_GroupLayer, name, members);
}

inline ComPtr<ILayer> Graphics(const std::string& name) {
    return MakeLayer(CLSID_GraphicsLayer, name);
}

// Takes any object that offers IGraphicsContainer, so the same call serves a map, which passes the
// element on to its active graphics layer, and a single layer. The element has its geometry before
// it is added.
inline ComPtr<IElement> AddMarker(IUnknown* container, WKSPoint place) {
    auto marker = Create<IElement>(CLSID_MarkerElement);
    marker->SetGeometry(MakePoint(place));
    EXPECT_OK(As<IGraphicsContainer>(container)->AddElement(marker, kOnTopOfElements));
    return marker;
}

inline ComPtr<ISet> SetOf(IUnknown* item) {
    auto set = Create<ISet>(CLSID_ObjectSet);
    set->Add(item);
    return set;
}

// Masking is switched on for the whole owner, while the set of masks, here just one, belongs to
// the masked layer.
inline void Mask(IUnknown* owner, ILayer* masked, ILayer* mask) {
    const auto masking = As<ILayerMasking>(owner);
    masking->put_UseMasking(VARIANT_TRUE);
    EXPECT_OK(masking->put_MaskingLayers(masked, SetOf(mask)));
}

/// The first layer that masks `masked`, or null.
inline ComPtr<IUnknown> MaskOf(IUnknown* owner, ILayer* masked) {
    const auto masks = Get(As<ILayerMasking>(owner), &ILayerMasking::get_MaskingLayers, masked);
    // A set keeps its own reading position, so it is rewound before the first item is taken.
    masks->Reset();
    return NextItem(masks);
}

inline ComPtr<ILayer> FindLayer(IMap* map, const std::string& name) {
    // No filter and a recursive walk, so layers inside groups are found too. Of several layers
    // with one name, the first is returned.
    const auto layers = Get(map, &IMap::GetLayers, nullptr, VARIANT_TRUE);
    while (auto layer = NextItem(layers)) {
        if (NameOf(layer) == name) return layer;
    }
    return nullptr;
}

inline std::string ActiveLayerName(IMap* map) {
    return NameOf(Get(map, &IMap::QueryActiveGraphicsLayer));
}

}  // namespace oxar::test
