/*
 * Turns the ids of a selection into runs for a stream, reads them back, and adds them to a
 * selection. The writer gathers all runs first, because the count precedes them; the reader holds
 * every run against that count. Adding expands the runs when they name few enough ids, and
 * otherwise looks up each of the table's own ids in the merged runs.
 */
#include "tables/selection_ids.h"

#include <algorithm>

#include "oxar/com/properties.h"

namespace oxar::carto {
namespace {

/// Ids are handed to the selection in batches of this many.
constexpr size_t kBatchSize = 4096;
/// Ids without rows that a selection may keep, as it does after rows were deleted since it was saved.
constexpr int64_t kIdsWithoutRows = 65536;

// Counts in 64 bits, since one run from 0 to INT32_MAX already holds 2147483648 ids. Ids in
// overlapping runs count repeatedly.
int64_t IdCount(const std::vector<IdRun>& runs) {
    int64_t count = 0;
    for (const IdRun& run : runs) count += int64_t{run.last} - run.first + 1;
    return count;
}

/// In order and without overlaps, so that one search finds the run that may hold an id.
std::vector<IdRun> Merged(std::vector<IdRun> runs) {
    std::sort(runs.begin(), runs.end(), [](const IdRun& a, const IdRun& b) { return a.first < b.first; });
    std::vector<IdRun> merged;
    for (const IdRun& run : runs) {
        // Runs that touch are joined too: {5, 8} and {9, 12} become {5, 12}. In 32 bits the sum
        // would overflow for a last of INT32_MAX.
        if (merged.empty() || int64_t{run.first} > int64_t{merged.back().last} + 1) {
            merged.push_back(run);
        } else {
            merged.back().last = std::max(merged.back().last, run.last);
        }
    }
    return merged;
}

bool Contains(const std::vector<IdRun>& merged, int32_t id) {
    // Only the run before the first one that starts after the id can hold it. With {5, 8} and {10,
    // 11}, id 9 steps back to {5, 8} and fails.
    const auto after =
        std::upper_bound(merged.begin(), merged.end(), id, [](int32_t id, const IdRun& run) { return id < run.first; });
    return after != merged.begin() && id <= std::prev(after)->last;
}

// Remembers the first failure and sends nothing after it. Callers must end with Flush, or a last
// batch that is not full is lost.
class IdBatch {
public:
    explicit IdBatch(ISelectionSet* selection) : selection_(selection) { ids_.reserve(kBatchSize); }

    bool Add(int32_t id) {
        ids_.push_back(id);
        if (ids_.size() == kBatchSize) Flush();
        return SUCCEEDED(result_);
    }
    HRESULT Flush() {
        if (SUCCEEDED(result_) && !ids_.empty())
            result_ = selection_->AddList(static_cast<int32_t>(ids_.size()), ids_.data());
        ids_.clear();
        return result_;
    }

private:
    ISelectionSet* selection_;
    std::vector<int32_t> ids_;
    HRESULT result_ = S_OK;
};

}  // namespace

void WriteSelectionIds(StreamWriter& out, ISelectionSet* selection) {
    std::vector<IdRun> runs;
    int32_t count = 0;
    const auto ids = Get(selection, &ISelectionSet::GetIds);
    // A negative id ends the list, as the sign marks the end of a run in the stream.
    for (int32_t id = 0; ids && ids->Next(&id) == S_OK && id >= 0; ++count) {
        if (runs.empty() || id - 1 != runs.back().last) runs.push_back({id, id});
        runs.back().last = id;
    }
    out.Write(count);
    for (const IdRun& run : runs) {
        out.Write(run.first);
        if (run.last != run.first) out.Write(-run.last);
    }
}

std::vector<IdRun> ReadSelectionIds(StreamReader& in) {
    std::vector<IdRun> runs;
    for (int64_t left = in.Get<int32_t>(); left > 0 && in.Ok();) {
        const auto item = in.Get<int32_t>();
        if (item >= 0) {
            runs.push_back({item, item});
            --left;
            continue;
        }
        // After 5, the item -8 adds 3 ids: 6, 7 and 8. INT32_MIN is caught first, because negating
        // it overflows.
        const int64_t added = runs.empty() || item == INT32_MIN ? 0 : int64_t{-item} - runs.back().last;
        if (added <= 0 || added > left) {
            in.Check(E_FAIL);
            break;
        }
        runs.back().last = -item;
        left -= added;
    }
    return runs;
}

HRESULT AddSelectedIds(ISelectionSet* selection, ITable* table, const std::vector<IdRun>& runs) {
    if (!selection) return E_POINTER;
    IdBatch batch(selection);
    const int64_t rows = Get(table, &ITable::GetRowCount, nullptr);
    if (IdCount(runs) <= std::max(rows, kIdsWithoutRows)) {
        for (const IdRun& run : runs) {
            // With a 32-bit id the loop could not end at INT32_MAX.
            for (int64_t id = run.first; id <= run.last; ++id) {
                if (!batch.Add(static_cast<int32_t>(id))) return batch.Flush();
            }
        }
        return batch.Flush();
    }
    const std::vector<IdRun> merged = Merged(runs);
    const auto all = Get(table, &ITable::Select, nullptr, SelectionType::Automatic, SelectionOption::All, nullptr);
    const auto ids = Get(all, &ISelectionSet::GetIds);
    for (int32_t id = 0; ids && ids->Next(&id) == S_OK;) {
        if (Contains(merged, id) && !batch.Add(id)) break;
    }
    return batch.Flush();
}

}  // namespace oxar::carto
