// kristall-report's pieces on their own: rows, the reader of lines, the curves, the grain sizes
// and topology, the summary, the choice of settings shown, their names, and the figure's style
// as the command line gives it.

#include "compression/compressor.h"
#include "report/figure_content.h"
#include "report/figure_style.h"
#include "report/grain_sizes.h"
#include "report/grain_topology.h"
#include "report/growth_curves.h"
#include "report/line_reader.h"
#include "report/setting_words.h"
#include "report/summary.h"
#include "report/table_row.h"

#include "parsed_row.h"

#include "simulation/field.h"
#include "study/run_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kristall;
using namespace kristall::report;

namespace {

using tables::RUNS_TABLE;

using kristall::report::testing::parsed;

// A steps table row of the setting 5/100/1.
std::string stepRow(int seed, int run, int step, std::int32_t cells) {
    return "5,100,1," + std::to_string(seed) + "," + std::to_string(run) + "," +
           std::to_string(step) + "," + std::to_string(cells) + ",1,1";
}

// Adds a run's cells after each step to curves, as steps table rows.
void addRun(GrowthCurves& curves, int seed, const std::vector<std::int32_t>& cells) {
    for (std::size_t t = 0; t < cells.size(); ++t) {
        curves.addStep(parsed(TableKind::Steps, stepRow(seed, 1, static_cast<int>(t), cells[t])));
    }
}

// A file with contents, read back through a pipe in pieces of one byte at a time, so that
// every line crosses reads.
class PipeOf {
public:
    explicit PipeOf(std::string contents) {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        readEnd_ = ends[0];
        writer_ = std::thread([text = std::move(contents), fd = ends[1]] {
            for (const char c : text) {
                if (::write(fd, &c, 1) != 1) {
                    break;
                }
            }
            ::close(fd);
        });
    }
    ~PipeOf() {
        ::close(readEnd_);
        writer_.join();
    }
    PipeOf(const PipeOf&) = delete;
    PipeOf& operator=(const PipeOf&) = delete;
    int fd() const { return readEnd_; }

private:
    int readEnd_ = -1;
    std::thread writer_;
};

struct ReadLines {
    std::vector<std::string> lines;
    LineReader::Result end;
    std::string readError;
    std::uint64_t bytesRead = 0;
};

ReadLines readAll(const std::string& contents) {
    PipeOf pipe(contents);
    ReadLines read;
    LineReader reader(pipe.fd(), 0, &read.bytesRead);
    std::string_view line;
    while ((read.end = reader.next(line)) == LineReader::Result::Line) {
        read.lines.emplace_back(line);
    }
    read.readError = reader.readError();
    return read;
}

} // namespace

TEST(TableRow, ReadsTheNumbersAndTheEmptyCells) {
    const Row fitted = parsed(TableKind::Runs, "5,100,1,4294967295,2,217,73,250000,1,3424.66,2."
                                               "00609,0.000132028");
    EXPECT_EQ(fitted.whole[tables::SEED_COLUMN], 4294967295);
    EXPECT_EQ(fitted.whole[tables::RUN_COLUMN], 2);
    EXPECT_DOUBLE_EQ(fitted.real[RUNS_TABLE.column("mean_area")], 3424.66);
    EXPECT_TRUE(fitted.has(RUNS_TABLE.column("avrami_k")));
    EXPECT_DOUBLE_EQ(fitted.real[RUNS_TABLE.column("avrami_k")], 0.000132028);
    EXPECT_EQ(runLabel(fitted.runKey(), false), "5/100/1 seed 4294967295 run 2");

    const Row unfitted = parsed(TableKind::Runs, "20,1,20,0,1,5,1,30,0,30,,");
    EXPECT_FALSE(unfitted.has(RUNS_TABLE.column("avrami_n")));
    EXPECT_FALSE(unfitted.has(RUNS_TABLE.column("avrami_k")));
    EXPECT_EQ(settingLabel(unfitted.setting(), false), "20/1/20");

    const Row named = parsed(TableKind::Runs, "20,1,20,next-step,0,1,5,1,30,0,30,,",
                             tables::TableForm{true, true});
    EXPECT_EQ(named.whole[tables::UPDATE_COLUMN], 1);
    EXPECT_EQ(runLabel(named.runKey(), true), "20/1/20 next-step seed 0 run 1");
}

