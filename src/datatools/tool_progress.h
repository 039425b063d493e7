/// How the data tools report progress and learn that they are to stop.
#pragma once

#include <optional>

#include "oxar/com/properties.h"
#include "oxar/suite/cancel.h"
#include "resources/texts.h"

namespace oxar::carto {

/// The caller's tracker with its progressor. Either may be missing; what needs it is then left out.
class ToolProgress {
public:
    explicit ToolProgress(ITrackCancel* tracker = nullptr)
        : tracker_(tracker),
          progressor_(Get(tracker, &ITrackCancel::GetProgressor)),
          steps_(progressor_.As<IStepProgressor>()) {}

    ITrackCancel* Tracker() const { return tracker_; }
    bool HasSteps() const { return steps_ != nullptr; }

    void ShowMessage(std::u16string_view text) const {
        if (progressor_) progressor_->SetMessage(BString(text));
    }
    void ShowMessage(TextId text) const { ShowMessage(LoadText(text)); }

    /// No value says that the count is not known.
    void ExpectCount(std::optional<int32_t> count) const {
        if (steps_) count ? steps_->SetExpectedCount(*count) : steps_->DeclareCountUnknown();
    }

    void SetPosition(int32_t position) const {
        if (steps_) steps_->SetPosition(position);
    }

    /// E_ABORT when the tracker says stop.
    HRESULT CheckContinue() const { return IsCancelled(tracker_) ? E_ABORT : S_OK; }

private:
    ComPtr<ITrackCancel> tracker_;
    ComPtr<IProgressor> progressor_;
    ComPtr<IStepProgressor> steps_;
};

}  // namespace oxar::carto
