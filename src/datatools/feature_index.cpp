/*
 * Finds the features that a shape contains, meets or lies nearest to: an index file of envelopes
 * narrows the choice, and exact shapes decide it. BuildIndex copies the current settings into
 * built_, reads the features into index entries and a shape cache, and writes the file. The
 * queries work from built_ alone, so a build has to come first. Each turns a box into candidate
 * ids, and Examine hands their shapes to a callback that keeps what passes. Between these steps
 * S_FALSE means that nothing was found or that the build was stopped.
 */
#include "datatools/feature_index.h"

#include <algorithm>
#include <limits>

#include "oxar/com/errors.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/geometry_operators.h"
#include "platform/kernos/files.h"
#include "platform/kernos/values.h"

namespace oxar::carto {
namespace {

constexpr int32_t kNoFeature = -1;
constexpr double kNoDistance = -1;
constexpr double kFarthest = std::numeric_limits<double>::max();

/// A feature's record number is its id plus this.
constexpr int64_t kFirstRecord = 1;

// The area of a nearest search grows by a share of the indexed extent at a time.
constexpr double kGrowthShare = 0.01;
// The steps add up to slightly more than the whole extent: with a width of 2000 each step is 20,
// and 101 of them make 2020.
constexpr int kMostGrowths = 101;

bool CanBeIndexed(IFeatureClass* features) {
    const GeometryType type = Get(features, &IFeatureClass::GetShapeType);
    return type >= GeometryType::Point && type <= GeometryType::Polygon;
}

// A missing reference on either side counts as a match, so a shape without one is taken to be in
// the index's coordinates.
bool IsSameSpatialReference(ISpatialReference* a, ISpatialReference* b) {
    return !a || !b || a == b || EqualObjects(a, b);
}

String MakeGuidHexString() {
    String digits = Guid::Generate().ToString();
    std::erase_if(digits, [](WCHAR c) { return c == u'-' || c == u'{' || c == u'}'; });
    return digits;
}

String MakeTempIndexPath() {
    const String folder = OxarOSDir::GetTempPathW();
    while (true) {
        String path = String::Format(u"%s%s.tmp", folder, MakeGuidHexString());
        if (!FileStat(path).Exists()) return path;
    }
}

// No ids give an array of length zero, which is not the same as an empty Variant.
Variant BuildIdVariantArray(std::span<const int32_t> ids) {
    Variant array = Variant::Typed(VT_ARRAY | VT_I4);
    array.parray = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(ids.size()));
    if (!array.parray) throw std::bad_alloc();
    std::copy(ids.begin(), ids.end(), static_cast<int32_t*>(array.parray->pvData));
    return array;
}

IGeometry* Prepared(IGeometry* candidate) {
    if (const auto preparable = As<IPreparableShape>(candidate)) preparable->SetPrepared(VARIANT_TRUE);
    return candidate;
}

}  // namespace

FeatureIndex::~FeatureIndex() {
    // The path stays empty until an index is first written, so before that there is no file to
    // delete.
    if (!path_.empty()) BinIndex::DeleteIndex(path_);
}

HRESULT FeatureIndex::SetFeatureClass(IFeatureClass* feature_class) {
    if (!CanBeIndexed(As<ITable>(feature_class).As<IFeatureClass>())) return E_INVALIDARG;
    return Store(feature_class_, feature_class);
}

HRESULT FeatureIndex::GetOutputSpatialReference(BSTR field, ISpatialReference** reference) {
    return CopyOut(EqualNoCase(View(field), output_field_) ? output_reference_.Get() : nullptr, reference);
}

HRESULT FeatureIndex::SetOutputSpatialReference(BSTR field, ISpatialReference* reference) {
    if (reference && View(field).empty()) return E_INVALIDARG;
    output_reference_ = reference;
    return Store(output_field_, field);
}

// Building

HRESULT FeatureIndex::BuildIndex(ITrackCancel* tracker, IEnvelope* extent) {
    if (!feature_class_) return E_FAIL;
    return Guarded([&] {
        OXAR_RETURN_IF_FAILED(StartBuild(extent));
        std::vector<BinIndexEntry> entries;
        // A stop by the tracker also leaves here, before a file is written. built_.bins then stays
        // missing, and CheckSearchable finds no finished index.
        if (const HRESULT read = ReadFeatures(tracker, entries); read != S_OK) return read;
        return entries.empty() ? S_FALSE : WriteIndexFile(entries);
    });
}

