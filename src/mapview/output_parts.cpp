/*
 * Decides what an output draws as pixels and what directly, and computes the bands for the pixel
 * part. PartDrawsPhase assigns whole phases to a part, and LayersOfPart divides the layers when
 * the boundary lies within the geography. BandLayout fixes the band size once, in its constructor,
 * and its other methods derive rectangles from that. Sums are made in 64 bits or in double and
 * saturated at the end, so that extreme frames do not overflow.
 */
#include "mapview/output_parts.h"

#include <algorithm>
#include <cmath>

#include "map/phase_order.h"

namespace oxar::carto {

namespace {

constexpr int64_t kBytesPerKilobyte = 1024;
constexpr int64_t kBytesPerBandPixel = 4;
constexpr int64_t kMinBandRows = 3;

/// Only a boundary within the geography has layers on both of its sides.
bool SplitsGeography(RasterBoundary boundary) {
    return boundary.phase == ViewPhase::Geography;
}

// Needs a value of at least 1: 8 by 4 gives 7 / 4 + 1 = 2, and 9 by 4 gives 3.
int64_t DivideRoundingUp(int64_t value, int64_t divisor) {
    return (value - 1) / divisor + 1;
}

LONG Saturate(int64_t value) {
    return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

RasterBoundary MergeBoundaries(RasterBoundary computed, RasterBoundary preset) {
    if (DrawPhaseSupersedes(preset.phase, computed.phase)) return preset;
    if (preset.phase == computed.phase) computed.layer = std::max(computed.layer, preset.layer);
    return computed;
}

bool PartDrawsPhase(OutputPart part, ViewPhase phase, RasterBoundary boundary) {
    if (part == OutputPart::Whole || (phase == ViewPhase::Geography && SplitsGeography(boundary))) return true;
    return DrawPhaseSupersedes(phase, boundary.phase) == (part == OutputPart::Direct);
}

LayerRange LayersOfPart(OutputPart part, RasterBoundary boundary, int32_t layer_count) {
    const LayerRange all{layer_count - 1, 0};
    if (part == OutputPart::Whole || !SplitsGeography(boundary)) return all;
    // With 5 layers and the boundary at 2, the image part gets 4 to 2 and the direct part 1 to 0.
    // A boundary of 0 leaves the direct part the empty range from -1 to 0.
    const int32_t split = std::clamp(boundary.layer, 0, layer_count);
    return part == OutputPart::Image ? LayerRange{all.bottom, split} : LayerRange{split - 1, all.top};
}

BandLayout::BandLayout(const RECT& frame, int32_t reduction, int32_t kilobytes)
    : frame_(frame), reduction_(std::max(reduction, 1)) {
    const int64_t width = int64_t{frame.right} - frame.left;
    const int64_t height = int64_t{frame.bottom} - frame.top;
    if (width <= 0 || height <= 0) return;

    width_ = Saturate(DivideRoundingUp(width, reduction_));
    // For a frame of 1000 by 1000, no reduction and 400 kilobytes, this is 409600 / 1000 / 4 = 102
    // rows, which makes 10 bands. The lower limit of three rows wins over a smaller memory
    // allowance.
    const int64_t rows_allowed = kilobytes * kBytesPerKilobyte / width_ / kBytesPerBandPixel;
    const int64_t rows_needed = std::min<int64_t>(DivideRoundingUp(height, reduction_), INT32_MAX - 1);
    rows_ = Saturate(std::max(kMinBandRows, std::min(rows_allowed, rows_needed)));
    count_ = Saturate(DivideRoundingUp(height, int64_t{rows_} * reduction_));
}

RECT BandLayout::ReducedFrame() const {
    const auto reduce = [this](double from, double to) { return Saturate(std::llround((to - from) / reduction_)); };
    return {0, 0, reduce(frame_.left, frame_.right), reduce(frame_.top, frame_.bottom)};
}

RECT BandLayout::PlaceInReducedFrame(int32_t band) const {
    const int64_t top = int64_t{band} * rows_;
    return {0, Saturate(top), ReducedFrame().right, Saturate(top + rows_)};
}

int32_t BandLayout::RowsToCopy(int32_t band) const {
    const int64_t top = frame_.top + int64_t{band} * rows_ * reduction_;
    // In that example band 9 starts at row 918 and has 82 rows left, while band 0 is limited to
    // the bitmap's 103.
    const int64_t rows_in_frame = DivideRoundingUp(frame_.bottom - top, reduction_);
    return Saturate(std::clamp<int64_t>(rows_in_frame, 0, BitmapSize().cy));
}

RECT BandLayout::DeviceRect(int32_t band) const {
    const int64_t top = frame_.top + int64_t{band} * rows_ * reduction_;
    const SIZE size = BitmapSize();
    return {frame_.left, Saturate(top), Saturate(frame_.left + int64_t{size.cx} * reduction_),
            Saturate(top + int64_t{size.cy} * reduction_)};
}

}  // namespace oxar::carto
