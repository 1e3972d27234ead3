#pragma once

// The topology of the grains at a run's end, gathered per setting: how many neighbours the grains
// have, how a grain's area goes with its neighbours (Lewis' law) and how many neighbours a
// grain's neighbours have (Aboav-Weaire's law).
//
// Only inside grains count, those with no cell edge on the field's outer frame: the frame cuts a
// border grain's area and its neighbours short. A grain's neighbours are the other grains that
// share a cell edge with it; among them border grains are counted with the neighbours they have
// (see aboavWeaire below).
//
// The numbers come one run at a time, as plain numbers: the run's grains, then the touching
// pairs, then endRun(). The memory is one run's grains and pairs and the sums per setting and
// neighbour count, never more with the runs.

#include "report/moments.h"
#include "report/table_row.h"

#include <cstdint>
#include <vector>

namespace kristall::report {

// A grain at the end of its run.
struct TopologyGrain {
    std::int64_t crystal = 0;     // its number in the run
    std::int64_t area = 0;        // cells
    std::int64_t neighbours = 0;  // distinct other grains sharing a cell edge with it
    std::int64_t borderEdges = 0; // cell edges on the field's outer frame; 0 for an inside grain
};

// What the runs of one setting came to. Each vector is indexed by the neighbour count n and is
// as long as the largest n met, plus one.
struct SettingTopology {
    Setting setting;
    std::int64_t runs = 0;
    std::int64_t insideGrains = 0;
    // The inside grains with n neighbours.
    std::vector<std::int64_t> grainsWith;
    // Lewis' law: per inside grain with n neighbours, its area over its run's mean area (the
    // mean over all the run's grains, border grains too: the field's cells over its grains when
    // the run is finished).
    std::vector<Moments> relativeArea;
    // Aboav-Weaire's law: per inside grain with n >= 1 neighbours, n * m, where m is the mean
    // neighbour count of its neighbours; so n * m is the sum of its neighbours' neighbour counts.
    // Border grains among the neighbours count with the neighbours they have in the field.
    std::vector<Moments> aboavWeaire;
};

class GrainTopology {
public:
    // A grain of the current run; setting is the run's, the same for all its grains.
    void addGrain(const Setting& setting, const TopologyGrain& grain);
    // Two grains of the current run that touch, each pair once. A pair naming a grain that was
    // not added is left out.
    void addPair(std::int64_t crystal, std::int64_t neighbour);
    // Counts the current run into its setting and starts the next. A run without grains counts
    // nothing. Runs come in field order: a setting's runs one after the other.
    void endRun();

    // Per setting met, in the order met.
    const std::vector<SettingTopology>& settings() const { return settings_; }

private:
    struct Pair {
        std::int64_t crystal;
        std::int64_t neighbour;
    };

    Setting setting_;
    std::vector<TopologyGrain> grains_;
    std::vector<Pair> pairs_;
    std::vector<SettingTopology> settings_;
};

} // namespace kristall::report
