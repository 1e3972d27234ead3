#pragma once

// The study's result per setting: the runs table's rows gathered by speed, crystals, pause and
// update rule, with the topology of the crystals table's inside grains.

#include "report/moments.h"
#include "report/table_row.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kristall::report {

// What the runs of one setting came to.
struct SettingSummary {
    Setting setting;
    std::int64_t fields = 0; // distinct seeds
    std::int64_t runs = 0;
    std::int64_t finished = 0;
    Moments steps;
    Moments seeded;
    Moments meanArea;
    Moments avramiN; // over the runs with a fit only
    Moments avramiK;
    // From a crystals table with the grains' topology: the runs it holds, their crystals inside
    // the field (no edge on its outer edge), and those crystals' neighbour counts.
    std::int64_t topologyRuns = 0;
    std::int64_t insideCrystals = 0;
    Moments insideNeighbours;
};

// Gathers runs table rows, which come in field order, one setting after the other, and the
// crystals table rows of each run.
class Summary {
public:
    void addRun(const Row& row);
    // Adds a crystals table row of the run added last; rows without the topology's columns
    // count for nothing.
    void addCrystal(const Row& row);

    const std::vector<SettingSummary>& settings() const { return settings_; }

    // The summary table: its header and a row per setting in field order, the update rule after
    // the pause when the study names it.
    std::string table(bool namesUpdateRule) const;

private:
    std::vector<SettingSummary> settings_;
    std::int64_t lastSeed_ = -1;
    std::optional<RunKey> lastTopologyRun_;
};

} // namespace kristall::report
