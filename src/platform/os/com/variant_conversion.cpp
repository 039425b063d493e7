// VariantChangeType. Texts do not depend on the locale: numbers have a decimal point, and dates are ISO 8601.

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "oxar/com/automation.h"
#include "oxar/com/text.h"

using namespace oxar;
namespace chrono = std::chrono;

namespace {

/// Holds every 64-bit integer and every double exactly.
using Number = long double;

constexpr chrono::sys_days kDayZero = chrono::year(1899) / 12 / 30;
constexpr int kSecondsPerDay = 24 * 60 * 60;
constexpr double kFirstDate = -657434;   // The year 100.
constexpr double kEndOfDates = 2958466;  // The year 10000.

std::optional<Number> ParseNumber(std::string_view text) {
    // In a blank text nothing is found, and the minimum cuts npos down to the length. The text is
    // then empty, which parses as no number.
    text.remove_prefix(std::min(text.size(), text.find_first_not_of(" \t")));
    text = text.substr(0, text.find_last_not_of(" \t") + 1);
    // from_chars accepts a minus sign but no plus.
    if (text.starts_with('+')) text.remove_prefix(1);
    const auto parse = [&](auto& value) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text has to be used up, so "12abc" is no number.
        return error == std::errc() && end == text.data() + text.size();
    };
    // Whole numbers are tried first because a double is exact only up to 2^53: 9007199254740993
    // would turn into 9007199254740992. One too large for int64_t falls through to the double.
    if (int64_t whole = 0; parse(whole)) return whole;
    // from_chars also reads "inf" and "nan", which are refused here.
    if (double real = 0; parse(real) && std::isfinite(real)) return real;
    return std::nullopt;
}

// Before day zero the whole part of a date counts backwards, while its fraction still counts from midnight.

std::optional<Number> ParseDate(const std::string& text) {
    int year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The separator is matched but not counted, so a date alone gives 3 fields and leaves the time
    // at 0. "2024-05-01T13:45" gives 5, with 0 seconds.
    const int fields =
        std::sscanf(text.c_str(), "%4d-%2u-%2u%*1[ T]%2u:%2u:%2u", &year, &month, &day, &hour, &minute, &second);
    const chrono::year_month_day date = chrono::year(year) / chrono::month(month) / chrono::day(day);
    if (fields < 3 || !date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const auto days = static_cast<double>((chrono::sys_days(date) - kDayZero).count());
    // The fraction takes the sign of the day: 1899-12-29 06:00 is day -1 and a quarter, stored as
    // -1.25 and not -0.75.
    return days + std::copysign(((hour * 60 + minute) * 60.0 + second) / kSecondsPerDay, days);
}

// The value must have passed IsValidDate, which keeps the day within an int. For -1.25 the day is
// -1 and the time 0.25 of a day, so this gives back 1899-12-29 06:00:00.
std::string FormatDate(DATE value) {
    const double days = std::trunc(value);
    const auto moment = kDayZero + chrono::days(static_cast<int>(days)) +
                        chrono::seconds(std::lround(std::abs(value - days) * kSecondsPerDay));
    // Rounding to seconds can reach the next midnight: 0.999999 gives 86400 seconds, which is
    // 1899-12-31. So the day is taken from the finished moment, not from `days`.
    const auto midnight = chrono::floor<chrono::days>(moment);
    const chrono::year_month_day date(midnight);
    const auto seconds = static_cast<int>((moment - midnight).count());
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), seconds / 3600, seconds / 60 % 60, seconds % 60);
    // Cuts the text to 10 characters at midnight and to 19 otherwise; sizeof counts the
    // terminator, hence the - 1.
    return std::string(text, seconds == 0 ? sizeof "YYYY-MM-DD" - 1 : sizeof "YYYY-MM-DD hh:mm:ss" - 1);
}

// The end is excluded. NaN fails both comparisons and so is no date.
bool IsValidDate(Number value) {
    return value >= kFirstDate && value < kEndOfDates;
}

std::optional<Number> NumberOf(const VARIANT& value) {
    switch (value.vt) {
        case VT_EMPTY: return 0;
        case VT_UI1: return value.bVal;
        case VT_I2: return value.iVal;
        // VARIANT_TRUE is -1, so true becomes the number -1 and the text "-1".
        case VT_BOOL: return value.boolVal;
        case VT_I4: return value.lVal;
        case VT_UI4: return value.ulVal;
        case VT_I8: return value.llVal;
        case VT_R4: return value.fltVal;
        case VT_R8: return value.dblVal;
        case VT_DATE: return value.date;
        case VT_BSTR: return ParseNumber(ToUtf8(View(value.bstrVal)));
        default: return std::nullopt;
    }
}

