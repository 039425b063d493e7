#include "datatools/summary_fields.h"

#include <algorithm>
#include <optional>

#include "datatools/inputs.h"
#include "datatools/output_class.h"
#include "datatools/shape_field.h"

namespace oxar::carto {
namespace {

struct StatisticNames {
    Statistic statistic;
    /// Begins the output field's name.
    std::u16string_view short_name;
    /// The list's word, which also begins the alias of a numeric field.
    std::u16string_view long_name;
    /// Begins the alias of any other field.
    std::u16string_view text_name;
};

constexpr StatisticNames kSummaryStatisticsTable[] = {
    {Statistic::Count, u"Cnt", u"Count", u"Count"},
    {Statistic::Average, u"Ave", u"Average", u""},
    {Statistic::Sum, u"Sum", u"Sum", u""},
    {Statistic::Minimum, u"Min", u"Minimum", u"First"},
    {Statistic::Maximum, u"Max", u"Maximum", u"Last"},
    {Statistic::StdDev, u"SD", u"StdDev", u""},
    {Statistic::Variance, u"Var", u"Variance", u""},
    {Statistic::Dissolve, u"Dis", u"Dissolve", u"Dissolve"},
    {Statistic::First, u"First", u"First", u"First"},
    {Statistic::Last, u"Last", u"Last", u"Last"},
};

std::optional<SummaryField> ParseSummaryField(std::u16string_view item, bool alias_wanted, IFields* input_fields,
                                              IJoinedTable* join) {
    const size_t point = item.find(u'.');
    if (point == item.npos) return std::nullopt;
    const std::u16string_view word = item.substr(0, point);
    const std::u16string_view field = item.substr(point + 1);
    const auto* names = std::find_if(std::begin(kSummaryStatisticsTable), std::end(kSummaryStatisticsTable),
                                     [&](const StatisticNames& row) { return EqualNoCase(row.long_name, word); });
    const int32_t index = IndexOfField(input_fields, field);
    if (names == std::end(kSummaryStatisticsTable) || index < 0) return std::nullopt;

    const FieldType type = Get(Get(input_fields, &IFields::GetField, index), &IField::GetType);
    const String name = UnqualifyFieldName(join, field);
    const std::u16string_view alias_prefix = type <= FieldType::Double ? names->long_name : names->text_name;
    return SummaryField{.statistic = names->statistic,
                        .source_name = name,
                        .source_index = index,
                        .source_type = type,
                        .output_name = String::Format(u"%s_%s", names->short_name, name),
                        .alias = alias_wanted ? String::Format(u"%s_%s", alias_prefix, name) : name};
}

void MakeWhole(IFieldEdit* field) {
    constexpr int32_t kPrecision = 9;
    field->SetType(FieldType::Integer);
    field->SetPrecision(kPrecision);
}

void MakeReal(IFieldEdit* field) {
    constexpr int32_t kScale = 4;
    constexpr int32_t kPrecision = 38;
    field->SetType(FieldType::Double);
    field->SetScale(kScale);
    field->SetPrecision(kPrecision);
}

ComPtr<IField> MakeStatisticField(const SummaryField& summary, std::u16string_view key_field) {
    const bool is_key = (summary.statistic == Statistic::Minimum || summary.statistic == Statistic::First) &&
                        EqualNoCase(summary.source_name, key_field);
    const auto field = MakeField(is_key ? summary.source_name : summary.output_name, summary.source_type);
    if (!field) return nullptr;
    field->SetNullable(VARIANT_TRUE);
    switch (summary.statistic) {
        case Statistic::Count: MakeWhole(field); break;
        case Statistic::Average:
        case Statistic::StdDev:
        case Statistic::Variance: MakeReal(field); break;
        case Statistic::Sum:
        case Statistic::Minimum:
        case Statistic::Maximum:
            if (summary.source_type == FieldType::SmallInteger) MakeWhole(field);
            if (summary.source_type == FieldType::Single) MakeReal(field);
            break;
        default: break;
    }
    return field;
}

ComPtr<IField> CopyOfField(IClass* table, const BString& name) {
    return CloneOf(Get(Get(table, &IClass::GetFields), &IFields::GetField, IndexOfField(table, name.View())));
}

/// Null for an input without features.
ComPtr<IField> MakeMergedShapeField(ITable* input) {
    const auto features = ResolveInputFeatureClass(input);
    const auto field = CopyOfField(features, Get(features, &IFeatureClass::GetShapeFieldName));
    return SUCCEEDED(PromotePointShapeField(features, field)) ? field : nullptr;
}

}  // namespace

HRESULT ParseSummaryFields(ITable* input, IDatasetName* output_name, std::u16string_view key_field,
                           std::u16string_view list, SummarySchema& schema) {
    ComPtr<IWorkspace> workspace;
    OXAR_RETURN_IF_FAILED(OpenOutputWorkspace(output_name, workspace));
    const DelimitedList items(list, u',', true);
    if (items.empty()) return ReportError(E_FAIL, u"no summary fields were given");
    const auto fields = Create<IFieldsEdit>(CLSID_Fields);
    const auto checker = Create<IFieldChecker>(CLSID_FieldChecker);
    const auto id_field = CopyOfField(input, Get(input, &IClass::GetObjectIdFieldName));
    if (!fields || !checker || !id_field) return E_FAIL;
    OXAR_RETURN_IF_FAILED(fields->AddField(id_field));

    const auto input_fields = Get(input, &IClass::GetFields);
    const auto join = JoinedSourceOf(input);
    const String plain_key = UnqualifyFieldName(join, key_field);
    // By custom the key comes first, or just after the shape, and is known by its own name.
    const size_t key_position = Supports<IFeatureClassName>(output_name) ? 1 : 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const auto summary = ParseSummaryField(items[i], i != key_position, input_fields, join);
        const auto field = !summary                                    ? nullptr
                           : summary->statistic == Statistic::Dissolve ? MakeMergedShapeField(input)
                                                                       : MakeStatisticField(*summary, plain_key);
        if (!field) return ReportError(E_FAIL, u"'" + items[i] + u"' is no statistic of a field of the input");
        OXAR_RETURN_IF_FAILED(fields->AddField(field));
        schema.summaries.push_back(*summary);
    }

    OXAR_RETURN_IF_FAILED(checker->SetWorkspace(workspace));
    OXAR_RETURN_IF_FAILED(checker->Validate(fields, nullptr, schema.fields.Put()));
    const auto validated = ListFields(schema.fields);
    if (validated.size() != items.size() + 1) return E_FAIL;
    for (size_t i = 0; i < items.size(); ++i) schema.summaries[i].output_name = Get(validated[i + 1], &IField::GetName);
    return S_OK;
}

}  // namespace oxar::carto