TEST(LineReader, LinesCrossingReadsComeWholeAndTheEndIsTold) {
    const ReadLines complete = readAll("a,b\n1,2\n\n3,4\n");
    EXPECT_EQ(complete.lines, (std::vector<std::string>{"a,b", "1,2", "", "3,4"}));
    EXPECT_EQ(complete.end, LineReader::Result::End);
    EXPECT_EQ(complete.bytesRead, 13U);

    const ReadLines cut = readAll("a,b\n1,2");
    EXPECT_EQ(cut.lines, (std::vector<std::string>{"a,b"}));
    EXPECT_EQ(cut.end, LineReader::Result::Unterminated);

    EXPECT_EQ(readAll("").end, LineReader::Result::End);
    const ReadLines endless = readAll("a\n" + std::string(LineReader::LONGEST_LINE + 1, 'x'));
    EXPECT_EQ(endless.lines, (std::vector<std::string>{"a"}));
    EXPECT_EQ(endless.end, LineReader::Result::TooLong);
}

TEST(LineReader, ALineFillingTheBufferAgainAndAgainIsReadWhole) {
    // With the smallest buffer, lines of the longest length are read shifted through it.
    std::string contents;
    for (char i = 0; i < 9; ++i) {
        contents += std::string(LineReader::LONGEST_LINE - static_cast<std::size_t>(i),
                                static_cast<char>('a' + i));
        contents += '\n';
    }
    const ReadLines read = readAll(contents);
    ASSERT_EQ(read.lines.size(), 9U);
    EXPECT_EQ(read.lines[8], std::string(LineReader::LONGEST_LINE - 8, 'i'));
    EXPECT_EQ(read.end, LineReader::Result::End);
}

TEST(LineReader, CompressedFilesGiveTheirLinesAndCountTheirStoredBytes) {
    using compression::Compression;
    for (const Compression compression : {Compression::Gzip, Compression::Zstd}) {
        compression::Compressor compressor(compression);
        std::string stored;
        // The second line crosses from one member or frame into the next.
        compressor.append(stored, "a,b\n1,");
        compressor.append(stored, "2\n\n3,4\n");
        const ReadLines read = readAll(stored);
        EXPECT_EQ(read.lines, (std::vector<std::string>{"a,b", "1,2", "", "3,4"}));
        EXPECT_EQ(read.end, LineReader::Result::End);
        EXPECT_EQ(read.bytesRead, stored.size());

        const ReadLines cut = readAll(stored.substr(0, stored.size() - 1));
        EXPECT_EQ(cut.end, LineReader::Result::ReadFailed);
        EXPECT_EQ(cut.readError, compression == Compression::Gzip
                                     ? "the gzip data ends inside a member: the file is cut off"
                                     : "the zstd data ends inside a frame: the file is cut off");
    }
}

TEST(GrowthCurves, AnEndedRunCountsWithItsLastValueAndTheSpreadIsTheSampleOne) {
    GrowthCurves curves;
    // The first run ends full after step 2; the second goes on to step 3 and stops half full.
    addRun(curves, 1, {0, 125000, CELL_COUNT});
    addRun(curves, 2, {0, 25000, 50000, 125000});
    ASSERT_EQ(curves.settings().size(), 1U);
    const GrowthCurve curve = curves.curve(0);
    EXPECT_EQ(curve.runs, 2);
    const std::vector<double> first{0, 0.5, 1, 1};
    const std::vector<double> second{0, 0.1, 0.2, 0.5};
    ASSERT_EQ(curve.mean.size(), 4U);
    for (std::size_t t = 0; t < 4; ++t) {
        EXPECT_DOUBLE_EQ(curve.mean[t], (first[t] + second[t]) / 2) << t;
        // The sample standard deviation of two values is their distance over sqrt(2).
        EXPECT_NEAR(curve.sd[t], std::abs(first[t] - second[t]) / std::sqrt(2.0), 1e-15) << t;
    }
}

