#pragma once

#include <optional>

#include "oxar/suite/filters.h"
#include "oxar/suite/spatial_reference.h"
#include "suite/geodatabase/record.h"

namespace oxar::suite::data {

class SearchArea;

/// Row ids in ascending order, none twice.
using Ids = std::vector<int32_t>;

void Normalize(Ids& ids);

/// What a search asks for. Every restriction that is present must hold.
struct Query {
    /// The columns to fetch; empty for all.
    std::vector<bool> columns;
    std::string where;
    std::shared_ptr<const SearchArea> area;
    std::optional<Ids> ids;
    /// Null to leave shapes as they are stored.
    ComPtr<ISpatialReference> output_reference;
    /// Hands out only the parts of this kind, and only the rows that have some; None for shapes as stored.
    ShapeKind kind = ShapeKind::None;

    bool Fetches(int32_t column) const { return columns.empty() || (column < std::ssize(columns) && columns[column]); }
    bool IsRestricted() const { return !where.empty() || area || ids || kind != ShapeKind::None; }
    void FetchIdsOnly(const Schema& schema) { columns.assign(schema.columns.size(), false); }
};

/// Fails with a text that names the table and the field when a name is unknown.
int32_t RequireColumn(const Schema& schema, std::string_view field, std::string_view table);

/// The columns in a list of names; empty for "*".
std::vector<bool> ParseColumns(const Schema& schema, std::string_view list, std::string_view table);

/// A null filter asks for everything.
Query ParseFilter(IQueryFilter* filter, const Schema& schema, std::string_view table);

}  // namespace oxar::suite::data
