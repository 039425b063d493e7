#pragma once

#include <cstdint>

namespace oxar {

/// The phases in which a view draws, bottom to top; a set of bits.
enum class ViewPhase : int32_t {
    None = 0,
    Background = 1,
    Geography = 2,
    GeoSelection = 4,
    Graphics = 8,  ///< Annotation, graphics and labels.
    GraphicSelection = 16,
    Foreground = 32,
    BeforeDrawing = 64,  ///< Only in the notice sent before a draw starts.
    All = 255,
    RefreshAll = 0xFFFF,  ///< How a refresh says "all".
};

/// What a layer is asked to draw; a set of bits.
enum class LayerPhase : int32_t {
    None = 0,
    Geography = 1,
    Annotation = 2,
    Selection = 4,
};

constexpr ViewPhase operator|(ViewPhase a, ViewPhase b) {
    return static_cast<ViewPhase>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

constexpr LayerPhase operator|(LayerPhase a, LayerPhase b) {
    return static_cast<LayerPhase>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

/// Whether `phases` holds any of `wanted`.
constexpr bool HasPhase(ViewPhase phases, ViewPhase wanted) {
    return (static_cast<int32_t>(phases) & static_cast<int32_t>(wanted)) != 0;
}

constexpr bool HasPhase(LayerPhase phases, LayerPhase wanted) {
    return (static_cast<int32_t>(phases) & static_cast<int32_t>(wanted)) != 0;
}

}  // namespace oxar