TEST(GrowthCurves, ThePooledFitIsTheStudysFitOverAllRuns) {
    const std::vector<std::vector<std::int32_t>> runs{
        {0, 5000, 20000, 60000, 120000, 200000, 240000, CELL_COUNT},
        {0, 1000, 15000, 40000, 90000, 150000, 210000, 245000, CELL_COUNT},
        {0, 30000, 100000, 230000, CELL_COUNT},
    };
    GrowthCurves curves;
    std::vector<std::span<const std::int32_t>> spans;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        addRun(curves, static_cast<int>(r), runs[r]);
        spans.emplace_back(runs[r]);
    }
    const GrowthCurve curve = curves.curve(0);
    const std::optional<study::AvramiFit> expected = study::fitAvrami(spans);
    ASSERT_TRUE(expected && curve.fit);
    EXPECT_EQ(curve.fit->n, expected->n);
    EXPECT_EQ(curve.fit->k, expected->k);
    EXPECT_EQ(curve.firstFittedStep, 1);
    EXPECT_EQ(curve.lastFittedStep, 6); // X = 0.84; step 7 of the second run has X = 0.98
}

TEST(GrowthCurves, EachSettingHasItsOwnCurve) {
    GrowthCurves curves;
    addRun(curves, 1, {0, CELL_COUNT});
    curves.addStep(parsed(TableKind::Steps, "6,100,1,1,1,0,10,1,1"));
    const std::vector<Setting> settings = curves.settings();
    ASSERT_EQ(settings.size(), 2U);
    EXPECT_EQ(settingLabel(settings[1], false), "6/100/1");
    EXPECT_EQ(curves.curve(0).mean.size(), 2U);
    EXPECT_EQ(curves.curve(1).mean.size(), 1U);
    EXPECT_EQ(curves.curve(1).sd[0], 0.0);
}

TEST(GrainSizes, EachCrystalFallsIntoTheBinOfItsAreaOverItsRunsMeanArea) {
    GrainSizes grains;
    // Run 1: areas 1, 1, 2 (mean 4/3): ratios 0.75, 0.75, 1.5. Run 2: areas 10 and 30 (mean 20):
    // ratios 0.5 and 1.5.
    for (const char* row :
         {"5,100,1,1,1,1,0,0,0,0,0,0,0,0,1,0,0,0,0", "5,100,1,1,1,2,0,0,0,0,0,0,0,0,1,0,0,0,0",
          "5,100,1,1,1,3,0,0,0,0,0,0,0,0,2,0,0,0,0", "5,100,1,1,2,1,0,0,0,0,0,0,0,0,10,0,0,0,0",
          "5,100,1,1,2,2,0,0,0,0,0,0,0,0,30,0,0,0,0"}) {
        grains.addCrystal(parsed(TableKind::Crystals, row));
    }
    grains.finish();
    ASSERT_EQ(grains.histograms().size(), 1U);
    const GrainHistogram& histogram = grains.histograms()[0];
    EXPECT_EQ(histogram.crystals, 5);
    // Bin b holds [10^(-6 + b/5), 10^(-6 + (b + 1)/5)): 1 starts bin 30.
    std::vector<std::int64_t> expected(GrainSizes::BIN_COUNT);
    expected[29] = 2; // 0.75 in [10^-0.2, 1) = [0.631, 1)
    expected[30] = 2; // 1.5 twice, in [1, 10^0.2) = [1, 1.585)
    expected[28] = 1; // 0.5 in [10^-0.4, 10^-0.2) = [0.398, 0.631)
    EXPECT_EQ(histogram.binCounts, expected);
}

