/*
 * Makes a list of ranges addressable by one index through running totals of their sizes, and gives
 * the sizes of a sweep's series.
 */
#include "study/plan.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kristall::study {

ValueSeries::ValueSeries(std::vector<ValueRange> ranges)
    : ranges_(std::move(ranges)) {
    std::int64_t values = 0;
    for (const ValueRange& range : ranges_) {
        values += range.size();
        ends_.push_back(values);
    }
}

std::int64_t ValueSeries::at(std::int64_t index) const {
    // The first range whose end lies beyond index holds it.
    const auto range = std::upper_bound(ends_.begin(), ends_.end(), index) - ends_.begin();
    // For ranges 5..7 and 10..10 the ends are 3 and 4: index 3 lies past the first end, so range 1
    // starts at 3 and gives 10.
    const std::int64_t start = range == 0 ? 0 : ends_[static_cast<std::size_t>(range - 1)];
    return ranges_[static_cast<std::size_t>(range)].at(index - start);
}

std::int64_t ValueSeries::maximum() const {
    std::int64_t largest = ranges_.front().first;
    for (const ValueRange& range : ranges_) {
        // Both ends are compared because a range that counts down has its largest value first.
        largest = std::max({largest, range.first, range.last});
    }
    return largest;
}

std::array<std::int64_t, SWEEP_SERIES> seriesSizes(const SweepPlan& sweep) {
    return {sweep.speed.size(),
            sweep.crystals.size(),
            sweep.pause.size(),
            std::ssize(sweep.updates),
            std::ssize(sweep.sizes),
            std::ssize(sweep.edges),
            std::ssize(sweep.nucleations),
            sweep.attempts.size(),
            std::ssize(sweep.delays),
            sweep.seed.size()};
}

} // namespace kristall::study
