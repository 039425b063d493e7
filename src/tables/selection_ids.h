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

std::vector<int32_t> ExpandRuns(const std::vector<IdRun>& runs);

}  // namespace oxar::carto
