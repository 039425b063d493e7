/*
 * Converts between calendar time, day counts held as doubles, and ISO text. MomentOf and TimeOf
 * are inverses to the nearest second within the supported years, and ParseMoment ends in MomentOf,
 * so parsed texts land on the same scale.
 */
#include "platform/lamina/moments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "oxar/com/text.h"

namespace oxar {
namespace {

using namespace std::chrono;

// Day 0 of automation dates, so 1 January 1900 is 2.0 and 18:00 on 29 December 1899 is -0.25.
constexpr sys_days kDayZero = year{1899} / December / 30;
constexpr sys_days kFirstDay = year{1} / January / 1;
constexpr sys_days kLastDay = year{9999} / December / 31;
constexpr double kSecondsPerDay = 86400;

bool IsDigit(char16_t letter) {
    return letter >= u'0' && letter <= u'9';
}

}  // namespace

double MomentOf(sys_seconds time) {
    return static_cast<double>((time - kDayZero).count()) / kSecondsPerDay;
}

sys_seconds TimeOf(double moment) {
    // NaN is caught first because clamp would let it through and llround has no defined result for
    // it.
    const double bounded = std::isnan(moment) ? 0 : std::clamp(moment, MomentOf(kFirstDay), MomentOf(kLastDay));
    return kDayZero + seconds(std::llround(bounded * kSecondsPerDay));
}

std::optional<double> ParseMoment(std::u16string_view text) {
    if (text.empty() || !IsDigit(text.front())) return std::nullopt;
    constexpr size_t kLongestNumber = 4;
    std::array<int, 6> numbers = {0, 1, 1, 0, 0, 0};
    for (int& number : numbers) {
        const auto digits = static_cast<size_t>(std::find_if_not(text.begin(), text.end(), IsDigit) - text.begin());
        if (digits == 0) break;
        // Unseparated dates such as "20240301" are refused here, and stoi cannot overflow on four
        // digits.
        if (digits > kLongestNumber) return std::nullopt;
        number = std::stoi(ToUtf8(text.substr(0, digits)));
        // Skips the digits and one separator of whatever kind; the min keeps the last number from
        // stepping past the end.
        text.remove_prefix(std::min(digits + 1, text.size()));
    }
    const auto [y, m, d, hour, minute, second] = numbers;
    const year_month_day date = year{y} / m / d;
    if (!date.ok()) return std::nullopt;
    return MomentOf(sys_days(date) + hours(hour) + minutes(minute) + seconds(second));
}

std::u16string IsoTextOf(sys_seconds time) {
    // Rounding down, not towards zero, keeps the clock part non-negative before 1970.
    const sys_days midnight = floor<days>(time);
    const year_month_day date(midnight);
    const hh_mm_ss clock(time - midnight);
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    const std::u16string whole = ToUtf16(text.data());
    return time == midnight ? whole.substr(0, whole.find(u'T')) : whole;
}

}  // namespace oxar
