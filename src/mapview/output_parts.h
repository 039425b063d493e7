/// The arithmetic of an output that is drawn partly as pixels, in memory bands.
#pragma once

#include "oxar/com/types.h"
#include "oxar/suite/draw_phases.h"

namespace oxar::carto {

/// Top-level layers in drawing order: from the index `bottom` up to the smaller index `top`.
struct LayerRange {
    int32_t bottom = -1;
    int32_t top = 0;

    /// The one layer if it is in the range, else no layer.
    LayerRange Only(int32_t index) const {
        return index <= bottom && index >= top ? LayerRange{index, index} : LayerRange{};
    }

    bool operator==(const LayerRange&) const = default;
};

/// The last view phase, and within the geography the topmost layer, that an output must draw as pixels.
struct RasterBoundary {
    ViewPhase phase = ViewPhase::None;
    int32_t layer = 0;

    bool operator==(const RasterBoundary&) const = default;
};

enum class OutputPart {
    Whole,
    Image,   ///< Up to the raster boundary; drawn into bands.
    Direct,  ///< The rest; drawn onto the device over the bands.
};

/// The boundary that satisfies both the layers and the host.
RasterBoundary MergeBoundaries(RasterBoundary computed, RasterBoundary preset);

bool PartDrawsPhase(OutputPart part, ViewPhase phase, RasterBoundary boundary);

/// The layers whose geography a part draws, if it draws that phase at all.
LayerRange LayersOfPart(OutputPart part, RasterBoundary boundary, int32_t layer_count);

/// Cuts a device frame into horizontal bands. A band has one row more than it advances by, so that no seam shows.
class BandLayout {
public:
    /// A band pixel covers `reduction` device pixels each way; a band's rows take at most `kilobytes`.
    BandLayout(const RECT& frame, int32_t reduction, int32_t kilobytes);

    /// 0 for an empty frame.
    int32_t Count() const { return count_; }
    int32_t Reduction() const { return reduction_; }

    // In band pixels:
    SIZE BitmapSize() const { return {width_, rows_ + 1}; }
    RECT ReducedFrame() const;
    RECT PlaceInReducedFrame(int32_t band) const;
    /// How many rows of the bitmap reach into the frame: fewer for a last band that reaches below it. With a
    /// reduction, the last of them may still stick out by part of a row, and so may the last column.
    int32_t RowsToCopy(int32_t band) const;

    // In device pixels:
    RECT Frame() const { return frame_; }
    /// What a band's whole bitmap covers.
    RECT DeviceRect(int32_t band) const;

private:
    RECT frame_;
    int32_t reduction_;
    int32_t width_ = 0;
    int32_t rows_ = 0;
    int32_t count_ = 0;
};

}  // namespace oxar::carto
