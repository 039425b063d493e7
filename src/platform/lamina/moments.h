// Automation dates, the calendar, and the ISO texts in which tables hold their dates.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace oxar {

double MomentOf(std::chrono::sys_seconds time);
/// To the nearest second, within the years 1 to 9999.
std::chrono::sys_seconds TimeOf(double moment);

/// Reads "2024", "2024-03", "2024-03-01" and "2024-03-01T12:30:00", whatever the separators.
std::optional<double> ParseMoment(std::u16string_view text);
/// A midnight is written as its date alone, which sorts before every text of that day.
std::u16string IsoTextOf(std::chrono::sys_seconds time);

}  // namespace oxar
