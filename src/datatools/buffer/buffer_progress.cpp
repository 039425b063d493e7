/*
 * Reports the buffer tool's steps to a progressor and asks a tracker or a stop token whether to go
 * on. Starting or naming a step resets the item counter, and each further item raises it,
 * refreshes the message and checks for a stop.
 */
#include "datatools/buffer/buffer_progress.h"

#include "oxar/com/properties.h"
#include "platform/os/windows.h"

namespace oxar::carto {
namespace {

void DispatchOnePaintMessage() {
    MSG message{};
    // The filter lets the window repaint during a long run while posted clicks and keys stay in
    // the queue.
    if (PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&message);
}

}  // namespace

void BufferProgress::BeginStep(String text) {
    NameStep(std::move(text));
    ShowBufferStep(0);
}

void BufferProgress::NameStep(String text) {
    step_text_ = std::move(text);
    item_ = 0;
}

HRESULT BufferProgress::NextItem(size_t count) {
    ++item_;
    if (items_) ++*items_;
    // Asked before the tracker, because a worker's progress has a token but no tracker. The item
    // is already counted when the answer is E_ABORT.
    if (stop_.stop_requested()) return E_ABORT;
    if (!tracker_) return S_OK;
    ShowBufferStep(count);
    return IsCancelled(tracker_) ? E_ABORT : S_OK;
}

void BufferProgress::ClearCancelled() const {
    if (tracker_) tracker_->ClearCancelled();
}

void BufferProgress::AdvanceBufferProgress(size_t items) const {
    if (!tracker_ || items == 0) return;
    VARIANT_BOOL go_on = VARIANT_TRUE;
    for (size_t i = 0; i < items; ++i) tracker_->CheckContinue(&go_on);
    DispatchOnePaintMessage();
}

void BufferProgress::CompleteBufferProgress() const {
    const auto steps = Get(tracker_, &ITrackCancel::GetProgressor).As<IStepProgressor>();
    if (!steps) return;
    // Makes the current position the end: at 340 of 500 the bar becomes 340 of 340.
    steps->SetExpectedCount(Get(steps, &IStepProgressor::GetPosition));
    DispatchOnePaintMessage();
}

void BufferProgress::ShowBufferStep(size_t count) const {
    if (!progressor_) return;
    const String counter = item_ == 0 ? String(u" ...") : String::Format(u" (%d/%d) ...", item_, count);
    progressor_->SetMessage(BString(step_text_ + counter));
}

}  // namespace oxar::carto
