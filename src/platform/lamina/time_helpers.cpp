/*
 * Turns time settings into numbers and query text. Units become days, on the scale that MomentOf
 * uses, and the other routines compare and shift times in days. The default interval is taken from
 * the map's layers that use time, or worked out from the span of their data. The where clause is
 * built from a whole-second, half-open range, which TimeField writes to suit the type of each
 * field.
 */
#include "platform/lamina/time_helpers.h"

#include <cmath>

#include "oxar/carto/map.h"
#include "oxar/com/errors.h"
#include "oxar/com/persistence.h"
#include "oxar/com/properties.h"
#include "oxar/com/runtime.h"
#include "oxar/suite/geodatabase.h"
#include "platform/lamina/moments.h"
#include "platform/quire/layer_search.h"

namespace oxar {
namespace {

using std::chrono::sys_seconds;

constexpr int kDefaultStepCount = 10;

/// A field of dates, of ISO texts, or of numbers, which are taken for years.
class TimeField {
public:
    TimeField(ITable* table, const BString& name) : name_(name.Text()) {
        int32_t index = -1;
        // A missing table or field leaves `field_` null, which the bool conversion reports; test
        // it before asking for a condition, as Literal reads the field's type.
        if (!table || FAILED(table->FindField(name, &index)) || index < 0) return;
        field_ = Get(Get(table, &ITable::GetFields), &IFields::GetField, index);
    }

    explicit operator bool() const { return field_ != nullptr; }
    std::u16string Before(sys_seconds time) const { return Quoted() + u" < " + Literal(time); }
    std::u16string NotBefore(sys_seconds time) const { return Quoted() + u" >= " + Literal(time); }

private:
    std::u16string Quoted() const {
        std::u16string quoted = u"\"";
        // Doubles a quote inside the name, so a"b becomes "a""b" and the identifier does not end
        // early.
        for (const char16_t letter : name_) quoted.append(letter == u'"' ? 2 : 1, letter);
        return quoted + u'"';
    }

    /// The first value of the field that is not before the time.
    std::u16string Literal(sys_seconds time) const {
        using namespace std::chrono;
        const FieldType type = Get(field_, &IField::GetType);
        if (type == FieldType::Date || type == FieldType::String) return u'\'' + IsoTextOf(time) + u'\'';
        // A year stands for its 1 January, so a bound inside a year rounds up to the next.
        // 2024-01-01T00:00:00 less a second falls in 2023 and gives 2024, while 2024-03-01 gives
        // 2025.
        const year_month_day just_before(floor<days>(time - 1s));
        return ToUtf16(std::to_string(static_cast<int>(just_before.year()) + 1));
    }

