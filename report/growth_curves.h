#pragma once

// The transformed fraction X(t) of each setting over its runs, gathered from the steps table row
// by row: its mean and spread at every step, X being the crystallised cells over the setting's
// field's cells.

#include "report/table_row.h"

#include <cstdint>
#include <vector>

namespace kristall::report {

// 128-bit sums, so that the sums of squared cell counts of any number of runs stay exact.
__extension__ using WideSum = __int128;

// One setting's curve, ready to draw.
struct GrowthCurve {
    Setting setting;
    std::int64_t runs = 0;
    // Per step t from 0 to the setting's longest run: the mean and the sample standard deviation
    // (0 for a single run) of X over the runs, a run that has ended counting with its last value.
    std::vector<double> mean;
    std::vector<double> sd;
};

// Keeps per setting and step two exact sums, of how much each run's cells and squared cells
// changed at that step; summed up to t they give every run's value at t, whether or not the
// run lasted that long. So the memory grows with the settings and steps, never with the runs.
class GrowthCurves {
public:
    // Adds a steps table row; the rows come in field order, each run's steps from 0 up by one.
    void addStep(const Row& row);

    std::vector<Setting> settings() const;
    // The curve of the setting at index (in settings()).
    GrowthCurve curve(std::size_t index) const;

private:
    struct Sums {
        Setting setting;
        std::int64_t runs = 0;
        std::vector<std::int64_t> cellChanges;
        std::vector<WideSum> squareChanges;
    };

    std::vector<Sums> settings_;
    std::int64_t previousCells_ = 0; // the current run's cells after the step before
};

} // namespace kristall::report
