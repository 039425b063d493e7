#include "suite/tiling/tile_cache_info.h"

#include <cmath>

#include "oxar/suite/geometry_helpers.h"

namespace oxar::suite {
namespace {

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

class LevelInfos final : public Implements<Unknown, ILevelInfos> {
public:
    OXAR_CLASS_NAME(LevelInfos);
    LevelInfos(std::vector<double> scales, std::vector<double> resolutions)
        : Implements(nullptr), scales_(std::move(scales)), resolutions_(std::move(resolutions)) {}

    HRESULT GetCount(int32_t* count) override { return CopyOut(static_cast<int32_t>(scales_.size()), count); }
    HRESULT GetItem(int32_t index, ILevelInfo** level) override {
        OXAR_CLEAR_OUT(level);
        if (index < 0 || index >= std::ssize(scales_)) return E_INVALIDARG;
        return Make<LevelInfo>(index, scales_[index], resolutions_[index]).CopyTo(level);
    }

private:
    std::vector<double> scales_;
    std::vector<double> resolutions_;
};

}  // namespace

HRESULT TileCacheInfo::GetOrigin(IPoint** origin) {
    OXAR_CLEAR_OUT(origin);
    return std::isnan(origin_.X) ? S_OK : MakePoint(origin_, reference_).CopyTo(origin);
}

HRESULT TileCacheInfo::SetOrigin(IPoint* origin) {
    return Store(origin_, CoordsOf(origin));
}

HRESULT TileCacheInfo::GetLevelInfos(ILevelInfos** levels) {
    return Make<LevelInfos>(scales_, resolutions_).CopyTo(levels);
}

HRESULT TileCacheInfo::AddLevel(double scale, double resolution) {
    if (!IsPositive(scale) || !IsPositive(resolution)) return E_INVALIDARG;
    scales_.push_back(scale);
    resolutions_.push_back(resolution);
    return S_OK;
}

HRESULT TileCacheInfo::ClearLevels() {
    scales_.clear();
    resolutions_.clear();
    return S_OK;
}

HRESULT TileCacheInfo::Load(IStream* stream) {
    const HRESULT loaded = Description::Load(stream);
    if (scales_.size() == resolutions_.size() && std::all_of(resolutions_.begin(), resolutions_.end(), IsPositive))
        return loaded;
    ClearLevels();
    return E_FAIL;
}

}  // namespace oxar::suite
