/// Stopping long operations, and following their progress.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

/// Shows what an operation is doing.
struct IProgressor : IUnknown {
    OXAR_INTERFACE_ID("03B1ECA9-5332-44C1-85C7-913DB5F9CF31");

    virtual HRESULT SetMessage(BSTR message) = 0;  // 3
};

/// Also shows how far the operation has come.
struct IStepProgressor : IProgressor {
    OXAR_INTERFACE_ID("CCDAD2C7-8EBC-11D1-8732-0000F8751720");

    OXAR_UNUSED_SLOTS(4, 6);
    virtual HRESULT DeclareCountUnknown() = 0;  // 7
    OXAR_UNUSED_SLOTS(8, 9);
    virtual HRESULT SetExpectedCount(int32_t count) = 0;  // 10
    OXAR_UNUSED_SLOTS(11, 13);
    virtual HRESULT SetPosition(int32_t position) = 0;   // 14
    virtual HRESULT GetPosition(int32_t* position) = 0;  // 15
};

/// A line of text panes, such as an application's status bar.
struct IStatusBar : IUnknown {
    OXAR_INTERFACE_ID("D80BC73C-4144-45C6-99F5-2D69E7EA7EA5");

    virtual HRESULT SetPaneMessage(int32_t pane, BSTR message) = 0;  // 3
};

/// Handed to a long operation, which asks it from time to time whether to go on.
struct ITrackCancel : IUnknown {
    OXAR_INTERFACE_ID("34C20005-4D3C-11D0-92D8-00805F7C28B0");

    OXAR_UNUSED_SLOTS(3, 4);
    virtual HRESULT SetProgressor(IProgressor* progressor) = 0;   // 5
    virtual HRESULT GetProgressor(IProgressor** progressor) = 0;  // 6
    virtual HRESULT SetCancelled() = 0;                           // 7
    virtual HRESULT ClearCancelled() = 0;                         // 8
    /// S_OK and true to go on; S_FALSE and false once cancelled.
    virtual HRESULT CheckContinue(VARIANT_BOOL* go_on) = 0;  // 9
    OXAR_UNUSED_SLOTS(10, 14);
    // Whether the user's clicks and keys interrupt a draw.
    virtual HRESULT GetStopsOnClick(VARIANT_BOOL* stops) = 0;  // 15
    virtual HRESULT SetStopsOnClick(VARIANT_BOOL stops) = 0;   // 16
    virtual HRESULT GetStopsOnKey(VARIANT_BOOL* stops) = 0;    // 17
    virtual HRESULT SetStopsOnKey(VARIANT_BOOL stops) = 0;     // 18
};

/// A tracker that the quick drawing of basemap layers can tune.
struct IQuickDrawTracker : ITrackCancel {
    OXAR_INTERFACE_ID("73F93CBA-5D93-4D2D-B27E-30EEB4CA3B64");

    virtual HRESULT SetQuickDrawInterval(int32_t interval) = 0;  // 19
    OXAR_UNUSED_SLOTS(20, 20);
    virtual HRESULT SetQuickDrawMode(int32_t mode) = 0;  // 21
};

/// The face of a tracker through which drawing reports what it is at.
struct ITrackerProgress : IUnknown {
    OXAR_INTERFACE_ID("DAE73729-281D-11D3-B8AC-00600802E603");

    OXAR_UNUSED_SLOTS(3, 6);
    virtual HRESULT SetStatusBar(IStatusBar* status_bar) = 0;   // 7
    virtual HRESULT GetStatusBar(IStatusBar** status_bar) = 0;  // 8
    virtual HRESULT SetProgressMessage(BSTR message) = 0;       // 9
};

/// A cancelled flag that any thread may read and write.
struct ICancelTracker : IUnknown {
    OXAR_INTERFACE_ID("82F8DC98-B53E-41E0-97D4-F9442A12AA0D");

    /// S_OK when cancelled, S_FALSE when not; `cancelled` may be null.
    virtual HRESULT QueryCancelled(VARIANT_BOOL* cancelled) = 0;  // 3
    virtual HRESULT SetCancelled() = 0;                           // 4
    virtual HRESULT ClearCancelled() = 0;                         // 5
};

/// Leads from an apartment's tracker to its free-threaded flag.
struct ICancelTrackerSupport : IUnknown {
    OXAR_INTERFACE_ID("2D5F0CB5-2334-43F5-876F-45D4FE820ECF");

    virtual HRESULT putref_CancelTracker(ICancelTracker* tracker) = 0;  // 3
    virtual HRESULT get_CancelTracker(ICancelTracker** tracker) = 0;    // 4
};

/// The component's own tracker: it can be cancelled, cleared and asked, and nothing else.
inline constexpr CLSID CLSID_TrackCancel = ParseGuid("804AE032-073E-4088-92A5-F24E0D9DE958");
/// The tracker that a map draws with when it is given none. It also carries a progressor and a status bar.
inline constexpr CLSID CLSID_DisplayCancelTracker = ParseGuid("EB16E597-B4F7-11D0-865F-0000F8751720");
/// The tracker for output to a metafile.
inline constexpr CLSID CLSID_MetafileCancelTracker = ParseGuid("5F7E0546-5482-40A3-95F7-0103477D051A");

/// Whether the tracker says stop. Without a tracker, an operation runs to its end.
inline bool IsCancelled(ITrackCancel* tracker) {
    VARIANT_BOOL go_on = VARIANT_TRUE;
    return tracker && (tracker->CheckContinue(&go_on) != S_OK || !go_on);
}

}  // namespace oxar
