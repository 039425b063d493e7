/// Copying the features of several layers into one class.
#include <algorithm>

#include "datatools/basic_geoprocessor.h"
#include "datatools/inputs.h"
#include "datatools/output_class.h"
#include "datatools/shape_field.h"
#include "datatools/tool_progress.h"
#include "oxar/suite/geometry.h"
#include "platform/quire/map_queries.h"

namespace oxar::carto {
namespace {

using Tables = std::vector<ComPtr<ITable>>;

HRESULT GatherInputs(const GeoprocessingContext& context, IObjectArray* layers, Tables& inputs) {
    const int32_t count = Get(layers, &IObjectArray::GetCount);
    for (int32_t index = 0; index < count; ++index) {
        const auto table = Get(layers, &IObjectArray::GetItem, index).As<ITable>();
        if (!table) return ReportError(E_FAIL, u"an input is not a table");
        OXAR_RETURN_IF_FAILED(context.AddInput(table));
        if (!inputs.empty() && !CheckProjections(inputs.back(), table)) return E_FAIL;
        inputs.push_back(table);
    }
    return S_OK;
}

std::optional<int32_t> TotalRowCount(const Tables& inputs) {
    int32_t total = 0;
    for (const auto& input : inputs) {
        if (!CanGetRowCount(input)) return std::nullopt;
        total += Get(input, &ITable::GetRowCount, nullptr);
    }
    return total;
}

/// A class of points would refuse the multipoints of these inputs, so the output holds multipoints, as both fit.
bool HoldsMultipoints(const Tables& inputs) {
    return std::ranges::any_of(inputs, [](ITable* input) {
        return Get(LayerClassOf(input), &IFeatureClass::GetShapeType) == GeometryType::Multipoint;
    });
}

/// Carries the features of one input into buffers of the output.
class FeatureTransfer {
public:
    FeatureTransfer(ITable* input, IFeatureClass* input_class, IFields* output_fields, const ToolOutput& output) {
        const auto definition = Get(FindShapeField(Get(input_class, &IClass::GetFields)), &IField::GetGeometryDef);
        has_measures_ = Get(definition, &IGeometryDef::GetHasMeasures);
        has_heights_ = Get(definition, &IGeometryDef::GetHasHeights);

        for (int32_t index = 0; const auto& field : ListFields(output_fields)) {
            if (!IsShape(field) && Get(field, &IField::GetNullable)) nullable_.push_back(index);
            ++index;
        }
        // A field goes to the output's field that was made from the schema's field of its name, which the workspace
        // may have renamed, or else to the output's field of its name that no other field goes to.
        const auto fields = ListFields(UnqualifyFieldNames(input, Get(input, &IClass::GetFields)));
        std::vector<int32_t> targets;
        for (const auto& field : fields) targets.push_back(IsShape(field) ? -1 : MadeFrom(field, output));
        for (size_t index = 0; index < fields.size(); ++index) {
            const int32_t named = IndexOfField(output_fields, Get(fields[index], &IField::GetName).View());
            if (targets[index] < 0 && !IsShape(fields[index]) && std::ranges::find(targets, named) == targets.end())
                targets[index] = named;
        }
        for (size_t index = 0; index < fields.size(); ++index) {
            if (targets[index] >= 0) moves_.push_back({static_cast<int32_t>(index), targets[index]});
        }
    }

    /// A value that the output's field cannot hold is lost: `lost` hears of each.
    template <class Lost>
    HRESULT Fill(IFeature* feature, IFeatureBuffer* buffer, const Lost& lost) const {
        ComPtr<IGeometry> shape;
        OXAR_RETURN_IF_FAILED(feature->GetShapeCopy(shape.Put()));
        if (const auto measures = shape.As<IMeasureAware>(); measures && has_measures_)
            measures->SetMeasureAware(VARIANT_FALSE);
        if (const auto heights = shape.As<IHeightAware>(); heights && has_heights_)
            heights->SetHeightAware(VARIANT_FALSE);
        OXAR_RETURN_IF_FAILED(buffer->SetShape(shape));

        for (const int32_t index : nullable_) buffer->SetValue(index, Variant::Typed(VT_NULL));
        for (const Move& move : moves_) {
            if (const HRESULT set = buffer->SetValue(move.to, Get(feature, &IRow::GetValue, move.from)); FAILED(set))
                lost(set);
        }
        return S_OK;
    }

private:
    struct Move {
        int32_t from;
        int32_t to;
    };

    static bool IsShape(IField* field) { return Get(field, &IField::GetType) == FieldType::Geometry; }

    /// The field of a new output that was made from the schema's field of the name, or -1.
    static int32_t MadeFrom(IField* field, const ToolOutput& output) {
        const BString name = Get(field, &IField::GetName);
        for (size_t index = 0; index < output.given_names.size() && index < output.field_map.size(); ++index) {
            if (EqualNoCase(output.given_names[index], name.View())) return output.field_map[index];
        }
        return -1;
    }

