/*
 * Sorts each crystal's area, relative to its run's mean, into logarithmic bins per setting. The
 * mean is known only once a run is complete, so addCrystal holds the run's crystals until a row of
 * another run arrives, and finish counts the last run. countRun compares the setting with the
 * latest histogram only, so a setting whose runs were not consecutive would get a second
 * histogram.
 */
#include "report/grain_sizes.h"

#include <algorithm>
#include <cmath>

namespace kristall::report {
namespace {

// Wide enough for products of two 64-bit counts, which could overflow std::int64_t.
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
    // Bin 30 starts at 10^(-6 + 30 / 5) = 1, the mean itself. BIN_COUNT as bin gives the upper
    // edge of the last bin.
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
    // The power goes to whichever side keeps it whole: for d = -1 the test is numerator * 10 >=
    // cells.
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
    // Rounding near a decade's edge could give -1 or BINS_PER_DECADE, a bin of the next decade;
    // the clamp keeps the decade found exactly. For area 50 in a run of 4 crystals and 100 cells
    // the ratio is 2, decade 0, and 5 * log10(2) = 1.5 gives step 1, so bin 6 * 5 + 1 = 31.
    const int step =
        std::clamp(static_cast<int>(std::floor(BINS_PER_DECADE * std::log10(inDecade))), 0,
                   BINS_PER_DECADE - 1);
    return static_cast<std::size_t>((decade - LOWEST_DECADE) * BINS_PER_DECADE + step);
}

void GrainSizes::addCrystal(const Row& row) {
    const RunKey run = row.runKey();
    // The finished run must be counted before run_, setting_ and tellsInside_ are overwritten, as
    // countRun reads the latter two. It leaves crystals_ empty, which makes the next test take
    // over the new run.
    if (!crystals_.empty() && run != run_) {
        countRun();
    }
    if (crystals_.empty()) {
        run_ = run;
        setting_ = row.setting();
        tellsInside_ = row.form.topology;
    }
    const bool inside =
        row.form.topology && row.whole[tables::CRYSTALS_TABLE.column("border")] == 0;
    crystals_.push_back({row.whole[tables::CRYSTALS_TABLE.column("area")], inside});
}

void GrainSizes::finish() {
    // Without this test, countRun could open a histogram for a setting that has no crystals.
    if (!crystals_.empty()) {
        countRun();
    }
}

void GrainSizes::countRun() {
    // The reference returned lasts until the next push_back to the same vector; all and inside lie
    // in different vectors, so both stay valid.
    const auto histogramOf = [&](std::vector<GrainHistogram>& histograms) -> GrainHistogram& {
        if (histograms.empty() || histograms.back().setting != setting_) {
            histograms.push_back(
                GrainHistogram{setting_, 0, std::vector<std::int64_t>(BIN_COUNT), {}});
        }
        return histograms.back();
    };
    GrainHistogram& all = histogramOf(histograms_);
    GrainHistogram* inside = tellsInside_ ? &histogramOf(insideHistograms_) : nullptr;
    std::int64_t cells = 0;
    for (const RunCrystal& crystal : crystals_) {
        cells += crystal.area;
    }
    // With no cells there is no mean to divide by, and the run's crystals are left out.
    if (cells > 0) {
        const auto count = static_cast<std::int64_t>(crystals_.size());
        const double meanArea = static_cast<double>(cells) / static_cast<double>(count);
        for (const RunCrystal& crystal : crystals_) {
            const std::optional<std::size_t> bin = binOf(crystal.area, count, cells);
            for (GrainHistogram* histogram : {&all, crystal.inside ? inside : nullptr}) {
                if (histogram == nullptr) {
                    continue;
                }
                ++histogram->crystals;
                if (bin) {
                    ++histogram->binCounts[*bin];
                }
                // The logarithm of 0 is minus infinity and would spoil the moments.
                if (crystal.area > 0) {
                    histogram->logRatio.add(std::log(static_cast<double>(crystal.area) / meanArea));
                }
            }
        }
    }
    crystals_.clear();
}

} // namespace kristall::report
