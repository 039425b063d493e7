#pragma once

#include <algorithm>
#include <array>

#include "oxar/suite/draw_phases.h"

namespace oxar::carto {

/// Whether `pending` is drawn after `computed`. False unless both are single phases; `None` comes before all.
constexpr bool DrawPhaseSupersedes(ViewPhase pending, ViewPhase computed) {
    constexpr std::array kOrder = {ViewPhase::None,      ViewPhase::Background,   ViewPhase::Geography,
                                   ViewPhase::Graphics,  ViewPhase::GeoSelection, ViewPhase::GraphicSelection,
                                   ViewPhase::Foreground};
    const auto later = std::find(kOrder.begin(), kOrder.end(), pending);
    return later != kOrder.end() && std::find(kOrder.begin(), later, computed) != later;
}

}  // namespace oxar::carto
