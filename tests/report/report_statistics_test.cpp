// The statistics the report gives: Student's t and a mean's interval, lines fitted with their
// standard errors, the laws of a made-up study's grain topology (a Voronoi tessellation), the
// summary's last columns and the figure data's tables, each against the numbers computed here
// plainly, point by point.

#include "report/figure_data.h"
#include "report/grain_sizes.h"
#include "report/growth_curves.h"
#include "report/statistics.h"
#include "report/summary.h"
#include "report/topology_laws.h"
#include "study/run_statistics.h"
#include "tables/cell_text.h"
#include "voronoi_grains.h"

#include "parsed_row.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

using namespace kristall;
using namespace kristall::report;

namespace {

constexpr std::int32_t FIELD_CELLS = 250'000;
// The constructor of MadeUpStudy and the topology test both loop over this many seeds. The
// standard error check in the FigureData test writes the same number as sqrt(6.0), so the two must
// change together.
constexpr int SEEDS = 6;
// Used both for the study and for the runs the topology test makes again; with different sides the
// two would no longer hold the same grains.
constexpr int VORONOI_SIDE = 60;

using kristall::report::testing::parsed;

// Writes a number the way the tables do, so that a test can compare a cell as text. Both sides
// then carry the same rounding and no tolerance is needed.
std::string real(double value) {
    std::string text;
    tables::appendReal(text, value);
    return text;
}

// Three settings of six runs each: growth along an Avrami curve whose exponent and time grow with
// the speed, and grains of a Voronoi tessellation, more of them at higher speeds.
struct MadeUpStudy {
    std::vector<Setting> settings;
    Summary summary;
    GrowthCurves curves;
    GrainSizes grains;
    GrainTopology topology;

    // Feeds the same made-up runs to the four collectors, as table rows where they take rows and
    // as grains and pairs for the topology. The sizes and the summary are finished after the last
    // run, and the tests read them only then.
    MadeUpStudy() {
        for (const int speed : {4, 6, 8}) {
            const Setting setting{speed, 100, 1};
            settings.push_back(setting);
            const std::string field = std::to_string(speed) + ",100,1,";
            for (int seed = 0; seed < SEEDS; ++seed) {
                const std::string run = field + std::to_string(seed) + ",1,";
                // Speed 4 and seed 0 give an exponent of 1.9 and a time of 40 steps. The small
                // share of the seed makes the runs of a setting differ, so that their intervals
                // and standard deviations are not zero.
                const double exponent = 1.5 + 0.1 * speed + 0.03 * seed;
                const double time = 20.0 + 5 * speed + seed;
                // The index in this vector is the step: the entry for step 0 is there from the
                // start, and size() before each push is the number of the step being computed.
                std::vector<std::int32_t> cells{0};
                // Ends because rounding reaches the full field once exp(-(t / time)^exponent)
                // falls to about 2e-6. For speed 4 and seed 0 that is near step 155.
                while (cells.back() < FIELD_CELLS) {
                    const double t = static_cast<double>(cells.size());
                    const double fraction = 1 - std::exp(-std::pow(t / time, exponent));
                    cells.push_back(std::min(FIELD_CELLS, static_cast<std::int32_t>(std::lround(
                                                              fraction * FIELD_CELLS))));
                }
                // The first argument differs for each speed and seed, and the second is 32, 38 or
                // 44 for the three speeds. The topology test repeats the call for speed 4 with
                // these numbers written out, so a change here has to be made there too.
                const report_test::VoronoiRun grainsOfRun = report_test::voronoiRun(
                    static_cast<std::uint32_t>(100 * seed + speed), 20 + 3 * speed, VORONOI_SIDE);
                const auto crystals = static_cast<int>(grainsOfRun.grains.size());
                const std::optional<study::AvramiFit> fit = study::fitAvrami(cells, CELL_COUNT);
                // The row's crystals cell stays at the setting's 100, while its seeded cell and
                // the mean area use the number of grains really made. Without a fit the single
                // comma leaves both avrami_n and avrami_k empty.
                summary.addRun(
                    parsed(TableKind::Runs,
                           run + std::to_string(cells.size() - 1) + "," + std::to_string(crystals) +
                               ",250000,1," + real(static_cast<double>(FIELD_CELLS) / crystals) +
                               "," + (fit ? real(fit->n) + "," + real(fit->k) : std::string(","))));
                for (std::size_t t = 0; t < cells.size(); ++t) {
                    const Row step =
                        parsed(TableKind::Steps,
                               run + std::to_string(t) + "," + std::to_string(cells[t]) + ",1,1");
                    // The summary gets the steps as well as the curves, since its R squared
                    // columns are about how well the fits follow the cells over the steps.
                    curves.addStep(step);
                    summary.addStep(step);
                }
                int number = 0;
                for (const TopologyGrain& grain : grainsOfRun.grains) {
                    // Crystals are numbered from 1 in the order of the run's grains. The eight
                    // zeros stand in the columns from grey to step and the next four in the
                    // bounds, which these tests don't look at; the table form with true as its
                    // second value adds the three cells at the end.
                    grains.addCrystal(parsed(TableKind::Crystals,
                                             run + std::to_string(++number) + ",0,0,0,0,0,0,0,0," +
                                                 std::to_string(grain.area) + ",0,0,0,0," +
                                                 std::to_string(grain.neighbours) + ",1," +
                                                 std::to_string(grain.borderEdges),
                                             tables::TableForm{false, true}));
                    topology.addGrain(setting, grain);
                }
                for (const auto& [a, b] : grainsOfRun.pairs) {
                    // The pairs name grains by their crystal numbers, and they go in after the
                    // run's grains and before endRun, which closes the run.
                    topology.addPair(a, b);
                }
                topology.endRun();
            }
        }
        grains.finish();
        summary.finish();
    }
};

const MadeUpStudy& madeUpStudy() {
    // Built on the first call and then shared by the tests that need it, so the tessellations are
    // made once. It is const because a test that changed it would change what later tests see.
    static const MadeUpStudy made;
    return made;
}

// The cells of a CSV text, row by row, the header first.
std::vector<std::vector<std::string>> cellsOf(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::size_t from = 0;
        for (std::size_t comma; (comma = line.find(',', from)) != std::string::npos;
             from = comma + 1) {
            cells.push_back(line.substr(from, comma - from));
        }
        // The rest after the last comma is a cell too, even when it is empty: "a,,b," gives the
        // four cells a, nothing, b and nothing. Quotes have no meaning here.
        cells.push_back(line.substr(from));
        rows.push_back(cells);
    }
    return rows;
}

