/// Time zones, instants and extents.
#pragma once

#include "oxar/suite/time.h"
#include "suite/layers/plain_object.h"

namespace oxar::suite {

// A time zone given as a fixed offset from UTC, with no rule for summer time.
class TimeReference final : public PlainObject<TimeReference, ITimeReference> {
public:
    OXAR_CLASS(TimeReference, CLSID_TimeReference);
    using PlainObject::PlainObject;

    HRESULT GetUtcOffset(int32_t* minutes) override { return CopyOut(minutes_, minutes); }
    HRESULT SetUtcOffset(int32_t minutes) override { return Store(minutes_, minutes); }

    void Describe(auto& fields) { fields(minutes_); }

private:
    // Positive is ahead of UTC: 60 is one hour ahead.
    int32_t minutes_ = 0;
};

/// The days to add to a moment of one zone to get the same moment in another; 0 when either is missing.
inline double ZoneShift(ITimeReference* from, ITimeReference* to) {
    constexpr double kMinutesPerDay = 24 * 60;
    if (!from || !to) return 0;
    // From -300 to 60 minutes the shift is 360 / 1440 = 0.25 days.
    return Get(to, &ITimeReference::GetUtcOffset) / kMinutesPerDay -
           Get(from, &ITimeReference::GetUtcOffset) / kMinutesPerDay;
}

// Holds the start, end and zone shared by instants and extents. Moments are counted in days and
// read in the zone's local time.
template <class Class, class Face>
class TimeValue : public PlainObject<Class, Face, Inherited<ITimeValue>> {
public:
    explicit TimeValue(IUnknown* outer = nullptr) : TimeValue::PlainObject(outer) {}

    HRESULT GetTimeReference(ITimeReference** reference) override { return zone_.CopyTo(reference); }
    // Changes the zone but not the numbers, so the value then means another moment; Project keeps
    // the moment.
    HRESULT SetTimeReference(ITimeReference* reference) override { return Store(zone_, reference); }
    HRESULT Project(ITimeReference* reference) override {
        // Worked out before zone_ is replaced. From UTC to 120 minutes ahead, 10.5 becomes about
        // 10.583; without a zone on either side the numbers stay.
        const double shift = ZoneShift(zone_, reference);
        start_ += shift;
        end_ += shift;
        return Store(zone_, reference);
    }
    HRESULT GetStartTime(double* moment) override { return CopyOut(start_, moment); }
    HRESULT GetEndTime(double* moment) override { return CopyOut(end_, moment); }

protected:
    ComPtr<ITimeReference> zone_;
    double start_ = 0;
    double end_ = 0;
};

// An instant is a time value whose start and end are equal.
class TimeInstant final : public TimeValue<TimeInstant, ITimeInstant> {
public:
    OXAR_CLASS(TimeInstant, CLSID_TimeInstant);
    using TimeValue::TimeValue;

    HRESULT SetTime(double moment) override { return Store(start_, end_ = moment); }

    // The end is not saved; Loaded sets it again from the start.
    void Describe(auto& fields) { fields(zone_, start_); }

private:
    HRESULT Loaded() override { return SetTime(start_); }
};

// A span of time that begins as empty. The flag alone decides this, so the start and end of an
// empty extent carry no meaning.
class TimeExtent final : public TimeValue<TimeExtent, ITimeExtent> {
public:
    OXAR_CLASS(TimeExtent, CLSID_TimeExtent);
    using TimeValue::TimeValue;

    HRESULT SetTimes(double start, double end) override {
        // Written as a negation so that NaN is refused too. Equal times are accepted.
        if (!(start <= end)) return E_INVALIDARG;
        start_ = start;
        end_ = end;
        return SetEmpty(VARIANT_FALSE);
    }
    HRESULT GetEmpty(VARIANT_BOOL* empty) override { return CopyOut(empty_, empty); }
    // Leaves the times in place, so clearing the flag brings the former span back.
    HRESULT SetEmpty(VARIANT_BOOL empty) override { return Store(empty_, empty); }
    HRESULT Union(ITimeExtent* other) override {
        if (!other || Get(other, &ITimeExtent::GetEmpty)) return S_OK;
        // The other's times are brought into this extent's zone, which the result keeps.
        const double shift = ZoneShift(Get(other, &ITimeValue::GetTimeReference), zone_);
        const double start = Get(other, &ITimeValue::GetStartTime) + shift;
        const double end = Get(other, &ITimeValue::GetEndTime) + shift;
        // An empty extent takes the other's times as they are, since its own zeros would pull the
        // start down. Otherwise 10 to 12 joined with 11 to 15 gives 10 to 15.
        return empty_ ? SetTimes(start, end) : SetTimes(std::min(start_, start), std::max(end_, end));
    }

    void Describe(auto& fields) { fields(zone_, start_, end_, empty_); }

private:
    bool empty_ = true;
};

}  // namespace oxar::suite
