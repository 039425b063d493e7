// Layer masking, as a base class for whatever holds layers: the map and group layers.
#pragma once

#include <vector>

#include "oxar/com/persistence.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/masking.h"

namespace oxar {

struct IGeometry;

/// Brings the bodies of the four masking faces, but no IUnknown. List it as `Mixin<LayerMasking>`, and its faces
/// as `Inherited`.
class LayerMasking : public ILayerMasking,
                     public ILevelMasking,
                     public ILevelMaskingController,
                     public ILayerMaskingAdmin {
public:
    HRESULT put_UseMasking(VARIANT_BOOL use) override;
    HRESULT get_UseMasking(VARIANT_BOOL* use) override;
    HRESULT put_MaskingLayers(ILayer* masked, ISet* masks) override;
    HRESULT get_MaskingLayers(ILayer* masked, ISet** masks) override;
    HRESULT ClearMasking(ILayer* masked) override;

    HRESULT GetMaskedLevelCount(ILayer* masked, int32_t* count) override;
    HRESULT GetMaskedLevel(ILayer* masked, int32_t index, int32_t* level) override;
    HRESULT AddMaskedLevel(ILayer* masked, int32_t level) override;
    HRESULT ClearMaskedLevels(ILayer* masked) override;

    HRESULT IsLevelMasked(ILayer* masked, int32_t level, VARIANT_BOOL* is_masked) override;

    HRESULT RemoveMaskingLayer(ILayer* mask) override;
    HRESULT ClearMaskingLayers() override;
    HRESULT GetMaskedLayerCount(int32_t* count) override;
    HRESULT GetMaskedLayer(int32_t index, ILayer** masked) override;

    /// Cuts the polygons of the layer's masks out of the display's clip, unless one `level` is being drawn and that
    /// is not masked. True when it did, and CleanupMasking must follow the layer's draw. `go` is cleared when the
    /// tracker says stop.
    bool MaskLayer(ILayer* layer, int32_t level, IDisplay* display, ISpatialReference* reference, ITrackCancel* tracker,
                   VARIANT_BOOL& go);
    /// Puts the display's clip back.
    void CleanupMasking(ILayer* layer, IDisplay* display);

    /// Makes the target's masking that of the source. Either may be null.
    static HRESULT Copy(ILayerMasking* source, ILayerMasking* target);

    /// The object may be null.
    static std::vector<int32_t> GetAllMaskedSymbolLevels(ILevelMasking* masking, ILayer* layer);
    static void SetAllMaskedSymbolLevels(ILevelMasking* masking, ILayer* layer, const std::vector<int32_t>& levels);

    /// The record names the layers as objects, so it belongs in the object stream that holds them.
    static HRESULT SaveLayerMasking(ILayerMasking* masking, IStream* stream, BOOL clear_dirty);
    static HRESULT LoadLayerMasking(ILayerMasking* masking, IStream* stream);

protected:
    LayerMasking();
    ~LayerMasking();

private:
    struct MaskedLayer {
        ComPtr<ILayer> layer;
        std::vector<ComPtr<ILayer>> masks;
        std::vector<int32_t> levels;
    };
    struct ClipBeforeMasking {
        ComPtr<ILayer> layer;
        ComPtr<IGeometry> clip;
    };

    MaskedLayer* FindMasked(ILayer* layer);
    MaskedLayer& EnsureMasked(ILayer* layer);
    void DropUnmasked();

    bool use_masking_ = false;
    std::vector<MaskedLayer> masked_layers_;
    std::vector<ClipBeforeMasking> saved_clips_;
};

}  // namespace oxar