// The column named name of a table's cells, row by row (the header left out).
std::vector<std::string> column(const std::vector<std::vector<std::string>>& table,
                                const std::string& name) {
    std::size_t at = 0;
    while (at < table.front().size() && table.front()[at] != name) {
        ++at;
    }
    // An unknown name fails the test but does not stop it: the values then come back as empty
    // strings, one for each row, so that callers can still index them. The table must have its
    // header row.
    EXPECT_LT(at, table.front().size()) << name;
    std::vector<std::string> values;
    for (std::size_t r = 1; r < table.size(); ++r) {
        values.push_back(at < table[r].size() ? table[r][at] : "");
    }
    return values;
}

// The plain least squares of y on x over points given one by one.
FittedLine plainFit(const std::vector<std::pair<double, double>>& points) {
    // Needs at least three points and two different x, as it divides by n - 2 and by sxx. The
    // points (0, 0), (1, 1), (2, 3) give sxx = 2, sxy = 3, slope 1.5 and intercept 4/3 - 1.5 =
    // -1/6.
    double n = 0, sx = 0, sy = 0;
    for (const auto& [x, y] : points) {
        n += 1;
        sx += x;
        sy += y;
    }
    const double mx = sx / n, my = sy / n;
    double sxx = 0, sxy = 0, syy = 0;
    for (const auto& [x, y] : points) {
        sxx += (x - mx) * (x - mx);
        sxy += (x - mx) * (y - my);
        syy += (y - my) * (y - my);
    }
    FittedLine line;
    line.slope = sxy / sxx;
    line.intercept = my - line.slope * mx;
    // syy - slope * sxy is the sum of the squared residuals, and two degrees of freedom go to the
    // slope and the intercept. In the example above it is 14/3 - 4.5 = 1/6 over one degree, so the
    // slope's error is sqrt(1/12) = 0.289.
    const double s2 = (syy - line.slope * sxy) / (n - 2);
    line.slopeError = std::sqrt(s2 / sxx);
    line.interceptError = std::sqrt(s2 * (1 / n + mx * mx / sxx));
    return line;
}

