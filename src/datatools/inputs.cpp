/*
 * Looks through layers and joins to the feature class, the joined table and the plain field names
 * behind a geoprocessing input. The helpers ask the input for an interface and take its absence as
 * an answer, so tables, classes and layers can be passed alike. Names are stripped in a copy of
 * the fields.
 */
#include "datatools/inputs.h"

#include "oxar/suite/data_layers.h"
#include "oxar/suite/spatial_reference.h"
#include "platform/kernos/messages.h"
#include "resources/texts.h"

namespace oxar::carto {
namespace {

bool HasProjection(IGeoDataset* dataset) {
    return !Supports<IUnknownSystem>(Get(dataset, &IGeoDataset::GetSpatialReference));
}

}  // namespace

ComPtr<IFeatureClass> ResolveInputFeatureClass(IUnknown* input) {
    const auto features = As<IFeatureClass>(input);
    return features ? features : LayerClassOf(input);
}

ComPtr<IFeatureClass> LayerClassOf(IUnknown* input) {
    return Get(As<IFeatureLayer>(input), &IFeatureLayer::GetFeatureClass);
}

bool CheckProjections(IUnknown* first, IUnknown* second) {
    const auto a = As<IGeoDataset>(first);
    const auto b = As<IGeoDataset>(second);
    if (!a || !b) return false;
    // Two inputs that both lack a projection pass, just like two that both have one; a mix is what
    // fails below.
    if (HasProjection(a) == HasProjection(b)) return true;
    KxMessageBox(nullptr, LoadText(TextId::ProjectionUndefined), u"");
    const BString name = Get(As<IDataset>(HasProjection(a) ? second : first), &IDataset::GetName);
    ReportError(E_FAIL, name.Text() + u" has no coordinate system, but another input has one");
    return false;
}

ComPtr<IJoinedTable> JoinedSourceOf(IUnknown* input) {
    const auto shown = Get(As<IDisplayTable>(input), &IDisplayTable::GetDisplayTable);
    // A display table decides alone: when what it shows is not joined, the answer is null even if
    // the input itself supports IJoinedTable.
    return shown ? shown.As<IJoinedTable>() : As<IJoinedTable>(input);
}

String UnqualifyFieldName(IJoinedTable* join, std::u16string_view name) {
    const auto table = Get(As<IJoinedFieldSource>(join), &IJoinedFieldSource::GetFieldTable, BString(name));
    if (!table) return name;
    const String table_name = Get(table.As<IDataset>(), &IDataset::GetName);
    const String upper_name = String(name).ToUpper();
    String prefix = table_name.ToUpper() + u'.';
    if (upper_name.find(prefix) == String::npos) prefix.back() = u':';
    // With a table named Roads, "Roads.Width" and "ROADS:Width" both become "Width". The
    // comparison ignores case, but the result is cut from the name as given.
    return upper_name.starts_with(prefix) && name.size() > prefix.size() ? name.substr(prefix.size()) : name;
}

ComPtr<IFields> UnqualifyFieldNames(IUnknown* input, IFields* fields) {
    const auto join = JoinedSourceOf(input);
    if (!join) return fields;
    auto plain = CloneOf(fields);
    for (const auto& field : ListFields(plain)) {
        const String name = UnqualifyFieldName(join, Get(field, &IField::GetName).View());
        if (const auto edit = field.As<IFieldEdit>(); edit && !name.empty()) edit->SetName(BString(name));
    }
    return plain;
}

}  // namespace oxar::carto
