// kristall-run's sweeps as a user calls them: run lines per field, the three tables, pictures per
// field, the movie and its frames, each checked against runs played in this process.

#include "program_run.h"
#include "simulation/play.h"
#include "simulation/simulation.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace kristall;

using Outcome = kristall::testing::ProgramOutcome;
using kristall::testing::readFile;
using kristall::testing::withoutCommandLine;

using kristall::testing::runKristallRun;

// QByteArray::split leaves an empty last element when the text ends in a newline, so "a\nb\n"
// first gives a, b and an empty entry. That one entry is dropped. Blank lines elsewhere stay in
// the list, so a stray one still counts as a row in the comparisons below.
QList<QByteArray> lines(const QByteArray& text) {
    QList<QByteArray> result = text.split('\n');
    if (!result.isEmpty() && result.last().isEmpty()) {
        result.removeLast();
    }
    return result;
}

// What one run of a field looks like, played step by step in this process and measured here
// without the runner's code.
// Position of cell (x, y) of the default field in storage order.
constexpr std::int32_t cellIndex(std::int32_t x, std::int32_t y) { return x * GROESSE + y; }

// ExpectedField::play fills this. The per-step vectors are indexed by step, the per-crystal ones
// by crystal number; crystals are numbered from 1, so slot 0 of the latter is unused.
struct ExpectedRun {
    RunResult result{};
    std::vector<std::int32_t> cells;              // after each step, step 0 the run start
    std::vector<std::int32_t> seeded;             // likewise
    std::vector<std::int32_t> front;              // likewise, counted from the cells' NEU flags
    std::vector<std::int32_t> seededIn;           // seededIn[n]: the step crystal n was seeded in
    std::vector<std::int32_t> area;               // per crystal at the end
    std::vector<std::array<std::int32_t, 4>> box; // min_x, min_y, max_x, max_y
    // Copied through the crystal's own cells, so a crystal that owns no cell at the end would keep
    // 0.
    std::vector<std::uint8_t> grey;
    std::vector<TV> speeds;
    // claimedIn[cellIndex]: the step a cell was claimed or seeded in; a seed cell is the one
    // cell of its crystal that was taken in the step the crystal was seeded and was free before.
    std::vector<std::int32_t> claimedIn;
    std::vector<CrystalNumber> crystalOf; // per cellIndex at the end, 0 where free
};

// The crystals' contacts at a run's end, counted cell edge by cell edge from crystalOf: for each
// crystal its neighbours, boundary and border edges, and for each touching pair its shared edges.
struct ExpectedTopology {
    // The map's order, by crystal and then by neighbour, is also the row order the boundaries
    // table is checked against.
    std::map<std::pair<int, int>, int> pairEdges; // (crystal, neighbour), crystal < neighbour
    std::map<int, std::array<int, 3>> contacts;   // neighbours, boundary, border
};

// The first pass counts cell edges, the second turns the counted pairs into totals per crystal.
// Each cell looks only at x + 1 and y + 1, so an edge between two cells is met exactly once.
ExpectedTopology topologyOf(const ExpectedRun& run) {
    ExpectedTopology topology;
    const auto crystal = [&](int x, int y) {
        return int(run.crystalOf[static_cast<std::size_t>(cellIndex(x, y))]);
    };
    for (int x = 0; x < GROESSE; ++x) {
        for (int y = 0; y < GROESSE; ++y) {
            const int here = crystal(x, y);
            if (here == 0) {
                continue;
            }
            // A corner cell has two edges on the border and adds 2, another cell on the rim adds 1
            // and an inner cell adds 0.
            topology.contacts[here][2] +=
                (x == 0) + (x == GROESSE - 1) + (y == 0) + (y == GROESSE - 1);
            // The neighbour is read only if it lies inside the field. Without the check y + 1
            // would run on into the next column: the index after cell (0, GROESSE - 1) is that of
            // cell (1, 0), which does not touch it.
            for (const auto& [other, exists] :
                 {std::pair{x + 1 < GROESSE ? crystal(x + 1, y) : 0, x + 1 < GROESSE},
                  std::pair{y + 1 < GROESSE ? crystal(x, y + 1) : 0, y + 1 < GROESSE}}) {
                // A free neighbour is 0 and makes no boundary, nor does another cell of the same
                // crystal.
                if (exists && other != 0 && other != here) {
                    // The smaller number goes first, so 5 beside 2 and 2 beside 5 both count under
                    // (2, 5).
                    ++topology.pairEdges[{std::min(here, other), std::max(here, other)}];
                }
            }
        }
    }
    // Each pair adds one neighbour and its shared edges to both crystals. With 5 edges for (1, 2)
    // and 2 for (1, 3), crystal 1 gets 2 neighbours and 7 boundary edges, crystal 2 gets 1 and 5.
    for (const auto& [pair, edges] : topology.pairEdges) {
        for (const int n : {pair.first, pair.second}) {
            topology.contacts[n][0] += 1;
            topology.contacts[n][1] += edges;
        }
    }
    return topology;
}

