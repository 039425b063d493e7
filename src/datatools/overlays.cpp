/// The three overlays. The geoprocessor chooses the rows and makes the output; the engine cuts the shapes.
#include "datatools/basic_geoprocessor.h"
#include "datatools/inputs.h"
#include "datatools/output_class.h"
#include "oxar/suite/data_layers.h"
#include "oxar/suite/geometry.h"
#include "oxar/suite/overlay_engine.h"

namespace oxar::carto {
namespace {

enum class OverlayKind { Clip, Intersect, Union };

using EngineMethod = decltype(&IOverlayEngine::BothFields);

/// Null when the engine has no method for such shapes.
EngineMethod ChooseMethod(OverlayKind kind, GeometryType shapes) {
    if (kind == OverlayKind::Union) return &IOverlayEngine::BothFields;
    if (kind == OverlayKind::Intersect) {
        return shapes == GeometryType::Polyline ? &IOverlayEngine::BothFieldsType3 : &IOverlayEngine::BothFieldsOther;
    }
    switch (shapes) {
        case GeometryType::Point:
        case GeometryType::Multipoint: return &IOverlayEngine::InputFieldsType1or2;
        case GeometryType::Polyline: return &IOverlayEngine::InputFieldsType3;
        case GeometryType::Polygon: return &IOverlayEngine::InputFieldsType4;
        default: return nullptr;
    }
}

/// One side of an overlay, as the caller gives it.
struct Operand {
    ITable* table;
    VARIANT_BOOL use_selection;
};

/// The features of one side that take part.
struct ChosenFeatures {
    ComPtr<IFeatureClass> features;
    ComPtr<ISelectionSet> selection;
    ComPtr<IQueryFilter> filter;
};

/// Of a joined layer, the class with the joined fields.
ComPtr<IFeatureClass> ShownClassOf(ITable* table) {
    const auto display = As<IDisplayTable>(table);
    if (Supports<IFeatureClass>(table) || !display || !Supports<IFeatureLayer>(table))
        return ResolveInputFeatureClass(table);
    return Get(display, &IDisplayTable::GetDisplayTable).As<IFeatureClass>();
}

ChosenFeatures Choose(const Operand& operand) {
    const auto selected = As<IFeatureSelection>(operand.table);
    if (operand.use_selection && selected) {
        return {ShownClassOf(operand.table), Get(selected, &IFeatureSelection::GetSelectionSet), nullptr};
    }
    const auto definition = As<ILayerDefinition>(operand.table);
    const BString where = Get(definition, &ILayerDefinition::GetDefinitionExpression);
    return {ShownClassOf(operand.table), Get(definition, &ILayerDefinition::GetDefinitionSelectionSet),
            where.IsEmpty() ? nullptr : MakeQueryFilter(where.View())};
}

void DeleteLastFieldOfType(IFieldsEdit* fields, FieldType type) {
    ComPtr<IField> last;
    for (const auto& field : ListFields(fields)) {
        if (Get(field, &IField::GetType) == type) last = field;
    }
    if (last) fields->DeleteField(last);
}

/// An output with the fields of the input and the attributes of the overlay.
HRESULT PrepareOverlayOutput(const GeoprocessingContext& context, IFeatureClass* input, IFeatureClass* overlay,
                             IFeatureClassName* name, ToolOutput& output) {
    if (!input || !overlay) return ReportError(E_INVALIDARG, u"an input has no features");
    const auto attributes = CloneOf(Get(overlay, &IClass::GetFields)).As<IFieldsEdit>();
    if (!attributes) return E_FAIL;
    DeleteLastFieldOfType(attributes, FieldType::ObjectId);
    DeleteLastFieldOfType(attributes, FieldType::Geometry);
    return CreateOutputClass(context, input, attributes, overlay, name, output);
}

HRESULT RunOverlay(const GeoprocessingContext& context, OverlayKind kind, const Operand& first, const Operand& second,
                   double tolerance, IFeatureClassName* name, IFeatureClass** result) {
    if (!CheckProjections(first.table, second.table)) return E_FAIL;
    constexpr int32_t kStepsBesidesRows = 2;
    int32_t steps = kStepsBesidesRows;
    for (ITable* table : {first.table, second.table}) {
        OXAR_RETURN_IF_FAILED(context.AddInput(table));
        steps += Get(table, &ITable::GetRowCount, nullptr);
    }
    const auto engine = Create<IOverlayEngineObject>(CLSID_OverlayEngine).As<IOverlayEngine>();
    if (!engine) return E_FAIL;

    const ChosenFeatures input = Choose(first);
    const ChosenFeatures overlay = Choose(second);
    ToolOutput output;
    OXAR_RETURN_IF_FAILED(kind == OverlayKind::Clip
                              ? CreateOutputClass(context, input.features, nullptr, nullptr, name, output)
                              : PrepareOverlayOutput(context, input.features, overlay.features, name, output));

    const auto features = output.dataset.As<IFeatureClass>();
    const EngineMethod method = ChooseMethod(kind, Get(features, &IFeatureClass::GetShapeType));
    if (!method) return DeleteFailedOutput(output, E_FAIL);
    const std::vector<int32_t>& field_map = output.field_map;
    const HRESULT outcome =
        (engine.Get()->*method)(input.features, input.selection, input.filter, overlay.features, overlay.selection,
                                overlay.filter, features, steps, context.tracker, tolerance,
                                field_map.empty() ? nullptr : field_map.data(), static_cast<int32_t>(field_map.size()));
    if (FAILED(outcome)) return DeleteFailedOutput(output, outcome);
    AddShapeFieldIndex(features);
    features.CopyTo(result);
    return outcome;
}

}  // namespace

HRESULT BasicGeoprocessor::OverlayInputFields(ITable* input, VARIANT_BOOL use_input_selection, ITable* overlay,
                                              VARIANT_BOOL use_overlay_selection, double tolerance,
                                              IFeatureClassName* name, IFeatureClass** result) {
    OXAR_CLEAR_OUT(result);
    if (!input || !overlay || !name) return E_POINTER;
    return Guarded([&] {
        return RunOverlay(context_, OverlayKind::Clip, {input, use_input_selection}, {overlay, use_overlay_selection},
                          tolerance, name, result);
    });
}

HRESULT BasicGeoprocessor::OverlayBothFieldsByShapeType(ITable* input, VARIANT_BOOL use_input_selection,
                                                        ITable* overlay, VARIANT_BOOL use_overlay_selection,
                                                        double tolerance, IFeatureClassName* name,
                                                        IFeatureClass** result) {
    OXAR_CLEAR_OUT(result);
    return Guarded([&] {
        return RunOverlay(context_, OverlayKind::Intersect, {input, use_input_selection},
                          {overlay, use_overlay_selection}, tolerance, name, result);
    });
}

HRESULT BasicGeoprocessor::OverlayBothFields(ITable* input, VARIANT_BOOL use_input_selection, ITable* overlay,
                                             VARIANT_BOOL use_overlay_selection, double tolerance,
                                             IFeatureClassName* name, IFeatureClass** result) {
    OXAR_CLEAR_OUT(result);
    return Guarded([&] {
        return RunOverlay(context_, OverlayKind::Union, {input, use_input_selection}, {overlay, use_overlay_selection},
                          tolerance, name, result);
    });
}

}  // namespace oxar::carto
