#include "report/grain_sizes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kristall::report {
namespace {

__extension__ using Wide = __int128;

Wide powerOfTen(int exponent) {
    Wide power = 1;
    for (int i = 0; i < exponent; ++i) {
        power *= 10;
    }
    return power;
}

} // namespace

double GrainSizes::lowerEdge(std::size_t bin) {
    return std::pow(10.0, LOWEST_DECADE + static_cast<double>(bin) / BINS_PER_DECADE);
}

std::optional<std::size_t> GrainSizes::binOf(std::int64_t area, std::int64_t crystals,
                                             std::int64_t cells) {
    if (area <= 0 || crystals <= 0 || cells <= 0) {
        return std::nullopt;
    }
    // The ratio is area * crystals / cells. Its decade d, with 10^d <= ratio < 10^(d + 1), is
    // found in whole numbers, so that a ratio on a decade's edge is placed exactly.
    const Wide numerator = Wide{area} * crystals;
    const auto atLeast = [&](int d) {
        return d >= 0 ? numerator >= Wide{cells} * powerOfTen(d)
                      : numerator * powerOfTen(-d) >= Wide{cells};
    };
    int decade = LOWEST_DECADE;
    if (!atLeast(decade)) {
        return std::nullopt;
    }
    while (decade < LOWEST_DECADE + DECADES && atLeast(decade + 1)) {
        ++decade;
    }
    if (decade >= LOWEST_DECADE + DECADES) {
        return std::nullopt;
    }
    // Within the decade the edges are irrational powers of ten, which no ratio of whole numbers
    // meets.
    const double inDecade =
        static_cast<double>(numerator) / static_cast<double>(cells) / std::pow(10.0, decade);
    const int step =
        std::clamp(static_cast<int>(std::floor(BINS_PER_DECADE * std::log10(inDecade))), 0,
                   BINS_PER_DECADE - 1);
    return static_cast<std::size_t>((decade - LOWEST_DECADE) * BINS_PER_DECADE + step);
}

void GrainSizes::addCrystal(const Row& row) {
    const RunKey run = row.runKey();
    if (!areas_.empty() && run != run_) {
        countRun();
    }
    if (areas_.empty()) {
        run_ = run;
        setting_ = row.setting();
    }
    areas_.push_back(row.whole[tables::CRYSTALS_TABLE.column("area")]);
}

void GrainSizes::finish() {
    if (!areas_.empty()) {
        countRun();
    }
}

void GrainSizes::countRun() {
    if (histograms_.empty() || histograms_.back().setting != setting_) {
        histograms_.push_back(GrainHistogram{setting_, 0, std::vector<std::int64_t>(BIN_COUNT)});
    }
    GrainHistogram& histogram = histograms_.back();
    const std::int64_t cells = std::accumulate(areas_.begin(), areas_.end(), std::int64_t{0});
    if (cells > 0) {
        const auto count = static_cast<std::int64_t>(areas_.size());
        for (const std::int64_t area : areas_) {
            if (const std::optional<std::size_t> bin = binOf(area, count, cells)) {
                ++histogram.binCounts[*bin];
            }
        }
        histogram.crystals += count;
    }
    areas_.clear();
}

} // namespace kristall::report