// Asks the front about every cell of the field instead of taking a size from it, so the number is
// this test's own count.
std::int32_t frontCount(const SimulationState& state) {
    std::int32_t count = 0;
    for (std::int32_t x = 0; x < state.KFELD.width(); ++x) {
        for (std::int32_t y = 0; y < state.KFELD.height(); ++y) {
            count += state.front.contains(x, y) ? 1 : 0;
        }
    }
    return count;
}

// Plays a field's runs one after another on the same state. Later runs therefore depend on the
// earlier ones, and run 2 can be had only by playing run 1 first.
struct ExpectedField {
    std::unique_ptr<SimulationState> state = std::make_unique<SimulationState>();
    std::unique_ptr<HeadlessSurroundings> surroundings = std::make_unique<HeadlessSurroundings>();
    std::vector<ExpectedRun> runs;

    // The generator is seeded here once and not again between runs. The settings must be in place
    // before the first play, which sizes its vectors by them.
    ExpectedField(Settings settings, std::uint32_t seed, int runCount, std::int32_t stopAfter) {
        state->random = Random(seed);
        surroundings->settings = settings;
        for (int run = 0; run < runCount; ++run) {
            runs.push_back(play(stopAfter));
        }
    }

    // Plays one run to its end or to stopAfter, whichever comes first, and copies all that the
    // tests need into the result, because the next call reuses the same state.
    ExpectedRun play(std::int32_t stopAfter) {
        ExpectedRun run;
        // The mark for "not taken yet" is -1, because 0 is a real step: the run start.
        run.claimedIn.assign(static_cast<std::size_t>(CELL_COUNT), -1);
        // One slot more than there are crystals, since the numbers begin at 1. The recording below
        // writes up to KNR, which must not exceed crystalCount.
        run.seededIn.assign(static_cast<std::size_t>(surroundings->settings.crystalCount) + 1, -1);
        // Has to be called right after the run start and after every growth step. It dates a cell
        // by the first call that finds it crystallised, so a missed call would date cells and
        // crystals too late and shift the per-step vectors.
        const auto record = [&] {
            run.cells.push_back(state->ANZAHL);
            run.seeded.push_back(static_cast<std::int32_t>(state->KNR));
            run.front.push_back(frontCount(*state));
            for (std::int32_t i = 0; i < CELL_COUNT; ++i) {
                // The inverse of cellIndex: the quotient is x and the remainder y, so index 2 *
                // GROESSE + 7 is cell (2, 7).
                const TFELD& cell = state->KFELD[static_cast<std::size_t>(i / GROESSE)]
                                                [static_cast<std::size_t>(i % GROESSE)];
                // Only a cell still at -1 gets a step; later calls see it crystallised again and
                // must not overwrite the first date.
                if (isCrystallised(cell) && run.claimedIn[static_cast<std::size_t>(i)] < 0) {
                    run.claimedIn[static_cast<std::size_t>(i)] = state->SCHRITT;
                }
            }
            // Goes over all numbers up to KNR, not just the last, because several crystals may
            // have been seeded since the previous call.
            for (CrystalNumber n = 1; n <= state->KNR; ++n) {
                if (run.seededIn[static_cast<std::size_t>(n)] < 0) {
                    run.seededIn[static_cast<std::size_t>(n)] = state->SCHRITT;
                }
            }
        };
        startRun(*state, *surroundings);
        record();
        // The simulation ends a run by switching its timer off. A stopAfter of 0 leaves only the
        // run start recorded.
        while (surroundings->timerEnabled && state->SCHRITT < stopAfter) {
            growthStep(*state, *surroundings);
            record();
        }
        // Whether the run finished is read from the timer and not from the step, so a run that
        // fills up exactly at stopAfter still counts as finished.
        run.result = {state->SCHRITT, static_cast<std::int32_t>(state->KNR), state->ANZAHL,
                      !surroundings->timerEnabled};
        const auto crystals = static_cast<std::size_t>(state->KNR) + 1;
        run.area.assign(crystals, 0);
        // The box starts inside out, so the first cell sets all four sides. Cells (4, 9) and (6,
        // 7) then give 4, 7, 6, 9.
        run.box.assign(crystals, {GROESSE, GROESSE, -1, -1});
        run.grey.assign(crystals, 0);
        run.speeds.assign(crystals, TV{});
        run.crystalOf.assign(static_cast<std::size_t>(CELL_COUNT), 0);
        for (std::int32_t x = 0; x < GROESSE; ++x) {
            for (std::int32_t y = 0; y < GROESSE; ++y) {
                const TFELD& cell = cellAt(*state, x, y);
                if (!isCrystallised(cell)) {
                    continue;
                }
                // Written through the field's own indexOf but read back through cellIndex in
                // topologyOf and in the table test, so the two orders must agree.
                run.crystalOf[static_cast<std::size_t>(state->KFELD.indexOf(x, y))] = cell.NR;
                auto& box = run.box[cell.NR];
                ++run.area[cell.NR];
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                       std::max(box[3], y)};
                run.grey[cell.NR] = state->GRAU[cell.NR];
            }
        }
        // Starts at 1 and leaves the default value in the unused slot 0.
        for (std::size_t n = 1; n < crystals; ++n) {
            run.speeds[n] = state->VK[n];
        }
        return run;
    }
};

