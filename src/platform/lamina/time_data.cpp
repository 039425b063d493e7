/*
 * Holds the time settings of a layer or table in four independent base classes, each with its own
 * getters, setters and stream record. TimeData keeps just two flags and gets the field names, time
 * reference, custom extent and offset from its siblings through QueryInterface, so its answers
 * depend on which faces the owner exposes. The full extent comes from a custom extent or from a
 * scan of the rows, and is then shifted by the display offset. TimeDimensionDefinition also
 * rewrites the time value of a query filter into its own zone.
 */
#include "platform/lamina/time_data.h"

#include "oxar/com/properties.h"
#include "oxar/com/runtime.h"
#include "oxar/suite/data_layers.h"
#include "platform/kernos/streams.h"
#include "platform/lamina/moments.h"
#include "platform/lamina/time_helpers.h"

namespace oxar {
namespace {

// Each of the four records begins with this number. They share the constant, so raising it for one
// record raises it for all of them.
constexpr int16_t kStreamVersion = 1;

/// Widens the extent to every time that the named field holds.
HRESULT AddTimesOfField(IDisplayTable* table, const BString& field, ITimeExtent* extent) {
    // No table or no field name counts as nothing to add, not as a failure, so an owner without an
    // end field still gets an extent from its start field.
    if (!table || field.IsEmpty()) return S_OK;
    ComPtr<IQueryFilter> filter;
    OXAR_RETURN_IF_FAILED(Create(CLSID_QueryFilter, filter));
    // Only the one field is read from the rows, so the query asks for no others.
    filter->SetSubFields(field);
    ComPtr<ICursor> rows;
    OXAR_RETURN_IF_FAILED(table->SearchDisplayTable(filter, VARIANT_TRUE, rows.Put()));

    const int32_t index = Get(rows, &ICursor::FindField, field);
    while (const auto row = Get(rows, &ICursor::NextRow)) {
        // Values pass through text, so a date text and a plain year both work: 1999 becomes 1
        // January 1999. A value that does not parse is skipped and leaves the extent as it was.
        const auto moment = ParseMoment(Get(row, &IRow::GetValue, index).ToText());
        if (!moment) continue;
        // An empty extent has no start or end to compare with, so the first moment becomes both.
        // Moments 5, 3 and 9 give 5 to 5, then 3 to 5, then 3 to 9. The test looks at the extent
        // itself, so a second call for the end field goes on widening what the start field left.
        const bool first = Get(extent, &ITimeExtent::GetEmpty);
        extent->SetTimes(first ? *moment : std::min(*moment, Get(extent, &ITimeValue::GetStartTime)),
                         first ? *moment : std::max(*moment, Get(extent, &ITimeValue::GetEndTime)));
    }
    return S_OK;
}

}  // namespace

HRESULT TimeData::get_SupportsTime(VARIANT_BOOL* supports) {
    // The field name lives in the sibling definition; an owner that lacks that face reports no
    // support for time.
    const BString field = Get(As<ITimeTableDefinition>(this), &ITimeTableDefinition::get_StartTimeFieldName);
    return CopyOut(!field.IsEmpty(), supports);
}

HRESULT TimeData::get_TimeReference(ITimeReference** reference) {
    return Get(As<ITimeTableDefinition>(this), &ITimeTableDefinition::get_TimeReference).CopyTo(reference);
}

HRESULT TimeData::putref_TimeReference(ITimeReference* reference) {
    const auto definition = As<ITimeTableDefinition>(this);
    // There is no local copy to fall back on, so setting a reference fails when the owner has no
    // table definition.
    return definition ? definition->putref_TimeReference(reference) : E_NOINTERFACE;
}

HRESULT TimeData::GetFullTimeExtent(ITimeExtent** extent) {
    OXAR_CLEAR_OUT(extent);
    const auto definition = As<ITimeTableDefinition>(this);
    // The clone matters because the shift below changes the extent in place; without it, each call
    // would move the stored custom extent further.
    auto full = CloneOf(Get(definition, &ITimeTableDefinition::get_CustomTimeExtent));
    if (!full) {
        OXAR_RETURN_IF_FAILED(Create(CLSID_TimeExtent, full));
        full->SetTimeReference(Get(definition, &ITimeTableDefinition::get_TimeReference));
        for (const auto field :
             {&ITimeTableDefinition::get_StartTimeFieldName, &ITimeTableDefinition::get_EndTimeFieldName}) {
            OXAR_RETURN_IF_FAILED(AddTimesOfField(As<IDisplayTable>(this), Get(definition, field), full));
        }
    }
    // No usable times is a success with a null result, so callers must test the pointer as well as
    // the HRESULT.
    if (Get(full, &ITimeExtent::GetEmpty)) return S_OK;

    // An offset of 12 hours gives 12 / 24 = 0.5 days, added to both ends. CreateWhereClauseForTime
    // subtracts the same shift, which brings a displayed time back to the stored values.
    const double shift = TimeHelpers::OffsetInDays(As<ITimeDataDisplay>(this));
    full->SetTimes(Get(full, &ITimeValue::GetStartTime) + shift, Get(full, &ITimeValue::GetEndTime) + shift);
    return full.CopyTo(extent);
}

HRESULT TimeData::get_UseTime(VARIANT_BOOL* use) {
    return CopyOut(use_time_, use);
}

HRESULT TimeData::put_UseTime(VARIANT_BOOL use) {
    // The flag is independent of get_SupportsTime: it can be set before a start field is named.
    return Store(use_time_, use);
}

HRESULT TimeData::get_HasLiveData(VARIANT_BOOL* live) {
    return CopyOut(live_, live);
}

HRESULT TimeData::put_HasLiveData(VARIANT_BOOL live) {
    return Store(live_, live);
}

HRESULT TimeData::LoadTimeData(IStream* stream) {
    StreamReader in(stream);
    in.ReadVersion(kStreamVersion);
    // The order of the values here must match that in SaveTimeData, and the same holds for each
    // load and save pair below.
    return in.Read(use_time_, live_).Result();
}

HRESULT TimeData::SaveTimeData(IStream* stream, BOOL clear_dirty) {
    return StreamWriter(stream, clear_dirty).Write(kStreamVersion, use_time_, live_).Result();
}

HRESULT TimeTableDefinition::get_StartTimeFieldName(BSTR* field) {
    return CopyOut(start_field_, field);
}

HRESULT TimeTableDefinition::put_StartTimeFieldName(BSTR field) {
    return Store(start_field_, field);
}

HRESULT TimeTableDefinition::get_EndTimeFieldName(BSTR* field) {
    return CopyOut(end_field_, field);
}

HRESULT TimeTableDefinition::put_EndTimeFieldName(BSTR field) {
    // An empty name means that rows have no separate end: queries then use the start field for
    // both.
    return Store(end_field_, field);
}

HRESULT TimeTableDefinition::get_TimeValueFormat(BSTR* format) {
    return CopyOut(value_format_, format);
}

HRESULT TimeTableDefinition::put_TimeValueFormat(BSTR format) {
    return Store(value_format_, format);
}

HRESULT TimeTableDefinition::get_TrackIDFieldName(BSTR* field) {
    return CopyOut(track_field_, field);
}

HRESULT TimeTableDefinition::put_TrackIDFieldName(BSTR field) {
    return Store(track_field_, field);
}

HRESULT TimeTableDefinition::get_TimeReference(ITimeReference** reference) {
    return CopyOut(time_reference_, reference);
}

HRESULT TimeTableDefinition::putref_TimeReference(ITimeReference* reference) {
    return Store(time_reference_, reference);
}

HRESULT TimeTableDefinition::get_CustomTimeExtent(ITimeExtent** extent) {
    return CopyOut(custom_extent_, extent);
}

HRESULT TimeTableDefinition::putref_CustomTimeExtent(ITimeExtent* extent) {
    // Storing null brings back the scan of the rows in GetFullTimeExtent.
    return Store(custom_extent_, extent);
}

HRESULT TimeTableDefinition::LoadTimeTableDefinition(IStream* stream) {
    StreamReader in(stream);
    in.ReadVersion(kStreamVersion);
    return in.Read(start_field_, end_field_, value_format_, track_field_, time_reference_, custom_extent_).Result();
}

HRESULT TimeTableDefinition::SaveTimeTableDefinition(IStream* stream, BOOL clear_dirty) {
    return StreamWriter(stream, clear_dirty)
        .Write(kStreamVersion, start_field_, end_field_, value_format_, track_field_, time_reference_, custom_extent_)
        .Result();
}

HRESULT TimeDataDisplay::get_TimeDataCumulative(VARIANT_BOOL* cumulative) {
    return CopyOut(cumulative_, cumulative);
}

HRESULT TimeDataDisplay::put_TimeDataCumulative(VARIANT_BOOL cumulative) {
    return Store(cumulative_, cumulative);
}

HRESULT TimeDataDisplay::get_TimeInterval(double* interval) {
    return CopyOut(interval_, interval);
}

HRESULT TimeDataDisplay::put_TimeInterval(double interval) {
    // The number means nothing without its units. They start as unknown, which DaysPerUnit turns
    // into 0, so an interval set alone is ignored when the default interval is chosen.
    return Store(interval_, interval);
}

HRESULT TimeDataDisplay::get_TimeIntervalUnits(oxarTimeUnits* units) {
    return CopyOut(interval_units_, units);
}

HRESULT TimeDataDisplay::put_TimeIntervalUnits(oxarTimeUnits units) {
    return Store(interval_units_, units);
}

HRESULT TimeDataDisplay::get_TimeOffset(double* offset) {
    return CopyOut(offset_, offset);
}

HRESULT TimeDataDisplay::put_TimeOffset(double offset) {
    // As with the interval, an offset whose units are still unknown shifts nothing.
    return Store(offset_, offset);
}

HRESULT TimeDataDisplay::get_TimeOffsetUnits(oxarTimeUnits* units) {
    return CopyOut(offset_units_, units);
}

HRESULT TimeDataDisplay::put_TimeOffsetUnits(oxarTimeUnits units) {
    return Store(offset_units_, units);
}

HRESULT TimeDataDisplay::LoadTimeDataDisplay(IStream* stream) {
    StreamReader in(stream);
    in.ReadVersion(kStreamVersion);
    return in.Read(cumulative_, interval_, interval_units_, offset_, offset_units_).Result();
}

HRESULT TimeDataDisplay::SaveTimeDataDisplay(IStream* stream, BOOL clear_dirty) {
    return StreamWriter(stream, clear_dirty)
        .Write(kStreamVersion, cumulative_, interval_, interval_units_, offset_, offset_units_)
        .Result();
}

HRESULT TimeDimensionDefinition::get_MultiDimensional(VARIANT_BOOL* multidimensional) {
    // Derived from the name, so clearing the name also turns this off and no flag needs saving.
    return CopyOut(!dimension_name_.empty(), multidimensional);
}

HRESULT TimeDimensionDefinition::get_TimeDimensionName(BSTR* name) {
    return CopyOut(dimension_name_, name);
}

HRESULT TimeDimensionDefinition::put_TimeDimensionName(BSTR name) {
    return Store(dimension_name_, name);
}

HRESULT TimeDimensionDefinition::get_TimeDimensionFormat(BSTR* format) {
    return CopyOut(dimension_format_, format);
}

HRESULT TimeDimensionDefinition::put_TimeDimensionFormat(BSTR format) {
    return Store(dimension_format_, format);
}

HRESULT TimeDimensionDefinition::get_TimeReference(ITimeReference** reference) {
    return dimension_zone_.CopyTo(reference);
}

HRESULT TimeDimensionDefinition::putref_TimeReference(ITimeReference* reference) {
    return Store(dimension_zone_, reference);
}

void TimeDimensionDefinition::UpdateDatasourceForTimeDimension(IQueryFilter* filter) const {
    // Without a named dimension or a zone to convert to, the filter keeps its time untouched.
    if (dimension_name_.empty() || !dimension_zone_) return;
    const auto timed = As<IFilterTime>(filter);
    // The value is usually a display's, which must stay as it is.
    const auto time = CloneOf(Get(timed, &IFilterTime::GetTimeValue).As<ITimeValue>());
    // The filter gets the new value only after the projection succeeds; on failure it keeps the
    // time it had. A null filter, or one that carries no time, ends up here with a null `time`.
    if (time && SUCCEEDED(time->Project(dimension_zone_))) timed->SetTimeValue(time);
}

HRESULT TimeDimensionDefinition::LoadTimeDimensionDefinition(IStream* stream) {
    StreamReader in(stream);
    in.ReadVersion(kStreamVersion);
    return in.Read(dimension_name_, dimension_format_, dimension_zone_).Result();
}

HRESULT TimeDimensionDefinition::SaveTimeDimensionDefinition(IStream* stream, BOOL clear_dirty) {
    return StreamWriter(stream, clear_dirty)
        .Write(kStreamVersion, dimension_name_, dimension_format_, dimension_zone_)
        .Result();
}

}  // namespace oxar
