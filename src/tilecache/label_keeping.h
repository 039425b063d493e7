/// Labels placed once for all the render blocks of a level.
#pragma once

#include "oxar/carto/map.h"
#include "oxar/carto/map_contents.h"
#include "oxar/suite/labeling.h"

namespace oxar::carto {

/// Has the map's label engine keep the labels that it places while the scope lasts, when it can, so that each render
/// block paints those of one placement over the whole level; its former choice comes back at the end. The map's data
/// must not change meanwhile.
class [[nodiscard]] LabelKeepingScope {
public:
    explicit LabelKeepingScope(IMap* map) {
        const auto engine = Get(As<IMapOverposter>(map), &IMapOverposter::GetLabelEngine);
        engine_ = As<ILabelPlacementKeeping>(engine);
        if (!engine_) return;
        former_ = Get(engine_, &ILabelPlacementKeeping::GetKeepPlacements);
        engine_->SetKeepPlacements(VARIANT_TRUE);
    }
    LabelKeepingScope(const LabelKeepingScope&) = delete;
    LabelKeepingScope& operator=(const LabelKeepingScope&) = delete;
    ~LabelKeepingScope() {
        if (engine_ && !former_) engine_->SetKeepPlacements(VARIANT_FALSE);
    }

private:
    ComPtr<ILabelPlacementKeeping> engine_;
    VARIANT_BOOL former_ = VARIANT_FALSE;
};

}  // namespace oxar::carto