// ln(-ln(1 - X)) = ln k + n ln t over the steps with 0.05 <= X <= 0.95, by least squares.
std::optional<std::pair<double, double>> avrami(const std::vector<std::int32_t>& cells) {
    // Sums for a straight line through the points x = ln t, y = ln(-ln(1 - X)), where X is the
    // transformed fraction.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    // Starts at step 1, because the run start would need ln 0.
    for (std::size_t t = 1; t < cells.size(); ++t) {
        const double fraction = cells[t] / 250000.0;
        // Both limits belong to the range: 12500 cells are exactly 0.05 and still count. Leaving
        // out the ends also keeps the double logarithm finite, which it is not for an empty or a
        // full field.
        if (fraction < 0.05 || fraction > 0.95) {
            continue;
        }
        const double x = std::log(static_cast<double>(t));
        const double y = std::log(-std::log(1 - fraction));
        sx += x, sy += y, sxx += x * x, sxy += x * y, ++count;
    }
    // With a single point the divisor below would be zero, and two points fit a line whatever they
    // are. The runs table shows this case as two empty cells.
    if (count < 3) {
        return std::nullopt;
    }
    // The slope is n and the intercept is ln k, hence the exp. Points (0, -6), (1, -3), (2, 0)
    // give sx = 3, sy = -9, sxx = 5, sxy = -3, so n = (-9 + 27) / (15 - 9) = 3 and k = exp((-9 -
    // 9) / 3) = exp(-6).
    const double n = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return std::pair{n, std::exp((sy - n * sx) / count)};
}

// Compares relative to the expected value, because the table holds rounded numbers: "1234.57" for
// 1234.567 is off by 0.003, within the allowed 0.012. Text that is no number, an empty cell
// included, is never close.
bool closeTo(const QByteArray& text, double value) {
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    return ok && std::abs(parsed - value) <= 1e-5 * std::abs(value);
}

// What tells one field of a sweep from another: with the same settings and seed, ExpectedField
// plays the same runs again.
struct FieldKey {
    Settings settings;
    std::uint32_t seed;
};

// --speed 1..2 --crystals 3..4 --pause 2 --seed 5..6: eight fields, some full, some cut.
const QStringList SWEEP{"--speed", "1..2", "--crystals", "3..4", "--pause",      "2",
                        "--seed",  "5..6", "--runs",     "2",    "--stop-after", "700"};
// This and SWEEP_STOP repeat the --runs and --stop-after values in SWEEP; change them together, or
// the expected runs no longer match the command.
constexpr int SWEEP_RUNS = 2;
constexpr std::int32_t SWEEP_STOP = 700;

// The nesting is the order the program must write in, since the tests match lines and rows by
// position: speed varies slowest and seed fastest. The list begins 1/3/2 seed 5, 1/3/2 seed 6,
// 1/4/2 seed 5.
std::vector<FieldKey> sweepFields() {
    std::vector<FieldKey> fields;
    for (int speed = 1; speed <= 2; ++speed) {
        for (int crystals = 3; crystals <= 4; ++crystals) {
            for (std::uint32_t seed = 5; seed <= 6; ++seed) {
                fields.push_back({{speed, crystals, 2}, seed});
            }
        }
    }
    return fields;
}

// The five columns that begin each row of the tables. Runs count from 1 here; the first run of the
// sweep's first field has "1,3,2,5,1".
QByteArray keyColumns(const FieldKey& field, int run) {
    return QByteArray::number(field.settings.speed) + ',' +
           QByteArray::number(field.settings.crystalCount) + ',' +
           QByteArray::number(field.settings.pause) + ',' + QByteArray::number(field.seed) + ',' +
           QByteArray::number(run);
}

} // namespace

// Qt Test calls a slot ending in _data to get the rows for the test of the same name. The tests
// share only the constants and helpers above and keep no state in the class, so none relies on
// another having run.
class KristallRunTablesTest : public QObject {
    Q_OBJECT

private slots:
    void sweepPrintsEveryFieldInOrderAsItsOwnCommandWould();
    void tablesHoldEveryRunStepAndCrystal();
    void tableOnStandardOutputReplacesTheRunLines();
    void picturesPerFieldEqualTheSingleFieldPictures();
    void movieFramesArePicturesOfTheirSteps_data();
    void movieFramesArePicturesOfTheirSteps();
    void framesFolderHoldsTheSameFramesAsPngFiles();
    void sweepNamesEachFieldsMovieAndFrames();
    void compressedTablesAreThePlainOnesCompressed_data();
    void compressedTablesAreThePlainOnesCompressed();
    void updateRuleNamedOrNotGivesTodaysRuns();
    void updateRulesAreOneMoreDimensionOfTheSweep();
};

