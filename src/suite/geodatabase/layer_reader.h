#pragma once

#include <deque>

#include "suite/geodatabase/connection.h"
#include "suite/geodatabase/data_error.h"
#include "suite/geodatabase/gdal_support.h"
#include "suite/geodatabase/query.h"
#include "suite/geodatabase/row_ids.h"

namespace oxar::suite::data {

/// Runs a query on an OGR layer. It must not outlive the connection.
class LayerReader final : public RecordReader, private LayerUser {
public:
    /// Fails at once for a bad where clause. `rtree` names the GeoPackage's index of the shapes, if it has one; `ids`
    /// are the table's, which must outlive the reader.
    LayerReader(Connection& connection, std::string table, SchemaPtr schema, Query query, std::string rtree,
                RowIds& ids);
    ~LayerReader() override;

    bool Next(Record& record) override;

private:
    enum class State { NotStarted, Reading, Finished };

    void YieldLayer() noexcept override;

    void Start();
    void Finish() noexcept;
    std::string Clause() const;
    void ApplyFilters();
    void IgnoreUnwantedFields();
    bool Fetch(Record& record);
    OGRFeatureUniquePtr NextFeature();
    void Fill(Record& record, const OGRFeature& feature) const;
    std::string Failure() const;
    DataError Diagnose(const GdalMessages& messages) const;

    Connection& connection_;
    const std::string table_;
    const SchemaPtr schema_;
    const Query query_;
    const std::string rtree_;
    RowIds& ids_;

    State state_ = State::NotStarted;
    OGRLayer* layer_ = nullptr;
    /// Set when the query's ids are looked up one by one: the position of the next.
    std::optional<size_t> next_id_;
    bool handed_out_ = false;
    /// Records that were read before they were asked for, and the failure that came after them.
    std::deque<Record> ahead_;
    std::exception_ptr failure_;
};

}  // namespace oxar::suite::data
