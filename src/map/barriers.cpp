/// Gathering the shapes that labels must keep clear of.

#include "map/layer_tree.h"
#include "map/map.h"

namespace oxar::carto {
namespace {

bool ProvidesBarriers(IUnknown* object) {
    return Supports<IBarrierProvider2>(object) || Supports<IBarrierProvider>(object);
}

struct BarrierWalk {
    IScreenDisplay* screen;
    ISpatialReference* reference;
    IEnvelope* area;
    double scale;
    ITrackCancel* tracker;
    IBarrierCollection* barriers;

    bool GoesOn() const {
        VARIANT_BOOL go_on = VARIANT_TRUE;
        return !tracker || tracker->CheckContinue(&go_on) == S_OK;
    }

    void CollectBarriersOfLayer(ILayer* layer) const {
        if (!GoesOn() || !IsLayerShownAtScale(layer, scale)) return;
        for (ILayer* member : MembersOf(layer)) {
            CollectBarriersOfLayer(UnwrapLayer(member));
            if (!GoesOn()) return;
        }
        if (ProvidesBarriers(layer)) return AddLayerBarrier(layer);
        AddLayerBarrier(Get(As<ILabelledLayer>(layer), &ILabelledLayer::GetRenderer));
    }

    void AddLayerBarrier(IUnknown* provider) const {
        const auto tracked = As<IBarrierProvider2>(provider);
        const auto plain = As<IBarrierProvider>(provider);
        const int32_t weight = tracked ? Get(tracked, &IBarrierProvider2::GetBarrierWeight)
                                       : Get(plain, &IBarrierProvider::GetBarrierWeight);
        if (weight == 0) return;

        const auto shapes = Create<IGeometryCollection>(CLSID_GeometryCollector);
        if (!shapes) return;
        if (const auto geometry = shapes.As<IGeometry>()) geometry->SetSpatialReference(reference);
        if (tracked) {
            tracked->QueryBarriersTracked(screen, shapes, area, tracker);
        } else {
            plain->QueryBarriers(screen, shapes, area);
        }
        barriers->Add(shapes, weight);
    }
};

}  // namespace

HRESULT Map::GetBarriers(IEnvelope* area, IBarrierCollection** barriers) {
    return CollectBarriers(area, 0, nullptr, barriers);
}

HRESULT Map::CollectBarriers(IEnvelope* area, double scale, ITrackCancel* tracker, IBarrierCollection** barriers) {
    OXAR_CLEAR_OUT(barriers);
    const auto collection = Create<IBarrierCollection>(CLSID_BarrierCollection);
    if (!collection) return S_OK;

    const auto reference = reference_.current;
    const BarrierWalk walk{.screen = display_.screen,
                           .reference = reference,
                           .area = area,
                           .scale = scale != 0 ? scale : MapScale(),
                           .tracker = tracker ? tracker : display_.own_tracker.Get(),
                           .barriers = collection};
    for (ILayer* layer : LayerList(layers_.rbegin(), layers_.rend())) {
        walk.CollectBarriersOfLayer(layer);
        if (!walk.GoesOn()) return collection.CopyTo(barriers);
    }
    walk.CollectBarriersOfLayer(graphics_.basic.As<ILayer>());
    return collection.CopyTo(barriers);
}

}  // namespace oxar::carto
