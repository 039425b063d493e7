#pragma once

#include <optional>
#include <vector>

#include "framework/unknown.h"
#include "oxar/carto/map.h"
#include "oxar/carto/map_selection.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/selection.h"

namespace oxar::carto {

/// The selected features of a map, walked layer after layer. The selections themselves live in the layers.
class MapSelection final : public Implements<Unknown, IEnumFeature, IEnumFeatureSetup, ISelection> {
public:
    OXAR_CLASS(MapSelection, CLSID_MapSelection);

    /// The map is not counted.
    explicit MapSelection(IMap* map) : map_(map) {}

    /// For the map's teardown: a client may hold the enumerator longer. It is then at its end.
    void ForgetMap();

    HRESULT Next(IFeature** feature) override;
    HRESULT Reset() override;

    HRESULT GetSearchFlag(VARIANT_BOOL* flag) override { return CopyOut(search_flag_, flag); }
    HRESULT SetSearchFlag(VARIANT_BOOL flag) override { return Store(search_flag_, flag); }
    HRESULT GetAllFields(VARIANT_BOOL* all) override { return CopyOut(static_cast<VARIANT_BOOL>(all_fields_), all); }
    HRESULT SetAllFields(VARIANT_BOOL all) override { return Store(all_fields_, all == VARIANT_TRUE); }

    HRESULT HasSelection(VARIANT_BOOL* has) override;

    // The layers change and draw their own selections, so this one offers no commands.
    HRESULT CanClear(VARIANT_BOOL* can) override { return CopyOut(false, can); }
    HRESULT CanSelectAll(VARIANT_BOOL* can) override { return CopyOut(false, can); }
    HRESULT CanInvert(VARIANT_BOOL* can) override { return CopyOut(false, can); }
    HRESULT CanDelete(VARIANT_BOOL* can) override { return CopyOut(false, can); }
    HRESULT Clear() override { return S_OK; }
    HRESULT SelectAll() override { return S_OK; }
    HRESULT Invert() override { return S_OK; }
    HRESULT Delete() override { return S_OK; }
    HRESULT Duplicate() override { return E_NOTIMPL; }
    HRESULT Draw(IDisplay* display, ITrackCancel*) override { return display ? S_OK : E_POINTER; }

private:
    using FeatureLayers = std::vector<ComPtr<IFeatureLayer>>;

    /// A snapshot, taken when first needed.
    const FeatureLayers& Layers();
    /// Null when the layer has nothing to search.
    ComPtr<IFeatureCursor> SearchSelection(IFeatureLayer* layer) const;

    IMap* map_;
    std::optional<FeatureLayers> layers_;
    size_t next_layer_ = 0;
    bool at_end_ = false;
    ComPtr<IFeatureCursor> cursor_;
    bool all_fields_ = false;
    VARIANT_BOOL search_flag_ = VARIANT_FALSE;
};

}  // namespace oxar::carto
