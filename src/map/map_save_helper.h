#pragma once

#include <map>
#include <vector>

#include "oxar/carto/map.h"
#include "oxar/carto/map_admin.h"
#include "oxar/com/com_ptr.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/layers.h"

namespace oxar::carto {

/// The oldest documents know symbol levels only as one sequence for the whole map, not layer by layer. This gives
/// the map that form while it is being saved, and puts everything back at the end of its scope.
class MapSaveHelper {
public:
    explicit MapSaveHelper(IMap* map) : map_(map), state_(As<IMapState>(map)) {}
    MapSaveHelper(const MapSaveHelper&) = delete;
    MapSaveHelper& operator=(const MapSaveHelper&) = delete;
    ~MapSaveHelper() { Restore(); }

    /// Does nothing when the map's levels are one sequence already.
    void Apply();

private:
    struct Entry {
        ComPtr<ILayer> layer;
        bool used_levels = false;
        std::multimap<int32_t, ComPtr<IDrawingLevel>> symbols;  ///< By the level that each had.

        void Fill(ILayer* part);
        void AddSymbol(IUnknown* symbol);
        void Number(int32_t& next_level) const;
    };

    void Record(ILayer* layer);
    void SwitchOff(ISymbolLevelSwitch* levels);
    void Restore();

    ComPtr<IMap> map_;
    ComPtr<IMapState> state_;
    std::vector<Entry> entries_;
    std::vector<ComPtr<ISymbolLevelSwitch>> switched_off_;
    VARIANT_BOOL shared_cache_ = VARIANT_FALSE;
    bool applied_ = false;
};

}  // namespace oxar::carto