TEST(GrainSizes, LogarithmicBinsPlaceDecadeEdgesExactlyAndSpanEveryPossibleRatio) {
    struct Case {
        const char* why;
        std::int64_t area;
        std::int64_t crystals;
        std::int64_t cells;
        std::optional<std::size_t> bin;
    };
    const std::vector<Case> cases{
        {"0.1 starts its decade", 1, 10, 100, 25},
        {"1 starts its decade", 10, 10, 100, 30},
        {"10 starts its decade", 100, 10, 100, 35},
        {"9.9 is in the last fifth of the decade below 10", 99, 10, 100, 34},
        {"a cell of a field of two crystals: 8e-6", 1, 2, 250000, 4},
        {"one crystal of 200 holding the field: 200", 250000, 200, 250000, 41},
        {"no cells: no ratio", 0, 10, 100, std::nullopt},
        {"beyond the last bin: 10^3", 1000, 1, 1, std::nullopt},
        {"below the first bin: 10^-7", 1, 1, 10000000, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GrainSizes::binOf(c.area, c.crystals, c.cells), c.bin) << c.why;
    }
    EXPECT_EQ(GrainSizes::lowerEdge(30), 1.0);
    EXPECT_DOUBLE_EQ(GrainSizes::lowerEdge(0), 1e-6);
    EXPECT_DOUBLE_EQ(GrainSizes::lowerEdge(GrainSizes::BIN_COUNT), 1e3);
}

// A grain of the topology's tests.
TopologyGrain grain(std::int64_t crystal, std::int64_t area, std::int64_t neighbours,
                    std::int64_t borderEdges) {
    return {crystal, area, neighbours, borderEdges};
}

TEST(GrainTopology, InsideGrainsGiveNeighbourCountsLewisAndAboavWeaire) {
    const Setting five{5, 100, 1};
    const Setting six{6, 100, 1};
    GrainTopology topology;
    // Run 1 of 5/100/1, grains added last first. Grain 2 touches the frame. Pairs: 1-2, 1-3,
    // 1-4, 2-4, 3-4. Cells 100 over 4 grains: mean area 25.
    topology.addGrain(five, grain(4, 40, 3, 0));
    topology.addGrain(five, grain(3, 30, 2, 0));
    topology.addGrain(five, grain(2, 20, 2, 4));
    topology.addGrain(five, grain(1, 10, 3, 0));
    for (const auto& [a, b] : {std::pair{1, 2}, {1, 3}, {1, 4}, {2, 4}, {3, 4}}) {
        topology.addPair(a, b);
    }
    topology.endRun();
    // A run without grains counts nothing.
    topology.endRun();
    // Run 2 of 5/100/1: mean area 10; the pair with grain 9, which is not there, is left out.
    topology.addGrain(five, grain(1, 5, 1, 0));
    topology.addGrain(five, grain(2, 15, 1, 2));
    topology.addPair(1, 2);
    topology.addPair(1, 9);
    topology.endRun();
    // Run 1 of 6/100/1: one grain alone, inside, without neighbours (a run cut short).
    topology.addGrain(six, grain(1, 7, 0, 0));
    topology.endRun();

    const std::vector<SettingTopology>& settings = topology.settings();
    ASSERT_EQ(settings.size(), 2U);
    const SettingTopology& first = settings[0];
    EXPECT_EQ(first.setting, five);
    EXPECT_EQ(first.runs, 2);
    // Inside: grain 1 (n 3), 3 (n 2), 4 (n 3) of run 1; grain 1 (n 1) of run 2.
    EXPECT_EQ(first.insideGrains, 4);
    EXPECT_EQ(first.grainsWith, (std::vector<std::int64_t>{0, 1, 1, 2}));
    ASSERT_EQ(first.relativeArea.size(), 4U);
    EXPECT_EQ(first.relativeArea[0].count(), 0);
    EXPECT_DOUBLE_EQ(*first.relativeArea[1].mean(), 0.5); // 5 / 10
    EXPECT_DOUBLE_EQ(*first.relativeArea[2].mean(), 1.2); // 30 / 25
    EXPECT_DOUBLE_EQ(*first.relativeArea[3].mean(), 1.0); // 10 / 25 and 40 / 25
    EXPECT_NEAR(*first.relativeArea[3].sampleSd(), 0.6 * std::sqrt(2.0), 1e-12);
    // n * m is the sum of the neighbours' counts: grain 1 of run 2: 1 (grain 2); grain 3: 3 + 3
    // (grains 1, 4); grains 1 and 4: 2 + 2 + 3 (grains 2, 3, 4) and 3 + 2 + 2 (grains 1, 2, 3).
    ASSERT_EQ(first.aboavWeaire.size(), 4U);
    EXPECT_EQ(first.aboavWeaire[0].count(), 0);
    EXPECT_DOUBLE_EQ(*first.aboavWeaire[1].mean(), 1.0);
    EXPECT_DOUBLE_EQ(*first.aboavWeaire[2].mean(), 6.0);
    EXPECT_EQ(first.aboavWeaire[3].count(), 2);
    EXPECT_DOUBLE_EQ(*first.aboavWeaire[3].mean(), 7.0);
    EXPECT_NEAR(*first.aboavWeaire[3].sampleSd(), 0.0, 1e-12);

    const SettingTopology& second = settings[1];
    EXPECT_EQ(second.setting, six);
    EXPECT_EQ(second.runs, 1);
    EXPECT_EQ(second.grainsWith, (std::vector<std::int64_t>{1}));
    EXPECT_DOUBLE_EQ(*second.relativeArea[0].mean(), 1.0);
    EXPECT_EQ(second.aboavWeaire[0].count(), 0); // no neighbours: no mean of theirs
}

