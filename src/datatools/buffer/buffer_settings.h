/// Everything that a caller tells the buffer tool.
#pragma once

#include "oxar/carto/buffer_tool.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/graphics.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/spatial_reference.h"
#include "platform/kernos/string.h"

namespace oxar::carto {

enum class BufferMode { Distance, Field, Rings };

struct BufferDistances {
    BufferMode mode = BufferMode::Distance;
    double distance = 0;
    String field = {};
    size_t ring_count = 1;
    double ring_distance = 0;
};

/// How many ring distances from its shape the ring at a place lies. Place 0 holds the largest polygon.
inline size_t RingNumber(const BufferDistances& distances, size_t place) {
    return distances.ring_distance < 0 ? place + 1 : distances.ring_count - place;
}

/// A cursor, or a graphics container and perhaps the elements selected in it.
struct BufferInput {
    ComPtr<IFeatureCursor> cursor = {};
    ComPtr<IGraphicsContainer> graphics = {};
    ComPtr<IEnumElement> selected_elements = {};
};

struct BufferReferences {
    ComPtr<ISpatialReference> input, processing, output, domain;
    BufferProjection projection = BufferProjection::None;
    int32_t projection_parameter = 0;
    oxarUnits map_units = oxarMeters;
    oxarUnits distance_units = oxarMeters;
};

struct BufferSettings {
    BufferInput input;
    BufferDistances distances;
    BufferReferences references;
    BufferSide side = BufferSide::Both;
    bool dissolve = false;
    bool densify = false;
    bool clip_rings = false;
    bool apply_side_to_rings = false;
    bool always_simplify = false;
    int32_t source_feature_count = 0;
    ComPtr<ITrackCancel> tracker;
    ComPtr<IProgressor> progressor;
};

}  // namespace oxar::carto