std::vector<PointsAtX> gathered(const std::vector<std::pair<double, double>>& points,
                                std::map<double, Moments>& byX) {
    // Adds to what byX already holds, so a map used before must be emptied first. Each entry then
    // has at least one value, which is why its mean can be read without a check; the points come
    // out in rising x.
    for (const auto& [x, y] : points) {
        byX[x].add(y);
    }
    std::vector<PointsAtX> gathered;
    for (const auto& [x, y] : byX) {
        gathered.push_back({x, y.count(), *y.mean(), y.squaredDeviations()});
    }
    return gathered;
}

} // namespace

// The expected values come from outside the code under test. The tolerance in the loop grows with
// the quantile, as digits are relative, while the two closed forms use fixed ones.
TEST(StudentT, QuantilesAreExactToThirteenDigits) {
    // Two-sided 95 %: t(0.975) for nu degrees of freedom. Closed forms for one and two degrees:
    // tan(0.475 pi) and 0.95 / sqrt(2 * 0.975 * 0.025).
    EXPECT_NEAR(studentTQuantile(1), std::tan(0.475 * std::numbers::pi), 1e-12);
    // The closed form for two degrees is (2p - 1) / sqrt(2p(1 - p)) with p = 0.975, about 4.30265.
    EXPECT_NEAR(studentTQuantile(2), 0.95 / std::sqrt(2 * 0.975 * 0.025), 1e-14);
    // The quantile to 30 digits, by mpmath's root of the regularised incomplete beta function.
    const std::vector<std::pair<std::int64_t, double>> exact{
        {3, 3.18244630528370952},   {4, 2.77644510519779430},    {5, 2.57058183563631547},
        {10, 2.22813885198627472},  {29, 2.04522964213270427},   {30, 2.04227245630123828},
        {999, 1.96234146113344995}, {1000, 1.96233908082640846}, {100000, 1.95998770753460961}};
    for (const auto& [nu, quantile] : exact) {
        EXPECT_NEAR(studentTQuantile(nu), quantile, 1e-13 * quantile) << nu;
    }
}

TEST(StudentT, AMeansIntervalIsTheMeanPlusAndMinusTTimesItsStandardError) {
    Moments values;
    for (const double v : {1.0, 2.0, 4.0, 7.0}) {
        values.add(v);
    }
    const std::optional<Interval> interval = meanInterval(values);
    ASSERT_TRUE(interval);
    // The mean is 3.5 and the squared deviations add up to 21, so the variance is 7 over three
    // degrees of freedom and the standard error sqrt(7) / 2 = 1.3229. The interval runs from about
    // -0.71 to 7.71.
    const double sem = std::sqrt((6.25 + 2.25 + 0.25 + 12.25) / 3.0) / 2.0;
    EXPECT_NEAR(interval->low, 3.5 - 3.182446305284263 * sem, 1e-12);
    EXPECT_NEAR(interval->high, 3.5 + 3.182446305284263 * sem, 1e-12);
    Moments one;
    one.add(2.0);
    // One value leaves no degree of freedom for a spread, so there is no interval rather than one
    // of zero width.
    EXPECT_FALSE(meanInterval(one));
}

// The values are given out of order. An even count takes the mean of the two in the middle, (2 +
// 3) / 2 = 2.5, and no values give no median.
TEST(Median, OfOddAndEvenCountsAndOfNone) {
    std::vector<double> odd{5, 1, 3};
    std::vector<double> even{4, 1, 3, 2};
    std::vector<double> none;
    EXPECT_EQ(median(odd), 3.0);
    EXPECT_EQ(median(even), 2.5);
    EXPECT_FALSE(median(none));
}

TEST(FittedLines, PointsGatheredByTheirXFitAsThePointsOneByOne) {
    std::vector<std::pair<double, double>> points;
    // x runs through 0 to 6, so each x has eight or nine points, and the sine scatters them around
    // the line. That scatter within one x reaches the fit only as squared deviations; without them
    // slope and intercept would still agree but both standard errors would come out wrong.
    for (int i = 0; i < 60; ++i) {
        const double x = i % 7;
        points.emplace_back(x, 0.8 * x + 2 + std::sin(i * 1.7));
    }
    std::map<double, Moments> byX;
    const std::optional<FittedLine> line = fitLine(gathered(points, byX));
    ASSERT_TRUE(line);
    const FittedLine plain = plainFit(points);
    EXPECT_NEAR(line->slope, plain.slope, 1e-12);
    EXPECT_NEAR(line->intercept, plain.intercept, 1e-12);
    EXPECT_NEAR(line->slopeError, plain.slopeError, 1e-12);
    EXPECT_NEAR(line->interceptError, plain.interceptError, 1e-12);

    // Through the origin: slope = sum xy / sum xx.
    double sxy = 0, sxx = 0;
    for (const auto& [x, y] : points) {
        sxy += x * y;
        sxx += x * x;
    }
    // The map still holds the points of the first fit, so it is emptied on the way in.
    const std::optional<FittedLine> origin = fitLineThroughOrigin(gathered(points, byX = {}));
    ASSERT_TRUE(origin);
    EXPECT_NEAR(origin->slope, sxy / sxx, 1e-12);
}