TEST(FigureContent, TopologyOfEachShownSettingIsSharesAndMeansPerNeighbourCount) {
    const Setting five{5, 100, 1};
    GrainTopology topology;
    for (const TopologyGrain& g : {grain(1, 30, 2, 0), grain(2, 10, 2, 0), grain(3, 20, 2, 1)}) {
        topology.addGrain(five, g);
    }
    for (const auto& [a, b] : {std::pair{1, 2}, {1, 3}, {2, 3}}) {
        topology.addPair(a, b);
    }
    topology.endRun();
    StudyResults results;
    results.settings = {five};
    results.topology = &topology;
    const FigureContent content = figureContent(results);
    EXPECT_TRUE(content.hasTopology);
    ASSERT_EQ(content.shown.size(), 1U);
    EXPECT_EQ(content.shown[0].label, "speed 5, crystals 100, pause 1");
    ASSERT_TRUE(content.shown[0].topology);
    const ShownTopology& shown = *content.shown[0].topology;
    EXPECT_EQ(shown.insideGrains, 2);
    EXPECT_EQ(shown.shares, (std::vector<double>{0, 0, 1}));
    ASSERT_EQ(shown.lewis.size(), 1U);
    EXPECT_EQ(shown.lewis[0].neighbours, 2);
    EXPECT_DOUBLE_EQ(shown.lewis[0].value.mean, 1.0); // 30 / 20 and 10 / 20
    EXPECT_DOUBLE_EQ(shown.lewis[0].value.sd, std::sqrt(0.5));
    EXPECT_EQ(shown.lewis[0].value.count, 2);
    ASSERT_EQ(shown.aboavWeaire.size(), 1U);
    EXPECT_DOUBLE_EQ(shown.aboavWeaire[0].value.mean, 4.0);
}