// Builds the expected output from one command per field and compares the whole text, so order,
// prefixes and line ends all count.
void KristallRunTablesTest::sweepPrintsEveryFieldInOrderAsItsOwnCommandWould() {
    // With three jobs the fields may finish in another order than they are listed; the output
    // still has to come in the listed order.
    const Outcome sweep = runKristallRun(SWEEP + QStringList{"--jobs", "3"});
    QCOMPARE(sweep.exitCode, 0);
    QCOMPARE(sweep.err, QByteArray());

    QByteArray expected;
    for (const FieldKey& field : sweepFields()) {
        const QStringList single{"--speed",      QString::number(field.settings.speed),
                                 "--crystals",   QString::number(field.settings.crystalCount),
                                 "--pause",      "2",
                                 "--seed",       QString::number(field.seed),
                                 "--runs",       QString::number(SWEEP_RUNS),
                                 "--stop-after", QString::number(SWEEP_STOP)};
        const Outcome alone = runKristallRun(single);
        QCOMPARE(alone.exitCode, 0);
        // A single-field command prints its run lines without naming the field. The sweep puts
        // this in front of each, for example "1/3/2 seed 5 ".
        const QByteArray prefix = QByteArray::number(field.settings.speed) + '/' +
                                  QByteArray::number(field.settings.crystalCount) + "/2 seed " +
                                  QByteArray::number(field.seed) + ' ';
        for (const QByteArray& line : lines(alone.out)) {
            expected += prefix + line + '\n';
        }
    }
    QCOMPARE(sweep.out, expected);
}

// One command writes all four tables. The test then plays each field itself and walks through the
// tables side by side, so every cell is compared at the row where it must stand.
void KristallRunTablesTest::tablesHoldEveryRunStepAndCrystal() {
    QTemporaryDir folder;
    const QString runsPath = folder.filePath("runs.csv");
    const QString stepsPath = folder.filePath("steps.csv");
    const QString crystalsPath = folder.filePath("crystals.csv");
    const QString boundariesPath = folder.filePath("boundaries.csv");
    const Outcome outcome = runKristallRun(
        SWEEP + QStringList{"--runs-csv", runsPath, "--steps-csv", stepsPath, "--crystals-csv",
                            crystalsPath, "--boundaries-csv", boundariesPath});
    QCOMPARE(outcome.exitCode, 0);

    // Rows are fetched with value() from here on, which yields an empty entry past the end, so a
    // table that is too short fails a comparison instead of reading out of bounds.
    const QList<QByteArray> runs = lines(readFile(QFile::encodeName(runsPath)));
    const QList<QByteArray> steps = lines(readFile(QFile::encodeName(stepsPath)));
    const QList<QByteArray> crystals = lines(readFile(QFile::encodeName(crystalsPath)));
    const QList<QByteArray> boundaries = lines(readFile(QFile::encodeName(boundariesPath)));
    QCOMPARE(runs.value(0), QByteArray("speed,crystals,pause,seed,run,steps,seeded,cells,finished,"
                                       "mean_area,avrami_n,avrami_k"));
    QCOMPARE(steps.value(0), QByteArray("speed,crystals,pause,seed,run,step,cells,seeded,front"));
    QCOMPARE(crystals.value(0),
             QByteArray("speed,crystals,pause,seed,run,crystal,grey,up,right,down,left,x,y,step,"
                        "area,min_x,min_y,max_x,max_y,neighbours,boundary,border"));
    QCOMPARE(boundaries.value(0),
             QByteArray("speed,crystals,pause,seed,run,crystal,neighbour,edges"));

    // One cursor per table, starting past the header. They move on over all fields and runs and
    // are never reset.
    qsizetype runRow = 1, stepRow = 1, crystalRow = 1, boundaryRow = 1;
    bool someFinished = false, someCut = false, someFitted = false;
    for (const FieldKey& field : sweepFields()) {
        // Plays both runs of the field, as the second cannot be played without the first.
        const ExpectedField expected(field.settings, field.seed, SWEEP_RUNS, SWEEP_STOP);
        for (int r = 0; r < SWEEP_RUNS; ++r) {
            const ExpectedRun& run = expected.runs[static_cast<std::size_t>(r)];
            const QByteArray key = keyColumns(field, r + 1);
            const QList<QByteArray> row = runs.value(runRow++).split(',');
            // Checked before any cell is indexed: a missing row splits into a single empty cell
            // and fails here.
            QCOMPARE(row.size(), 12);
            QCOMPARE(row.mid(0, 5).join(','), key);
            QCOMPARE(row[5].toInt(), run.result.steps);
            QCOMPARE(row[6].toInt(), run.result.crystals);
            QCOMPARE(row[7].toInt(), run.result.cells);
            QCOMPARE(row[8], QByteArray(run.result.finished ? "1" : "0"));
            // The mean area is the crystallised cells per seeded crystal, so 1000 cells in 4
            // crystals give 250. The cast keeps the fraction.
            QVERIFY(closeTo(row[9], double(run.result.cells) / run.result.crystals));
            if (const auto fit = avrami(run.cells)) {
                QVERIFY2(closeTo(row[10], fit->first), row[10].constData());
                QVERIFY2(closeTo(row[11], fit->second), row[11].constData());
                someFitted = true;
            } else {
                QCOMPARE(row[10], QByteArray());
                QCOMPARE(row[11], QByteArray());
            }
            (run.result.finished ? someFinished : someCut) = true;

            // Step 0 has a row too, so a run of 700 steps takes 701 rows.
            for (std::size_t t = 0; t < run.cells.size(); ++t) {
                QCOMPARE(steps.value(stepRow++), key + ',' + QByteArray::number(qsizetype(t)) +
                                                     ',' + QByteArray::number(run.cells[t]) + ',' +
                                                     QByteArray::number(run.seeded[t]) + ',' +
                                                     QByteArray::number(run.front[t]));
            }

            // Not const, because contacts is read with operator[] below, which gives a crystal
            // without an entry three zeros.
            ExpectedTopology topology = topologyOf(run);
            for (int n = 1; n <= run.result.crystals; ++n) {
                const auto c = static_cast<std::size_t>(n);
                const QList<QByteArray> cols = crystals.value(crystalRow++).split(',');
                // The 22 cells are the five key columns, number and grey, four speeds (7 to 10),
                // the seed's x, y and step (11 to 13), area (14), box (15 to 18) and the three
                // contact counts (19 to 21).
                QCOMPARE(cols.size(), 22);
                QCOMPARE(cols.mid(0, 5).join(','), key);
                QCOMPARE(cols[5].toInt(), n);
                QCOMPARE(cols[6].toInt(), int(run.grey[c]));
                // The speeds keep the order of the simulation's own array, which the header names
                // up, right, down, left.
                for (int d = 0; d < 4; ++d) {
                    QCOMPARE(cols[7 + d].toInt(), int(run.speeds[c][static_cast<std::size_t>(d)]));
                }
                // The seed's position is taken from the table and then tested against this
                // process's record, which knows when each cell was taken but keeps no list of seed
                // cells.
                const int x = cols[11].toInt(), y = cols[12].toInt(), step = cols[13].toInt();
                QCOMPARE(step, run.seededIn[c]);
                // The seed cell belongs to the crystal and was taken in its seeding step.
                QCOMPARE(run.crystalOf[static_cast<std::size_t>(cellIndex(x, y))],
                         CrystalNumber(n));
                QCOMPARE(run.claimedIn[static_cast<std::size_t>(cellIndex(x, y))], step);
                QCOMPARE(cols[14].toInt(), run.area[c]);
                QCOMPARE(cols[15].toInt(), run.box[c][0]);
                QCOMPARE(cols[16].toInt(), run.box[c][1]);
                QCOMPARE(cols[17].toInt(), run.box[c][2]);
                QCOMPARE(cols[18].toInt(), run.box[c][3]);
                QCOMPARE(cols[19].toInt(), topology.contacts[n][0]);
                QCOMPARE(cols[20].toInt(), topology.contacts[n][1]);
                QCOMPARE(cols[21].toInt(), topology.contacts[n][2]);
            }
            // The pairs come in ascending order, such as (1, 2), (1, 3), (2, 3), and the table
            // must list them the same way, each pair once.
            for (const auto& [pair, edges] : topology.pairEdges) {
                QCOMPARE(boundaries.value(boundaryRow++),
                         key + ',' + QByteArray::number(pair.first) + ',' +
                             QByteArray::number(pair.second) + ',' + QByteArray::number(edges));
            }
        }
    }
    // Each cursor has to stop exactly at the end of its table; a surplus row would otherwise go
    // unnoticed.
    QCOMPARE(runRow, runs.size());
    QCOMPARE(stepRow, steps.size());
    QCOMPARE(crystalRow, crystals.size());
    QCOMPARE(boundaryRow, boundaries.size());
    // Makes sure the sweep really reached the finished, the cut and the fitted case. If other
    // settings lost one of them, the checks above would pass without testing it.
    QVERIFY(someFinished && someCut && someFitted);
}

