#pragma once

// The study's result per setting: the runs table's rows gathered by speed, crystals and pause.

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
};

// Gathers runs table rows, which come in field order, one setting after the other.
class Summary {
public:
    void addRun(const Row& row);

    const std::vector<SettingSummary>& settings() const { return settings_; }

    // The summary table: its header and a row per setting in field order, the update rule after
    // the pause when the study names it.
    std::string table(bool namesUpdateRule) const;

private:
    std::vector<SettingSummary> settings_;
    std::int64_t lastSeed_ = -1;
};

} // namespace kristall::report
