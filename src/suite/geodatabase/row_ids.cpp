#include "suite/geodatabase/row_ids.h"

#include <map>
#include <utility>

namespace oxar::suite::data {
namespace {

/// The row ids given to features whose own do not fit start at the top and are not expected to pass this.
constexpr int32_t kGivenIds = INT32_MAX - (1 << 24);

struct Tables {
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<RowIds>> ids;
};

Tables& AllTables() {
    static Tables tables;
    return tables;
}

}  // namespace

std::shared_ptr<RowIds> RowIds::Of(const std::string& store, const std::string& table) {
    Tables& tables = AllTables();
    const std::scoped_lock lock(tables.mutex);
    auto& ids = tables.ids[{store, table}];
    if (!ids) ids = std::make_shared<RowIds>();
    return ids;
}

void RowIds::Forget(const std::string& store, const std::string& table) {
    Tables& tables = AllTables();
    const std::scoped_lock lock(tables.mutex);
    tables.ids.erase({store, table});
}

int32_t RowIds::RowOf(int64_t feature) {
    if (std::in_range<int32_t>(feature) && static_cast<int32_t>(feature) < kGivenIds)
        return static_cast<int32_t>(feature);
    const std::scoped_lock lock(mutex_);
    if (std::in_range<int32_t>(feature)) {
        const auto row = static_cast<int32_t>(feature);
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
    given_ = true;
    return next_--;
}

int64_t RowIds::FeatureOf(int32_t row) const {
    if (!given_) return row;
    const std::scoped_lock lock(mutex_);
    const auto known = features_.find(row);
    return known == features_.end() ? row : known->second;
}

}  // namespace oxar::suite::data
