#include "platform/lamina/layer_masking.h"

#include <algorithm>

#include "oxar/suite/basics.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/display.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/geometry_operators.h"
#include "oxar/suite/renderers.h"
#include "platform/kernos/streams.h"
#include "platform/quire/layer_search.h"

namespace oxar {
namespace {

constexpr int16_t kStreamVersion = 1;

LayerList LayersIn(ISet* set) {
    LayerList layers;
    if (!set) return layers;
    set->Reset();
    while (const auto member = NextItem(set)) {
        if (auto layer = member.As<ILayer>()) layers.push_back(std::move(layer));
    }
    return layers;
}

ComPtr<ISet> SetOf(const LayerList& layers) {
    auto set = Create<ISet>(CLSID_ObjectSet);
    if (!set) return nullptr;
    for (const auto& layer : layers) set->Add(layer);
    return set;
}

/// What one owner has masked, reached through its faces.
struct MaskingRecord {
    struct Entry {
        ComPtr<ILayer> layer;
        LayerList masks;
        std::vector<int32_t> levels;
    };

    VARIANT_BOOL use = VARIANT_FALSE;
    std::vector<Entry> entries;
};

MaskingRecord RecordOf(ILayerMasking* masking) {
    MaskingRecord record{Get(masking, &ILayerMasking::get_UseMasking), {}};
    const auto admin = As<ILayerMaskingAdmin>(masking);
    const int32_t count = Get(admin, &ILayerMaskingAdmin::GetMaskedLayerCount);
    for (int32_t index = 0; index < count; ++index) {
        const auto layer = Get(admin, &ILayerMaskingAdmin::GetMaskedLayer, index);
        record.entries.push_back({layer, LayersIn(Get(masking, &ILayerMasking::get_MaskingLayers, layer)),
                                  LayerMasking::GetAllMaskedSymbolLevels(As<ILevelMasking>(masking), layer)});
    }
    return record;
}

HRESULT Apply(const MaskingRecord& record, ILayerMasking* masking) {
    if (const auto admin = As<ILayerMaskingAdmin>(masking)) admin->ClearMaskingLayers();
    for (const auto& entry : record.entries) {
        if (!entry.layer) continue;
        OXAR_RETURN_IF_FAILED(masking->put_MaskingLayers(entry.layer, SetOf(entry.masks)));
        LayerMasking::SetAllMaskedSymbolLevels(As<ILevelMasking>(masking), entry.layer, entry.levels);
    }
    return masking->put_UseMasking(record.use);
}

/// Adds the polygons of a mask layer that lie in the area. A mask works whether or not it is visible itself.
void CollectMaskShapes(ILayer* mask, IGeometry* area, ISpatialReference* reference, ITrackCancel* tracker,
                       IGeometryCollection* shapes) {
    const auto filter = Create<ISpatialFilter>(CLSID_SpatialFilter);
    if (!filter) return;
    filter->SetGeometry(area);
    filter->SetCoarse(VARIANT_TRUE);
    filter->SetOutputSpatialReference(nullptr, reference);

    LayerList feature_layers;
    FindMatchingLayers(mask, IFeatureLayer::kIid, true, true, feature_layers, true);
    for (const auto& layer : feature_layers) {
        const auto features = Get(layer.As<IFeatureLayer>(), &IFeatureLayer::Search, filter, VARIANT_TRUE);
        while (const auto feature = Get(features, &IFeatureCursor::NextFeature)) {
            if (IsCancelled(tracker)) return;
            const auto shape = Get(feature, &IFeature::GetShape);
            if (Supports<IPolygon>(shape)) shapes->AddGeometry(shape, nullptr, nullptr);
        }
    }
}

/// What the display shows at present, as a polygon.
ComPtr<IGeometry> VisibleArea(IDisplay* display, ISpatialReference* reference) {
    auto area = Get(As<IDisplayClipArea>(display), &IDisplayClipArea::GetClipArea);
    area = Supports<IPolygon>(area) ? CloneOf(area) : MakeRectangle(BoundsOf(area));
    if (area && reference) area->SetSpatialReference(reference);
    return area;
}

}  // namespace

LayerMasking::LayerMasking() = default;
LayerMasking::~LayerMasking() = default;

LayerMasking::MaskedLayer* LayerMasking::FindMasked(ILayer* layer) {
    const auto found = std::find_if(masked_layers_.begin(), masked_layers_.end(),
                                    [&](const MaskedLayer& entry) { return SameObject(entry.layer, layer); });
    return found == masked_layers_.end() ? nullptr : &*found;
}

LayerMasking::MaskedLayer& LayerMasking::EnsureMasked(ILayer* layer) {
    MaskedLayer* entry = FindMasked(layer);
    return entry ? *entry : masked_layers_.emplace_back(MaskedLayer{layer, {}, {}});
}

void LayerMasking::DropUnmasked() {
    std::erase_if(masked_layers_, [](const MaskedLayer& entry) { return entry.masks.empty() && entry.levels.empty(); });
}

HRESULT LayerMasking::put_UseMasking(VARIANT_BOOL use) {
    return Store(use_masking_, use);
}

HRESULT LayerMasking::get_UseMasking(VARIANT_BOOL* use) {
    return CopyOut(use_masking_, use);
}

HRESULT LayerMasking::put_MaskingLayers(ILayer* masked, ISet* masks) {
    if (!masked) return E_POINTER;
    EnsureMasked(masked).masks = LayersIn(masks);
    DropUnmasked();
    return S_OK;
}

HRESULT LayerMasking::get_MaskingLayers(ILayer* masked, ISet** masks) {
    OXAR_CLEAR_OUT(masks);
    const MaskedLayer* entry = FindMasked(masked);
    const auto set = SetOf(entry ? entry->masks : LayerList());
    return set ? set.CopyTo(masks) : E_FAIL;
}

HRESULT LayerMasking::ClearMasking(ILayer* masked) {
    std::erase_if(masked_layers_, [&](const MaskedLayer& entry) { return SameObject(entry.layer, masked); });
    return S_OK;
}

HRESULT LayerMasking::GetMaskedLevelCount(ILayer* masked, int32_t* count) {
    const MaskedLayer* entry = FindMasked(masked);
    return CopyOut(entry ? static_cast<int32_t>(entry->levels.size()) : 0, count);
}

HRESULT LayerMasking::GetMaskedLevel(ILayer* masked, int32_t index, int32_t* level) {
    const MaskedLayer* entry = FindMasked(masked);
    if (!entry || index < 0 || index >= std::ssize(entry->levels)) return E_INVALIDARG;
    return CopyOut(entry->levels[index], level);
}

HRESULT LayerMasking::AddMaskedLevel(ILayer* masked, int32_t level) {
    if (!masked) return E_POINTER;
    auto& levels = EnsureMasked(masked).levels;
    if (std::find(levels.begin(), levels.end(), level) == levels.end()) levels.push_back(level);
    return S_OK;
}

HRESULT LayerMasking::ClearMaskedLevels(ILayer* masked) {
    if (MaskedLayer* entry = FindMasked(masked)) entry->levels.clear();
    DropUnmasked();
    return S_OK;
}

HRESULT LayerMasking::IsLevelMasked(ILayer* masked, int32_t level, VARIANT_BOOL* is_masked) {
    const MaskedLayer* entry = use_masking_ ? FindMasked(masked) : nullptr;
    if (!entry || entry->masks.empty()) return CopyOut(false, is_masked);
    const auto& levels = entry->levels;
    return CopyOut(levels.empty() || std::find(levels.begin(), levels.end(), level) != levels.end(), is_masked);
}

HRESULT LayerMasking::RemoveMaskingLayer(ILayer* mask) {
    LayerList leaving;
    FindMatchingLayers(mask, ILayer::kIid, true, false, leaving);
    for (MaskedLayer& entry : masked_layers_) {
        for (const auto& gone : leaving) {
            std::erase_if(entry.masks, [&](const ComPtr<ILayer>& layer) { return SameObject(layer, gone); });
        }
    }
    DropUnmasked();
    return S_OK;
}

HRESULT LayerMasking::ClearMaskingLayers() {
    masked_layers_.clear();
    return S_OK;
}

HRESULT LayerMasking::GetMaskedLayerCount(int32_t* count) {
    return CopyOut(static_cast<int32_t>(masked_layers_.size()), count);
}

HRESULT LayerMasking::GetMaskedLayer(int32_t index, ILayer** masked) {
    OXAR_CLEAR_OUT(masked);
    return index >= 0 && index < std::ssize(masked_layers_) ? masked_layers_[index].layer.CopyTo(masked) : E_INVALIDARG;
}

bool LayerMasking::MaskLayer(ILayer* layer, int32_t level, IDisplay* display, ISpatialReference* reference,
                             ITrackCancel* tracker, VARIANT_BOOL& go) {
    const MaskedLayer* entry = use_masking_ && display ? FindMasked(layer) : nullptr;
    if (!entry) return false;
    if (level != kAllDrawingLevels && !Get(this, &ILevelMaskingController::IsLevelMasked, layer, level)) return false;
    const auto area = VisibleArea(display, reference);
    const auto shapes = Create<IGeometryCollection>(CLSID_GeometryCollector);
    if (IsEmptyGeometry(area) || !shapes) return false;

    for (const auto& mask : LayerList(entry->masks)) CollectMaskShapes(mask, area, reference, tracker, shapes);
    if (IsCancelled(tracker)) go = VARIANT_FALSE;
    if (!go || Get(shapes, &IGeometryCollection::GetGeometryCount) == 0) return false;

    const auto holes = MakePolygon({}, reference).As<ITopologicalOperator>();
    if (!holes || FAILED(holes->ConstructUnion(shapes.As<IGeometrySource>()))) return false;
    const auto clip = Get(area.As<ITopologicalOperator>(), &ITopologicalOperator::Difference, holes.As<IGeometry>());
    if (!clip) return false;

    saved_clips_.push_back({layer, Get(display, &IDisplay::GetClipGeometry)});
    display->SetClipGeometry(clip);
    return true;
}

void LayerMasking::CleanupMasking(ILayer* layer, IDisplay* display) {
    if (!display || saved_clips_.empty() || !SameObject(saved_clips_.back().layer, layer)) return;
    display->SetClipGeometry(saved_clips_.back().clip);
    saved_clips_.pop_back();
}

HRESULT LayerMasking::Copy(ILayerMasking* source, ILayerMasking* target) {
    return source && target ? Apply(RecordOf(source), target) : S_FALSE;
}

std::vector<int32_t> LayerMasking::GetAllMaskedSymbolLevels(ILevelMasking* masking, ILayer* layer) {
    std::vector<int32_t> levels;
    const int32_t count = Get(masking, &ILevelMasking::GetMaskedLevelCount, layer);
    for (int32_t index = 0; index < count; ++index)
        levels.push_back(Get(masking, &ILevelMasking::GetMaskedLevel, layer, index));
    return levels;
}

void LayerMasking::SetAllMaskedSymbolLevels(ILevelMasking* masking, ILayer* layer, const std::vector<int32_t>& levels) {
    if (!masking) return;
    masking->ClearMaskedLevels(layer);
    for (const int32_t level : levels) masking->AddMaskedLevel(layer, level);
}

HRESULT LayerMasking::SaveLayerMasking(ILayerMasking* masking, IStream* stream, BOOL clear_dirty) {
    if (!masking) return E_POINTER;
    const MaskingRecord record = RecordOf(masking);
    StreamWriter out(stream, clear_dirty);
    out.Write(kStreamVersion, record.use, static_cast<int32_t>(record.entries.size()));
    for (const auto& entry : record.entries) out.Write(entry.layer, entry.masks, entry.levels);
    return out.Result();
}

HRESULT LayerMasking::LoadLayerMasking(ILayerMasking* masking, IStream* stream) {
    if (!masking) return E_POINTER;
    MaskingRecord record;
    StreamReader in(stream);
    in.ReadVersion(kStreamVersion);
    // A layer that could not be loaded takes its part of the masking with it.
    for (int32_t entries = in.Read(record.use).ReadCount(); entries > 0 && in.Ok(); --entries) {
        auto& entry = record.entries.emplace_back();
        for (int32_t masks = in.ReadOrSkip(entry.layer).ReadCount(); masks > 0 && in.Ok(); --masks) {
            ComPtr<ILayer> mask;
            if (in.ReadOrSkip(mask); mask) entry.masks.push_back(mask);
        }
        in.Read(entry.levels);
    }
    OXAR_RETURN_IF_FAILED(in.Result());
    return Apply(record, masking);
}

}  // namespace oxar