HRESULT FeatureIndex::StartBuild(IEnvelope* extent) {
    const auto dataset = feature_class_.As<IGeoDataset>();
    // Drops the former build first, which also lets go of its BinIndex before WriteIndexFile
    // writes to the same path again. A build that fails later leaves no old answers behind.
    built_ = {};
    built_.features = feature_class_;
    built_.reference = output_reference_ ? output_reference_ : Get(dataset, &IGeoDataset::GetSpatialReference);

    OXAR_RETURN_IF_FAILED(Create(CLSID_QueryFilter, built_.filter));
    built_.filter->SetSubFields(BString(String::Format(u"%s, %s", Get(feature_class_, &IClass::GetObjectIdFieldName),
                                                       Get(feature_class_, &IFeatureClass::GetShapeFieldName))));
    // FetchFeaturesByIds searches with this same filter, so shapes fetched during a query come in
    // the output reference too.
    if (output_reference_) built_.filter->SetOutputSpatialReference(BString(output_field_), output_reference_);

    const auto class_extent = Get(dataset, &IGeoDataset::GetExtent);
    if (class_extent) class_extent->Project(output_reference_);
    built_.extent = BoundsOf(class_extent);
    // The caller's extent can widen that of the class but not narrow it.
    built_.extent.Union(BoundsOf(extent));
    return S_OK;
}

/// S_FALSE when the tracker says stop.
HRESULT FeatureIndex::ReadFeatures(ITrackCancel* tracker, std::vector<BinIndexEntry>& entries) {
    // A cursor set by the caller takes the place of the search, and the filter then has no part in
    // the reading.
    ComPtr<IFeatureCursor> cursor = cursor_;
    if (!cursor) OXAR_RETURN_IF_FAILED(built_.features->SearchFeatures(built_.filter, VARIANT_TRUE, cursor.Put()));
    ComPtr<IFeature> feature;
    OXAR_RETURN_IF_FAILED(cursor->NextFeature(feature.Put()));
    // Checked here again, since a caller's cursor may belong to another class than the one that
    // SetFeatureClass accepted.
    if (feature && !CanBeIndexed(Get(feature, &IFeature::GetFeatureClass))) return E_INVALIDARG;

    while (feature) {
        if (const auto shape = Get(feature, &IFeature::GetShape)) {
            const int32_t id = Get(feature, &IRow::GetObjectId);
            entries.push_back({BoundsOf(shape), id + kFirstRecord});
            // Every feature with a shape is counted, but only the first kCapacity shapes are put
            // in the cache here; a query fetches the others when it needs them.
            if (built_.count++ < ShapeCache::kCapacity) built_.cache.Insert(id, shape);
        }
        if (IsCancelled(tracker)) return S_FALSE;
        OXAR_RETURN_IF_FAILED(cursor->NextFeature(feature.Put()));
    }
    return S_OK;
}

HRESULT FeatureIndex::WriteIndexFile(std::span<const BinIndexEntry> entries) {
    if (path_.empty()) path_ = MakeTempIndexPath();
    const auto failure = [&] { return ReportError(E_FAIL, u"cannot write the spatial index " + path_); };
    BinIndexBuilder builder;
    if (!builder.Create(path_, built_.count, built_.extent)) return failure();
    for (const BinIndexEntry& entry : entries) builder.AddFeature(entry.record, entry.box);
    if (!builder.Finish()) return failure();

    // The file is opened again for searching, and built_.bins is set only if that works. Its
    // presence therefore marks a complete build.
    BinIndex bins(path_);
    return bins.IsOpen() ? Store(built_.bins, std::move(bins)) : failure();
}

// Candidates

/// S_FALSE when nothing is indexed.
HRESULT FeatureIndex::CheckSearchable() const {
    // Having nothing to index is no error, so the count is looked at before the bins. A stopped
    // build that had already read shapes has a count but no bins, and fails below.
    if (built_.count == 0) return S_FALSE;
    return built_.bins ? S_OK : ReportError(E_FAIL, u"the spatial index was not built to its end");
}

/// In ascending order.
FeatureIndex::Ids FeatureIndex::IdsMeeting(const WKSEnvelope& area) const {
    RecNumSet records(built_.count + kFirstRecord);
    built_.bins->Search(area, records);
    Ids ids(records.GetCount());
    records.PositionAtBeginning();
    for (int32_t& id : ids) id = static_cast<int32_t>(records.GetNext() - kFirstRecord);
    return ids;
}

FeatureIndex::Ids FeatureIndex::GrowUntilFound(WKSEnvelope& area) const {
    const WKSEnvelope extent = built_.extent.IsEmpty() ? WKSEnvelope{} : built_.extent;
    Ids ids = IdsMeeting(area);
    for (int growth = 0; ids.empty() && growth < kMostGrowths; ++growth) {
        // For an extent of 2000 by 1000 each round adds 20 and 10. `area` is widened in place, and
        // FindNearest goes on from the widened box.
        area.Expand(extent.Width() * kGrowthShare, extent.Height() * kGrowthShare);
        ids = IdsMeeting(area);
    }
    // An extent without an area gives no step to grow by.
    const bool flat = extent.Width() == 0 || extent.Height() == 0;
    return ids.empty() && flat ? IdsMeeting({-kFarthest, -kFarthest, kFarthest, kFarthest}) : ids;
}