void KristallRunTablesTest::tableOnStandardOutputReplacesTheRunLines() {
    QTemporaryDir folder;
    const QString file = folder.filePath("runs.csv");
    const Outcome toFile = runKristallRun(SWEEP + QStringList{"--runs-csv", file});
    // The name "-" sends the table to standard output. Equality with the file below also shows
    // that no run line is mixed in.
    const Outcome toOutput = runKristallRun(SWEEP + QStringList{"--runs-csv", "-"});
    QCOMPARE(toOutput.exitCode, 0);
    QCOMPARE(toOutput.out, readFile(QFile::encodeName(file)));
    QVERIFY(toFile.out.contains(" run 1: steps "));

    // A run cut before 5 % of the field is taken has no Avrami fit: both cells are empty.
    const Outcome cut = runKristallRun({"--stop-after", "5", "--runs-csv", "-"});
    // The command names neither settings nor seed, so this stands for its defaults: the default
    // settings, seed 0 and one run, cut at step 5.
    const ExpectedField expected(Settings{}, 0, 1, 5);
    const ExpectedRun& run = expected.runs.front();
    // The row is compared as text, so the mean area must be printed as QByteArray::number prints
    // it, with six significant digits. The 0 after the cells says the run was cut.
    QCOMPARE(cut.out, QByteArray("speed,crystals,pause,seed,run,steps,seeded,cells,finished,"
                                 "mean_area,avrami_n,avrami_k\n10,100,1,0,1,5,") +
                          QByteArray::number(run.result.crystals) + ',' +
                          QByteArray::number(run.result.cells) + ",0," +
                          QByteArray::number(double(run.result.cells) / run.result.crystals) +
                          ",,\n");
}

