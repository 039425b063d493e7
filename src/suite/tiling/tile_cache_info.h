/// The tiling scheme.
#pragma once

#include "suite/tiling/descriptions.h"

namespace oxar::suite {

/// It hands out only new objects and its spatial reference, so several threads may read one scheme.
class TileCacheInfo final : public Description<TileCacheInfo, ITileCacheInfo> {
public:
    OXAR_CLASS(TileCacheInfo, CLSID_TileCacheInfo);
    using Description::Description;

    // The reference is shared, not cloned, unlike the origin, which is rebuilt as a new point for
    // each call.
    HRESULT GetSpatialReference(ISpatialReference** reference) override { return reference_.CopyTo(reference); }
    HRESULT SetSpatialReference(ISpatialReference* reference) override { return Store(reference_, reference); }
    HRESULT GetOrigin(IPoint** origin) override;
    HRESULT SetOrigin(IPoint* origin) override;
    HRESULT GetTileWidth(int32_t* pixels) override { return CopyOut(tile_width_, pixels); }
    HRESULT SetTileWidth(int32_t pixels) override { return Store(tile_width_, pixels); }
    HRESULT GetTileHeight(int32_t* pixels) override { return CopyOut(tile_height_, pixels); }
    HRESULT SetTileHeight(int32_t pixels) override { return Store(tile_height_, pixels); }
    HRESULT GetDpi(int32_t* dots_per_inch) override { return CopyOut(dpi_, dots_per_inch); }
    HRESULT SetDpi(int32_t dots_per_inch) override {
        // Zero and negative values are refused and leave the old setting in place.
        return dots_per_inch > 0 ? Store(dpi_, dots_per_inch) : E_INVALIDARG;
    }
    HRESULT GetLevelInfos(ILevelInfos** levels) override;
    HRESULT AddLevel(double scale, double resolution) override;
    HRESULT ClearLevels() override;
    HRESULT AddLevelWithId(int32_t id, double scale, double resolution) override;

    /// Version 1 had no identifiers: its levels are numbered by their positions.
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;
    // The identifiers are left out because version 1 streams end after the resolutions; Load and
    // Save handle them separately. Changing this list would change the layout of both versions.
    void Fields(auto visit) { visit(reference_, origin_, tile_width_, tile_height_, dpi_, scales_, resolutions_); }

private:
    ComPtr<ISpatialReference> reference_;
    // The centre of an empty envelope stands for an origin not yet set, which GetOrigin recognises
    // by a NaN X.
    WKSPoint origin_ = WKSEnvelope::Empty().Center();
    int32_t tile_width_ = 256;
    int32_t tile_height_ = 256;
    int32_t dpi_ = 96;
    // Position i in scales_, resolutions_ and ids_ describes the same level, so every change must
    // touch all three.
    std::vector<double> scales_;
    std::vector<double> resolutions_;
    // Unique and not negative, but in no particular order: AddLevelWithId accepts 7 before 3.
    std::vector<int32_t> ids_;
};

}  // namespace oxar::suite
