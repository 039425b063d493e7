#include "datatools/shape_cache.h"

#include <algorithm>

#include "oxar/com/persistence.h"

namespace oxar::carto {
namespace {

/// So many of the newest are in no danger of being dropped, and not worth moving.
constexpr ptrdiff_t kSafePlaces = 40;

}  // namespace

void ShapeCache::Insert(int32_t id, IGeometry* shape) {
    if (!shapes_.insert_or_assign(id, CloneOf(shape)).second) return;
    if (std::ssize(oldest_first_) == kCapacity) {
        shapes_.erase(oldest_first_.front());
        oldest_first_.erase(oldest_first_.begin());
    }
    oldest_first_.push_back(id);
}

ComPtr<IGeometry> ShapeCache::Find(int32_t id) const {
    const auto found = shapes_.find(id);
    return found == shapes_.end() ? nullptr : found->second;
}

void ShapeCache::NoteUse(int32_t id) {
    const auto newest = oldest_first_.rbegin();
    const auto place = std::find(newest, oldest_first_.rend(), id);
    if (place != oldest_first_.rend() && place - newest >= kSafePlaces) std::rotate(newest, place, place + 1);
}

}  // namespace oxar::carto