TEST(FittedLines, NoLineThroughASingleX) {
    std::map<double, Moments> byX;
    EXPECT_FALSE(fitLine(gathered({{1, 2}, {1, 3}, {1, 4}}, byX)));
    // Two points at different x do fix a line, but n - 2 is then zero and its standard errors have
    // no value, so this gives no line either.
    EXPECT_FALSE(fitLine(gathered({{1, 2}, {2, 3}}, byX = {})));
}

TEST(TopologyLaws, LewisAndAboavWeaireFitTheInsideGrainsOneByOne) {
    const MadeUpStudy& study = madeUpStudy();
    // The first setting's runs again, grain by grain.
    std::vector<std::pair<double, double>> lewis;
    std::vector<double> neighbourCounts;
    for (int seed = 0; seed < SEEDS; ++seed) {
        // The same arguments as the study's runs of speed 4, with 32 for 20 + 3 * 4, so the grains
        // here are those behind the first setting.
        const report_test::VoronoiRun run =
            report_test::voronoiRun(static_cast<std::uint32_t>(100 * seed + 4), 32, VORONOI_SIDE);
        std::int64_t cells = 0;
        for (const TopologyGrain& grain : run.grains) {
            cells += grain.area;
        }
        // The mean is over the whole run, with the grains at the border in it, although only
        // inside grains become points below. Leaving the border grains out would shift each
        // relative area and with them the fitted line.
        const double meanArea = static_cast<double>(cells) / static_cast<double>(run.grains.size());
        for (const TopologyGrain& grain : run.grains) {
            if (grain.borderEdges == 0) {
                lewis.emplace_back(static_cast<double>(grain.neighbours),
                                   static_cast<double>(grain.area) / meanArea);
                neighbourCounts.push_back(static_cast<double>(grain.neighbours));
            }
        }
    }
    const SettingTopology& first = study.topology.settings().front();
    const std::optional<FittedLine> fitted = lewisFit(first);
    ASSERT_TRUE(fitted);
    const FittedLine plain = plainFit(lewis);
    EXPECT_NEAR(fitted->slope, plain.slope, 1e-9);
    EXPECT_NEAR(fitted->intercept, plain.intercept, 1e-9);
    EXPECT_NEAR(fitted->slopeError, plain.slopeError, 1e-9);
    EXPECT_GT(fitted->slope, 0) << "larger grains have more neighbours";

    double mean = 0;
    for (const double n : neighbourCounts) {
        mean += n;
    }
    mean /= static_cast<double>(neighbourCounts.size());
    double mu2 = 0;
    for (const double n : neighbourCounts) {
        mu2 += (n - mean) * (n - mean);
    }
    // Divides by the number of grains and not by one less: mu2 is the second moment of the
    // neighbour counts about their mean, not a sample variance.
    mu2 /= static_cast<double>(neighbourCounts.size());
    const std::optional<NeighbourVariance> variance = neighbourVariance(first);
    ASSERT_TRUE(variance);
    EXPECT_NEAR(variance->mu2, mu2, 1e-12);
    EXPECT_GT(variance->error, 0);

    // Aboav-Weaire's a as the slope through the origin of its own points.
    std::vector<std::pair<double, double>> aboav;
    for (std::size_t n = 1; n < first.aboavWeaire.size(); ++n) {
        const Moments& nm = first.aboavWeaire[n];
        if (nm.count() > 0) {
            aboav.emplace_back(6.0 - static_cast<double>(n),
                               *nm.mean() - 6.0 * static_cast<double>(n) - mu2);
        }
    }
    // The law n m(n) = (6 - a) n + 6 a + mu2 turns into n m(n) - 6 n - mu2 = a (6 - n), a line
    // through the origin. With mu2 = 2 and a = 1, grains of four neighbours have n m(n) = 28,
    // which gives the point (2, 2) and so slope 1.
    double sxy = 0, sxx = 0;
    for (std::size_t n = 1; n < first.aboavWeaire.size(); ++n) {
        // Each neighbour count weighs as many times as it has grains, which gives the sums that
        // single grains would give. Counts without a grain are passed over because they have no
        // mean, and n = 6 adds nothing as its x is zero.
        const auto count = static_cast<double>(first.aboavWeaire[n].count());
        if (count > 0) {
            const double x = 6.0 - static_cast<double>(n);
            sxx += count * x * x;
            sxy += count * x * (*first.aboavWeaire[n].mean() - 6.0 * static_cast<double>(n) - mu2);
        }
    }
    // Gets the mu2 computed above and not the one from neighbourVariance, so that a is tested on
    // its own.
    const std::optional<AboavWeaireFit> fit = aboavWeaireFit(first, mu2);
    ASSERT_TRUE(fit);
    EXPECT_NEAR(fit->a, sxy / sxx, 1e-9);
    // A planar Voronoi tessellation has a near 1 (the literature's 1.2 of large ones).
    EXPECT_GT(fit->a, 0.3);
    EXPECT_LT(fit->a, 2.5);
}

