/// Layers of graphic elements.
#pragma once

#include "oxar/suite/labeling.h"
#include "suite/layers/graphics_container.h"

namespace oxar::suite {

/// It draws in the annotation phase. A new spatial reference projects the elements in place.
class GraphicsLayer : public Implements<GraphicsContainer, IGraphicsLayer, IAlterableSpatialReference, IMapAwareLayer,
                                        IBarrierProvider2> {
public:
    OXAR_CLASS(GraphicsLayer, CLSID_GraphicsLayer);
    using Implements::Implements;

    // ILayer, IGeoDataset
    HRESULT Draw(LayerPhase phase, IDisplay* display, ITrackCancel* tracker) override;
    HRESULT GetSupportedDrawPhases(int32_t* phases) override {
        return CopyOut(static_cast<int32_t>(LayerPhase::Annotation), phases);
    }
    HRESULT SetSpatialReference(ISpatialReference* reference) override;
    HRESULT GetSpatialReference(ISpatialReference** reference) override { return draw_reference_.CopyTo(reference); }
    /// Null when no element has a place.
    HRESULT GetExtent(IEnvelope** extent) override;

    // IGraphicsLayer
    HRESULT Attach(IScreenDisplay* display) override;
    HRESULT Detach() override;
    HRESULT GetFollowsAssociatedLayer(VARIANT_BOOL* follows) override { return CopyOut(follows_associated_, follows); }
    HRESULT SetFollowsAssociatedLayer(VARIANT_BOOL follows) override { return Store(follows_associated_, follows); }
    HRESULT GetAssociatedLayer(ILayer** layer) override { return associated_.CopyTo(layer); }
    /// Refuses a graphics layer, which could lead back to this one.
    HRESULT SetAssociatedLayer(ILayer* layer) override {
        return Supports<IGraphicsLayer>(layer) ? E_INVALIDARG : Store(associated_, layer);
    }

    // IAlterableSpatialReference, IMapAwareLayer
    HRESULT CanAlterSpatialReference(VARIANT_BOOL* can) override { return CopyOut(true, can); }
    HRESULT AlterSpatialReference(ISpatialReference* reference) override { return SetSpatialReference(reference); }
    /// Takes the map's spatial reference, when it has one.
    HRESULT SetMap(IMap* map) override;

    // IBarrierProvider2
    HRESULT GetBarrierWeight(int32_t* weight) override { return CopyOut(barrier_weight_, weight); }
    HRESULT SetBarrierWeight(int32_t weight) override { return Store(barrier_weight_, weight); }
    HRESULT QueryBarriersTracked(IScreenDisplay* display, IGeometryCollection* shapes, IEnvelope* area,
                                 ITrackCancel* tracker) override;

protected:
    HRESULT LoadContents(IStream* stream) override;
    HRESULT SaveContents(IStream* stream) override;

private:
    HRESULT AdmitAll() const;

    ComPtr<ILayer> associated_;
    bool follows_associated_ = false;
    int32_t barrier_weight_ = 0;
};

/// A map's own graphics layer. Its members draw above its own elements, the last one on top.
class BasicGraphicsLayer final : public Implements<GraphicsLayer, IBasicGraphicsLayer, ILayerMembers> {
public:
    OXAR_CLASS(BasicGraphicsLayer, CLSID_BasicGraphicsLayer);
    using Implements::Implements;
    ~BasicGraphicsLayer() override;

    HRESULT Draw(LayerPhase phase, IDisplay* display, ITrackCancel* tracker) override;
    HRESULT SetSpatialReference(ISpatialReference* reference) override;
    HRESULT Attach(IScreenDisplay* display) override;
    HRESULT Detach() override;

    // IBasicGraphicsLayer
    HRESULT DrawOwnElements(LayerPhase phase, IDisplay* display, ITrackCancel* tracker) override {
        return GraphicsLayer::Draw(phase, display, tracker);
    }
    HRESULT AddGraphicsLayer(BSTR name, ILayer* associated, IGraphicsLayer** layer) override;

    // ILayerMembers
    HRESULT GetMemberCount(int32_t* count) override { return CopyOut(static_cast<int32_t>(members_.size()), count); }
    HRESULT GetMember(int32_t index, ILayer** layer) override;

private:
    HRESULT LoadContents(IStream* stream) override;
    HRESULT SaveContents(IStream* stream) override;
    HRESULT AddMember(GraphicsLayer* member);
    void DropMembers();

    std::vector<ComPtr<GraphicsLayer>> members_;
};

}  // namespace oxar::suite
