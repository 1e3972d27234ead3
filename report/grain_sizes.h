#pragma once

// The grain-size distribution of each setting, from the crystals table: how the crystals' areas
// spread around the mean area of their run.

#include "report/moments.h"
#include "report/table_row.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kristall::report {

// The histogram of area / mean area of the crystals of one setting's runs, in logarithmic bins:
// a run's areas span from one cell to the whole field, five decades and more around the mean,
// which bins of equal width would crowd into the first.
struct GrainHistogram {
    Setting setting;
    std::int64_t crystals = 0;           // all crystals counted, those beyond the bins too
    std::vector<std::int64_t> binCounts; // bin b: ratios in [lowerEdge(b), lowerEdge(b + 1))
    Moments logRatio; // ln(area / mean area) of the crystals counted that have cells
};

class GrainSizes {
public:
    // Bins of a fifth of a decade from 10^-6 (one cell of 250,000 in a run of two crystals is
    // 8 * 10^-6 of the mean) to 10^3 (a crystal is at most as many times the mean as its run
    // has crystals, and a run seeds at most 200).
    static constexpr int BINS_PER_DECADE = 5;
    static constexpr int LOWEST_DECADE = -6;
    static constexpr int DECADES = 9;
    static constexpr std::size_t BIN_COUNT = BINS_PER_DECADE * DECADES;

    // The smallest ratio of bin b, which is in the bin.
    static double lowerEdge(std::size_t bin);
    // The bin of area over the mean area of a run of crystals crystals and cells cells; nullopt
    // when the ratio is 0 or beyond the bins. A ratio on a decade's edge (0.1, 1, 10) falls
    // exactly into the bin that starts there.
    static std::optional<std::size_t> binOf(std::int64_t area, std::int64_t crystals,
                                            std::int64_t cells);

    // Adds a crystals table row; the rows come in field order, a run's crystals together.
    void addCrystal(const Row& row);
    // Counts the last run's crystals; call once after the last row.
    void finish();

    // Per setting in field order, every crystal.
    const std::vector<GrainHistogram>& histograms() const { return histograms_; }
    // Per setting in field order, the inside crystals, those with no cell edge on the field's
    // outer frame (the frame cuts the others short); only from tables with the grains' topology,
    // which tell the edges.
    const std::vector<GrainHistogram>& insideHistograms() const { return insideHistograms_; }

private:
    struct RunCrystal {
        std::int64_t area;
        bool inside; // false when the table does not tell
    };

    void countRun();

    std::vector<GrainHistogram> histograms_;
    std::vector<GrainHistogram> insideHistograms_;
    RunKey run_;
    Setting setting_;
    bool tellsInside_ = false;         // the current run's rows have the topology's columns
    std::vector<RunCrystal> crystals_; // the current run's
};

} // namespace kristall::report