HRESULT FeatureIndex::FetchFeaturesByIds(const Ids& ids, ComPtr<IFeatureCursor>& cursor) const {
    // The ids fill an empty selection, so one search serves the whole batch. Rows may come in
    // another order than the ids, so Examine has to read the id from each feature.
    const auto set =
        Get(built_.features, &IFeatureClass::Select, nullptr, SelectionType::Ids, SelectionOption::Empty, nullptr);
    if (!set) return E_FAIL;
    OXAR_RETURN_IF_FAILED(set->AddList(static_cast<int32_t>(ids.size()), ids.data()));
    ComPtr<ICursor> rows;
    OXAR_RETURN_IF_FAILED(set->Search(built_.filter, VARIANT_TRUE, rows.Put()));
    cursor = rows.As<IFeatureCursor>();
    return cursor ? S_OK : E_FAIL;
}

/// Shows the cached candidates first, and then the others, which are fetched in one batch.
HRESULT FeatureIndex::Examine(const Ids& candidates, const Examiner& examine) {
    Ids uncached;
    for (const int32_t id : candidates) {
        if (const auto shape = built_.cache.Find(id)) {
            // When the count is within kCapacity the build has put every shape in the cache, and
            // use need not be tracked.
            if (built_.count > ShapeCache::kCapacity) built_.cache.NoteUse(id);
            OXAR_RETURN_IF_FAILED(examine(id, Prepared(shape)));
        } else {
            uncached.push_back(id);
        }
    }
    if (uncached.empty()) return S_OK;

    ComPtr<IFeatureCursor> cursor;
    OXAR_RETURN_IF_FAILED(FetchFeaturesByIds(uncached, cursor));
    while (true) {
        ComPtr<IFeature> feature;
        OXAR_RETURN_IF_FAILED(cursor->NextFeature(feature.Put()));
        if (!feature) return S_OK;
        const auto shape = Get(feature, &IFeature::GetShape);
        // Skipped shapes never reach the callback, so FindNearest can have candidates and still
        // end without a measured feature.
        if (IsEmptyGeometry(shape)) continue;
        const int32_t id = Get(feature, &IRow::GetObjectId);
        OXAR_RETURN_IF_FAILED(examine(id, Prepared(shape)));
        built_.cache.Insert(id, shape);
    }
}

// Relational queries

/// S_FALSE when no feature passes; `ids` has no value when there was not even a candidate.
HRESULT FeatureIndex::QueryIndexIds(IGeometry* shape, Relation relation, std::optional<Ids>& ids) {
    // Coordinates are compared as they are, with no projection, so a shape in a different
    // reference is refused before any search.
    if (!IsSameSpatialReference(Get(shape, &IGeometry::GetSpatialReference), built_.reference)) {
        return kSpatialReferenceMismatch;
    }
    if (const HRESULT searchable = CheckSearchable(); searchable != S_OK) return searchable;
    const Ids candidates = IdsMeeting(BoundsOf(shape));
    if (candidates.empty()) return S_FALSE;
    const auto subject = As<IRelationalOperator>(shape);
    if (!subject) return E_FAIL;

    Ids passed;
    OXAR_RETURN_IF_FAILED(Examine(candidates, [&](int32_t id, IGeometry* candidate) {
        // Containment is asked of the query shape: a feature passes when it lies inside `shape`,
        // not when it surrounds it. For Relation::Meets the answer of Disjoint is turned round, so
        // false keeps the feature.
        const bool by_containment = relation == Relation::Contains;
        VARIANT_BOOL answer = VARIANT_FALSE;
        OXAR_RETURN_IF_FAILED(by_containment ? subject->Contains(candidate, &answer)
                                             : subject->Disjoint(candidate, &answer));
        if (by_containment ? answer : !answer) passed.push_back(id);
        return S_OK;
    }));
    ids = std::move(passed);
    return ids->empty() ? S_FALSE : S_OK;
}

