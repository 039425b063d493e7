/// A spatial index of numbered boxes in a file.
///
/// The file holds the entries in the order of a Hilbert curve, so any run of them lies close together. Runs form
/// bins, and runs of bins larger bins; a search looks only into those that it meets.
#pragma once

#include <vector>

#include "oxar/suite/coordinates.h"
#include "platform/kernos/string.h"

namespace oxar {

/// Record numbers, handed out in ascending order.
class RecNumSet {
public:
    /// The set holds any numbers; `expected_size` only says how many there can be.
    explicit RecNumSet(int64_t expected_size);

    /// Replaces the contents, and goes to the beginning.
    void Assign(std::vector<int64_t> numbers);
    size_t GetCount() const { return numbers_.size(); }
    void PositionAtBeginning() { position_ = 0; }
    int64_t GetNext() { return numbers_.at(position_++); }

private:
    std::vector<int64_t> numbers_;
    size_t position_ = 0;
};

struct BinIndexEntry {
    WKSEnvelope box;
    int64_t record;
};

class BinIndexBuilder {
public:
    /// Entries may lie outside `extent`, which only makes them slower to find. False when the file cannot be written.
    bool Create(const String& path, int32_t count, const WKSEnvelope& extent);
    /// False for an empty box, which no search could find.
    bool AddFeature(int64_t record, const WKSEnvelope& box);
    bool Finish();

private:
    String path_;
    WKSEnvelope extent_;
    std::vector<BinIndexEntry> entries_;
};

class BinIndex {
public:
    /// Reads the whole file and lets go of it.
    explicit BinIndex(const String& path);

    bool IsOpen() const { return open_; }
    /// Fills `found` with the entries whose boxes meet `area`.
    void Search(const WKSEnvelope& area, RecNumSet& found) const;

    static bool DeleteIndex(const String& path);

private:
    void SearchBin(size_t level, size_t bin, const WKSEnvelope& area, std::vector<int64_t>& found) const;

    bool open_ = false;
    std::vector<BinIndexEntry> entries_;
    /// The bounds of the bins, from the smallest up to the one that holds everything.
    std::vector<std::vector<WKSEnvelope>> levels_;
};

}  // namespace oxar
