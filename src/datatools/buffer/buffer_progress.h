#pragma once

#include <atomic>
#include <stop_token>

#include "oxar/suite/cancel.h"
#include "resources/texts.h"

namespace oxar::carto {

/// The buffer tool's progress: a text for each step, with a counter in it while the step goes through its items.
class BufferProgress {
public:
    /// Both may be null.
    BufferProgress(ITrackCancel* tracker, IProgressor* progressor) : tracker_(tracker), progressor_(progressor) {}
    /// For work on another thread: shows nothing, counts each item in `items` as well, and says stop once `stop` asks.
    BufferProgress(std::stop_token stop, std::atomic<size_t>& items) : stop_(std::move(stop)), items_(&items) {}

    /// Shows a new step at once.
    void BeginStep(String text);
    /// Names a new step, which shows with its first item.
    void NameStep(String text);
    /// Counts one more of the step's `count` items; E_ABORT when the tracker says stop.
    HRESULT NextItem(size_t count);
    size_t ItemsCounted() const { return item_; }

    void ClearCancelled() const;
    /// Moves the tracker on by items that needed no work.
    void AdvanceBufferProgress(size_t items) const;
    /// Declares what has been done to be all there is.
    void CompleteBufferProgress() const;

private:
    void ShowBufferStep(size_t count) const;

    ComPtr<ITrackCancel> tracker_;
    ComPtr<IProgressor> progressor_;
    std::stop_token stop_;
    std::atomic<size_t>* items_ = nullptr;
    String step_text_;
    size_t item_ = 0;
};

}  // namespace oxar::carto
