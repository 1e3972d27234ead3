#pragma once

// The count, mean and spread of a stream of numbers, without keeping them.

#include <cmath>
#include <cstdint>
#include <optional>

namespace kristall::report {

// Welford's running mean and sum of squared deviations: no sum of squares that could cancel,
// and equal values give a spread of exactly 0. The same values added in the same order give the
// same bits.
class Moments {
public:
    void add(double value) {
        ++count_;
        const double deviation = value - mean_;
        mean_ += deviation / static_cast<double>(count_);
        squaredDeviations_ += deviation * (value - mean_);
    }

    std::int64_t count() const { return count_; }
    // The arithmetic mean; none of no values.
    std::optional<double> mean() const { return count_ > 0 ? std::optional(mean_) : std::nullopt; }
    // The sample standard deviation (divided by count - 1); none of fewer than two values.
    std::optional<double> sampleSd() const {
        if (count_ < 2) {
            return std::nullopt;
        }
        return std::sqrt(squaredDeviations_ / static_cast<double>(count_ - 1));
    }

    // The sum of the squared deviations from the mean.
    double squaredDeviations() const { return squaredDeviations_; }

private:
    std::int64_t count_ = 0;
    double mean_ = 0.0;
    double squaredDeviations_ = 0.0;
};

} // namespace kristall::report
