/*
 * Tests records held in memory against a where clause by copying them, one at a time, into a
 * single OGR feature. The constructor builds that feature's definition from the schema, compiles
 * the clause against it and notes which fields the clause reads. Accepts then fills just those
 * fields and evaluates, so a caller that fetches only some columns must include those from
 * AddUsedColumns. The feature is reused from call to call, so one filter must not be used by two
 * threads at once.
 */
#include "suite/geodatabase/record_filter.h"

#include "suite/geodatabase/gdal_support.h"
#include "suite/geodatabase/layer_schema.h"

namespace oxar::suite::data {
namespace {

/// OGR reads TABLE.FIELD as one name, but not "TABLE"."FIELD". This makes one quoted name of the two.
std::string MergeQuotedNames(const std::string& where) {
    std::string merged;
    bool in_text = false;
    // A doubled quote inside a text flips the flag twice and so leaves it as it was. "a"."b" =
    // 'x"."y' becomes "a.b" = 'x"."y'.
    for (size_t i = 0; i < where.size(); ++i) {
        if (where[i] == '\'') in_text = !in_text;
        const bool joint = !in_text && where.compare(i, 3, "\".\"") == 0;
        merged += joint ? '.' : where[i];
        if (joint) i += 2;
    }
    return merged;
}

}  // namespace

RecordFilter::RecordFilter(const Schema& schema, const std::string& where, const std::string& table) {
    std::unique_ptr<OGRFeatureDefn> definition(new OGRFeatureDefn);
    std::vector<int32_t> columns;
    // Full names go in before bare ones, so a bare name never displaces a full one, and the first
    // column wins a shared bare name. Columns a.id and b.id give the fields a.id, b.id and id, the
    // last of which reads column 0.
    for (const auto name : {&Column::name, &Column::bare_name}) {
        for (int32_t i = 0; i < schema.Count(); ++i) {
            const Column& column = schema.columns[i];
            if (column.type == FieldType::Geometry || definition->GetFieldIndex((column.*name).c_str()) >= 0) continue;
            OGRFieldDefn field((column.*name).c_str(), OgrFieldTypeOf(column.type));
            definition->AddFieldDefn(&field);
            columns.push_back(i);
        }
    }
    feature_ = std::make_unique<OGRFeature>(definition.release());

    const GdalMessages messages;
    if (query_.Compile(feature_->GetDefnRef(), MergeQuotedNames(where).c_str()) != OGRERR_NONE) {
        Fail(messages.Explain("cannot search " + Quoted(table) + " for " + Quoted(where)), E_INVALIDARG);
    }
    const CPLStringList used(query_.GetUsedFields());
    // Names without a field index are passed over; the row id reaches the query through SetFID
    // instead.
    for (int i = 0; i < used.size(); ++i) {
        if (const int field = feature_->GetFieldIndex(used[i]); field >= 0) uses_.push_back({field, columns[field]});
    }
}

void RecordFilter::AddUsedColumns(std::vector<bool>& columns) const {
    for (const Use& use : uses_) columns[use.column] = true;
}

bool RecordFilter::Accepts(const Record& record) {
    const GdalMessages quiet;
    // The row id of a feature whose own id is too large for it is not the one the clause may name.
    const auto* id = record.values.empty() ? nullptr : std::get_if<int64_t>(&record.values[kIdColumn]);
    feature_->SetFID(id ? *id : record.id);
    for (const Use& use : uses_) WriteValue(*feature_, use.field, record.values[use.column]);
    return query_.Evaluate(feature_.get()) != 0;
}

}  // namespace oxar::suite::data
