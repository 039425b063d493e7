/*
 * Opens or creates the output feature class and writes the finished buffers to it, one feature for
 * each shape that is not empty. Open must succeed before StoreBuffers is called, because it finds
 * the distance fields and makes the feature buffer and insert cursor that the writing steps share.
 * StoreBuffers then goes ring by ring and refills that one feature buffer for every row. A field
 * index left at kNoField tells WriteDistances that the column is not wanted.
 */
#include "datatools/buffer/feature_output.h"

#include <cmath>

#include "datatools/buffer/temporary_systems.h"
#include "oxar/com/persistence.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/data_helpers.h"

namespace oxar::carto {
namespace {

constexpr int32_t kMostReplacedGrids = 10;
// Stands in when the source count is zero or was never set, which also avoids a division by zero.
constexpr double kAssumedFeatureCount = 100;
/// The low half of the code with which a store refuses a shape that is not simple enough for it.
constexpr uint16_t kShapeNotSimple = 0x238;

ComPtr<IField> FindShapeField(IFields* fields) {
    for (int32_t i = 0; i < Get(fields, &IFields::GetFieldCount); ++i) {
        auto field = Get(fields, &IFields::GetField, i);
        if (Get(field, &IField::GetType) == FieldType::Geometry) return field;
    }
    return nullptr;
}

/// One grid, with about a cell for each feature.
void SetSpatialIndexGrid(IGeometryDefEdit& definition, const BufferRun& run) {
    // A definition with more than ten grids keeps them as they are.
    if (Get(&definition, &IGeometryDef::GetGridCount) > kMostReplacedGrids) return;
    const WKSEnvelope domain = DomainOf(run.references.output);
    const double features = run.source_feature_count > 0 ? run.source_feature_count : kAssumedFeatureCount;
    definition.SetGridCount(1);
    // For a domain of 1000 by 1000 and 100 features the cell side is sqrt(1000000 / 100) = 100,
    // which gives 10 by 10 cells.
    definition.SetGridSize(0, std::sqrt(domain.Width() * domain.Height() / features));
}

/// Flat polygons in the output reference; in all else like the input's shape field, when there is one.
ComPtr<IField> CreateShapeField(const BufferRun& run, bool with_grid) {
    const auto field = run.input.cursor
                           ? CloneOf(FindShapeField(Get(run.input.cursor, &ICursor::GetFields))).As<IFieldEdit>()
                           : MakeShapeField(u"Shape", GeometryType::Polygon, nullptr);
    // Edits go to a clone, so the definition has to be put back into the field with SetGeometryDef
    // at the end.
    const auto definition = CloneOf(Get(field, &IField::GetGeometryDef)).As<IGeometryDefEdit>();
    if (!definition) return nullptr;
    definition->SetHasMeasures(VARIANT_FALSE);
    definition->SetHasHeights(VARIANT_FALSE);
    definition->SetGeometryType(GeometryType::Polygon);
    definition->SetSpatialReference(run.references.output);
    if (with_grid) SetSpatialIndexGrid(*definition, run);
    field->SetGeometryDef(definition);
    return field;
}

/// `Home` is a workspace or a feature dataset.
template <class Home>
ComPtr<IFeatureClass> CreateClassIn(const ComPtr<Home>& home, IDatasetName* name, IField* shape_field) {
    const auto fields = Create<IFieldsEdit>(CLSID_Fields);
    const auto row_class = Create<IRawIdentifier>(CLSID_UID);
    if (!fields || !row_class || !shape_field) return nullptr;
    fields->AddField(MakeField(u"ObjectID", FieldType::ObjectId));
    fields->AddField(shape_field);
    row_class->SetGuid(CLSID_Feature);
    return Get(home, &Home::CreateFeatureClass, Get(name, &IDatasetName::GetName), fields, row_class.As<IUID>(),
               nullptr, FeatureType::Simple, Get(shape_field, &IField::GetName), BString(u""));
}

/// Null when it fails, and when the name is taken by something else.
ComPtr<IFeatureClass> CreateBufferOutputClass(IName* name, const BufferRun& run) {
    // An existing feature class is used as it stands: its reference, heights and rows are kept,
    // and the shape field below is not built.
    if (const auto existing = Get(name, &IName::Open)) return existing.As<IFeatureClass>();
    // That the class does not exist yet must not be taken for the cause of a later failure.
    SetErrorInfo(0, nullptr);

    const auto dataset_name = As<IDatasetName>(name);
    const auto access = Create<IWorkspaceAccess>(CLSID_WorkspaceAccess);
    const auto workspace = dataset_name ? Get(access, &IWorkspaceAccess::OpenWorkspace, dataset_name) : nullptr;
    if (!workspace) return nullptr;

    const auto container = Get(As<IFeatureClassName>(name), &IFeatureClassName::GetFeatureDatasetName);
    // Only a class that stands alone in its workspace gets the computed grid; one inside a feature
    // dataset does not.
    const auto shape_field = CreateShapeField(run, !container);
    if (!container) return CreateClassIn(workspace.As<IFeatureWorkspace>(), dataset_name, shape_field);
    const auto dataset =
        Get(access, &IWorkspaceAccess::OpenFeatureDataset, container.As<IFeatureDatasetName>(), run.references.output);
    return CreateClassIn(dataset, dataset_name, shape_field);
}

// Lets an existing class keep its field of that name. AddField reports no index, hence the second
// lookup.
HRESULT AddDistanceField(IFeatureClass& output, TextId name_text, int32_t& index) {
    const BString name(LoadText(name_text));
    if (SUCCEEDED(output.FindField(name, &index)) && index >= 0) return S_OK;
    OXAR_RETURN_IF_FAILED(output.AddField(MakeField(name.View(), FieldType::Double)));
    return output.FindField(name, &index);
}

bool ReadOutputHasZ(IFeatureClass* output) {
    const auto shape_field = FindShapeField(Get(output, &IClass::GetFields));
    return Get(Get(shape_field, &IField::GetGeometryDef), &IGeometryDef::GetHasHeights);
}

struct DistanceRange {
    double from, to;
};

/// What the ring at a place covers. Inside a polygon distances are negative.
DistanceRange RangeOfRing(const BufferRun& run, size_t place) {
    const double step = run.distances.ring_distance;
    const double farthest = step * static_cast<double>(RingNumber(run.distances, place));
    const double nearest = run.clip_rings ? farthest - step : 0;
    if (step < 0) return {farthest, nearest};
    return {run.clip_rings && run.RingsFollowBoundaries() ? -farthest : nearest, farthest};
}

double DistanceOfBuffer(const BufferRun& run, size_t shape) {
    // Only in Field mode does each shape have its own distance, and there the Inside option turns
    // a field value of 5 into -5. Otherwise the distance is returned as it was set, whatever the
    // side.
    if (run.distances.mode != BufferMode::Field) return run.distances.distance;
    return run.side == BufferSide::Inside ? -run.field_distances[shape] : run.field_distances[shape];
}

}  // namespace

HRESULT BufferFeatureOutput::Open(IName* name) {
    const auto output = CreateBufferOutputClass(name, run_);
    if (!output) return E_FAIL;
    // Rings get a pair of fields, other buffers a single one. Dissolved buffers in Field mode get
    // none, because a merged shape can come from several distances.
    if (run_.distances.ring_distance != 0) {
        OXAR_RETURN_IF_FAILED(AddDistanceField(*output, TextId::FromBufferDistanceField, from_field_));
        OXAR_RETURN_IF_FAILED(AddDistanceField(*output, TextId::ToBufferDistanceField, to_field_));
    } else if (run_.distances.mode != BufferMode::Field || !run_.dissolve) {
        OXAR_RETURN_IF_FAILED(AddDistanceField(*output, TextId::BufferDistanceField, distance_field_));
    }
    has_heights_ = ReadOutputHasZ(output);
    // The feature buffer and the cursor are made after the distance fields have been added, so
    // that they include the new columns.
    OXAR_RETURN_IF_FAILED(output->CreateFeatureBuffer(feature_.Put()));
    return output->InsertFeatures(VARIANT_TRUE, cursor_.Put());
}

// A failing ring does not stop the ones after it. If the second of three fails, the third is still
// written and the second's error is returned. The flush runs in either case, because inserts are
// buffered and rows could otherwise remain unwritten.
HRESULT BufferFeatureOutput::StoreBuffers() {
    HRESULT first_failure = S_OK;
    const auto note = [&](HRESULT result) {
        if (FAILED(result) && SUCCEEDED(first_failure)) first_failure = result;
    };
    for (size_t place = 0; place < run_.distances.ring_count; ++place) note(StoreRingFeatures(place));
    note(cursor_->Flush());
    return first_failure;
}

HRESULT BufferFeatureOutput::StoreRingFeatures(size_t place) {
    const ShapeList buffers = run_.BuffersAt(place);
    for (size_t shape = 0; shape < buffers.size(); ++shape) {
        // Skipped without a row, while shape still advances, so the index keeps matching
        // field_distances.
        if (IsEmptyGeometry(buffers[shape])) continue;
        OXAR_RETURN_IF_FAILED(WriteShape(buffers[shape]));
        OXAR_RETURN_IF_FAILED(WriteDistances(shape, place));
        Variant id;
        OXAR_RETURN_IF_FAILED(cursor_->InsertFeature(feature_, id.Put()));
    }
    return S_OK;
}

HRESULT BufferFeatureOutput::WriteShape(IGeometry* shape) {
    // A class with heights needs them in its shapes, and buffers are flat. The shape is made
    // height aware first, then given 0 throughout.
    if (has_heights_) {
        if (const auto aware = As<IHeightAware>(shape)) aware->SetHeightAware(VARIANT_TRUE);
        if (const auto heights = As<IVertexHeights>(shape)) heights->SetConstantHeight(0);
    }
    const HRESULT result = feature_->SetShape(shape);
    // Only the low 16 bits are compared, so 0x80040238 matches as 0x0238. The shape is then
    // simplified in place and tried once more, and the second result is final.
    if (SUCCEEDED(result) || static_cast<uint16_t>(result) != kShapeNotSimple) return result;
    if (const auto topology = As<ITopologicalOperator2>(shape)) topology->SimplifyForStorage();
    return feature_->SetShape(shape);
}

HRESULT BufferFeatureOutput::WriteDistances(size_t shape, size_t place) {
    if (distance_field_ != kNoField) return feature_->SetValue(distance_field_, Variant(DistanceOfBuffer(run_, shape)));
    // Open sets the from and to fields together or not at all, so testing one covers both.
    if (to_field_ == kNoField) return S_OK;
    const DistanceRange range = RangeOfRing(run_, place);
    OXAR_RETURN_IF_FAILED(feature_->SetValue(to_field_, Variant(range.to)));
    return feature_->SetValue(from_field_, Variant(range.from));
}

}  // namespace oxar::carto
