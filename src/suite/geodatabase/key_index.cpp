/*
 * Drains a reader once into a hash index, then answers lookups with the first row of a key's
 * chain. Stored and sought keys pass through the same conversion, without which equal keys could
 * miss each other.
 */
#include "suite/geodatabase/key_index.h"

namespace oxar::suite::data {

KeyIndex::KeyIndex(RecordReader& records, int32_t key_column, const std::vector<int32_t>& columns, bool numeric)
    : numeric_(numeric), width_(columns.size()) {
    for (Record record; records.Next(record);) {
        // This copies the key, as its column may also be among those moved out below.
        Value key = Comparable(record.values[key_column]);
        if (IsNull(key)) continue;
        const auto row = static_cast<int32_t>(next_.size());
        next_.push_back(kNoRow);
        for (const int32_t column : columns) values_.push_back(std::move(record.values[column]));
        const auto [chain, is_new] = chains_.try_emplace(std::move(key), Chain{row, row});
        // If rows 0 and 3 share a key, the chain's last goes from 0 to 3 and next_[0] becomes 3.
        if (!is_new) next_[std::exchange(chain->second.last, row)] = row;
    }
}

int32_t KeyIndex::FirstMatch(const Value& key) const {
    const auto chain = chains_.find(Comparable(key));
    return chain == chains_.end() ? kNoRow : chain->second.first;
}

Value KeyIndex::Comparable(Value key) const {
    if (!numeric_ || std::holds_alternative<int64_t>(key)) return key;
    Value real = Convert(key, FieldType::Double);
    Value whole = Convert(std::move(key), FieldType::Integer);
    // A real of 7.0 becomes the whole 7, while 2.5 does not survive the round trip and stays real.
    return !IsNull(whole) && Convert(whole, FieldType::Double) == real ? whole : real;
}

}  // namespace oxar::suite::data
