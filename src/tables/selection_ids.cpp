#include "tables/selection_ids.h"

#include "oxar/com/properties.h"

namespace oxar::carto {

void WriteSelectionIds(StreamWriter& out, ISelectionSet* selection) {
    std::vector<IdRun> runs;
    int32_t count = 0;
    const auto ids = Get(selection, &ISelectionSet::GetIds);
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

std::vector<int32_t> ExpandRuns(const std::vector<IdRun>& runs) {
    std::vector<int32_t> ids;
    for (const IdRun& run : runs) {
        for (int64_t id = run.first; id <= run.last; ++id) ids.push_back(static_cast<int32_t>(id));
    }
    return ids;
}

}  // namespace oxar::carto
