#pragma once

// What the report's figure shows, chosen from everything read: a readable number of settings
// spread over all of them, each setting in one colour in every panel.

#include "report/grain_sizes.h"
#include "report/growth_curves.h"
#include "report/summary.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kristall::report {

// A legend holds this many settings (or series) and stays readable.
inline constexpr std::size_t MOST_SHOWN = 10;

struct ShownCurve {
    std::size_t colour; // the setting's place among the settings shown
    std::string label;  // "S/K/P"
    GrowthCurve curve;
};

// The Avrami exponent of one setting: the mean and sample standard deviation over its fitted
// runs (sd 0 for one).
struct ExponentPoint {
    double x;
    double mean;
    double sd;
};

// The settings that share the parameters other than the abscissa.
struct ExponentSeries {
    std::string label; // "crystals 100, pause 1"
    std::vector<ExponentPoint> points;
};

struct ShownGrains {
    std::size_t colour;
    std::string label;
    std::int64_t crystals;
    std::vector<double> shares; // per bin: the share of the setting's crystals in it
};

struct FigureContent {
    std::string title;
    std::vector<std::string> notes; // below the title: the choice made, the panels left out
    bool hasSteps = false;
    bool hasRuns = false;
    bool hasCrystals = false;
    std::vector<ShownCurve> curves;
    std::string exponentAbscissa; // "speed", "crystals" or "pause"
    std::vector<ExponentSeries> exponents;
    std::string exponentChoice; // "4 of 40 series shown", or empty when all are
    std::vector<ShownGrains> grains;
};

// The indices of at most most of count sorted things, spread evenly from the first to the last.
std::vector<std::size_t> spreadChoice(std::size_t count, std::size_t most);

// What was read, for the figure. Each of summary, curves and grains is null when its table was
// not given.
struct StudyResults {
    std::vector<Setting> settings; // every setting met, in field order
    std::int64_t fields = 0;
    std::int64_t runs = 0;
    const Summary* summary = nullptr;
    const GrowthCurves* curves = nullptr;
    const GrainSizes* grains = nullptr;
};

FigureContent figureContent(const StudyResults& results);

} // namespace kristall::report
