// kristall-report's pieces on their own: rows, the reader of lines, the curves, the grain sizes
// and topology, and the summary.

#include "compression/compressor.h"
#include "report/grain_sizes.h"
#include "report/grain_topology.h"
#include "report/growth_curves.h"
#include "report/line_reader.h"
#include "report/summary.h"
#include "report/table_row.h"

#include "parsed_row.h"

#include "simulation/field.h"
#include "study/run_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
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
    // Seeded and front are fixed at 1, as the curves' tests look only at the cells. The row has no
    // update cell, so it must be parsed in the plain table form.
    return "5,100,1," + std::to_string(seed) + "," + std::to_string(run) + "," +
           std::to_string(step) + "," + std::to_string(cells) + ",1,1";
}

// Adds a run's cells after each step to curves, as steps table rows.
void addRun(GrowthCurves& curves, int seed, const std::vector<std::int32_t>& cells) {
    // The place in cells is the step, so a run starts at step 0 and has one row more than its last
    // step's number.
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
        // Writing happens on its own thread because a pipe holds a limited number of bytes:
        // contents longer than that would block the constructor before anyone could read. The
        // thread owns its text and its copy of the descriptor and so never touches the object.
        writer_ = std::thread([text = std::move(contents), fd = ends[1]] {
            for (const char c : text) {
                // Each write is one byte, so a read can end at any place in a line. A failed write
                // ends the loop, and the descriptor is still closed after it, which is how the
                // reader learns of the end.
                if (::write(fd, &c, 1) != 1) {
                    break;
                }
            }
            ::close(fd);
        });
    }
    ~PipeOf() {
        ::close(readEnd_);
        // Joined after the read end is closed. The other way round, a writer waiting on a full
        // pipe that is no longer read would keep the join from returning.
        writer_.join();
    }
    // The object owns a descriptor and a running thread, and a copy would close the same
    // descriptor twice.
    PipeOf(const PipeOf&) = delete;
    PipeOf& operator=(const PipeOf&) = delete;
    int fd() const { return readEnd_; }

private:
    int readEnd_ = -1;
    std::thread writer_;
};

struct ReadLines {
    std::vector<std::string> lines;
    // The first result that was not a line, which tells why reading stopped.
    LineReader::Result end;
    std::string readError;
    std::uint64_t bytesRead = 0;
};

// Reads until the first result that is not a line and keeps the lines, that result, the error text
// and the byte count together. Lines read before a failure stay in the list, so tests can check
// both.
ReadLines readAll(const std::string& contents) {
    PipeOf pipe(contents);
    ReadLines read;
    // The reader counts into read.bytesRead through the pointer, so read is declared before the
    // reader and outlives it. The 0 asks for the smallest buffer, which makes lines wrap around it
    // as often as possible.
    LineReader reader(pipe.fd(), 0, &read.bytesRead);
    std::string_view line;
    while ((read.end = reader.next(line)) == LineReader::Result::Line) {
        // The line is copied, as a string_view does not own its characters and the next call reads
        // into the same view.
        read.lines.emplace_back(line);
    }
    read.readError = reader.readError();
    return read;
}

} // namespace