void KristallRunTablesTest::picturesPerFieldEqualTheSingleFieldPictures() {
    QTemporaryDir folder;
    const Outcome sweep =
        runKristallRun({"--speed", "3..4", "--seed", "8..9", "--png", folder.filePath("out.png")});
    QCOMPARE(sweep.exitCode, 0);
    QStringList expectedNames;
    for (const char* tag :
         {"3-100-1-seed-8", "3-100-1-seed-9", "4-100-1-seed-8", "4-100-1-seed-9"}) {
        expectedNames << QStringLiteral("out-%1.png").arg(QLatin1StringView(tag));
    }
    // The whole folder is compared, so a surplus file fails too. That is why single.png is written
    // only after this check.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name), expectedNames);

    const QString single = folder.filePath("single.png");
    QCOMPARE(runKristallRun({"--speed", "4", "--seed", "8", "--png", single}).exitCode, 0);
    // QImage compares the decoded pixels, not the bytes of the files, so differing text inside the
    // PNGs does not matter.
    QCOMPARE(QImage(folder.filePath("out-4-100-1-seed-8.png")), QImage(single));
}

// The rows cover which steps become frames and how long each is shown. Step 0 and the last step
// always have a frame, whatever the interval.
void KristallRunTablesTest::movieFramesArePicturesOfTheirSteps_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<int>>("frameSteps"); // one entry per frame
    QTest::addColumn<int>("centiseconds");

    QTest::newRow("every step of a short cut run")
        << QStringList{"--stop-after", "6"} << QList<int>{0, 1, 2, 3, 4, 5, 6} << 4;
    // Multiples of 7 reach 28, and step 30 follows as the end of the run. GIF counts delays in
    // hundredths of a second, so 120 ms becomes 12.
    QTest::newRow("every 7th step and the last, slower")
        << QStringList{"--stop-after", "30", "--every", "7", "--frame-ms", "120"}
        << QList<int>{0, 7, 14, 21, 28, 30} << 12;
    QTest::newRow("last step is a multiple: no second frame of it")
        << QStringList{"--stop-after", "20", "--every", "10"} << QList<int>{0, 10, 20} << 4;
}

