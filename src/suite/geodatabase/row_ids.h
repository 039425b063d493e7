/// Row ids of 32 bits for feature ids of 64.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace oxar::suite::data {

/// A row id is 32 bits, but some drivers number features past that (a map's exports of nodes, a GeoJSON's own ids).
/// Such a feature gets a row id counted down from the largest, which no feature read has as its own, and is found
/// again by it; every other feature keeps its feature id. The ids of a table are the same on every thread, so that
/// a selection or a cached record means the same feature everywhere, and last as long as the process.
class RowIds {
public:
    /// The ids of a table of a store.
    static std::shared_ptr<RowIds> Of(const std::string& store, const std::string& table);
    /// For a table that is deleted: one of the name made later numbers its features anew.
    static void Forget(const std::string& store, const std::string& table);

    /// The row id of a feature; -1 for a feature without an id.
    int32_t RowOf(int64_t feature);
    /// The feature that a row id names.
    int64_t FeatureOf(int32_t row) const;

private:
    mutable std::mutex mutex_;
    /// Set once a row id has been given, before which every row id is its feature's.
    std::atomic<bool> given_ = false;
    /// Only the ids that are not their own.
    std::unordered_map<int64_t, int32_t> rows_;
    std::unordered_map<int32_t, int64_t> features_;
    /// The features read whose own ids lie among those given to others.
    std::unordered_set<int32_t> own_;
    int32_t next_ = INT32_MAX;
};

}  // namespace oxar::suite::data