TEST(TableRow, ReadsTheNumbersAndTheEmptyCells) {
    const Row fitted = parsed(TableKind::Runs, "5,100,1,4294967295,2,217,73,250000,1,3424.66,2."
                                               "00609,0.000132028");
    // 4294967295 is the largest 32-bit unsigned seed and does not fit a signed 32-bit number, so
    // whole must be wider than that.
    EXPECT_EQ(fitted.whole[tables::SEED_COLUMN], 4294967295);
    EXPECT_EQ(fitted.whole[tables::RUN_COLUMN], 2);
    EXPECT_DOUBLE_EQ(fitted.real[RUNS_TABLE.column("mean_area")], 3424.66);
    EXPECT_TRUE(fitted.has(RUNS_TABLE.column("avrami_k")));
    EXPECT_DOUBLE_EQ(fitted.real[RUNS_TABLE.column("avrami_k")], 0.000132028);
    EXPECT_EQ(runLabel(fitted.runKey(), {}), "5/100/1 seed 4294967295 run 2");

    // The row ends in two commas, which are two empty cells and not missing ones. has tells them
    // apart from a number, so an absent fit is not taken for zero.
    const Row unfitted = parsed(TableKind::Runs, "20,1,20,0,1,5,1,30,0,30,,");
    EXPECT_FALSE(unfitted.has(RUNS_TABLE.column("avrami_n")));
    EXPECT_FALSE(unfitted.has(RUNS_TABLE.column("avrami_k")));
    EXPECT_EQ(settingLabel(unfitted.setting(), {}), "20/1/20");

    const Row named = parsed(TableKind::Runs, "20,1,20,next-step,0,1,5,1,30,0,30,,",
                             tables::TableForm{true, true});
    // The rule is written as a name in the table but kept as a number, next-step being 1. It sits
    // between pause and seed and moves the later columns of the text by one.
    EXPECT_EQ(named.whole[tables::UPDATE_COLUMN], 1);
    // The label shows the rule only when the second argument asks for it; the labels above are
    // made without it.
    EXPECT_EQ(runLabel(named.runKey(), {.updateRule = true}), "20/1/20 next-step seed 0 run 1");
}

TEST(LineReader, LinesCrossingReadsComeWholeAndTheEndIsTold) {
    // The empty line in the middle counts as a line. The bytes are 4 + 4 + 1 + 4 = 13, line breaks
    // included.
    const ReadLines complete = readAll("a,b\n1,2\n\n3,4\n");
    EXPECT_EQ(complete.lines, (std::vector<std::string>{"a,b", "1,2", "", "3,4"}));
    EXPECT_EQ(complete.end, LineReader::Result::End);
    EXPECT_EQ(complete.bytesRead, 13U);

    // The rest without a line break is not handed out as a line, so a cut number cannot pass for a
    // whole one; the result says Unterminated instead of End.
    const ReadLines cut = readAll("a,b\n1,2");
    EXPECT_EQ(cut.lines, (std::vector<std::string>{"a,b"}));
    EXPECT_EQ(cut.end, LineReader::Result::Unterminated);

    EXPECT_EQ(readAll("").end, LineReader::Result::End);
    // One character more than the longest line and no line break. The reader gives up there
    // instead of growing without end, and the line before it has already been given.
    const ReadLines endless = readAll("a\n" + std::string(LineReader::LONGEST_LINE + 1, 'x'));
    EXPECT_EQ(endless.lines, (std::vector<std::string>{"a"}));
    EXPECT_EQ(endless.end, LineReader::Result::TooLong);
}

TEST(LineReader, ALineFillingTheBufferAgainAndAgainIsReadWhole) {
    // With the smallest buffer, lines of the longest length are read shifted through it.
    std::string contents;
    // Each line is one character shorter than the one before and has its own letter, from a to i.
    // The line starts so fall at different places in the buffer, and characters left over from
    // another line would show.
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
        // Each append writes a member or frame that is complete in itself, so the stored text is
        // two of them in a row and the reader has to go on after the first ends.
        compression::Compressor compressor(compression);
        std::string stored;
        // The second line crosses from one member or frame into the next.
        compressor.append(stored, "a,b\n1,");
        compressor.append(stored, "2\n\n3,4\n");
        const ReadLines read = readAll(stored);
        EXPECT_EQ(read.lines, (std::vector<std::string>{"a,b", "1,2", "", "3,4"}));
        EXPECT_EQ(read.end, LineReader::Result::End);
        // Counts the compressed bytes taken from the file, not the 13 bytes of text that come out
        // of them.
        EXPECT_EQ(read.bytesRead, stored.size());

        // One byte less leaves the second member or frame open. That must end in a failed read
        // with its reason, even though the text before it may have been complete.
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
    // The first run has no row for step 3 and is held at its last value, the full field. Without
    // that the mean at step 3 would be 0.5 from the second run alone and the curve would fall;
    // with it the mean is (1 + 0.5) / 2 = 0.75.
    const std::vector<double> first{0, 0.5, 1, 1};
    const std::vector<double> second{0, 0.1, 0.2, 0.5};
    ASSERT_EQ(curve.mean.size(), 4U);
    for (std::size_t t = 0; t < 4; ++t) {
        EXPECT_DOUBLE_EQ(curve.mean[t], (first[t] + second[t]) / 2) << t;
        // The sample standard deviation of two values is their distance over sqrt(2).
        EXPECT_NEAR(curve.sd[t], std::abs(first[t] - second[t]) / std::sqrt(2.0), 1e-15) << t;
    }
}

