/*
 * Formats a number as plain decimal text first and then places commas in that text, so whole
 * numbers and rounded decimals share one routine.
 */
#include "host/numbers.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace oxar::host {
namespace {

/// "-12,345.6" of "-12345.6"
std::string WithCommas(std::string_view digits) {
    const size_t sign = digits.starts_with('-') ? 1 : 0;
    const size_t whole = std::min(digits.find('.'), digits.size()) - sign;
    std::string grouped(digits.substr(0, sign));
    for (size_t i = 0; i < whole; ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: in 12345 at i = 2.
        if (i > 0 && (whole - i) % 3 == 0) grouped += ',';
        grouped += digits[sign + i];
    }
    return grouped += digits.substr(sign + whole);
}

}  // namespace

std::string Grouped(int64_t number) {
    return WithCommas(std::to_string(number));
}

std::string GroupedDecimals(double number, int decimals) {
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, number);
    std::string_view digits = text;
    // A negative number that rounds to 0 is 0.
    if (digits.starts_with('-') && digits.find_first_not_of("-0.") == std::string_view::npos) digits.remove_prefix(1);
    return WithCommas(digits);
}

}  // namespace oxar::host