    bool has_measures_ = false;
    bool has_heights_ = false;
    std::vector<int32_t> nullable_;
    std::vector<Move> moves_;
};

/// An input or a feature that is lost does not stop the copying, but spoils the `Outcome`. What the methods
/// themselves answer are faults of the caller, which end the operation at once and leave the output as it is.
class Combination {
public:
    Combination(const ToolOutput& made, const ToolProgress& progress)
        : made_(made), output_(made.dataset.As<IFeatureClass>()), progress_(progress) {}

    HRESULT CopyAll(const Tables& inputs) {
        OXAR_RETURN_IF_FAILED(output_->InsertFeatures(VARIANT_TRUE, cursor_.Put()));
        for (const auto& input : inputs) {
            if (!stopped_) OXAR_RETURN_IF_FAILED(Copy(input));
        }
        Note(cursor_->Flush());
        cursor_.Reset();
        if (!copied_any_ && SUCCEEDED(outcome_)) Note(ReportError(E_FAIL, u"the inputs have no features"));
        return S_OK;
    }

    /// Also brings back the description of a failure.
    HRESULT Outcome() const {
        SetErrorInfo(0, reason_);
        return outcome_;
    }

private:
    HRESULT Copy(ITable* input) {
        const auto input_class = LayerClassOf(input);
        if (!input_class) return ReportError(E_INVALIDARG, u"an input is not a layer with features");
        ComPtr<IFeatureBuffer> buffer;
        OXAR_RETURN_IF_FAILED(output_->CreateFeatureBuffer(buffer.Put()));
        const FeatureTransfer transfer(input, input_class, Get(output_, &IClass::GetFields), made_);

        const auto features = Search(input, input_class);
        for (ComPtr<IFeature> feature; features && !stopped_;) {
            StopOn(features->NextFeature(feature.Put()));
            if (!feature) break;
            // Why the feature does not fit, told of the feature.
            const auto of_feature = [&](HRESULT result) {
                const std::u16string reason = ErrorText();
                return ReportError(result, u"feature " + RowIdText(feature) + u" of " +
                                               std::u16string(Get(As<IDataset>(input), &IDataset::GetName).View()) +
                                               u": " + reason);
            };
            if (const HRESULT filled = transfer.Fill(feature, buffer, [&](HRESULT set) { Note(of_feature(set)); });
                FAILED(filled))
                return of_feature(filled);
            Variant id;
            Note(cursor_->InsertFeature(buffer, id.Put()));
            copied_any_ = true;
            StopOn(progress_.CheckContinue());
        }
        return S_OK;
    }

    /// The shapes come in the output's reference.
    ComPtr<IFeatureCursor> Search(ITable* input, IFeatureClass* input_class) {
        ComPtr<IQueryFilter> filter;
        Note(Create(CLSID_QueryFilter, filter));
        if (!filter) return nullptr;
        filter->SetOutputSpatialReference(Get(input_class, &IFeatureClass::GetShapeFieldName),
                                          Get(As<IGeoDataset>(output_), &IGeoDataset::GetSpatialReference));
        ComPtr<ICursor> rows;
        const HRESULT searched = input->Search(filter, VARIANT_TRUE, rows.Put());
        Note(searched);
        auto features = rows.As<IFeatureCursor>();
        if (!features && SUCCEEDED(searched)) Note(E_FAIL);  // a search that gives nothing to read loses the input
        return features;
    }

    void Note(HRESULT result) {
        if (SUCCEEDED(result) || FAILED(outcome_)) return;
        outcome_ = result;
        GetErrorInfo(0, reason_.Put());
    }

    void StopOn(HRESULT result) {
        if (SUCCEEDED(result)) return;
        stopped_ = true;
        outcome_ = S_OK;  // the reason for stopping counts for more than an earlier loss
        Note(result);
    }

    const ToolOutput& made_;
    ComPtr<IFeatureClass> output_;
    const ToolProgress& progress_;
    ComPtr<IFeatureCursor> cursor_;
    bool copied_any_ = false;
    bool stopped_ = false;
    HRESULT outcome_ = S_OK;
    ComPtr<IErrorInfo> reason_;
};

}  // namespace

HRESULT BasicGeoprocessor::CombineTables(IObjectArray* layers, ITable* schema, IFeatureClassName* name,
                                         IFeatureClass** result) {
    if (result) *result = nullptr;
    if (!layers || !schema || !name) return E_POINTER;
    return Guarded([&] {
        Tables inputs;
        OXAR_RETURN_IF_FAILED(GatherInputs(context_, layers, inputs));
        const ToolProgress progress(context_.tracker);
        if (progress.HasSteps()) progress.ExpectCount(TotalRowCount(inputs));

        ToolOutput output;
        OXAR_RETURN_IF_FAILED(
            CreateOutputClass(context_, schema, nullptr, nullptr, name, output, HoldsMultipoints(inputs)));
        const auto features = output.dataset.As<IFeatureClass>();
        Combination combination(output, progress);
        OXAR_RETURN_IF_FAILED(combination.CopyAll(inputs));
        if (const HRESULT outcome = combination.Outcome(); FAILED(outcome)) return DeleteFailedOutput(output, outcome);

        AddShapeFieldIndex(features);
        return result ? features.CopyTo(result) : S_OK;
    });
}

}  // namespace oxar::carto
