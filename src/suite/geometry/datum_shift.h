/// Shifts between datums, and lists of them.
#pragma once

#include <mutex>
#include <vector>

#include "suite/geometry/coordinate_system.h"
#include "suite/geometry/proj_objects.h"

namespace oxar::suite {

struct DatumShift {
    /// Geographic systems.
    SystemPtr from, to;
    /// The EPSG code of the operation; with 0, PROJ takes the best that it has for each place.
    int32_t code = 0;

    /// Whether it leads from either datum to the other.
    bool Links(const DatumDescription& a, const DatumDescription& b) const;
    /// The calling thread's operation, longitude first; null when there is none.
    ProjPtr Operation() const;
};

std::optional<DatumShift> ShiftFromCode(int32_t code);

/// The process-wide list's shift, else PROJ's own choice. None when the datums are the same, or so close that the
/// usual shift between them is zero.
std::optional<DatumShift> PreferredShift(const SystemPtr& from, const SystemPtr& to);

/// At most one shift for each pair of datums. Any thread may use it.
class ShiftList {
public:
    struct Entry {
        TransformDirection direction;
        DatumShift shift;
    };

    /// The list that projection consults.
    static const std::shared_ptr<ShiftList>& ProcessWide();

    void Add(const Entry& entry);
    void Clear();
    size_t Count() const;
    std::optional<Entry> At(size_t index) const;
    std::optional<DatumShift> Find(const DatumDescription& a, const DatumDescription& b) const;

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace oxar::suite