TEST(SettingWords, NameEachParameterInWordsAndLeaveOutOneOnRequest) {
    const Setting setting{10, 100, 9};
    EXPECT_EQ(settingWords(setting, false), "speed 10, crystals 100, pause 9");
    EXPECT_EQ(settingWords(setting, false, 0), "crystals 100, pause 9");
    EXPECT_EQ(settingWords(setting, false, 2), "speed 10, crystals 100");
    const Setting nextStep{10, 100, 9, 1};
    EXPECT_EQ(settingWords(nextStep, true), "speed 10, crystals 100, pause 9, next-step");
    EXPECT_EQ(settingWords(setting, true, 0), "crystals 100, pause 9, in-place");
    EXPECT_EQ(std::string(SETTING_PARAMETERS[2].axisTitle), "pause (steps)");
}

TEST(FigureStyle, ValuesInTheirRangesAreReadAndOthersRefused) {
    struct Case {
        const char* why;
        bool (*read)(std::string_view, FigureStyle&);
        const char* text;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"a page's width and a height", readSize, "183x120", true},
        {"a column's width alone", readSize, "89", true},
        {"tenths and hundredths", readSize, "89.5x60.25", true},
        {"the smallest and largest sides", readSize, "30x500", true},
        {"nothing", readSize, "", false},
        {"a cross alone", readSize, "x", false},
        {"no height after the cross", readSize, "183x", false},
        {"no width", readSize, "x120", false},
        {"a side below 30", readSize, "29.9x100", false},
        {"a side above 500", readSize, "183x501", false},
        {"a capital X", readSize, "183X120", false},
        {"a sign", readSize, "-183x120", false},
        {"three sides", readSize, "183x120x3", false},
        {"a space", readSize, " 183x120", false},
        {"no number", readSize, "nan", false},
        {"a common resolution", readDotsPerInch, "300", true},
        {"the lowest", readDotsPerInch, "50", true},
        {"the highest", readDotsPerInch, "1200", true},
        {"below the lowest", readDotsPerInch, "49", false},
        {"above the highest", readDotsPerInch, "1201", false},
        {"a fraction", readDotsPerInch, "300.5", false},
        {"an exponent", readDotsPerInch, "3e2", false},
        {"no dots", readDotsPerInch, "", false},
        {"a journal's size", readFontPoints, "7", true},
        {"half a point", readFontPoints, "6.5", true},
        {"the smallest and largest", readFontPoints, "4", true},
        {"below the smallest", readFontPoints, "3.9", false},
        {"above the largest", readFontPoints, "24.5", false},
        {"a word", readFontPoints, "seven", false},
        {"the standard deviation", readSpread, "sd", true},
        {"the standard error", readSpread, "sem", true},
        {"capitals", readSpread, "SD", false},
        {"another name", readSpread, "se", false},
    };
    for (const Case& c : cases) {
        FigureStyle style;
        EXPECT_EQ(c.read(c.text, style), c.accepted) << c.why << ": \"" << c.text << '"';
    }

    FigureStyle style;
    ASSERT_TRUE(readSize("89.5x60.25", style));
    EXPECT_EQ(style.widthMm, 89.5);
    EXPECT_EQ(style.heightMm, 60.25);
    ASSERT_TRUE(readSize("120", style));
    EXPECT_EQ(style.widthMm, 120);
    EXPECT_EQ(style.heightMm, std::nullopt);
    ASSERT_TRUE(readDotsPerInch("600", style) && readFontPoints("6.5", style) &&
                readSpread("sd", style));
    EXPECT_EQ(style.dotsPerInch, 600);
    EXPECT_EQ(style.fontPoints, 6.5);
    EXPECT_EQ(style.spread, Spread::StandardDeviation);
    EXPECT_FALSE(readDotsPerInch("5", style));
    EXPECT_EQ(style.dotsPerInch, 600) << "a refused value leaves the style as it was";

    EXPECT_EQ(sizeAccepted(),
              "WIDTHxHEIGHT or WIDTH in millimetres, each from 30 to 500 (such as 183x120 or 89)");
    EXPECT_EQ(dotsPerInchAccepted(), "a whole number of dots per inch from 50 to 1200");
    EXPECT_EQ(fontPointsAccepted(), "the text's size in points, from 4 to 24");
    EXPECT_EQ(spreadAccepted(), "sd (standard deviation) or sem (standard error of the mean)");
}

