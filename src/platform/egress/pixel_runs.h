/// Turning rows of pixels into samples, one look-up for each run of equal pixels. The writers of tiles and of pictures
/// both go through here.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace oxar {

/// The pixel met last along the rows, and what it became.
template <class Sample>
struct PixelRun {
    uint32_t pixel = 0;
    Sample sample{};
};

namespace pixel_runs {

inline constexpr size_t kGroup = 8;

/// Whether a group of pixels all equal `pixel`, tested without a branch, which the compiler does at once.
inline bool Repeats(const uint32_t* pixels, uint32_t pixel) {
    uint32_t differs = 0;
    for (size_t at = 0; at < kGroup; ++at) differs |= pixels[at] ^ pixel;
    return differs == 0;
}

template <class Sample, class Turn>
bool TurnEach(const uint32_t* pixels, size_t count, Sample* samples, PixelRun<Sample>& run, const Turn& turn) {
    for (size_t at = 0; at < count; ++at) {
        if (pixels[at] != run.pixel) {
            run.pixel = pixels[at];
            const std::optional<Sample> sample = turn(run.pixel);
            if (!sample) return false;
            run.sample = *sample;
        }
        samples[at] = run.sample;
    }
    return true;
}

}  // namespace pixel_runs

/// Writes the samples of `count` pixels, going on from `run`. `turn` gives the sample of a pixel, or nothing to stop,
/// and is asked only where a pixel differs from the one before. False, with the rest left unwritten, when it stopped.
/// Most groups of pixels only repeat the one before, which is seen at once.
template <class Sample, class Turn>
bool TurnPixels(const uint32_t* pixels, size_t count, Sample* samples, PixelRun<Sample>& run, const Turn& turn) {
    size_t x = 0;
    for (; x + pixel_runs::kGroup <= count; x += pixel_runs::kGroup) {
        if (pixel_runs::Repeats(pixels + x, run.pixel)) {
            std::fill_n(samples + x, pixel_runs::kGroup, run.sample);
        } else if (!pixel_runs::TurnEach(pixels + x, pixel_runs::kGroup, samples + x, run, turn)) {
            return false;
        }
    }
    return pixel_runs::TurnEach(pixels + x, count - x, samples + x, run, turn);
}

}  // namespace oxar
