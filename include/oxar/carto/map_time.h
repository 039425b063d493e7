#pragma once

#include "oxar/com/unknown.h"
#include "oxar/suite/time.h"

namespace oxar {

struct ILayer;

/// What makes up a map's time extent.
enum class TimeExtentMode : int32_t {
    AllLayersAndTables = 0,
    VisibleLayers = 1,
    Fixed = 2,
    OneLayer = 3,
};

/// How a map shows time. The map only keeps and saves the stored values, for its host.
struct IMapTimeDisplay : IUnknown {
    OXAR_INTERFACE_ID("54BC9B6F-3A81-48D0-A07C-52238B28DC7A");

    virtual HRESULT HasTimeData(VARIANT_BOOL* has_time_data) = 0;  // 3
    /// While the step is 0, this and the next two getters first derive all three from the map's data.
    virtual HRESULT GetTimeStep(double* interval) = 0;                 // 4
    virtual HRESULT SetTimeStep(double interval) = 0;                  // 5
    virtual HRESULT GetTimeStepUnits(oxarTimeUnits* units) = 0;        // 6
    virtual HRESULT SetTimeStepUnits(oxarTimeUnits units) = 0;         // 7
    virtual HRESULT GetTimeWindow(double* window) = 0;                 // 8
    virtual HRESULT SetTimeWindow(double window) = 0;                  // 9
    virtual HRESULT GetFixedTimeExtent(ITimeExtent** extent) = 0;      // 10
    virtual HRESULT SetFixedTimeExtent(ITimeExtent* extent) = 0;       // 11
    virtual HRESULT GetStoredTimeExtent(ITimeExtent** extent) = 0;     // 12
    virtual HRESULT SetStoredTimeExtent(ITimeExtent* extent) = 0;      // 13
    virtual HRESULT GetDisplayTime(ITimeValue** time) = 0;             // 14
    virtual HRESULT SetDisplayTime(ITimeValue* time) = 0;              // 15
    virtual HRESULT GetTimeReference(ITimeReference** reference) = 0;  // 16
    virtual HRESULT SetTimeReference(ITimeReference* reference) = 0;   // 17
    virtual HRESULT GetDateText(BSTR* text) = 0;                       // 18
    virtual HRESULT SetDateText(BSTR text) = 0;                        // 19
    virtual HRESULT GetClockText(BSTR* text) = 0;                      // 20
    virtual HRESULT SetClockText(BSTR text) = 0;                       // 21
    virtual HRESULT GetPlaybackSwitch(VARIANT_BOOL* on) = 0;           // 22
    virtual HRESULT SetPlaybackSwitch(VARIANT_BOOL on) = 0;            // 23
    virtual HRESULT GetPlaybackSpeed(int32_t* speed) = 0;              // 24
    virtual HRESULT SetPlaybackSpeed(int32_t speed) = 0;               // 25
    virtual HRESULT GetPlaybackMode(int32_t* mode) = 0;                // 26
    virtual HRESULT SetPlaybackMode(int32_t mode) = 0;                 // 27
    virtual HRESULT GetTimeExtentMode(TimeExtentMode* mode) = 0;       // 28
    virtual HRESULT SetTimeExtentMode(TimeExtentMode mode) = 0;        // 29
    virtual HRESULT GetTimeExtentLayer(ILayer** layer) = 0;            // 30
    virtual HRESULT SetTimeExtentLayer(ILayer* layer) = 0;             // 31
    virtual HRESULT GetTimeExtentSwitch(VARIANT_BOOL* on) = 0;         // 32
    virtual HRESULT SetTimeExtentSwitch(VARIANT_BOOL on) = 0;          // 33
    virtual HRESULT GetTimeDisplaySwitch(VARIANT_BOOL* on) = 0;        // 34
    virtual HRESULT SetTimeDisplaySwitch(VARIANT_BOOL on) = 0;         // 35
    /// The span of the map's data, as the time extent mode chooses it.
    virtual HRESULT GetTimeExtent(ITimeExtent** extent) = 0;  // 36
};

/// Adds the time text overlay and the display's time relation.
struct IMapTimeDisplay2 : IMapTimeDisplay {
    OXAR_INTERFACE_ID("51D8AC4D-D2C5-4F89-87C8-09D8D23360A6");

    virtual HRESULT GetLiveTimeSwitch(VARIANT_BOOL* on) = 0;          // 37
    virtual HRESULT SetLiveTimeSwitch(VARIANT_BOOL on) = 0;           // 38
    virtual HRESULT GetTimeRelation(oxarTimeRelation* relation) = 0;  // 39
    virtual HRESULT SetTimeRelation(oxarTimeRelation relation) = 0;   // 40
    virtual HRESULT GetShowTimeText(VARIANT_BOOL* shown) = 0;         // 41
    virtual HRESULT SetShowTimeText(VARIANT_BOOL shown) = 0;          // 42
};

/// The last display time that was set, kept while the display has none.
struct IMapTimeDisplayImpl : IUnknown {
    OXAR_INTERFACE_ID("9EE1AF38-6ADD-4FC3-B124-56A20E027DE9");

    virtual HRESULT GetCurrentDisplayTime(ITimeValue** time) = 0;  // 3
};

/// Redraws the layers that use time after the display time has moved.
struct ITimeRefreshImpl : IUnknown {
    OXAR_INTERFACE_ID("59843B86-1C1A-46AA-9B29-456C820FC471");

    virtual HRESULT RefreshTimeLayers() = 0;  // 3
};

}  // namespace oxar