// Takes the movie apart with ImageMagick and compares every frame with the picture of a separate
// run that was stopped at that step.
void KristallRunTablesTest::movieFramesArePicturesOfTheirSteps() {
    QFETCH(QStringList, options);
    QFETCH(QList<int>, frameSteps);
    QFETCH(int, centiseconds);

    QTemporaryDir folder;
    const QString movie = folder.filePath("movie.gif");
    QCOMPARE(runKristallRun(options + QStringList{"--gif", movie, "--speed", "3"}).exitCode, 0);

    QProcess decoder;
    // A GIF frame may hold only the part that changed; -coalesce turns each into a full picture.
    // The gray format is raw, one byte per pixel at this depth and no header, so frames follow
    // each other directly.
    decoder.start(QStringLiteral(KRISTALL_CONVERT),
                  {movie, "-coalesce", "-depth", "8", "gray:" + folder.filePath("frames.gray")});
    QVERIFY(decoder.waitForFinished(120'000));
    QCOMPARE(decoder.exitCode(), 0);
    const QByteArray frames = readFile(QFile::encodeName(folder.filePath("frames.gray")));
    constexpr qsizetype FRAME_BYTES = qsizetype{GROESSE} * GROESSE;
    // Raw output has no frame count of its own, so the size shows whether the number of frames is
    // right.
    QCOMPARE(frames.size(), FRAME_BYTES * frameSteps.size());

    QProcess identify;
    // Prints each frame's delay followed by a space. The trim below removes the last space, which
    // would otherwise split off an empty extra entry.
    identify.start(QStringLiteral(KRISTALL_IDENTIFY), {"-format", "%T ", movie});
    QVERIFY(identify.waitForFinished(120'000));
    const QByteArray delays = identify.readAllStandardOutput().trimmed();
    QCOMPARE(delays.split(' ').size(), frameSteps.size());
    QVERIFY(delays.split(' ').count(QByteArray::number(centiseconds)) == frameSteps.size());

    for (qsizetype i = 0; i < frameSteps.size(); ++i) {
        const QString png = folder.filePath(QStringLiteral("step-%1.png").arg(frameSteps[i]));
        // A run stopped at step s ends in the state the longer run passed through at s, so its
        // picture is the frame expected there. Stopping at 0 gives the run start.
        QCOMPARE(runKristallRun(
                     {"--speed", "3", "--stop-after", QString::number(frameSteps[i]), "--png", png})
                     .exitCode,
                 0);
        const QImage picture(png);
        QByteArray greys;
        // Rows on the outside, because the raw frames are stored line by line from the top.
        for (int y = 0; y < GROESSE; ++y) {
            for (int x = 0; x < GROESSE; ++x) {
                // In a grey pixel red, green and blue are equal, so one of them is enough.
                greys += char(qBlue(picture.pixel(x, y)));
            }
        }
        QVERIFY2(frames.mid(i * FRAME_BYTES, FRAME_BYTES) == greys,
                 qPrintable(QStringLiteral("frame %1").arg(i)));
    }
}

// With a step interval of 5 and a stop at 12, each run leaves steps 0, 5, 10 and the final 12. The
// steps are padded to six digits, so sorting by name also sorts by time.
void KristallRunTablesTest::framesFolderHoldsTheSameFramesAsPngFiles() {
    QTemporaryDir folder;
    QCOMPARE(runKristallRun(
                 {"--runs", "2", "--stop-after", "12", "--every", "5", "--frames", folder.path()})
                 .exitCode,
             0);
    QStringList expected;
    for (const char* run : {"1", "2"}) {
        for (const char* step : {"000000", "000005", "000010", "000012"}) {
            expected << QStringLiteral("run-%1-step-%2.png")
                            .arg(QLatin1StringView(run), QLatin1StringView(step));
        }
    }
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name), expected);

    QTemporaryDir other;
    const QString second = other.filePath("second.png");
    // With two runs, --png shows the end of the last one, so it is compared with a frame of run 2.
    QCOMPARE(runKristallRun({"--runs", "2", "--stop-after", "12", "--png", second}).exitCode, 0);
    QCOMPARE(QImage(folder.filePath("run-2-step-000012.png")), QImage(second));
    // Checks a frame from the middle of a run, against a run that was cut right there.
    QCOMPARE(runKristallRun({"--stop-after", "5", "--png", other.filePath("five.png")}).exitCode,
             0);
    QCOMPARE(QImage(folder.filePath("run-1-step-000005.png")), QImage(other.filePath("five.png")));
}

void KristallRunTablesTest::sweepNamesEachFieldsMovieAndFrames() {
    QTemporaryDir folder;
    // The frames get a folder of their own, so that they and the movies can be listed separately.
    QVERIFY(QDir(folder.path()).mkdir("frames"));
    const QString frames = folder.filePath("frames");
    QCOMPARE(runKristallRun({"--seed", "1..2", "--stop-after", "3", "--every", "2", "--frames",
                             frames, "--gif", folder.filePath("movie.gif")})
                 .exitCode,
             0);
    // QDir::Files leaves out the frames folder itself. The parentheses around the list keep its
    // comma from being read as one between macro arguments.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{"movie-10-100-1-seed-1.gif", "movie-10-100-1-seed-2.gif"}));
    QStringList expected;
    for (const char* seed : {"1", "2"}) {
        for (const char* step : {"000000", "000002", "000003"}) {
            expected << QStringLiteral("10-100-1-seed-%1-run-1-step-%2.png")
                            .arg(QLatin1StringView(seed), QLatin1StringView(step));
        }
    }
    QCOMPARE(QDir(frames).entryList(QDir::Files, QDir::Name), expected);

    // Written after the listing above, which would otherwise find a third file. Seed 2 is the
    // second field of the sweep, so this also checks that its frames are not those of the first.
    const QString single = folder.filePath("single.png");
    QCOMPARE(runKristallRun({"--seed", "2", "--stop-after", "3", "--png", single}).exitCode, 0);
    QCOMPARE(QImage(QDir(frames).filePath("10-100-1-seed-2-run-1-step-000003.png")),
             QImage(single));
}

void KristallRunTablesTest::compressedTablesAreThePlainOnesCompressed_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("tool"); // decompresses its standard input to its standard output
    QTest::newRow("gzip") << ".gz"
                          << "gzip -dc";
    QTest::newRow("zstd") << ".zst"
                          << "zstd -qdc";
    // The extension is recognised in any case, but the file keeps the name as it was given.
    QTest::newRow("zstd, the name in capitals") << ".ZST"
                                                << "zstd -qdc";
}

// A table named with .gz or .zst is the plain table compressed, as the format's own tool reads it,
// in the same bytes for every number of jobs.
void KristallRunTablesTest::compressedTablesAreThePlainOnesCompressed() {
    QFETCH(QString, extension);
    QFETCH(QString, tool);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Two speeds and six seeds make twelve fields, enough for three jobs to have work at the same
    // time.
    const QStringList sweep{"--speed", "3..4", "--seed", "0..5", "--stop-after", "300"};
    const QStringList names{"runs.csv", "steps.csv", "crystals.csv", "boundaries.csv"};
    // Writes all four tables with the given number of jobs. For "runs.csv", "1" and ".gz" the
    // option is --runs-csv and the file 1-runs.csv.gz, so the three calls below do not overwrite
    // each other.
    const auto play = [&](const QString& jobs, const QString& ending) {
        QStringList arguments = sweep + QStringList{"--jobs", jobs};
        for (const QString& name : names) {
            arguments << "--" + QString(name).replace(".csv", "-csv")
                      << folder.filePath(jobs + '-' + name + ending);
        }
        const Outcome outcome = runKristallRun(arguments);
        QCOMPARE(outcome.exitCode, 0);
    };
    play("1", QString());
    play("1", extension);
    play("3", extension);
    for (const QString& name : names) {
        const QString compressed = folder.filePath("1-" + name + extension);
        const QByteArray bytes = readFile(QFile::encodeName(compressed));
        // A plain table starts with its header, so this catches one that got the name but was not
        // compressed.
        QVERIFY(!bytes.startsWith("speed,"));
        QCOMPARE(readFile(QFile::encodeName(folder.filePath("3-" + name + extension))), bytes);
        // The path reaches the shell as "$0" and not as part of the command text, so spaces or
        // special characters in it cannot change the command.
        const kristall::testing::ProgramOutcome decompressed =
            kristall::testing::runShell(tool + " < \"$0\"", {compressed});
        QVERIFY2(decompressed.exitedWith(0), decompressed.err.constData());
        QCOMPARE(decompressed.out, readFile(QFile::encodeName(folder.filePath("1-" + name))));
    }
}

// The in-place rule, named or not, plays the same runs: the same lines, and the same tables but for
// the rule's column after pause.
void KristallRunTablesTest::updateRuleNamedOrNotGivesTodaysRuns() {
    QTemporaryDir plain;
    QTemporaryDir named;
    QVERIFY(plain.isValid() && named.isValid());
    const QStringList field{"--speed", "5", "--seed", "2", "--runs", "2", "--stop-after", "250"};
    // The same file names in both folders, so that the tables can be compared name by name.
    const auto tablesIn = [](const QString& folder) {
        return QStringList{"--runs-csv",          folder + "/runs.csv", "--steps-csv",
                           folder + "/steps.csv", "--crystals-csv",     folder + "/crystals.csv"};
    };
    const Outcome without = runKristallRun(field + tablesIn(plain.path()));
    const Outcome with =
        runKristallRun(field + QStringList{"--update", "in-place"} + tablesIn(named.path()));
    QCOMPARE(without.exitCode, 0);
    QCOMPARE(with.exitCode, 0);
    QCOMPARE(with.out, without.out);
    for (const char* name : {"runs.csv", "steps.csv", "crystals.csv"}) {
        QByteArray withoutColumn;
        for (const QByteArray& line :
             lines(readFile(QFile::encodeName(named.filePath(QLatin1StringView(name)))))) {
            QList<QByteArray> cells = line.split(',');
            // Takes out the fourth column, right after pause. withoutColumn is still empty at the
            // first line only, which is the header; every later row must name the rule.
            QCOMPARE(cells.takeAt(3),
                     withoutColumn.isEmpty() ? QByteArray("update") : QByteArray("in-place"));
            withoutColumn += cells.join(',') + '\n';
        }
        // What is left, joined again, must equal the plain table byte for byte.
        QCOMPARE(withoutColumn,
                 readFile(QFile::encodeName(plain.filePath(QLatin1StringView(name)))));
    }
}

// Both rules on the same seeds: the rule varies after the pause and before the seed, each field's
// lines and rows are those its single-field command writes, and its files carry the rule.
void KristallRunTablesTest::updateRulesAreOneMoreDimensionOfTheSweep() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QStringList sweep{"--speed", "5", "--seed", "1..2", "--stop-after", "300"};
    // The rules are given as next-step, in-place, but the loops below expect in-place first: the
    // order of the output does not follow the order of the option.
    const Outcome both = runKristallRun(
        sweep + QStringList{"--update", "next-step,in-place", "--runs-csv",
                            folder.filePath("runs.csv"), "--png", folder.filePath("f.png")});
    QCOMPARE(both.exitCode, 0);
    QByteArray expectedLines;
    QByteArray expectedRuns = "speed,crystals,pause,update,seed,run,steps,seeded,cells,finished,"
                              "mean_area,avrami_n,avrami_k\n";
    for (const char* rule : {"in-place", "next-step"}) {
        for (const char* seed : {"1", "2"}) {
            const QString picture = folder.filePath(QStringLiteral("alone.png"));
            // Two commands per field, because a table on standard output takes the place of the
            // run lines: this one gives the row, the next one the line and the picture.
            const Outcome alone = runKristallRun({"--speed", "5", "--seed", seed, "--stop-after",
                                                  "300", "--update", rule, "--runs-csv", "-"});
            const Outcome lineOfIt = runKristallRun({"--speed", "5", "--seed", seed, "--stop-after",
                                                     "300", "--update", rule, "--png", picture});
            QCOMPARE(alone.exitCode, 0);
            QCOMPARE(lineOfIt.exitCode, 0);
            // Entry 0 is the header, which the joined table has only once.
            expectedRuns += lines(alone.out).value(1) + '\n';
            // The output of the single command already ends in a newline, so none is added.
            expectedLines += QByteArray("5/100/1 ") + rule + " seed " + seed + ' ' + lineOfIt.out;
            const QString tagged =
                folder.filePath(QStringLiteral("f-5-100-1-%1-seed-%2.png").arg(rule, seed));
            // The pictures come from different commands, so what they record of the command line
            // is removed before their bytes are compared.
            QCOMPARE(withoutCommandLine(readFile(QFile::encodeName(tagged))),
                     withoutCommandLine(readFile(QFile::encodeName(picture))));
        }
    }
    QCOMPARE(both.out, expectedLines);
    QCOMPARE(readFile(QFile::encodeName(folder.filePath("runs.csv"))), expectedRuns);
    // The two rules grow different fields from the same seeds.
    const QList<QByteArray> rows = lines(expectedRuns);
    // Rows 1 and 3 are in-place and next-step with seed 1. Both are cut from ",1,1," on, the seed
    // and run columns, because the rule's name before it would make them differ in any case.
    QVERIFY(rows[1].mid(rows[1].indexOf(",1,1,")) != rows[3].mid(rows[3].indexOf(",1,1,")));
}

// QImage needs no window system, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(KristallRunTablesTest)
#include "tst_kristall_run_tables.moc"