TEST(GrowthCurves, EachSettingHasItsOwnCurve) {
    GrowthCurves curves;
    addRun(curves, 1, {0, CELL_COUNT});
    // A run of another speed with a single row, so its curve must have one step and not be drawn
    // out to the length of the first setting's.
    curves.addStep(parsed(TableKind::Steps, "6,100,1,1,1,0,10,1,1"));
    const std::vector<Setting> settings = curves.settings();
    ASSERT_EQ(settings.size(), 2U);
    EXPECT_EQ(settingLabel(settings[1], {}), "6/100/1");
    EXPECT_EQ(curves.curve(0).mean.size(), 2U);
    EXPECT_EQ(curves.curve(1).mean.size(), 1U);
    // A single run gives a spread of 0 and not an absent value, so sd has an entry for each step
    // of the mean. The summary's table leaves such cells empty instead.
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
    // The histograms are read only after finish, since a crystal's ratio needs the mean area of
    // its whole run and that is known once the run's last crystal is in.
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
        // Empty when the ratio has no bin, which is so for an area of zero and for ratios outside
        // the range of the bins.
        std::optional<std::size_t> bin;
    };
    // The ratio is area * crystals / cells, the area over the mean area. 99 * 10 / 100 = 9.9 gives
    // 5 * 6.9956 = 34.98 and stays in bin 34, while 100 * 10 / 100 is exactly 10 and starts bin
    // 35; a slight rounding error in the logarithm would put such edges into the bin below.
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
    // Compared exactly, as 1 is the ratio of a grain of mean size and must start its bin without
    // rounding.
    EXPECT_EQ(GrainSizes::lowerEdge(30), 1.0);
    EXPECT_DOUBLE_EQ(GrainSizes::lowerEdge(0), 1e-6);
    // BIN_COUNT is accepted here and gives the upper edge of the last bin. The edge itself is
    // outside, which the case of 10^3 above checks.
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
    // Each pair is given once and counts for both of its grains. The numbers are crystal numbers,
    // not places in the order of adding, which is why the grains above go in backwards.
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
    // The neighbour count of grain 1 is the 1 it was added with and does not grow through this
    // pair.
    topology.addPair(1, 9);
    topology.endRun();
    // Run 1 of 6/100/1: one grain alone, inside, without neighbours (a run cut short).
    topology.addGrain(six, grain(1, 7, 0, 0));
    topology.endRun();

    const std::vector<SettingTopology>& settings = topology.settings();
    ASSERT_EQ(settings.size(), 2U);
    const SettingTopology& first = settings[0];
    EXPECT_EQ(first.setting, five);
    // Two and not three, as the call of endRun without grains is not a run.
    EXPECT_EQ(first.runs, 2);
    // Inside: grain 1 (n 3), 3 (n 2), 4 (n 3) of run 1; grain 1 (n 1) of run 2.
    EXPECT_EQ(first.insideGrains, 4);
    // The index is the neighbour count: none with 0, one with 1, one with 2 and two with 3. The
    // grains at the frame are not counted here.
    EXPECT_EQ(first.grainsWith, (std::vector<std::int64_t>{0, 1, 1, 2}));
    ASSERT_EQ(first.relativeArea.size(), 4U);
    EXPECT_EQ(first.relativeArea[0].count(), 0);
    EXPECT_DOUBLE_EQ(*first.relativeArea[1].mean(), 0.5); // 5 / 10
    EXPECT_DOUBLE_EQ(*first.relativeArea[2].mean(), 1.2); // 30 / 25
    EXPECT_DOUBLE_EQ(*first.relativeArea[3].mean(), 1.0); // 10 / 25 and 40 / 25
    // The two values are 0.4 and 1.6, whose distance 1.2 over sqrt(2) is 0.6 * sqrt(2).
    EXPECT_NEAR(*first.relativeArea[3].sampleSd(), 0.6 * std::sqrt(2.0), 1e-12);
    // n * m is the sum of the neighbours' counts: grain 1 of run 2: 1 (grain 2); grain 3: 3 + 3
    // (grains 1, 4); grains 1 and 4: 2 + 2 + 3 (grains 2, 3, 4) and 3 + 2 + 2 (grains 1, 2, 3).
    ASSERT_EQ(first.aboavWeaire.size(), 4U);
    EXPECT_EQ(first.aboavWeaire[0].count(), 0);
    // The neighbour is grain 2, which touches the frame. Such a grain has no entry of its own but
    // its neighbour count still goes into the sums of the inside grains next to it.
    EXPECT_DOUBLE_EQ(*first.aboavWeaire[1].mean(), 1.0);
    EXPECT_DOUBLE_EQ(*first.aboavWeaire[2].mean(), 6.0);
    EXPECT_EQ(first.aboavWeaire[3].count(), 2);
    EXPECT_DOUBLE_EQ(*first.aboavWeaire[3].mean(), 7.0);
    EXPECT_NEAR(*first.aboavWeaire[3].sampleSd(), 0.0, 1e-12);

    const SettingTopology& second = settings[1];
    EXPECT_EQ(second.setting, six);
    EXPECT_EQ(second.runs, 1);
    // The vectors reach up to the largest neighbour count met in the setting, here 0, so they have
    // a single entry.
    EXPECT_EQ(second.grainsWith, (std::vector<std::int64_t>{1}));
    EXPECT_DOUBLE_EQ(*second.relativeArea[0].mean(), 1.0);
    EXPECT_EQ(second.aboavWeaire[0].count(), 0); // no neighbours: no mean of theirs
}

