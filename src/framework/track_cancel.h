#pragma once

#include "framework/unknown.h"
#include "oxar/suite/cancel.h"
#include "platform/glyphon/cancel_tracker.h"

namespace oxar {

/// A tracker that can be cancelled, cleared and asked. Asking dispatches the thread's window messages, so that a
/// Cancel button works during a long operation. Other threads watch it through `ICancelTrackerSupport`.
class TrackCancel : public Implements<Unknown, ITrackCancel, CancelTrackerSupport> {
public:
    OXAR_CLASS(TrackCancel, CLSID_TrackCancel);

    explicit TrackCancel(IUnknown* outer);

    HRESULT SetCancelled() override { return flag_->SetCancelled(); }
    HRESULT ClearCancelled() override { return flag_->ClearCancelled(); }
    HRESULT CheckContinue(VARIANT_BOOL* go_on) override { return PumpMessagesAndCheck(go_on); }

    HRESULT SetProgressor(IProgressor*) override { return E_NOTIMPL; }
    HRESULT GetProgressor(IProgressor**) override { return E_NOTIMPL; }
    HRESULT GetStopsOnClick(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetStopsOnClick(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT GetStopsOnKey(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetStopsOnKey(VARIANT_BOOL) override { return E_NOTIMPL; }

private:
    HRESULT PumpMessagesAndCheck(VARIANT_BOOL* go_on);

    /// Counted on its own, so that a thread that still holds it outlives this tracker safely.
    ComPtr<ICancelTracker> flag_;
};

}  // namespace oxar
