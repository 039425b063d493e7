/*
 * Chooses a small set of colours for an image and maps each of its colours to one of them. It
 * counts the pixels of each colour, puts all visible colours into one cluster, and keeps splitting
 * the cluster with the largest error until the palette is full or every colour is exact. Each
 * cluster then becomes one entry, shown in its commonest colour.
 */
#include "suite/output/palette.h"

#include <algorithm>
#include <array>
#include <span>

#include "suite/output/pixels.h"

namespace oxar::suite {
namespace {

constexpr size_t kMaxColors = 256;
constexpr std::array<int, 4> kChannelShifts = {0, 8, 16, 24};

struct ColorCount {
    uint32_t color;
    uint32_t count;
};

int Channel(uint32_t color, int shift) {
    return static_cast<int>((color >> shift) & 0xFF);
}

/// Colours that share one palette entry: the commonest of them.
struct Cluster {
    std::span<ColorCount> members;
    uint32_t color = 0;
    // A member that differs by 10 in a channel and covers 3 pixels adds 10 * 10 * 3 = 300 there.
    double error = 0;  // Summed over the pixels, in the channel where it is largest.
    int worst_shift = 0;

    // Needs at least one member, as the commonest is read without a check.
    explicit Cluster(std::span<ColorCount> colors) : members(colors) {
        const auto rarer = [](ColorCount a, ColorCount b) {
            // Equal counts are decided by the colour value, so the choice does not depend on the
            // order of the members.
            return std::pair(a.count, a.color) < std::pair(b.count, b.color);
        };
        color = std::max_element(members.begin(), members.end(), rarer)->color;
        for (const int shift : kChannelShifts) {
            double sum = 0;
            for (const ColorCount& member : members) {
                const double difference = Channel(member.color, shift) - Channel(color, shift);
                sum += difference * difference * member.count;
            }
            if (sum > error) {
                error = sum;
                worst_shift = shift;
            }
        }
    }

    /// Keeps the lower half of the worst channel's range and returns the upper.
    Cluster Split() {
        const auto value = [this](ColorCount member) { return Channel(member.color, worst_shift); };
        const auto [low, high] = std::minmax_element(members.begin(), members.end(),
                                                     [&](ColorCount a, ColorCount b) { return value(a) < value(b); });
        // The worst channel has at least two different values when the error is above zero, so
        // neither half is empty. For values from 10 to 50 the middle is 30: up to 30 stays, the
        // rest goes.
        const int middle = (value(*low) + value(*high)) / 2;
        const auto cut =
            std::partition(members.begin(), members.end(), [&](ColorCount c) { return value(c) <= middle; });
        // Must be built before this cluster is replaced, which also replaces the members it is cut
        // from.
        const Cluster upper({cut, members.end()});
        *this = Cluster({members.begin(), cut});
        return upper;
    }
};

std::unordered_map<uint32_t, uint32_t> CountColors(const ImagePixels& image) {
    std::unordered_map<uint32_t, uint32_t> counts;
    for (int32_t y = 0; y < image.height; ++y) {
        const auto row = Row(image, y);
        // Maps consist of long runs, so a run is looked up and not a pixel.
        for (auto run = row.begin(); run != row.end();) {
            const auto end = std::find_if(run, row.end(), [first = *run](uint32_t pixel) { return pixel != first; });
            counts[Straighten(*run, image.alpha)] += static_cast<uint32_t>(end - run);
            run = end;
        }
    }
    return counts;
}

}  // namespace

// The map holds pixel counts at first; the constructor then overwrites each with the number of a
// palette entry.
Palette::Palette(const ImagePixels& image) : entries_(CountColors(image)) {
    std::vector<ColorCount> visible;
    for (auto& [color, entry] : entries_) {
        if (Alpha(color) == 0) {
            colors_.push_back(color);
            // Invisible colours use entry 0 and join no cluster, so they are never merged with a
            // visible one.
            entry = 0;
        } else {
            visible.push_back({color, entry});
        }
    }
    if (visible.empty()) return;

    std::vector<Cluster> clusters{Cluster(visible)};
    while (colors_.size() + clusters.size() < kMaxColors) {
        Cluster& worst = *std::max_element(clusters.begin(), clusters.end(),
                                           [](const Cluster& a, const Cluster& b) { return a.error < b.error; });
        // No error anywhere means that each cluster holds a single colour, so a further split is
        // neither possible nor needed.
        if (worst.error == 0) break;
        clusters.push_back(worst.Split());
    }
    for (const Cluster& cluster : clusters) {
        for (const ColorCount& member : cluster.members) entries_[member.color] = static_cast<uint32_t>(colors_.size());
        colors_.push_back(cluster.color);
    }
}

}  // namespace oxar::suite