TEST(FigureStyle, APngOfMoreThanAHundredMillionPixelsIsRefused) {
    EXPECT_EQ(pixelsOf(183, 300), 2161);           // 183 / 25.4 * 300 = 2161.4
    EXPECT_EQ(pixelsOf(89, 150), 526);             // 525.6
    EXPECT_EQ(pngSizeProblem(183, 240, 1200), ""); // 8646 x 11339 pixels
    EXPECT_EQ(pngSizeProblem(500, 500, 1200),
              "--dpi 1200 makes the PNG of 500 x 500 mm 23622 x 23622 pixels, more than the 100 "
              "million a PNG may have; give a smaller --dpi or --size");
}

TEST(FigureStyle, TheStandardErrorIsTheDeviationOverTheRootOfTheCount) {
    EXPECT_EQ(spreadOf(Spread::StandardDeviation, 2.0, 4), 2.0);
    EXPECT_EQ(spreadOf(Spread::StandardError, 2.0, 4), 1.0);
    EXPECT_EQ(spreadOf(Spread::StandardError, 2.0, 1), 0.0) << "one value has no known spread";
    EXPECT_EQ(std::string(spreadName(Spread::StandardError)), "standard error of the mean (sem)");
    EXPECT_EQ(std::string(spreadName(Spread::StandardDeviation)), "standard deviation (sd)");
}

TEST(Summary, CountsFieldsRunsAndFitsAndLeavesCellsWithoutAValueEmpty) {
    Summary summary;
    for (const char* row :
         {"5,100,1,1,1,200,50,250000,1,5000,2,0.001", "5,100,1,1,2,300,70,250000,1,3571.43,,",
          "5,100,1,4,1,100,30,200000,0,6666.67,3,0.0001", "6,100,1,1,1,250,40,250000,1,6250,,"}) {
        summary.addRun(parsed(TableKind::Runs, row));
    }
    EXPECT_EQ(summary.table(false),
              std::string("speed,crystals,pause,fields,runs,finished,steps_mean,steps_sd,"
                          "seeded_mean,seeded_sd,mean_area_mean,mean_area_sd,avrami_fits,"
                          "avrami_n_mean,avrami_n_sd,avrami_k_mean,avrami_k_sd,inside_mean,"
                          "neighbours_mean,neighbours_sd\n") +
                  "5,100,1,2,3,2,200,100,50,20,5079.37,1549.15,2,2.5,0.707107,0.00055,0.000636396,"
                  ",,\n"
                  "6,100,1,1,1,1,250,,40,,6250,,0,,,,,,,\n");
}

TEST(SpreadChoice, AllWhenTheyFitElseEvenlyFromFirstToLast) {
    EXPECT_EQ(spreadChoice(0, MOST_SHOWN), std::vector<std::size_t>{});
    EXPECT_EQ(spreadChoice(3, MOST_SHOWN), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(spreadChoice(19, 10), (std::vector<std::size_t>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18}));
    for (const std::size_t count : {11U, 12U, 37U, 400U, 100000U}) {
        const std::vector<std::size_t> chosen = spreadChoice(count, MOST_SHOWN);
        ASSERT_EQ(chosen.size(), MOST_SHOWN) << count;
        EXPECT_EQ(chosen.front(), 0U);
        EXPECT_EQ(chosen.back(), count - 1);
        for (std::size_t i = 1; i < chosen.size(); ++i) {
            EXPECT_LT(chosen[i - 1], chosen[i]) << count;
        }
    }
}
