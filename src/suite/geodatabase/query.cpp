#include "suite/geodatabase/query.h"

#include <algorithm>

#include "suite/geodatabase/data_error.h"
#include "suite/geodatabase/gdal_support.h"
#include "suite/geodatabase/search_area.h"

namespace oxar::suite::data {

void Normalize(Ids& ids) {
    if (!std::is_sorted(ids.begin(), ids.end())) std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

int32_t RequireColumn(const Schema& schema, std::string_view field, std::string_view table) {
    const int32_t column = schema.Resolve(field);
    if (column == kNoColumn) Fail(Quoted(table) + " has no field " + Quoted(field), E_INVALIDARG);
    return column;
}

std::vector<bool> ParseColumns(const Schema& schema, std::string_view list, std::string_view table) {
    const std::vector<std::string> names = SplitNames(list);
    if (names.empty() || std::count(names.begin(), names.end(), "*") > 0) return {};
    std::vector<bool> columns(schema.columns.size());
    for (const std::string& name : names) columns[RequireColumn(schema, name, table)] = true;
    return columns;
}

Query ParseFilter(IQueryFilter* filter, const Schema& schema, std::string_view table) {
    Query query;
    if (!filter) return query;
    query.columns = ParseColumns(schema, Utf8(Get(filter, &IQueryFilter::GetSubFields)), table);
    query.where = Utf8(Get(filter, &IQueryFilter::GetWhereClause));
    if (query.where.find_first_not_of(" \t\r\n") == std::string::npos) query.where.clear();
    query.output_reference = Get(filter, &IQueryFilter::GetOutputSpatialReference, nullptr);
    if (const auto kind = As<IFilterShapeKind>(filter); kind && schema.geometry)
        query.kind = Get(kind, &IFilterShapeKind::GetShapeKind);

    const auto spatial = As<ISpatialFilter>(filter);
    if (const auto geometry = Get(spatial, &ISpatialFilter::GetGeometry)) {
        if (!schema.geometry) Fail(Quoted(table) + " has no shapes to search by", E_INVALIDARG);
        const GdalMessages quiet;
        query.area =
            std::make_shared<SearchArea>(geometry, schema.Reference(), Get(spatial, &ISpatialFilter::GetCoarse));
    }
    return query;
}

}  // namespace oxar::suite::data
