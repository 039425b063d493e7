#pragma once

#include "oxar/suite/geodatabase.h"

namespace oxar::suite {

enum class OverlayKind { Clip, Intersect, Union };

/// The features of one side of an overlay.
struct OverlaySide {
    IFeatureClass* features;
    ISelectionSet* selection;
    IQueryFilter* filter;
};

/// The arguments of a method of `IOverlayEngine`.
struct OverlayRequest {
    OverlayKind kind;
    OverlaySide input;
    OverlaySide overlay;
    IFeatureClass* output;
    int32_t steps;
    ITrackCancel* tracker;
    double tolerance;
    const int32_t* field_map;
    int32_t field_map_count;
};

/// Holds the overlay in a spatial tree and streams the input past it. The pieces come in the order of the input,
/// and for one input feature in the order of the overlay; what a union leaves of the overlay comes last.
HRESULT RunOverlay(const OverlayRequest& request) noexcept;

}  // namespace oxar::suite
