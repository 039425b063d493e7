#pragma once

#include "tilecache/cache_job.h"

namespace oxar::carto {

/// Plans a build: one command for each block of each level, which a commander executes.
class MultithreadedMapCooker final : public Implements<Unknown, IMultithreadedMapCooker, IRasterCommands> {
public:
    OXAR_CLASS(MultithreadedMapCooker, CLSID_MultithreadedMapCooker);
    using Implements::Implements;

    HRESULT SetMap(IUnknown* map) override { return StoreRequired(map_, map); }
    HRESULT SetSourceCooker(IMapCooker* cooker) override { return StoreRequired(source_cooker_, cooker); }
    HRESULT SetCachePath(BSTR folder) override { return folder ? Store(cache_path_, folder) : E_INVALIDARG; }
    HRESULT SetMSDPath(BSTR path) override { return path ? Store(map_path_, path) : E_INVALIDARG; }
    HRESULT SetArea(IGeometry* area) override { return StoreRequired(area_, area); }
    HRESULT SetLevels(ILevelList* levels) override { return StoreRequired(levels_, levels); }
    HRESULT SetMode(oxarMapCacheUpdateMode mode) override { return Store(mode_, mode); }
    HRESULT SetWorkerCount(int32_t count) override { return Store(worker_count_, count); }
    HRESULT Run(ITrackCancel* tracker) override;

    HRESULT NextCommand(IRasterCommand** command) override;

private:
    /// The commands of the level that is being built.
    struct LevelPlan {
        TileGrid grid;
        TileRange blocks;  ///< Counted in blocks, not tiles.
        int32_t commands_made = 0;
        ComPtr<IPropertySet> arguments;
    };

    HRESULT ReadTilingScheme(IMapCooker* cooker);
    HRESULT PrepareLevel(int32_t level);
    HRESULT BuildLevels(ITrackCancel* tracker);

    ComPtr<IUnknown> map_;
    ComPtr<IMapCooker> source_cooker_;
    ComPtr<IGeometry> area_;
    ComPtr<ILevelList> levels_;
    String cache_path_;
    String map_path_;
    oxarMapCacheUpdateMode mode_ = oxarMapCacheRebuildTiles;
    int32_t worker_count_ = 0;

    std::vector<TileGrid> grids_;  ///< One for each level of the scheme.
    int32_t block_size_ = 0;
    LevelPlan plan_;
};

}  // namespace oxar::carto
