// The time settings of layers and tables, as base classes that bring a face's bodies but no IUnknown. They find
// each other, and their owner's IDisplayTable, through the owner's QueryInterface.
#pragma once

#include <string>

#include "oxar/com/persistence.h"
#include "oxar/suite/time.h"

namespace oxar {

class TimeData : public ITimeData2 {
public:
    /// True once a start field is named.
    HRESULT get_SupportsTime(VARIANT_BOOL* supports) override;
    HRESULT get_UseTime(VARIANT_BOOL* use) override;
    HRESULT put_UseTime(VARIANT_BOOL use) override;
    HRESULT get_TimeReference(ITimeReference** reference) override;
    /// The custom extent, else the one found by reading the rows; moved by the time offset.
    HRESULT GetFullTimeExtent(ITimeExtent** extent) override;
    HRESULT get_HasLiveData(VARIANT_BOOL* live) override;
    HRESULT put_HasLiveData(VARIANT_BOOL live) override;
    HRESULT putref_TimeReference(ITimeReference* reference) override;

    HRESULT LoadTimeData(IStream* stream);
    HRESULT SaveTimeData(IStream* stream, BOOL clear_dirty);

private:
    bool use_time_ = false;
    bool live_ = false;
};

class TimeTableDefinition : public ITimeTableDefinition {
public:
    HRESULT get_StartTimeFieldName(BSTR* field) override;
    HRESULT put_StartTimeFieldName(BSTR field) override;
    HRESULT get_EndTimeFieldName(BSTR* field) override;
    HRESULT put_EndTimeFieldName(BSTR field) override;
    HRESULT get_TimeValueFormat(BSTR* format) override;
    HRESULT put_TimeValueFormat(BSTR format) override;
    HRESULT get_TrackIDFieldName(BSTR* field) override;
    HRESULT put_TrackIDFieldName(BSTR field) override;
    HRESULT get_TimeReference(ITimeReference** reference) override;
    HRESULT putref_TimeReference(ITimeReference* reference) override;
    HRESULT get_CustomTimeExtent(ITimeExtent** extent) override;
    HRESULT putref_CustomTimeExtent(ITimeExtent* extent) override;

    HRESULT LoadTimeTableDefinition(IStream* stream);
    HRESULT SaveTimeTableDefinition(IStream* stream, BOOL clear_dirty);

private:
    std::u16string start_field_;
    std::u16string end_field_;
    std::u16string value_format_;
    std::u16string track_field_;
    ComPtr<ITimeReference> time_reference_;
    ComPtr<ITimeExtent> custom_extent_;
};

class TimeDataDisplay : public ITimeDataDisplay {
public:
    HRESULT put_TimeDataCumulative(VARIANT_BOOL cumulative) override;
    HRESULT get_TimeDataCumulative(VARIANT_BOOL* cumulative) override;
    HRESULT put_TimeInterval(double interval) override;
    HRESULT get_TimeInterval(double* interval) override;
    HRESULT put_TimeIntervalUnits(oxarTimeUnits units) override;
    HRESULT get_TimeIntervalUnits(oxarTimeUnits* units) override;
    HRESULT put_TimeOffset(double offset) override;
    HRESULT get_TimeOffset(double* offset) override;
    HRESULT put_TimeOffsetUnits(oxarTimeUnits units) override;
    HRESULT get_TimeOffsetUnits(oxarTimeUnits* units) override;

    HRESULT LoadTimeDataDisplay(IStream* stream);
    HRESULT SaveTimeDataDisplay(IStream* stream, BOOL clear_dirty);

private:
    bool cumulative_ = false;
    double interval_ = 0;
    oxarTimeUnits interval_units_ = oxarTimeUnitsUnknown;
    double offset_ = 0;
    oxarTimeUnits offset_units_ = oxarTimeUnitsUnknown;
};

class TimeDimensionDefinition : public ITimeDimensionDefinition {
public:
    /// True once a dimension is named.
    HRESULT get_MultiDimensional(VARIANT_BOOL* multidimensional) override;
    HRESULT get_TimeDimensionName(BSTR* name) override;
    HRESULT put_TimeDimensionName(BSTR name) override;
    HRESULT get_TimeDimensionFormat(BSTR* format) override;
    HRESULT put_TimeDimensionFormat(BSTR format) override;
    HRESULT get_TimeReference(ITimeReference** reference) override;
    HRESULT putref_TimeReference(ITimeReference* reference) override;

    /// Expresses the time that the filter (or null) carries in the zone of the dimension, when there is one.
    void UpdateDatasourceForTimeDimension(IQueryFilter* filter) const;

    HRESULT LoadTimeDimensionDefinition(IStream* stream);
    HRESULT SaveTimeDimensionDefinition(IStream* stream, BOOL clear_dirty);

private:
    std::u16string dimension_name_;
    std::u16string dimension_format_;
    ComPtr<ITimeReference> dimension_zone_;
};

}  // namespace oxar
