#pragma once

#include <span>
#include <unordered_map>

#include "suite/geodatabase/record.h"

namespace oxar::suite::data {

/// The rows of a join's destination table, found by their key in constant time.
class KeyIndex {
public:
    static constexpr int32_t kNoRow = -1;

    /// Keeps `columns` of every record. With `numeric`, a text that spells a number equals that number, as in SQL.
    KeyIndex(RecordReader& records, int32_t key_column, const std::vector<int32_t>& columns, bool numeric);

    /// The rows of one key are chained in the table's order. Null matches nothing.
    int32_t FirstMatch(const Value& key) const;
    int32_t NextMatch(int32_t row) const { return next_[row]; }
    std::span<const Value> Values(int32_t row) const { return {values_.data() + row * width_, width_}; }

private:
    struct Chain {
        int32_t first, last;
    };

    Value Comparable(Value key) const;

    bool numeric_;
    size_t width_;
    std::unordered_map<Value, Chain> chains_;
    std::vector<int32_t> next_;
    std::vector<Value> values_;
};

}  // namespace oxar::suite::data
