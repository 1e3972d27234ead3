// kristall-report's pieces on their own: the tables' schema, rows, the reader of lines, the
// merge of files, the curves, the grain sizes, the summary and the choice of settings shown.

#include "compression/compressor.h"
#include "report/figure_content.h"
#include "report/grain_sizes.h"
#include "report/growth_curves.h"
#include "report/line_reader.h"
#include "report/merged_table.h"
#include "report/summary.h"
#include "report/table_row.h"

#include "simulation/field.h"
#include "study/run_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kristall;
using namespace kristall::report;

namespace {

using tables::RUNS_TABLE;

// line as a row of the table of kind, in the form without optional columns unless form says
// otherwise. The row keeps its own copy of the line's text.
Row parsed(TableKind kind, const std::string& line, tables::TableForm form = {false, false}) {
    static std::vector<std::unique_ptr<std::string>> texts;
    texts.push_back(std::make_unique<std::string>(line));
    Row row;
    row.table = &tables::declarationOf(kind);
    row.form = form;
    row.text = *texts.back();
    const std::string error = tables::parseRow(*row.table, form, line, row);
    EXPECT_EQ(error, "") << line;
    return row;
}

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
    // ratios 0.5 and 1.5, each exactly on a bin's lower edge.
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
    std::vector<std::int64_t> expected(GrainSizes::BIN_COUNT);
    expected[7] = 2;  // 0.75
    expected[15] = 2; // 1.5 twice
    expected[5] = 1;  // 0.5
    EXPECT_EQ(histogram.binCounts, expected);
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
                          "avrami_n_mean,avrami_n_sd,avrami_k_mean,avrami_k_sd\n") +
                  "5,100,1,2,3,2,200,100,50,20,5079.37,1549.15,2,2.5,0.707107,0.00055,0.000636396\n"
                  "6,100,1,1,1,1,250,,40,,6250,,0,,,,\n");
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
