#include "datatools/shape_field.h"

#include <cmath>

#include "oxar/suite/geometry_helpers.h"

namespace oxar::carto {
namespace {

ComPtr<IGeometryDefEdit> GeometryDefOf(IField* field) {
    return Get(field, &IField::GetGeometryDef).As<IGeometryDefEdit>();
}

HRESULT SetGeometryDef(IField* field, IGeometryDef* definition) {
    const auto edit = As<IFieldEdit>(field);
    return edit ? edit->SetGeometryDef(definition) : E_FAIL;
}

WKSEnvelope ExtentIn(IUnknown* dataset, ISpatialReference* reference) {
    const auto extent = CloneOf(Get(As<IGeoDataset>(dataset), &IGeoDataset::GetExtent));
    if (extent) extent->Project(reference);
    return BoundsOf(extent);
}

/// The definition always gets a copy: its domain is about to change, and the original may be an input's.
void ApplyOutputSpatialReference(ISpatialReference* chosen, IGeometryDefEdit* definition) {
    const auto own = Get(definition, &IGeometryDef::GetSpatialReference);
    if (const auto copy = CloneOf(chosen ? chosen : own.Get())) definition->SetSpatialReference(copy);
}

/// About one feature to a cell.
void ComputeGridSize(IFeatureClass* input, IGeometryDefEdit* definition) {
    if (Get(definition, &IGeometryDef::GetGridCount) != 0) return;
    const int32_t count = Get(input, &IFeatureClass::GetFeatureCount, nullptr);
    if (count == 0) return;
    const WKSEnvelope extent = ExtentIn(input, Get(definition, &IGeometryDef::GetSpatialReference));
    if (extent.IsEmpty()) return;
    definition->SetGridCount(1);
    definition->SetGridSize(0, std::sqrt(extent.Width() * extent.Height() / count));
}

void SetXYDomainFromInputs(IObjectArray* inputs, IGeometryDef* definition) {
    const auto reference = Get(definition, &IGeometryDef::GetSpatialReference);
    WKSEnvelope all = WKSEnvelope::Empty();
    const int32_t count = Get(inputs, &IObjectArray::GetCount);
    for (int32_t i = 0; i < count; ++i) all.Union(ExtentIn(Get(inputs, &IObjectArray::GetItem, i), reference));

    constexpr double kDefaultMargin = 0;
    const auto environment = Create<IGeometryEnvironment>(CLSID_GeometryEnvironment);
    const WKSEnvelope domain =
        BoundsOf(Get(environment, &IGeometryEnvironment::GetDomainForExtent, MakeEnvelope(all), kDefaultMargin));
    if (reference && !domain.IsEmpty()) reference->SetDomain(domain.XMin, domain.XMax, domain.YMin, domain.YMax);
}

}  // namespace

ComPtr<IField> FindShapeField(IFields* fields) {
    for (const auto& field : ListFields(fields)) {
        if (Get(field, &IField::GetType) == FieldType::Geometry) return field;
    }
    return nullptr;
}

HRESULT PrepareShapeGeometryDef(const GeoprocessingContext& context, IFeatureClass* input, IFields* fields) {
    const auto field = FindShapeField(fields);
    const auto definition = GeometryDefOf(field);
    if (!definition) return ReportError(E_FAIL, u"a feature class needs a shape field");
    ApplyOutputSpatialReference(context.output_reference, definition);
    ComputeGridSize(input, definition);
    definition->SetHasHeights(VARIANT_FALSE);
    definition->SetHasMeasures(VARIANT_FALSE);
    SetXYDomainFromInputs(context.inputs, definition);
    return SetGeometryDef(field, definition);
}

HRESULT PromotePointShapeField(IFeatureClass* input, IField* shape_field) {
    if (Get(input, &IFeatureClass::GetShapeType) != GeometryType::Point) return S_OK;
    const auto definition = GeometryDefOf(shape_field);
    if (!definition) return E_FAIL;
    OXAR_RETURN_IF_FAILED(definition->SetGeometryType(GeometryType::Multipoint));
    return SetGeometryDef(shape_field, definition);
}

}  // namespace oxar::carto
