/// Finding data that has moved, by trying where a hint says other data lies.
#pragma once

#include <vector>

#include "oxar/com/automation.h"
#include "oxar/suite/names.h"

namespace oxar::carto {

/// The paths that repairs have replaced. They are put back in the end, unless the new ones are to be kept.
class ReplacedPaths {
public:
    ReplacedPaths() = default;
    ReplacedPaths(const ReplacedPaths&) = delete;
    ReplacedPaths& operator=(const ReplacedPaths&) = delete;
    ~ReplacedPaths();

    void Remember(IDatasetName* name);
    void KeepNewPaths() { former_.clear(); }

private:
    struct Entry {
        ComPtr<IDatasetName> name;
        BString path;
    };

    std::vector<Entry> former_;
};

/// Opens a name, if need be after moving it, or each table of its join, to the hint's drive or else to the hint's
/// whole path. Null when that does not help.
ComPtr<IUnknown> RepairDataSourceName(IName* name, IName* hint, ReplacedPaths& replaced);

}  // namespace oxar::carto
