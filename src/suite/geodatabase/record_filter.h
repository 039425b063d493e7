#pragma once

#include <ogr_feature.h>

#include "suite/geodatabase/record.h"

namespace oxar::suite::data {

/// A where clause over records that no store holds, evaluated by OGR's SQL engine.
class RecordFilter {
public:
    /// Fails for a bad clause. `table` is for the error text.
    RecordFilter(const Schema& schema, const std::string& where, const std::string& table);

    /// Marks the columns that the clause reads.
    void AddUsedColumns(std::vector<bool>& columns) const;
    bool Accepts(const Record& record);

private:
    struct Use {
        int field;
        int32_t column;
    };

    /// It owns the definition that the query refers to.
    std::unique_ptr<OGRFeature> feature_;
    OGRFeatureQuery query_;
    std::vector<Use> uses_;
};

}  // namespace oxar::suite::data
