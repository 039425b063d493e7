/// Progress on the terminal, and the tracker that a stop asked by a signal cancels.
#pragma once

#include <atomic>
#include <memory>

#include "oxar/com/com_ptr.h"
#include "oxar/suite/cancel.h"

namespace oxar::host {

/// What cache builds tell, block by block, of their tiles.
struct TileCounts {
    std::atomic<int64_t> visited = 0;
    std::atomic<int64_t> drawn = 0;
    std::atomic<int64_t> redrawn = 0;  ///< Those that were damaged.
    std::atomic<int64_t> removed = 0;  ///< Damaged ones that lay where the build drew nothing.
};

/// A tracker that says stop once a signal asks to and, when standard error is a terminal, keeps one line of progress on
/// it, which goes away with the tracker. Any thread may call it. Builds that report to it add up their tiles in
/// `tiles`; it then shows nothing itself, since a build keeps its own line (BuildProgressLine).
ComPtr<ITrackCancel> MakeTracker(std::shared_ptr<TileCounts> tiles = nullptr);

}  // namespace oxar::host
