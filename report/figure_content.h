#pragma once

// What the report's figure shows, chosen from everything read: a readable number of settings
// spread over all of them, each setting drawn alike in every panel.

#include "report/grain_sizes.h"
#include "report/grain_topology.h"
#include "report/growth_curves.h"
#include "report/summary.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kristall::report {

// A legend holds this many settings (or series) and stays readable.
inline constexpr std::size_t MOST_SHOWN = 10;

// The mean of count values and their sample standard deviation (0 for a single value).
struct Estimate {
    double mean = 0;
    double sd = 0;
    std::int64_t count = 0;

    static std::optional<Estimate> of(const Moments& moments);
};

struct ShownGrains {
    std::int64_t crystals = 0;
    std::vector<double> shares; // per bin of GrainSizes: the share of the crystals in it
};

// A value per neighbour count n, over the inside grains with n neighbours.
struct NeighbourPoint {
    std::int64_t neighbours;
    Estimate value;
};

struct ShownTopology {
    std::int64_t insideGrains = 0;
    std::vector<double> shares;        // per n: the share of the inside grains with n neighbours
    std::vector<NeighbourPoint> lewis; // area / the run's mean area
    std::vector<NeighbourPoint> aboavWeaire; // n * m, see SettingTopology
};

// A setting the figure shows, with what each table given says of it. Its place among the
// settings shown gives its colour, line and marker in every panel.
struct ShownSetting {
    Setting setting;
    std::string label;                     // settingWords
    std::optional<GrowthCurve> curve;      // from the steps table
    std::int64_t runs = 0;                 // rows of the runs table
    std::optional<Estimate> avramiN;       // the runs table's per-run fits, over the runs with one
    std::optional<ShownGrains> grains;     // from the crystals table
    std::optional<ShownTopology> topology; // from the grains' topology
};

// The Avrami exponent of one setting: the runs table's per-run fits.
struct ExponentPoint {
    double x;
    Estimate n;
};

// The settings that share the parameters other than the abscissa.
struct ExponentSeries {
    std::string label; // "crystals 100, pause 1"
    std::vector<ExponentPoint> points;
};

struct FigureContent {
    std::string title;
    std::vector<std::string> notes; // below the title: the choice made, the panels left out
    bool hasSteps = false;
    bool hasRuns = false;
    bool hasCrystals = false;
    bool hasTopology = false;
    std::vector<ShownSetting> shown;
    std::size_t exponentAbscissa = 0; // an index into SETTING_PARAMETERS
    std::vector<ExponentSeries> exponents;
    std::string exponentChoice; // "4 of 40 series shown", or empty when all are
};

// The indices of at most most of count sorted things, spread evenly from the first to the last.
std::vector<std::size_t> spreadChoice(std::size_t count, std::size_t most);

// What was read, for the figure. Each of summary, curves, grains and topology is null when its
// tables were not given.
struct StudyResults {
    std::vector<Setting> settings; // every setting met, in field order
    std::int64_t fields = 0;
    std::int64_t runs = 0;
    const Summary* summary = nullptr;
    const GrowthCurves* curves = nullptr;
    const GrainSizes* grains = nullptr;
    const GrainTopology* topology = nullptr;
    bool namesUpdateRule = false; // the tables name the rule: the settings' words do too
};

FigureContent figureContent(const StudyResults& results);

} // namespace kristall::report
