#pragma once

#include <unordered_map>
#include <vector>

#include "oxar/com/com_ptr.h"
#include "oxar/suite/geometry.h"

namespace oxar::carto {

/// Copies of the shapes of the features that were used last.
class ShapeCache {
public:
    static constexpr int32_t kCapacity = 2000;

    /// The oldest copy makes room when the cache is full.
    void Insert(int32_t id, IGeometry* shape);
    /// Null when the shape is not held.
    ComPtr<IGeometry> Find(int32_t id) const;
    /// Makes a shape that is held the last to be dropped.
    void NoteUse(int32_t id);

private:
    std::unordered_map<int32_t, ComPtr<IGeometry>> shapes_;
    std::vector<int32_t> oldest_first_;
};

}  // namespace oxar::carto