HRESULT FeatureIndex::QueryFeatures(IGeometry* shape, IFeatureCursor** cursor) {
    OXAR_CLEAR_OUT(cursor);
    if (!shape) return E_POINTER;
    if (!built_.features) return S_FALSE;
    return Guarded([&] {
        std::optional<Ids> ids;
        // S_FALSE is no failure, so it goes on to GetFeatures: with an empty Variant when there
        // was no candidate, or with a zero-length array when there were some but none passed.
        OXAR_RETURN_IF_FAILED(QueryIndexIds(shape, Relation::Contains, ids));
        return built_.features->GetFeatures(ids ? BuildIdVariantArray(*ids) : Variant(), VARIANT_TRUE, cursor);
    });
}

HRESULT FeatureIndex::IntersectedFeatureIds(IGeometry* shape, VARIANT* ids) {
    OXAR_CLEAR_OUT(ids);
    if (!shape) return E_POINTER;
    return Guarded([&] {
        std::optional<Ids> found;
        const HRESULT result = QueryIndexIds(shape, Relation::Meets, found);
        if (found) *ids = BuildIdVariantArray(*found).Detach();
        return result;
    });
}

HRESULT FeatureIndex::FirstQueriedFeatureId(IGeometry* shape, int32_t* id) {
    if (!shape || !id) return E_POINTER;
    std::optional<Ids> found;
    const HRESULT result = Guarded([&] { return QueryIndexIds(shape, Relation::Contains, found); });
    // S_OK guarantees at least one id. It is the first to pass in Examine's order, where cached
    // shapes precede fetched ones, so it need not be the lowest.
    return CopyOut(result == S_OK ? found->front() : kNoFeature, id);
}

// Nearest queries

HRESULT FeatureIndex::FindNearest(IGeometry* shape, Nearest& nearest) {
    if (!shape) return E_POINTER;
    if (const HRESULT searchable = CheckSearchable(); searchable != S_OK) return searchable;
    const auto subject = As<IShapeDistance>(shape);
    if (!subject) return E_FAIL;
    WKSEnvelope area = BoundsOf(shape);
    if (area.IsEmpty()) return S_FALSE;
    // The first of two passes. A long diagonal line may have its envelope in this box and yet be
    // 50 away, while a small feature just outside the box is 30 away; the second pass widens the
    // box by 50 and so finds the nearer one.
    const Ids first_found = GrowUntilFound(area);
    if (first_found.empty()) return ReportError(E_FAIL, u"the place lies too far from all features");

    nearest = {{}, kFarthest};
    const Examiner measure = [&](int32_t id, IGeometry* candidate) {
        double distance = 0;
        OXAR_RETURN_IF_FAILED(subject->GetDistance(candidate, &distance));
        // Distances of 7, 4 and 4 leave two ids: 7 starts a list, the first 4 replaces it, and the
        // second 4 joins it.
        if (distance < nearest.distance) nearest = {{}, distance};
        if (distance == nearest.distance) nearest.ids.push_back(id);
        return S_OK;
    };
    OXAR_RETURN_IF_FAILED(Examine(first_found, measure));
    // Nothing can be nearer than 0, and no tie is missed: a feature that touches the shape has an
    // envelope that meets the first box, so it was among these candidates.
    if (nearest.distance == 0) return S_OK;

    // Those were only near by their envelopes. Anything nearer lies within the best distance so far.
    area.Expand(nearest.distance, nearest.distance);
    Ids others = IdsMeeting(area);
    // Relies on the ascending order of first_found. Measuring the nearest feature twice would list
    // its id twice, as it ties with itself.
    std::erase_if(others, [&](int32_t id) { return std::binary_search(first_found.begin(), first_found.end(), id); });
    OXAR_RETURN_IF_FAILED(Examine(others, measure));
    return nearest.ids.empty() ? S_FALSE : S_OK;
}

HRESULT FeatureIndex::NearestFeature(IGeometry* shape, int32_t* id, double* distance) {
    // Both results are set before the search, so -1 and -1 remain when it finds nothing or fails.
    OXAR_RETURN_IF_FAILED(CopyOut(kNoFeature, id));
    OXAR_RETURN_IF_FAILED(CopyOut(kNoDistance, distance));
    return Guarded([&] {
        Nearest nearest{};
        if (const HRESULT result = FindNearest(shape, nearest); result != S_OK) return result;
        *id = nearest.ids.front();
        return CopyOut(nearest.distance, distance);
    });
}

HRESULT FeatureIndex::NearestFeatures(IGeometry* shape, VARIANT* ids, double* distance) {
    OXAR_CLEAR_OUT(ids);
    OXAR_RETURN_IF_FAILED(CopyOut(kNoDistance, distance));
    return Guarded([&] {
        Nearest nearest{};
        if (const HRESULT result = FindNearest(shape, nearest); result != S_OK) return result;
        *ids = BuildIdVariantArray(nearest.ids).Detach();
        return CopyOut(nearest.distance, distance);
    });
}

}  // namespace oxar::carto
