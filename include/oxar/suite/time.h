// Time: its values, the time of a display, and the time settings of layers and tables.
// A moment is an automation date: days since the midnight that began 30 December 1899.
#pragma once

#include "oxar/com/automation.h"
#include "oxar/com/unknown.h"

namespace oxar {

struct IQueryFilter;

enum oxarTimeUnits : int32_t {
    oxarTimeUnitsUnknown = 0,
    oxarMilliseconds,
    oxarSeconds,
    oxarMinutes,
    oxarHours,
    oxarDays,
    oxarWeeks,
    oxarMonths,
    oxarYears,
    oxarDecades,
    oxarCenturies,
};

/// Which ends of a time extent belong to it.
enum oxarTimeRelation : int32_t {
    oxarTimeIncludesBothEnds = 0,
    oxarTimeExcludesStart,
    oxarTimeExcludesEnd,
    oxarTimeExcludesBothEnds,
};

/// A time zone.
struct ITimeReference : IUnknown {
    OXAR_INTERFACE_ID("F6CBA4A3-BC48-47BC-9F15-2A561B9E6C71");

    /// Minutes ahead of universal time.
    virtual HRESULT GetUtcOffset(int32_t* minutes) = 0;  // 3
    virtual HRESULT SetUtcOffset(int32_t minutes) = 0;   // 4
};

/// An instant or an extent.
struct ITimeValue : IUnknown {
    OXAR_INTERFACE_ID("4CE86E17-E819-4C72-BD98-E55AE59B0317");

    virtual HRESULT GetTimeReference(ITimeReference** reference) = 0;  // 3
    virtual HRESULT SetTimeReference(ITimeReference* reference) = 0;   // 4
    /// Converts the value to another zone. One that has no zone only takes the new one.
    virtual HRESULT Project(ITimeReference* reference) = 0;  // 5
    /// Both are the same for an instant.
    virtual HRESULT GetStartTime(double* moment) = 0;  // 6
    virtual HRESULT GetEndTime(double* moment) = 0;    // 7
};

/// A single moment.
struct ITimeInstant : ITimeValue {
    OXAR_INTERFACE_ID("3D15B74A-6735-4669-B26A-961B6279B19C");

    virtual HRESULT SetTime(double moment) = 0;  // 8
};

/// The time between two moments. A new one is empty.
struct ITimeExtent : ITimeValue {
    OXAR_INTERFACE_ID("BD724B95-018F-4367-9883-9560D92293A7");

    virtual HRESULT SetTimes(double start, double end) = 0;  // 8
    OXAR_UNUSED_SLOTS(9, 11);
    virtual HRESULT GetEmpty(VARIANT_BOOL* empty) = 0;  // 12
    virtual HRESULT SetEmpty(VARIANT_BOOL empty) = 0;   // 13
    OXAR_UNUSED_SLOTS(14, 15);
    virtual HRESULT Union(ITimeExtent* other) = 0;  // 16
};

/// The time that a display shows. Either object may be null.
struct IDisplayTime : IUnknown {
    OXAR_INTERFACE_ID("2045F389-B48E-4CB6-A63B-D1232C1AF39D");

    virtual HRESULT GetTimeValue(ITimeValue** value) = 0;              // 3
    virtual HRESULT SetTimeValue(ITimeValue* value) = 0;               // 4
    virtual HRESULT GetTimeReference(ITimeReference** reference) = 0;  // 5
    virtual HRESULT SetTimeReference(ITimeReference* reference) = 0;   // 6
};

/// A display's time as a filter on rows.
struct IDisplayTimeFilter : IDisplayTime {
    OXAR_INTERFACE_ID("DAAD3027-1474-40E2-8908-E27CEF24A526");

    virtual HRESULT GetTimeRelation(oxarTimeRelation* relation) = 0;  // 7
    virtual HRESULT SetTimeRelation(oxarTimeRelation relation) = 0;   // 8
};

/// Whether a layer or table follows the display's time.
struct ITimeData : IUnknown {
    OXAR_INTERFACE_ID("6308F920-D4EF-4E5F-B0FC-7A63ED132B27");

    virtual HRESULT get_SupportsTime(VARIANT_BOOL* supports) = 0;       // 3
    virtual HRESULT get_UseTime(VARIANT_BOOL* use) = 0;                 // 4
    virtual HRESULT put_UseTime(VARIANT_BOOL use) = 0;                  // 5
    virtual HRESULT get_TimeReference(ITimeReference** reference) = 0;  // 6
    /// A new object, or null when the data has no times.
    virtual HRESULT GetFullTimeExtent(ITimeExtent** extent) = 0;  // 7
    virtual HRESULT get_HasLiveData(VARIANT_BOOL* live) = 0;      // 8
    virtual HRESULT put_HasLiveData(VARIANT_BOOL live) = 0;       // 9
    OXAR_UNUSED_SLOTS(10, 10);
};

/// Adds setting the zone.
struct ITimeData2 : ITimeData {
    OXAR_INTERFACE_ID("008331D0-1225-4FE7-AD19-C3431625D337");

    virtual HRESULT putref_TimeReference(ITimeReference* reference) = 0;  // 11
};

/// The fields that hold a row's time.
struct ITimeTableDefinition : IUnknown {
    OXAR_INTERFACE_ID("9F45DF65-DE39-4A88-B174-B2AD3D3020A8");

