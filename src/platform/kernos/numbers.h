/// Rounding and summing up.
#pragma once

#include <cstdint>

namespace oxar {

/// A number rounded to so many significant digits.
class Double {
public:
    Double(double value, int significant_digits);
    operator double() const { return value_; }

private:
    double value_;
};

/// Sums up a series of values without keeping them. Everything is 0 while there are none.
class Statistics {
public:
    /// The values are a `sample` (the deviation divides by one less than their count), or the whole population.
    explicit Statistics(bool sample) : sample_(sample) {}

    void AddValue(double value);
    void Reset() { *this = Statistics(sample_); }

    int64_t Count() const { return count_; }
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }
    double Sum() const { return sum_; }
    double Mean() const { return count_ == 0 ? 0 : sum_ / static_cast<double>(count_); }
    /// 0 for fewer than two values.
    double StandardDeviation() const;

private:
    bool sample_;
    int64_t count_ = 0;
    double minimum_ = 0;
    double maximum_ = 0;
    double sum_ = 0;
    double running_mean_ = 0;
    double squared_deviations_ = 0;
};

}  // namespace oxar
