/// The stream form of a selection: the count of ids, then the ids, where a negative item -L stands for all those after
/// the previous one up to L. So 5, 6, 7, 8, 10, 11, 20 is stored as 7; 5, -8, 10, -11, 20.
#pragma once

#include <vector>

#include "oxar/suite/geodatabase.h"
#include "platform/kernos/streams.h"

namespace oxar::carto {

struct IdRun {
    int32_t first;
    int32_t last;
};

/// Null is written as the empty selection.
void WriteSelectionIds(StreamWriter& out, ISelectionSet* selection);

/// Fails the reader with E_FAIL for a run that does not ascend, or that passes the count.
std::vector<IdRun> ReadSelectionIds(StreamReader& in);

/// Adds the ids of the runs to a selection of `table`, a bounded batch at a time. The count comes from a file, and a
/// few bytes of runs can name thousands of millions of ids; so when the runs name more ids than the table has rows
/// (and more than a stale selection of an edited table would), they are laid over the table's own ids instead.
HRESULT AddSelectedIds(ISelectionSet* selection, ITable* table, const std::vector<IdRun>& runs);

}  // namespace oxar::carto
