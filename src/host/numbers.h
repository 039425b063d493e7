/// How the program writes numbers for people to read: with a comma between thousands, as "12,345,678" and
/// "508,203.582".
#pragma once

#include <cstdint>
#include <string>

namespace oxar::host {

std::string Grouped(int64_t number);

/// Rounded to so many decimals.
std::string GroupedDecimals(double number, int decimals);

}  // namespace oxar::host
