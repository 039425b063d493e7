#include "platform/kernos/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace oxar {

Double::Double(double value, int significant_digits) : value_(value) {
    // Going through decimal digits gives the double nearest to the round number.
    constexpr int kMostDigits = 17;
    char text[32];
    const int decimals = std::clamp(significant_digits, 1, kMostDigits) - 1;
    std::from_chars(text, std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, decimals).ptr,
                    value_);
}

void Statistics::AddValue(double value) {
    minimum_ = count_ == 0 ? value : std::min(minimum_, value);
    maximum_ = count_ == 0 ? value : std::max(maximum_, value);
    sum_ += value;
    // Welford's update, which loses no digits on large values that lie close together.
    const double step = value - running_mean_;
    running_mean_ += step / static_cast<double>(++count_);
    squared_deviations_ += step * (value - running_mean_);
}

double Statistics::StandardDeviation() const {
    return count_ < 2 ? 0 : std::sqrt(squared_deviations_ / static_cast<double>(sample_ ? count_ - 1 : count_));
}

}  // namespace oxar
