/// Loading the objects that a map holds.

#include "map/map_reader.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/names.h"
#include "platform/os/files.h"

namespace oxar::carto {
namespace {

/// A layer may change the current directory while it looks for its data, which would mislead the next one.
class CurrentDirectoryKeeper {
public:
    CurrentDirectoryKeeper() : path_(GetCurrentDirectoryW(0, nullptr), u'\0') {
        GetCurrentDirectoryW(static_cast<DWORD>(path_.size()), path_.data());
    }
    CurrentDirectoryKeeper(const CurrentDirectoryKeeper&) = delete;
    CurrentDirectoryKeeper& operator=(const CurrentDirectoryKeeper&) = delete;
    ~CurrentDirectoryKeeper() { Restore(); }

    void Restore() const {
        if (!path_.empty()) SetCurrentDirectoryW(path_.c_str());
    }

private:
    std::u16string path_;
};

}  // namespace

void MapReader::ReadIdentity() {
    auto& reference = map_.reference_.current;
    if (!in_.Read(map_.document_.name, map_.document_.description).ReadOrSkip(reference).Ok()) return;
    transformation_->SetSpatialReference(reference);
    if (const auto shareable = reference.As<IShareableReference>()) shareable->SetShared(VARIANT_TRUE);
}

/// The caches are chosen once the list is read, however it ends. Choosing them anew as each layer joins the bottom
/// would make a long list take cubic time to load.
void MapReader::LoadMapLayers() {
    const ScopeExit assign_caches([this] { map_.AssignLayerCaches(); });
    if (!Has(since::kLayerKinds)) return LoadMapLayersLegacy();
    const CurrentDirectoryKeeper directory;
    LayerList saved;
    ReadEach([&] {
        directory.Restore();
        const auto kind = in_.Get<SavedLayerKind>();
        if (kind < SavedLayerKind::Graphics || kind > SavedLayerKind::Basemap) return in_.Check(E_FAIL);
        saved.push_back(ReadLayer(/*skippable=*/kind != SavedLayerKind::Graphics));
        AppendLayer(saved.back(), kind);
    });
    map_.MarkFirstTwentyLayers();
    ReadActiveLayer(saved);
}

void MapReader::LoadMapLayersLegacy() {
    if (version_ == since::kUnreadableLayerForm) return in_.Check(E_FAIL);
    ReadEach([&] { AppendLayer(ReadLayer(Has(since::kSkippableLayers)), SavedLayerKind::Plain); });
    LayerList graphics;
    ReadEach([&] {
        graphics.push_back(ReadLayer(/*skippable=*/false));
        AppendLayer(graphics.back(), SavedLayerKind::Graphics);
    });
    map_.MarkFirstTwentyLayers();
    ReadActiveLayer(graphics);
}

ComPtr<ILayer> MapReader::ReadLayer(bool skippable) {
    ComPtr<ILayer> layer;
    skippable ? in_.ReadOrSkip(layer) : in_.Read(layer);
    return layer;
}

void MapReader::AppendLayer(ILayer* layer, SavedLayerKind kind) {
    if (!layer) return;
    map_.RegisterGraphicsLayer(layer, /*attach=*/true);
    map_.RegisterLayerWorkspaces(layer);
    const int32_t index = map_.LayerCount();
    map_.InsertEntry(index, layer);
    if (kind == SavedLayerKind::Plain && map_.reference_.current) layer->SetSpatialReference(map_.reference_.current);
}

/// The index counts the saved entries, so `saved` holds a null for each layer that was skipped.
void MapReader::ReadActiveLayer(const LayerList& saved) {
    const auto index = in_.Get<int32_t>();
    if (!in_.Ok() || index < 0 || index >= std::ssize(saved)) return;
    if (auto active = saved[index].As<IGraphicsLayer>()) map_.graphics_.active = std::move(active);
}

void MapReader::ReadBasicGraphicsLayer() {
    if (!Has(since::kMaskingAfterGraphics)) LoadMapMaskingFlags();
    GraphicsState& graphics = map_.graphics_;
    if (const auto basic = in_.Get<ComPtr<IGraphicsLayer>>()) {
        if (graphics.active == graphics.basic) graphics.active = nullptr;
        map_.UnregisterGraphicsLayer(graphics.basic, /*detach=*/false);
        graphics.basic = basic;
        map_.RegisterGraphicsLayer(basic, /*attach=*/false);
    }
    if (!graphics.active) graphics.active = graphics.basic;
    if (Has(since::kMaskingAfterGraphics) && !Has(since::kMaskingTree)) LoadMapMaskingFlags();
}

/// Old streams had room for masking, but one that uses it cannot be read.
void MapReader::LoadMapMaskingFlags() {
    const auto expect_zero_count = [this] { in_.Check(in_.Get<int32_t>() == 0 ? S_OK : E_FAIL); };
    map_.ClearMaskingLayers();
    map_.put_UseMasking(VARIANT_FALSE);
    if (Has(since::kMaskCount)) expect_zero_count();
    if (Has(since::kMaskSwitch)) in_.Get<VARIANT_BOOL>();
    if (Has(since::kMaskedLevelCount)) expect_zero_count();
}

void MapReader::LoadMapLayerMasking() {
    if (!Has(since::kMaskingTree)) return;
    in_.Check(LayerMasking::LoadLayerMasking(&map_, in_.Stream()));
    ReadEach([&] {
        auto owner = ReadLayer(/*skippable=*/true).As<ILayerMasking>();
        // The record of a group that could not be loaded goes into one that nobody keeps.
        if (!owner) in_.Check(Create(CLSID_GroupLayer, owner));
        if (in_.Ok()) in_.Check(LayerMasking::LoadLayerMasking(owner, in_.Stream()));
    });
}

void MapReader::ReadSurrounds() {
    ReadEach([&] {
        // One that fails half-way joins the map as far as it was read, like the rest of a failed load.
        ComPtr<IMapSurround> surround;
        const HRESULT read = LoadObjectOrPart(surround.PutVoid(), IMapSurround::kIid, in_.Stream());
        if (surround) map_.AddMapSurround(surround);
        in_.Check(read);
    });
}

void MapReader::ReadBookmarks() {
    ReadEach([&] {
        const auto bookmark = in_.Get<ComPtr<ISpatialBookmark>>();
        const auto on_feature = bookmark.As<IFeatureBookmark>();
        if (!on_feature || Get(on_feature, &IFeatureBookmark::GetFeatureClass)) map_.AddBookmark(bookmark);
    });
}

void MapReader::ReadTables() {
    ReadEach([&] {
        if (Has(since::kStandaloneTables)) {
            map_.AddStandaloneTable(in_.Get<ComPtr<IStandaloneTable>>());
        } else {
            map_.AddTable(Get(in_.Get<ComPtr<IName>>(), &IName::Open).As<ITable>());
        }
    });
}

void MapReader::ReadLabelEngine() {
    LabelEngineState& labels = map_.labels_;
    labels.properties = nullptr;
    labels.overposter = nullptr;
    if (Has(since::kLabelEngine)) {
        map_.InstallLabelEngine(in_.Get<ComPtr<ILabelEngine>>(), /*notify_basemaps=*/false);
    } else if (Has(since::kLabelEngineProperties) && in_.Read(labels.properties).Ok()) {
        map_.InstallLabelEngine(Create<ILabelEngine>(CLSID_LabelEngine), /*notify_basemaps=*/false);
    }
}

}  // namespace oxar::carto
