/*
 * Builds and searches a file of boxes that is sorted along a space-filling curve. The builder
 * collects entries in memory between `Create` and `Finish`, and only `Finish` sorts and writes
 * them. The reader loads them all and computes the bounds of the bins itself, so the file holds
 * nothing but entries. A search descends from the single topmost bin and hands the records it
 * gathers to a `RecNumSet`, which sorts them.
 */
#include "platform/strata/bin_index.h"

#include <algorithm>

#include "platform/kernos/files.h"

namespace oxar {
namespace {

constexpr size_t kBinSize = 16;
// With 2^16 cells a side, the curve's positions just fill 32 bits.
constexpr uint32_t kCurveSide = 1 << 16;

uint32_t CellOf(double coordinate, double low, double high) {
    const double share = (coordinate - low) / (high - low);
    // Points outside the extent go to the nearest edge cell. An extent without width can make the
    // share NaN, which fails the comparison and gives cell 0.
    return share > 0 ? static_cast<uint32_t>(std::min(share, 1.0) * (kCurveSide - 1)) : 0;
}

/// How far along a Hilbert curve through the extent the point lies.
uint32_t CurvePosition(WKSPoint point, const WKSEnvelope& extent) {
    uint32_t x = CellOf(point.X, extent.XMin, extent.XMax);
    uint32_t y = CellOf(point.Y, extent.YMin, extent.YMax);
    uint32_t position = 0;
    for (uint32_t half = kCurveSide / 2; half > 0; half /= 2) {
        const bool right = (x & half) != 0;
        const bool upper = (y & half) != 0;
        // Each round adds one base-4 digit for the quadrant: lower left 0, upper left 1, upper
        // right 2, lower right 3.
        position = position * 4 + (right ? 3U - upper : upper);
        if (upper) continue;
        if (right) {
            // Inverting also changes the bits already used, but later rounds test only lower ones.
            x = ~x;
            y = ~y;
        }
        // Both lower quadrants run along the curve with their axes exchanged, which joins their
        // ends to the neighbouring quadrants.
        std::swap(x, y);
    }
    return position;
}

template <class Item, class BoxOf>
std::vector<WKSEnvelope> BinsOver(const std::vector<Item>& items, BoxOf box_of) {
    // Rounds up, so 17 items make two bins, the second with one item.
    std::vector<WKSEnvelope> bins((items.size() + kBinSize - 1) / kBinSize, WKSEnvelope::Empty());
    for (size_t i = 0; i < items.size(); ++i) bins[i / kBinSize].Union(box_of(items[i]));
    return bins;
}

}  // namespace

RecNumSet::RecNumSet(int64_t expected_size) {
    // Reserves room for 16 numbers at most, so a negative or huge estimate does no harm.
    numbers_.reserve(static_cast<size_t>(std::clamp<int64_t>(expected_size, 0, kBinSize)));
}

void RecNumSet::Assign(std::vector<int64_t> numbers) {
    std::sort(numbers.begin(), numbers.end());
    numbers_.clear();
    std::unique_copy(numbers.begin(), numbers.end(), std::back_inserter(numbers_));
    PositionAtBeginning();
}

bool BinIndexBuilder::Create(const String& path, int32_t count, const WKSEnvelope& extent) {
    path_ = path;
    extent_ = extent;
    entries_.clear();
    entries_.reserve(static_cast<size_t>(std::max(count, 0)));
    // Empties the file or creates it, which shows early whether it can be written; `Finish` opens
    // only an existing file.
    return File(path_).Open(GENERIC_WRITE, 0, CREATE_ALWAYS);
}

bool BinIndexBuilder::AddFeature(int64_t record, const WKSEnvelope& box) {
    if (!box.IsEmpty()) entries_.push_back({box, record});
    return !box.IsEmpty();
}

bool BinIndexBuilder::Finish() {
    std::vector<std::pair<uint32_t, size_t>> order;
    for (size_t i = 0; i < entries_.size(); ++i)
        order.emplace_back(CurvePosition(entries_[i].box.Center(), extent_), i);
    // Equal positions fall back on the order of adding, so the same input gives the same file.
    std::sort(order.begin(), order.end());
    std::vector<BinIndexEntry> sorted;
    for (const auto& place : order) sorted.push_back(entries_[place.second]);

    File file(path_);
    return file.Open(GENERIC_WRITE, 0, OPEN_EXISTING) &&
           file.Write(sorted.data(), sorted.size() * sizeof(BinIndexEntry));
}

BinIndex::BinIndex(const String& path) {
    File file(path);
    // A size that is no whole number of entries leaves the index closed.
    if (!file.Open(GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING) || file.GetSize() % sizeof(BinIndexEntry) != 0) return;
    entries_.resize(file.GetSize() / sizeof(BinIndexEntry));
    open_ = file.Read(entries_.data(), entries_.size() * sizeof(BinIndexEntry));
    if (!open_ || entries_.empty()) return;

    levels_.push_back(BinsOver(entries_, [](const BinIndexEntry& entry) { return entry.box; }));
    // 300 entries give levels of 19, 2 and 1 bins.
    while (levels_.back().size() > 1) {
        levels_.push_back(BinsOver(levels_.back(), [](const WKSEnvelope& bin) { return bin; }));
    }
}

void BinIndex::Search(const WKSEnvelope& area, RecNumSet& found) const {
    std::vector<int64_t> records;
    if (!levels_.empty()) SearchBin(levels_.size() - 1, 0, area, records);
    found.Assign(std::move(records));
}

void BinIndex::SearchBin(size_t level, size_t bin, const WKSEnvelope& area, std::vector<int64_t>& found) const {
    if (!levels_[level][bin].Intersects(area)) return;
    // The last bin may be short: of 300 entries, bin 18 holds 288 to 299.
    const size_t end = std::min((bin + 1) * kBinSize, level == 0 ? entries_.size() : levels_[level - 1].size());
    for (size_t member = bin * kBinSize; member < end; ++member) {
        if (level > 0) {
            SearchBin(level - 1, member, area, found);
        } else if (entries_[member].box.Intersects(area)) {
            found.push_back(entries_[member].record);
        }
    }
}

bool BinIndex::DeleteIndex(const String& path) {
    return DeleteFileW(path.c_str());
}

}  // namespace oxar
