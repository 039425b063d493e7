#include "suite/geodatabase/layer_reader.h"

#include <algorithm>
#include <cmath>

#include "suite/geodatabase/gdal_support.h"
#include "suite/geodatabase/layer_schema.h"
#include "suite/geodatabase/search_area.h"
#include "suite/geodatabase/shape_conversion.h"

namespace oxar::suite::data {
namespace {

/// OGR's own spatial filter would also run an exact test on every candidate, which a draw has no time for.
std::string RtreeClause(const std::string& rtree, const char* id_column, const WKSEnvelope& box) {
    const auto finite = [](double bound) { return std::clamp(bound, -1e300, 1e300); };
    return QuoteIdentifier(id_column) + " IN (SELECT id FROM " + QuoteIdentifier(rtree) +
           CPLSPrintf(" WHERE maxx >= %.17g AND minx <= %.17g AND maxy >= %.17g AND miny <= %.17g)", finite(box.XMin),
                      finite(box.XMax), finite(box.YMin), finite(box.YMax));
}

/// SQLite takes a name in double quotes for a text when no column has it. In backquotes it is an error.
std::string WithStrictNames(std::string_view where) {
    std::string strict;
    char open = 0;
    for (size_t i = 0; i < where.size(); ++i) {
        const char c = where[i];
        if (open == '"' && where.substr(i, 2) == "\"\"") {
            strict += where[++i];
            continue;
        }
        const bool delimits = open ? c == open : c == '"' || c == '\'' || c == '`';
        if (delimits) open = open ? char{0} : c;
        strict.append(open == '"' && c == '`' ? 2 : 1, delimits && c == '"' ? '`' : c);
    }
    return strict;
}

}  // namespace

LayerReader::LayerReader(Connection& connection, std::string table, SchemaPtr schema, Query query, std::string rtree,
                         RowIds& ids)
    : connection_(connection),
      table_(std::move(table)),
      schema_(std::move(schema)),
      query_(std::move(query)),
      rtree_(std::move(rtree)),
      ids_(ids) {
    if (query_.area && query_.area->Box().IsEmpty()) {
        state_ = State::Finished;
        return;
    }
    ScopeExit abandon([&] { Finish(); });
    Start();
    // A database looks at the clause only when the first row is asked for.
    if (Record first; Fetch(first)) ahead_.push_back(std::move(first));
    abandon.Dismiss();
}

LayerReader::~LayerReader() {
    Finish();
}

bool LayerReader::Next(Record& record) {
    if (state_ == State::NotStarted) Start();
    handed_out_ = true;
    if (!ahead_.empty()) {
        record = std::move(ahead_.front());
        ahead_.pop_front();
        return true;
    }
    if (failure_) std::rethrow_exception(failure_);
    return Fetch(record);
}

void LayerReader::YieldLayer() noexcept {
    if (!handed_out_) {
        Finish();
        ahead_.clear();
        state_ = State::NotStarted;
        return;
    }
    try {
        for (Record record; Fetch(record);) ahead_.push_back(std::move(record));
    } catch (...) {
        failure_ = std::current_exception();
    }
    Finish();
}

void LayerReader::Start() {
    layer_ = &connection_.TakeLayer(table_, this);
    state_ = State::Reading;
    if (layer_->GetLayerDefn()->GetFieldCount() < schema_->Count() - schema_->FirstAttribute()) {
        Finish();
        Fail(Failure() + ": a field was deleted during the search");
    }
    const GdalMessages messages;
    IgnoreUnwantedFields();
    if (query_.ids && query_.where.empty() && layer_->TestCapability(OLCRandomRead)) {
        next_id_ = 0;
    } else {
        ApplyFilters();
    }
    if (messages.Failed()) Fail(messages.Explain(Failure()), E_INVALIDARG);
}

void LayerReader::Finish() noexcept {
    if (std::exchange(layer_, nullptr)) connection_.ReturnLayer(table_);
    state_ = State::Finished;
}

std::string LayerReader::Clause() const {
    if (query_.where.empty() || !connection_.IsGeoPackage()) return query_.where;
    return '(' + WithStrictNames(query_.where) + "\n)";  // the line break ends a comment that closes the clause
}

void LayerReader::ApplyFilters() {
    std::string where = Clause();
    if (query_.area) {
        const WKSEnvelope& box = query_.area->Box();
        if (!connection_.IsGeoPackage()) {
            layer_->SetSpatialFilterRect(box.XMin, box.YMin, box.XMax, box.YMax);
        } else if (!rtree_.empty() && !connection_.InTransaction()) {  // the index is brought up to date by a commit
            where += (where.empty() ? "" : " AND ") + RtreeClause(rtree_, layer_->GetFIDColumn(), box);
        }
    }
    if (!where.empty()) layer_->SetAttributeFilter(where.c_str());
    layer_->ResetReading();
}

void LayerReader::IgnoreUnwantedFields() {
    // Where OGR evaluates the clause itself, it needs the fields that the clause names.
    const bool needs_all = !query_.where.empty() && !connection_.IsGeoPackage();
    if (query_.columns.empty() || needs_all) return;
    std::vector<const char*> ignored;
    if (schema_->geometry && !query_.Fetches(kShapeColumn) && !query_.area && query_.kind == ShapeKind::None)
        ignored.push_back("OGR_GEOMETRY");
    for (int32_t column = schema_->FirstAttribute(); column < schema_->Count(); ++column) {
        if (query_.Fetches(column)) continue;
        ignored.push_back(layer_->GetLayerDefn()->GetFieldDefn(column - schema_->FirstAttribute())->GetNameRef());
    }
    ignored.push_back(nullptr);
    layer_->SetIgnoredFields(ignored.data());
}

bool LayerReader::Fetch(Record& record) {
    if (state_ != State::Reading) return false;
    const GdalMessages messages;
    while (const OGRFeatureUniquePtr feature = NextFeature()) {
        if (query_.ids && !std::binary_search(query_.ids->begin(), query_.ids->end(), ids_.RowOf(feature->GetFID())))
            continue;
        const bool wants_shape = schema_->geometry && query_.Fetches(kShapeColumn);
        const bool by_kind = query_.kind != ShapeKind::None;
        ReadShape(wants_shape || query_.area || by_kind ? feature->GetGeometryRef() : nullptr, record.shape,
                  query_.kind);
        if (by_kind && record.shape.IsEmpty()) continue;
        if (query_.area && !query_.area->Meets(record.shape)) continue;
        if (!wants_shape) record.shape.Reset(GeometryType::None);
        Fill(record, *feature);
        return true;
    }
    Finish();
    if (failure_) std::rethrow_exception(failure_);
    return false;
}

OGRFeatureUniquePtr LayerReader::NextFeature() {
    const GdalMessages messages;
    if (next_id_) {
        // An id that has no row is no failure, although some drivers report one.
        while (*next_id_ < query_.ids->size()) {
            const int64_t id = ids_.FeatureOf((*query_.ids)[(*next_id_)++]);
            if (OGRFeatureUniquePtr feature(layer_->GetFeature(id)); feature) return feature;
        }
        return nullptr;
    }
    // A feature whose shape is corrupt comes with a message and without the shape, and reading goes on.
    OGRFeatureUniquePtr feature(layer_->GetNextFeature());
    if (!feature && messages.Failed()) failure_ = std::make_exception_ptr(Diagnose(messages));
    return feature;
}

DataError LayerReader::Diagnose(const GdalMessages& messages) const {
    if (!query_.where.empty() && connection_.IsGeoPackage()) {
        // A layer only says that its statement failed. Run by itself, the clause gets the database's reason.
        const std::string select = "SELECT 1 FROM " + QuoteIdentifier(table_) + " WHERE ";
        std::string reason = connection_.ObjectionTo(select + Clause() + " LIMIT 0");
        // The parentheses around the clause, and what follows it, would be blamed for a clause that ends too soon.
        // Without them, a clause that fails to parse still fails before any row is read; one with a semicolon could
        // end the statement early and start another.
        if (reason.starts_with("the expression") && query_.where.find(';') == std::string::npos) {
            if (std::string own = connection_.ObjectionTo(select + WithStrictNames(query_.where) + '\n'); !own.empty())
                reason = std::move(own);
        }
        if (!reason.empty()) return {E_INVALIDARG, Failure() + ": " + reason};
    }
    return {E_FAIL, messages.Explain(Failure())};
}

void LayerReader::Fill(Record& record, const OGRFeature& feature) const {
    const int64_t id = feature.GetFID();
    record.id = ids_.RowOf(id);
    record.values.resize(schema_->columns.size());
    record.values[kIdColumn] = id;
    const int32_t first = schema_->FirstAttribute();
    for (int32_t column = first; column < schema_->Count(); ++column) {
        record.values[column] = query_.Fetches(column) ? ReadValue(feature, column - first) : Value();
    }
}

std::string LayerReader::Failure() const {
    const std::string place = Quoted(table_) + " in " + connection_.Label();
    return query_.where.empty() ? "cannot read " + place : "cannot search " + place + " for " + Quoted(query_.where);
}

}  // namespace oxar::suite::data
