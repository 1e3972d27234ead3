#pragma once

// The study's result per setting: the runs table's rows gathered by speed, crystals, pause, update
// rule and field, with the topology of the crystals table's inside grains.

#include "report/grain_sizes.h"
#include "report/grain_topology.h"
#include "report/growth_curves.h"
#include "report/moments.h"
#include "report/table_row.h"
#include "study/run_statistics.h"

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
    // From a steps table: each fitted run's R², in field order.
    std::vector<double> avramiRSquared;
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
    // Adds a steps table row of the run added last, for the run's own Avrami fit.
    void addStep(const Row& row);
    // Ends the last run; call once after the last row.
    void finish();

    const std::vector<SettingSummary>& settings() const { return settings_; }

    // What else the summary's last columns are made of: the grain sizes' log-normal (from the
    // crystals tables), the topology's laws (with the boundaries tables) and the mean growth
    // curves, held to Kolmogorov's exact curve (from the steps tables); null when not read.
    struct Sources {
        const GrainSizes* sizes = nullptr;
        const GrainTopology* topology = nullptr;
        const GrowthCurves* curves = nullptr;
    };

    // The summary table: its header and a row per setting in field order, the update rule, the
    // size, the edges, the nucleation law, the attempts and the delay law after the pause where
    // the study names them. Where a setting of the study has periodic edges, a last column
    // kolmogorov_max_se: the measured mean curve's largest departure from Kolmogorov's exact
    // curve in standard errors, empty where the exact curve does not hold.
    std::string table(NamedColumns named, Sources sources) const;

private:
    void endRunFit();

    std::vector<SettingSummary> settings_;
    std::int64_t lastSeed_ = -1;
    std::optional<RunKey> lastTopologyRun_;
    study::LineFit runFit_; // of the run added last, from its steps
    bool runHasSteps_ = false;
    std::int64_t runCells_ = 0; // the cells of the field of the run added last
};

} // namespace kristall::report