TEST(SummaryStatistics, TheLastColumnsHoldTheIntervalTheFitsAndTheLaws) {
    const MadeUpStudy& study = madeUpStudy();
    const auto table = cellsOf(study.summary.table({}, {&study.grains, &study.topology}));
    // The header and one row for each of the three speeds; the first row is speed 4, which the
    // index 0 below relies on.
    ASSERT_EQ(table.size(), 4u);
    const std::vector<std::string> low = column(table, "avrami_n_ci_low");
    const std::vector<std::string> high = column(table, "avrami_n_ci_high");
    const std::vector<std::string> mean = column(table, "avrami_n_mean");
    const std::vector<std::string> r2 = column(table, "avrami_r2_median");
    const std::vector<std::string> poor = column(table, "avrami_r2_below_0_9");
    for (std::size_t s = 0; s < 3; ++s) {
        // Holds strictly because the exponents of the six runs differ, which gives the interval a
        // width.
        EXPECT_LT(std::stod(low[s]), std::stod(mean[s]));
        EXPECT_GT(std::stod(high[s]), std::stod(mean[s]));
        // The curves follow Avrami's law but for rounding: their fits are near perfect.
        EXPECT_GT(std::stod(r2[s]), 0.99);
        EXPECT_EQ(poor[s], "0");
    }
    const SettingTopology& first = study.topology.settings().front();
    // Compared as text, so a cell must carry the value exactly as the tables round it. The fits
    // are read without a check, as the study has enough inside grains for them.
    EXPECT_EQ(column(table, "lewis_slope")[0], real(lewisFit(first)->slope));
    EXPECT_EQ(column(table, "mu2")[0], real(neighbourVariance(first)->mu2));
    EXPECT_EQ(column(table, "lognormal_sigma")[0],
              real(*study.grains.insideHistograms().front().logRatio.sampleSd()));
    for (const char* name : {"aboav_a", "aboav_a_se", "lewis_intercept_se", "mu2_se"}) {
        EXPECT_FALSE(column(table, name)[0].empty()) << name;
    }
    // Without the crystals and boundaries tables those columns stay empty.
    const auto bare = cellsOf(study.summary.table({}, {}));
    // The rows are still there and only these cells lose their text, so the column names stay the
    // same whatever tables were given.
    for (const char* name : {"lognormal_sigma", "lewis_slope", "aboav_a", "mu2"}) {
        EXPECT_EQ(column(bare, name)[0], "") << name;
    }
}

