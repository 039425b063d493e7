// Where tiles lie, and the status classes that show it.
#include "platform/quire/cache_utils.h"

#include <mutex>

#include "oxar/suite/data_helpers.h"
#include "oxar/suite/geometry_helpers.h"

namespace oxar::CacheUtils {
namespace {

// MakeStatusFields creates the fields under these names and InsertFeature finds them by name, so a
// class made earlier fits only while the names stay the same.
constexpr std::u16string_view kShapeField = u"Shape";
constexpr std::u16string_view kLevelField = u"TileLevel";
constexpr std::u16string_view kRowField = u"TileRow";
constexpr std::u16string_view kColumnField = u"TileColumn";
constexpr std::u16string_view kStatusField = u"Status";

/// A GeoPackage takes one writer at a time.
std::mutex status_mutex;

ComPtr<IFieldsEdit> MakeStatusFields(ISpatialReference* reference) {
    auto fields = Create<IFieldsEdit>(CLSID_Fields);
    if (!fields) return nullptr;
    fields->AddField(MakeShapeField(kShapeField, GeometryType::Polygon, reference));
    for (const auto name : {kLevelField, kRowField, kColumnField})
        fields->AddField(MakeField(name, FieldType::Integer));
    fields->AddField(MakeField(kStatusField, FieldType::String));
    return fields;
}

}  // namespace

// The level is a place in the scheme's list, not an identifier. The grid is filled in before the
// final check, so it may be used only on S_OK.
HRESULT GetTileGrid(ITileCacheInfo* scheme, IGeometry* fallback, int32_t level, TileGrid& grid) {
    const auto info = Get(Get(scheme, &ITileCacheInfo::GetLevelInfos), &ILevelInfos::GetItem, level);
    if (!info) return E_INVALIDARG;
    const auto origin = Get(scheme, &ITileCacheInfo::GetOrigin);
    // Without an origin of its own the scheme starts its tiles at the upper left corner of the
    // fallback, so the numbering of tiles then depends on the geometry passed in.
    const WKSEnvelope corner = BoundsOf(origin ? origin.Get() : fallback);
    grid = {{corner.XMin, corner.YMax},
            Get(info, &ILevelInfo::GetResolution),
            Get(scheme, &ITileCacheInfo::GetTileWidth),
            Get(scheme, &ITileCacheInfo::GetTileHeight)};
    return corner.IsEmpty() || grid.tile_width < 1 || grid.tile_height < 1 ? E_FAIL : S_OK;
}

// Replaces the points of the given shape with the outline of a block of tiles. The shape must
// offer IPointCollection.
HRESULT GetSuperTileShape(ITileCacheInfo* scheme, IGeometry* fallback, int32_t level, int32_t row, int32_t column,
                          int32_t columns, int32_t rows, IGeometry* shape) {
    const auto vertices = As<IPointCollection>(shape);
    if (!vertices) return E_INVALIDARG;
    TileGrid grid;
    OXAR_RETURN_IF_FAILED(GetTileGrid(scheme, fallback, level, grid));
    // The range includes its last tile, hence the -1: column 4 with 3 columns covers 4 to 6.
    const WKSEnvelope box = grid.BoundsOf({column, row, column + columns - 1, row + rows - 1});
    // The corners run clockwise from the lower left, and the first is not repeated at the end.
    const std::array<WKSPoint, 4> ring{
        {{box.XMin, box.YMin}, {box.XMin, box.YMax}, {box.XMax, box.YMax}, {box.XMax, box.YMin}}};
    return vertices->SetWKSPoints(static_cast<int32_t>(ring.size()), ring.data());
}

// Adds up the tiles of the listed levels, or of all levels of the scheme when the list is null.
// The area also serves as the fallback for the origin. One level that has no usable grid fails the
// whole estimate.
HRESULT EstimateCacheTileCount(ITileCacheInfo* scheme, IGeometry* area, ILevelList* levels, int32_t* count) {
    OXAR_CLEAR_OUT(count);
    if (!scheme || !area) return E_INVALIDARG;
    const int32_t level_count = levels ? Get(levels, &ILevelList::GetCount)
                                       : Get(Get(scheme, &ITileCacheInfo::GetLevelInfos), &ILevelInfos::GetCount);
    int64_t sum = 0;
    // The sum has 64 bits and the loop ends once it reaches INT32_MAX, so many fine levels cannot
    // overflow it. Levels of 1.5 and 1 billion tiles make 2.5 billion, which is returned as
    // 2147483647.
    for (int32_t i = 0; i < level_count && sum < INT32_MAX; ++i) {
        TileGrid grid;
        OXAR_RETURN_IF_FAILED(GetTileGrid(scheme, area, levels ? Get(levels, &ILevelList::GetItem, i) : i, grid));
        sum += grid.RangeOf(BoundsOf(area)).FromOrigin().Count();
    }
    return CopyOut(static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX)), count);
}

HRESULT CreateOutputFeatureClass(const String& workspace_path, const String& name, ISpatialReference* reference,
                                 IFeatureClass** status_class) {
    OXAR_CLEAR_OUT(status_class);
    // Held over both the attempt to open and the creation, so that two threads cannot each find
    // the class missing and both create it.
    const std::scoped_lock lock(status_mutex);
    ComPtr<IWorkspace> workspace;
    if (FAILED(OpenWorkspace(workspace_path, workspace)))
        OXAR_RETURN_IF_FAILED(CreateWorkspace(workspace_path, workspace));
    const auto classes = workspace.As<IFeatureWorkspace>();
    if (!classes) return E_FAIL;
    const BString class_name(name.empty() ? u"Blocks" : name.c_str());
    // A class that exists is used with the fields it has; the fields are made only for a new one.
    if (SUCCEEDED(classes->OpenFeatureClass(class_name, status_class))) return S_OK;
    return classes->CreateFeatureClass(class_name, MakeStatusFields(reference), nullptr, nullptr, FeatureType::Simple,
                                       BString(kShapeField), nullptr, status_class);
}

HRESULT InsertFeature(IFeatureClass* status_class, IGeometry* shape, int32_t level, int32_t row, int32_t column,
                      std::u16string_view status) {
    // Without a status class nothing is recorded, and S_FALSE still counts as success, so callers
    // need not ask first.
    if (!status_class) return S_FALSE;
    // Declared before the buffer and the cursor, so both are released while the lock is still
    // held.
    const std::scoped_lock lock(status_mutex);
    ComPtr<IFeatureBuffer> feature;
    OXAR_RETURN_IF_FAILED(status_class->CreateFeatureBuffer(feature.Put()));
    const auto set = [&](std::u16string_view field, const Variant& value) {
        // The place of a field is looked up in the class each time, as an opened class need not
        // have the order of MakeStatusFields.
        return feature->SetValue(Get(status_class, &IClass::FindField, BString(field)), value);
    };
    OXAR_RETURN_IF_FAILED(feature->SetShape(shape));
    OXAR_RETURN_IF_FAILED(set(kLevelField, Variant(level)));
    OXAR_RETURN_IF_FAILED(set(kRowField, Variant(row)));
    OXAR_RETURN_IF_FAILED(set(kColumnField, Variant(column)));
    OXAR_RETURN_IF_FAILED(set(kStatusField, Variant(status)));

    ComPtr<IFeatureCursor> cursor;
    OXAR_RETURN_IF_FAILED(status_class->InsertFeatures(VARIANT_FALSE, cursor.Put()));
    Variant id;
    // Only this call adds the row, so a failure in any step above leaves no half-filled feature
    // behind.
    return cursor->InsertFeature(feature, id.Put());
}

}  // namespace oxar::CacheUtils
