/*
 * Answers searches by location from records in memory. Keep stores a table's records with the box
 * they cover, and Read gives either a reader over them or null, upon which the caller has to read
 * from the source.
 */
#include "suite/geodatabase/feature_cache.h"

#include "suite/geodatabase/gdal_support.h"
#include "suite/geodatabase/search_area.h"

namespace oxar::suite::data {
namespace {

// Shares ownership of the records, so it can read on after its table is dropped or kept anew.
class CacheReader final : public RecordReader {
public:
    CacheReader(std::shared_ptr<const std::vector<Record>> records, Query query)
        : records_(std::move(records)), query_(std::move(query)) {}

    bool Next(Record& record) override {
        const GdalMessages quiet;
        while (position_ < records_->size()) {
            const Record& candidate = (*records_)[position_++];
            if (!query_.area->Meets(candidate.shape)) continue;
            // The record is copied whole and then emptied where the query does not ask for a
            // column, so column positions stay the same.
            record = candidate;
            if (!query_.Fetches(kShapeColumn)) record.shape = {};
            for (int32_t column = kShapeColumn + 1; column < std::ssize(record.values); ++column) {
                if (!query_.Fetches(column)) record.values[column] = {};
            }
            return true;
        }
        return false;
    }

private:
    std::shared_ptr<const std::vector<Record>> records_;
    Query query_;
    size_t position_ = 0;
};

}  // namespace

void FeatureCache::Keep(const std::string& table, const WKSEnvelope& box, std::vector<Record> records) {
    entries_[table] = {box, std::make_shared<const std::vector<Record>>(std::move(records))};
}

void FeatureCache::Drop(const std::string& table) {
    // Dropping a table that is not kept leaves the cache valid.
    if (entries_.erase(table) > 0) valid_ = false;
}

void FeatureCache::Clear() {
    entries_.clear();
    valid_ = false;
}

std::unique_ptr<RecordReader> FeatureCache::Read(const std::string& table, const Query& query) const {
    const auto entry = entries_.find(table);
    // The records keep a collection's parts of its highest kind alone, so a search for another kind reads afresh.
    if (entry == entries_.end() || !query.where.empty() || query.ids || !query.area || query.kind != ShapeKind::None)
        return nullptr;
    // With records kept for 0 to 10, a search from 2 to 8 is served; one from 5 to 12 is not, as
    // features beyond 10 may be missing.
    if (!entry->second.box.Contains(query.area->Box())) return nullptr;
    return std::make_unique<CacheReader>(entry->second.records, query);
}

}  // namespace oxar::suite::data