    std::u16string name_;
    ComPtr<IField> field_;
};

LayerList TimeAwareLayers(IBasicMap* map) {
    LayerList layers;
    const int32_t count = Get(map, &IBasicMap::GetLayerCount);
    for (int32_t index = 0; index < count; ++index) {
        FindMatchingLayers(Get(map, &IBasicMap::GetLayer, index), ITimeData2::kIid, true, true, layers, true);
    }
    // Supporting the interface is not enough: layers whose use of time is switched off are
    // dropped.
    std::erase_if(layers,
                  [](const ComPtr<ILayer>& layer) { return !Get(layer.As<ITimeData2>(), &ITimeData::get_UseTime); });
    return layers;
}

double DaysCoveredBy(const LayerList& layers) {
    const auto all = Create<ITimeExtent>(CLSID_TimeExtent);
    if (!all) return 0;
    for (const auto& layer : layers) all->Union(Get(layer.As<ITimeData2>(), &ITimeData::GetFullTimeExtent));
    return Get(all, &ITimeValue::GetEndTime) - Get(all, &ITimeValue::GetStartTime);
}

}  // namespace

double TimeHelpers::DaysPerUnit(oxarTimeUnits units) {
    // The mean Gregorian year, which makes a month 30.436875 days. Intervals in months or years
    // are therefore averages, not calendar steps.
    constexpr double kYear = 365.2425;
    switch (units) {
        case oxarMilliseconds: return 1 / 86'400'000.0;
        case oxarSeconds: return 1 / 86'400.0;
        case oxarMinutes: return 1 / 1'440.0;
        case oxarHours: return 1 / 24.0;
        case oxarDays: return 1;
        case oxarWeeks: return 7;
        case oxarMonths: return kYear / 12;
        case oxarYears: return kYear;
        case oxarDecades: return kYear * 10;
        case oxarCenturies: return kYear * 100;
        default: return 0;
    }
}

double TimeHelpers::OffsetInDays(ITimeDataDisplay* display) {
    return Get(display, &ITimeDataDisplay::get_TimeOffset) *
           DaysPerUnit(Get(display, &ITimeDataDisplay::get_TimeOffsetUnits));
}

void TimeHelpers::GetDefaultTimeInterval(IBasicMap* map, double& interval, double& window, oxarTimeUnits& units) {
    const LayerList layers = TimeAwareLayers(map);
    interval = 0;
    for (const auto& layer : layers) {
        const auto display = layer.As<ITimeDataDisplay>();
        const double own_interval = Get(display, &ITimeDataDisplay::get_TimeInterval);
        const oxarTimeUnits own_units = Get(display, &ITimeDataDisplay::get_TimeIntervalUnits);
        const double days = own_interval * DaysPerUnit(own_units);
        // Lengths are compared in days, so 36 hours beats 2 days. The test for zero comes first
        // because `units` has no meaning until a layer has set it.
        if (days > 0 && (interval == 0 || days < interval * DaysPerUnit(units))) {
            interval = own_interval;
            units = own_units;
        }
    }
    if (interval == 0) {
        const double covered = DaysCoveredBy(layers);
        const double days = covered > 0 ? covered / kDefaultStepCount : 1;
        // Steps down from the largest unit to the first that fits, which relies on the enumerators
        // being consecutive and ascending. A span of 50 days gives steps of 5 days: a week is too
        // long, so the result is 5 with days as its unit.
        units = oxarCenturies;
        while (units > oxarMilliseconds && DaysPerUnit(units) > days) units = static_cast<oxarTimeUnits>(units - 1);
        // The lower bound matters for steps shorter than a millisecond, which would otherwise
        // round to 0.
        interval = std::max(1.0, std::round(days / DaysPerUnit(units)));
    }
    window = interval;
}

HRESULT TimeHelpers::CreateWhereClauseForTime(ITimeValue* time, ITable* table, ITimeTableDefinition* definition,
                                              VARIANT_BOOL cumulative, VARIANT_BOOL offset, oxarTimeRelation relation,
                                              BSTR* where) {
    OXAR_CLEAR_OUT(where);
    if (!time || !definition) return E_INVALIDARG;
    // An empty extent sets no condition: the call succeeds and the clause stays null.
    if (Get(As<ITimeExtent>(time), &ITimeExtent::GetEmpty)) return S_OK;

    const BString start_name = Get(definition, &ITimeTableDefinition::get_StartTimeFieldName);
    const BString end_name = Get(definition, &ITimeTableDefinition::get_EndTimeFieldName);
    const TimeField row_start(table, start_name);
    const TimeField row_end(table, end_name.IsEmpty() ? start_name : end_name);
    if (!row_start || !row_end)
        return ReportError(E_FAIL, u"no time field " + (row_start ? end_name : start_name).Text());

    // Project changes the value in place, so the caller's time is left alone by working on a
    // clone.
    const auto local = CloneOf(time);
    if (!local) return E_INVALIDARG;
    if (const auto zone = Get(definition, &ITimeTableDefinition::get_TimeReference)) local->Project(zone);
    // Rows hold unshifted times. With an offset of 2 hours, a request for 12:00 must look for rows
    // at 10:00.
    const double shift = offset ? OffsetInDays(As<ITimeDataDisplay>(definition)) : 0;

    // The wanted time as the whole seconds from `first` up to, but not including, `beyond`.
    sys_seconds first = TimeOf(Get(local, &ITimeValue::GetStartTime) - shift);
    sys_seconds beyond = TimeOf(Get(local, &ITimeValue::GetEndTime) - shift);
    // Compared after rounding to seconds. An instant ignores the relation and covers one second,
    // since an empty range would match wrongly or not at all.
    const bool instant = first == beyond;
    if (!instant && (relation == oxarTimeExcludesStart || relation == oxarTimeExcludesBothEnds))
        first += std::chrono::seconds(1);
    // The range excludes `beyond`, so including the end takes one more second: 12:00:00 to
    // 13:00:00 with both ends runs up to 13:00:01.
    if (instant || relation == oxarTimeIncludesBothEnds || relation == oxarTimeExcludesStart)
        beyond += std::chrono::seconds(1);

    // A row matches when it starts before the range ends and ends no earlier than the range
    // starts. Cumulative drops the second test, which keeps rows that ended long ago.
    return CopyOut(row_start.Before(beyond) + (cumulative ? u"" : u" AND " + row_end.NotBefore(first)), where);
}

}  // namespace oxar
