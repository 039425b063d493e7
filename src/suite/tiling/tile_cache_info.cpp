/*
 * Keeps the levels of a tiling scheme as three parallel vectors of scale, resolution and
 * identifier, where one position describes one level. Levels enter through AddLevelWithId, which
 * AddLevel also uses, or through Load, which checks the lists as a whole. Readers get a copy of
 * the vectors wrapped in a LevelInfos, so later changes to the scheme do not show in it. Save
 * writes the common fields first and the identifiers last, and Load must follow that order.
 */
#include "suite/tiling/tile_cache_info.h"

#include <algorithm>
#include <cmath>

#include "oxar/com/errors.h"
#include "oxar/suite/geometry_helpers.h"

namespace oxar::suite {
namespace {

// NaN fails the first comparison and infinity the second test.
bool IsPositive(double value) {
    return value > 0 && std::isfinite(value);
}

class LevelInfo final : public Implements<Unknown, ILevelInfo> {
public:
    OXAR_CLASS_NAME(LevelInfo);
    LevelInfo(int32_t id, double scale, double resolution)
        : Implements(nullptr), id_(id), scale_(scale), resolution_(resolution) {}

    HRESULT GetLevelId(int32_t* id) override { return CopyOut(id_, id); }
    HRESULT GetScale(double* scale) override { return CopyOut(scale_, scale); }
    HRESULT GetResolution(double* resolution) override { return CopyOut(resolution_, resolution); }

private:
    int32_t id_;
    double scale_;
    double resolution_;
};

// A snapshot of the levels. The index of GetItem is a position, not a level identifier, and each
// call makes a new LevelInfo.
class LevelInfos final : public Implements<Unknown, ILevelInfos> {
public:
    OXAR_CLASS_NAME(LevelInfos);
    LevelInfos(std::vector<double> scales, std::vector<double> resolutions, std::vector<int32_t> ids)
        : Implements(nullptr), scales_(std::move(scales)), resolutions_(std::move(resolutions)), ids_(std::move(ids)) {}

    HRESULT GetCount(int32_t* count) override { return CopyOut(static_cast<int32_t>(scales_.size()), count); }
    HRESULT GetItem(int32_t index, ILevelInfo** level) override {
        OXAR_CLEAR_OUT(level);
        if (index < 0 || index >= std::ssize(scales_)) return E_INVALIDARG;
        return Make<LevelInfo>(ids_[index], scales_[index], resolutions_[index]).CopyTo(level);
    }

private:
    std::vector<double> scales_;
    std::vector<double> resolutions_;
    std::vector<int32_t> ids_;
};

// The first stream version that carries level identifiers, and the one that Save writes.
constexpr int16_t kVersionWithIds = 2;

}  // namespace

HRESULT TileCacheInfo::GetOrigin(IPoint** origin) {
    OXAR_CLEAR_OUT(origin);
    // A NaN X marks an origin that is not set: the call then succeeds with a null point. Otherwise
    // the new point carries the scheme's present spatial reference.
    return std::isnan(origin_.X) ? S_OK : MakePoint(origin_, reference_).CopyTo(origin);
}

HRESULT TileCacheInfo::SetOrigin(IPoint* origin) {
    // Only the coordinates are kept; the spatial reference of the given point is not.
    return Store(origin_, CoordsOf(origin));
}

HRESULT TileCacheInfo::GetLevelInfos(ILevelInfos** levels) {
    return Make<LevelInfos>(scales_, resolutions_, ids_).CopyTo(levels);
}

HRESULT TileCacheInfo::AddLevel(double scale, double resolution) {
    // Starting from -1 gives the first level the identifier 0. Gaps are not filled: after 0, 1 and
    // 5 comes 6.
    const int32_t largest = ids_.empty() ? -1 : *std::max_element(ids_.begin(), ids_.end());
    // Adding 1 to INT32_MAX would overflow a signed integer, which is undefined.
    if (largest == INT32_MAX) return ReportError(E_INVALIDARG, u"no level identifier follows 2147483647");
    return AddLevelWithId(largest + 1, scale, resolution);
}

// The three vectors are emptied together, since GetItem uses one index for all of them.
HRESULT TileCacheInfo::ClearLevels() {
    scales_.clear();
    resolutions_.clear();
    ids_.clear();
    return S_OK;
}

HRESULT TileCacheInfo::AddLevelWithId(int32_t id, double scale, double resolution) {
    // Everything is checked before the first push, so a refused level leaves the vectors equally
    // long.
    if (!IsPositive(scale) || !IsPositive(resolution) || id < 0 || std::ranges::count(ids_, id) != 0)
        return E_INVALIDARG;
    scales_.push_back(scale);
    resolutions_.push_back(resolution);
    ids_.push_back(id);
    return S_OK;
}

HRESULT TileCacheInfo::Load(IStream* stream) {
    StreamReader in(stream);
    const int16_t version = in.ReadVersion(kVersionWithIds);
    Fields([&](auto&... values) { in.Read(values...); });
    // An object may be loaded more than once, and the version 1 branch appends.
    ids_.clear();
    if (version >= kVersionWithIds) {
        in.Read(ids_);
    } else {
        for (size_t position = 0; position < scales_.size(); ++position) ids_.push_back(static_cast<int32_t>(position));
    }
    // A sorted copy brings duplicates side by side: 4, 2, 4 becomes 2, 4, 4. The original must
    // keep its order, which matches the scales.
    auto sorted = ids_;
    std::ranges::sort(sorted);
    const bool ids_fit = ids_.size() == scales_.size() && std::ranges::adjacent_find(sorted) == sorted.end() &&
                         std::ranges::all_of(ids_, [](int32_t id) { return id >= 0; });
    if (SUCCEEDED(in.Result()) && ids_fit && scales_.size() == resolutions_.size() &&
        std::all_of(resolutions_.begin(), resolutions_.end(), IsPositive))
        return S_OK;
    // Lists that failed the checks are dropped, so GetItem never indexes vectors of unequal
    // length. A stream error is reported before a mismatch, which gives E_FAIL.
    ClearLevels();
    return FAILED(in.Result()) ? in.Result() : E_FAIL;
}

HRESULT TileCacheInfo::Save(IStream* stream, BOOL clear_dirty) {
    StreamWriter out(stream, clear_dirty);
    out.WriteVersion({kVersionWithIds});
    Fields([&](const auto&... values) { out.Write(values...); });
    out.Write(ids_);
    return out.Result();
}

}  // namespace oxar::suite