    virtual HRESULT get_StartTimeFieldName(BSTR* field) = 0;              // 3
    virtual HRESULT put_StartTimeFieldName(BSTR field) = 0;               // 4
    virtual HRESULT get_EndTimeFieldName(BSTR* field) = 0;                // 5
    virtual HRESULT put_EndTimeFieldName(BSTR field) = 0;                 // 6
    virtual HRESULT get_TimeValueFormat(BSTR* format) = 0;                // 7
    virtual HRESULT put_TimeValueFormat(BSTR format) = 0;                 // 8
    virtual HRESULT get_TrackIDFieldName(BSTR* field) = 0;                // 9
    virtual HRESULT put_TrackIDFieldName(BSTR field) = 0;                 // 10
    virtual HRESULT get_TimeReference(ITimeReference** reference) = 0;    // 11
    virtual HRESULT putref_TimeReference(ITimeReference* reference) = 0;  // 12
    virtual HRESULT get_CustomTimeExtent(ITimeExtent** extent) = 0;       // 13
    virtual HRESULT putref_CustomTimeExtent(ITimeExtent* extent) = 0;     // 14
    OXAR_UNUSED_SLOTS(15, 15);
};

/// How a layer or table steps through time.
struct ITimeDataDisplay : IUnknown {
    OXAR_INTERFACE_ID("F12874C3-3358-40A5-8E32-C824DD1D75FA");

    virtual HRESULT put_TimeDataCumulative(VARIANT_BOOL cumulative) = 0;   // 3
    virtual HRESULT get_TimeDataCumulative(VARIANT_BOOL* cumulative) = 0;  // 4
    virtual HRESULT put_TimeInterval(double interval) = 0;                 // 5
    virtual HRESULT get_TimeInterval(double* interval) = 0;                // 6
    virtual HRESULT put_TimeIntervalUnits(oxarTimeUnits units) = 0;        // 7
    virtual HRESULT get_TimeIntervalUnits(oxarTimeUnits* units) = 0;       // 8
    virtual HRESULT put_TimeOffset(double offset) = 0;                     // 9
    virtual HRESULT get_TimeOffset(double* offset) = 0;                    // 10
    virtual HRESULT put_TimeOffsetUnits(oxarTimeUnits units) = 0;          // 11
    virtual HRESULT get_TimeOffsetUnits(oxarTimeUnits* units) = 0;         // 12
    OXAR_UNUSED_SLOTS(13, 13);
};

/// The time dimension of multidimensional data.
struct ITimeDimensionDefinition : IUnknown {
    OXAR_INTERFACE_ID("F1F9CC71-5F24-4176-9BA4-9D8AF7195A3E");

    virtual HRESULT get_MultiDimensional(VARIANT_BOOL* multidimensional) = 0;  // 3
    virtual HRESULT get_TimeDimensionName(BSTR* name) = 0;                     // 4
    virtual HRESULT put_TimeDimensionName(BSTR name) = 0;                      // 5
    virtual HRESULT get_TimeDimensionFormat(BSTR* format) = 0;                 // 6
    virtual HRESULT put_TimeDimensionFormat(BSTR format) = 0;                  // 7
    virtual HRESULT get_TimeReference(ITimeReference** reference) = 0;         // 8
    virtual HRESULT putref_TimeReference(ITimeReference* reference) = 0;       // 9
    OXAR_UNUSED_SLOTS(10, 10);
};

/// Restricts a filter, in place, to the rows of a time. Nothing changes while the owner does not use time.
struct ITimeDisplayTable : IUnknown {
    OXAR_INTERFACE_ID("64B8B4AF-4F12-4F66-B2DC-79476910EE38");

    virtual HRESULT RestrictFilterToTime(ITimeValue* time, IQueryFilter* filter) = 0;  // 3
    virtual HRESULT RestrictFilterToTimeRelation(ITimeValue* time, oxarTimeRelation relation,
                                                 IQueryFilter* filter) = 0;  // 4
    /// The time filter is an object that answers IDisplayTimeFilter, such as a display.
    virtual HRESULT RestrictFilterToTimeFilter(IUnknown* time_filter, IQueryFilter* filter) = 0;  // 5
};

/// The same methods under their later identifier.
struct ITimeDisplayTable2 : ITimeDisplayTable {
    OXAR_INTERFACE_ID("7A55BBF1-52F0-413B-AC7C-761BD139AE3F");
};

/// The object that records when a document was last printed and exported.
struct IDocumentDates : IUnknown {
    OXAR_INTERFACE_ID("E8E5589D-215A-4322-BA68-E52F187363EE");

    OXAR_UNUSED_SLOTS(3, 6);
    virtual HRESULT SetPrintDate(VARIANT date) = 0;   // 7
    virtual HRESULT SetExportDate(VARIANT date) = 0;  // 8
};

inline constexpr CLSID CLSID_TimeExtent = ParseGuid("5DC783DE-283A-4963-AB53-25A05C5D76CC");
inline constexpr CLSID CLSID_TimeInstant = ParseGuid("7071A2F7-D659-4D84-9C7F-E64033358231");
inline constexpr CLSID CLSID_TimeReference = ParseGuid("CDE2F097-2FC5-45E2-A814-6777A0488002");

}  // namespace oxar