std::optional<std::string> TextOf(const VARIANT& value) {
    if (value.vt == VT_EMPTY) return "";
    if (value.vt == VT_DATE) return IsValidDate(value.date) ? std::optional(FormatDate(value.date)) : std::nullopt;
    const std::optional<Number> number = NumberOf(value);
    if (!number) return std::nullopt;
    // The remaining types are whole numbers that fit int64_t, so the cast loses nothing. A text
    // does not get here, as VariantChangeType copies when the types are equal.
    if (value.vt != VT_R4 && value.vt != VT_R8) return std::to_string(static_cast<int64_t>(*number));
    // Significant digits that each type can hold faithfully: a float 0.1 prints as "0.1" and not
    // as 0.100000001490116.
    const int digits = value.vt == VT_R4 ? 7 : 15;
    char text[32];
    // Adding zero turns a negative zero into a plain one.
    const double real = static_cast<double>(*number) + 0.0;
    return std::string(text, std::to_chars(text, std::end(text), real, std::chars_format::general, digits).ptr);
}

/// Halves go to the even neighbour.
template <class Integer>
HRESULT StoreRounded(Number number, Integer& target) {
    const Number rounded = std::nearbyint(number);
    // The range is checked after rounding: for VT_UI1, 255.4 fits as 255 while 255.5 becomes 256
    // and overflows. Written as a negation so that NaN, for which each comparison is false, is
    // refused as well.
    if (!(rounded >= std::numeric_limits<Integer>::min() && rounded <= std::numeric_limits<Integer>::max()))
        return DISP_E_OVERFLOW;
    target = static_cast<Integer>(rounded);
    return S_OK;
}

HRESULT StoreNumber(Number number, VARIANT& target) {
    switch (target.vt) {
        case VT_UI1: return StoreRounded(number, target.bVal);
        case VT_I2: return StoreRounded(number, target.iVal);
        case VT_I4: return StoreRounded(number, target.lVal);
        case VT_UI4: return StoreRounded(number, target.ulVal);
        case VT_I8: return StoreRounded(number, target.llVal);
        // Not rounded first, so 0.4 is true.
        case VT_BOOL: target.boolVal = ToVariantBool(number != 0); return S_OK;
        case VT_R8: target.dblVal = static_cast<double>(number); return S_OK;
        case VT_R4:
            // Refuses infinity too, which is greater than the largest float.
            if (std::abs(number) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
            target.fltVal = static_cast<float>(number);
            return S_OK;
        case VT_DATE:
            if (!IsValidDate(number)) return DISP_E_OVERFLOW;
            target.date = static_cast<DATE>(number);
            return S_OK;
        default: return DISP_E_TYPEMISMATCH;
    }
}

/// Fills `target`, which is a zero of the wanted type.
HRESULT Convert(const VARIANT& source, VARIANT& target) {
    if (target.vt == VT_EMPTY || target.vt == VT_NULL) return S_OK;
    if (target.vt == VT_BSTR) {
        const std::optional<std::string> text = TextOf(source);
        if (!text) return DISP_E_TYPEMISMATCH;
        target.bstrVal = SysAllocString(ToUtf16(*text).c_str());
        return target.bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    // Text becomes a date only in the ISO form: the text "45000" is a type mismatch, while the
    // number 45000 is a valid date.
    const bool date_from_text = target.vt == VT_DATE && source.vt == VT_BSTR;
    const std::optional<Number> number = date_from_text ? ParseDate(ToUtf8(View(source.bstrVal))) : NumberOf(source);
    return number ? StoreNumber(*number, target) : DISP_E_TYPEMISMATCH;
}

}  // namespace

HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, WORD /*flags*/, VARTYPE type) {
    if (!target || !source) return E_INVALIDARG;
    // Follows a single level of reference.
    if (source->vt == (VT_BYREF | VT_VARIANT) && source->byref) source = static_cast<const VARIANT*>(source->byref);
    if (source->vt == type) return VariantCopy(target, source);
    // The result is built apart and `target` cleared only once it is complete. So a failed
    // conversion leaves `target` as it was, and `target` may be the same variant as `source`.
    Variant converted = Variant::Typed(type);
    OXAR_RETURN_IF_FAILED(Convert(*source, converted));
    OXAR_RETURN_IF_FAILED(VariantClear(target));
    *target = converted.Detach();
    return S_OK;
}
