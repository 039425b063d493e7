#include "suite/geodatabase/row_ids.h"

#include <utility>

namespace oxar::suite::data {
namespace {

/// The row ids given to features whose own do not fit start at the top and are not expected to pass this.
constexpr int32_t kGivenIds = INT32_MAX - (1 << 24);

}  // namespace

int32_t RowIds::RowOf(int64_t feature) {
    if (std::in_range<int32_t>(feature)) {
        const auto row = static_cast<int32_t>(feature);
        if (row < kGivenIds) return row;
        // A feature whose id was given to another before it was read gets one of its own as well.
        if (!features_.contains(row)) {
            own_.insert(row);
            return row;
        }
    }
    if (const auto known = rows_.find(feature); known != rows_.end()) return known->second;
    while (features_.contains(next_) || own_.contains(next_)) --next_;
    rows_.emplace(feature, next_);
    features_.emplace(next_, feature);
    return next_--;
}

int64_t RowIds::FeatureOf(int32_t row) const {
    const auto known = features_.find(row);
    return known == features_.end() ? row : known->second;
}

}  // namespace oxar::suite::data