TEST(FigureData, TablesHoldTheCurvesPointsSizesAndNeighbours) {
    const MadeUpStudy& study = madeUpStudy();
    FigureSources sources;
    sources.tablesGiven = {"runs", "steps", "crystals", "boundaries", "topology"};
    sources.summary = study.summary.table({}, {&study.grains, &study.topology});
    // The sources point into the shared study and do not copy it; it is static and outlives them.
    sources.curves = &study.curves;
    sources.sizes = &study.grains;
    sources.topology = &study.topology;
    const std::vector<std::string> texts = figureDataTables(sources);
    // The tables have no names here and are told apart by their place in the list, which the
    // checks below index from 0 to 6.
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0], "table\nruns\nsteps\ncrystals\nboundaries\ntopology\n");
    EXPECT_EQ(texts[1], sources.summary);

    // The curves: the mean at every step of every setting, its spread over the runs.
    const auto curves = cellsOf(texts[2]);
    EXPECT_EQ(curves.front(), (std::vector<std::string>{"speed", "crystals", "pause", "step",
                                                        "runs", "x_mean", "x_sd", "x_sem"}));
    const GrowthCurve first = study.curves.curve(0);
    // The first setting's rows directly follow the header, so step t is in row t + 1. Column 5 is
    // the mean and column 7 the standard error, the standard deviation over the root of the six
    // runs.
    for (std::size_t t = 0; t < first.mean.size(); ++t) {
        EXPECT_EQ(curves[t + 1][5], real(first.mean[t])) << t;
        EXPECT_EQ(curves[t + 1][7], real(first.sd[t] / std::sqrt(6.0))) << t;
    }

    // The Avrami points: the mean curve's inside the fit window, and only those.
    const auto avrami = cellsOf(texts[3]);
    std::size_t points = 0;
    // Starts at step 1 as step 0 has no logarithm.
    for (std::size_t t = 1; t < first.mean.size(); ++t) {
        // Both ends belong to the window. The counter goes up before it is used, so the first
        // point is compared with the row after the header; a row too many among the points would
        // shift the later ones and fail.
        if (first.mean[t] >= 0.05 && first.mean[t] <= 0.95) {
            ++points;
            EXPECT_EQ(avrami[points][4], real(std::log(static_cast<double>(t))));
            EXPECT_EQ(avrami[points][5], real(study::avramiOrdinate(first.mean[t])));
        }
    }
    EXPECT_GT(points, 3u);

    // The grain sizes: the inside grains' bins, then every grain's, each share of its count and
    // a log-normal whose shares sum to nearly all of it.
    const auto sizes = cellsOf(texts[4]);
    const std::size_t bins = GrainSizes::BIN_COUNT;
    // One header, then three settings with two groups of grains each and a row for each bin in
    // both, empty bins included.
    ASSERT_EQ(sizes.size(), 1 + 3 * 2 * bins);
    const std::vector<std::string> grains = column(sizes, "grains");
    const std::vector<std::string> lognormalShares = column(sizes, "lognormal_share");
    const std::vector<std::string> counts = column(sizes, "count");
    double lognormal = 0;
    std::int64_t counted = 0;
    // The rows of the first setting's inside grains come first and the same number of rows for its
    // full set follow, so bins + b is the same bin in the second group.
    for (std::size_t b = 0; b < bins; ++b) {
        EXPECT_EQ(grains[b], "inside");
        EXPECT_EQ(grains[bins + b], "all");
        lognormal += std::stod(lognormalShares[b]);
        counted += std::stoll(counts[b]);
    }
    // Only nearly 1, since the log-normal reaches beyond the first and last bin and the shares are
    // rounded in the text.
    EXPECT_NEAR(lognormal, 1.0, 1e-3);
    const GrainHistogram& inside = study.grains.insideHistograms().front();
    EXPECT_EQ(counted, inside.crystals);
    const auto fits = cellsOf(texts[5]);
    EXPECT_EQ(fits[1][3], "inside");
    EXPECT_EQ(fits[1][6], real(*inside.logRatio.sampleSd()));
    EXPECT_LT(inside.crystals, study.grains.histograms().front().crystals)
        << "the grains at the edge are left out";

    // The neighbours: a row per neighbour count met, shares summing to 1.
    const auto neighbours = cellsOf(texts[6]);
    double share = 0;
    for (std::size_t r = 1; r < neighbours.size(); ++r) {
        // Takes the rows of speed 4 alone, as the shares add up to 1 within a setting and not over
        // the whole table.
        if (neighbours[r][0] == "4") {
            share += std::stod(neighbours[r][5]);
        }
    }
    EXPECT_NEAR(share, 1.0, 1e-4);
}

TEST(FigureData, TablesWithoutTheirSourcesAreTheirHeadersAlone) {
    FigureSources sources;
    // Naming the update rule puts an update column after pause, and the header must have it even
    // when no row follows.
    sources.named = {.updateRule = true};
    sources.summary = Summary().table({.updateRule = true}, {});
    const std::vector<std::string> texts = figureDataTables(sources);
    EXPECT_EQ(texts[0], "table\n");
    EXPECT_EQ(texts[2], "speed,crystals,pause,update,step,runs,x_mean,x_sd,x_sem\n");
    // The first line break is also the last character, so the header is the only line.
    EXPECT_EQ(texts[6].find('\n'), texts[6].size() - 1);
}
