#pragma once

#include <map>

#include "suite/geodatabase/query.h"

namespace oxar::suite::data {

/// The features of some tables within an area, kept in memory for redrawing.
class FeatureCache {
public:
    /// `records` are all that meet `box`, with all their fields.
    void Keep(const std::string& table, const WKSEnvelope& box, std::vector<Record> records);
    void Drop(const std::string& table);
    void Clear();

    /// True from the end of a fill until something is dropped.
    bool IsValid() const { return valid_; }
    void SetValid() { valid_ = true; }

    /// Null unless the query goes by location alone, and stays within what is kept.
    std::unique_ptr<RecordReader> Read(const std::string& table, const Query& query) const;

private:
    struct Entry {
        WKSEnvelope box;
        std::shared_ptr<const std::vector<Record>> records;
    };

    std::map<std::string, Entry> entries_;
    bool valid_ = false;
};

}  // namespace oxar::suite::data