TEST(Summary, CountsFieldsRunsAndFitsAndLeavesCellsWithoutAValueEmpty) {
    Summary summary;
    for (const char* row :
         {"5,100,1,1,1,200,50,250000,1,5000,2,0.001", "5,100,1,1,2,300,70,250000,1,3571.43,,",
          "5,100,1,4,1,100,30,200000,0,6666.67,3,0.0001", "6,100,1,1,1,250,40,250000,1,6250,,"}) {
        // The first three rows are one setting with seeds 1, 1 and 4: two fields with three runs,
        // two of them finished. Only two have a fit, so n and k are averaged over two while the
        // steps are averaged over three, (200 + 300 + 100) / 3 = 200.
        summary.addRun(parsed(TableKind::Runs, row));
    }
    summary.finish();
    // The interval of n over two fits: 2.5 -+ t(1) 0.707107 / sqrt(2), t(1) = 12.7062.
    EXPECT_EQ(summary.table({}, {}),
              std::string("speed,crystals,pause,fields,runs,finished,steps_mean,steps_sd,"
                          "seeded_mean,seeded_sd,mean_area_mean,mean_area_sd,avrami_fits,"
                          "avrami_n_mean,avrami_n_sd,avrami_k_mean,avrami_k_sd,inside_mean,"
                          "neighbours_mean,neighbours_sd,avrami_n_ci_low,avrami_n_ci_high,"
                          "avrami_r2_median,avrami_r2_below_0_9,lognormal_sigma,lewis_slope,"
                          "lewis_slope_se,lewis_intercept,lewis_intercept_se,aboav_a,aboav_a_se,"
                          "mu2,mu2_se\n") +
                  "5,100,1,2,3,2,200,100,50,20,5079.37,1549.15,2,2.5,0.707107,0.00055,0.000636396,"
                  ",,,-3.8531,8.8531,,,,,,,,,,,\n"
                  "6,100,1,1,1,1,250,,40,,6250,,0,,,,,,,,,,,,,,,,,,,,\n");
}
