#pragma once

// The grain-size distribution of each setting, from the crystals table: how the crystals' areas
// spread around the mean area of their run.

#include "report/table_row.h"

#include <cstdint>
#include <vector>

namespace kristall::report {

// The histogram of area / mean area of the crystals of one setting's runs.
struct GrainHistogram {
    Setting setting;
    std::int64_t crystals = 0;           // all crystals counted, those beyond the bins too
    std::vector<std::int64_t> binCounts; // bin b: ratios in [b, b + 1) * BIN_WIDTH
};

class GrainSizes {
public:
    // Bins of a tenth of the mean area, up to 5 times the mean.
    static constexpr std::int64_t BINS_PER_MEAN = 10;
    static constexpr std::size_t BIN_COUNT = 50;
    static constexpr double BIN_WIDTH = 1.0 / BINS_PER_MEAN;

    // Adds a crystals table row; the rows come in field order, a run's crystals together.
    void addCrystal(const Row& row);
    // Counts the last run's crystals; call once after the last row.
    void finish();

    const std::vector<GrainHistogram>& histograms() const { return histograms_; }

private:
    void countRun();

    std::vector<GrainHistogram> histograms_;
    RunKey run_;
    Setting setting_;
    std::vector<std::int64_t> areas_; // the current run's crystals
};

} // namespace kristall::report
