// kristall-report as a user calls it: its help, its refusals, the merge of a sweep played in
// parts, the same results from the same runs in any order or split, and tables from pipes.

#include "report_fixtures.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>

using namespace report_test;

namespace {

// A file of a refusal's test folder: its name and contents; a name ending in / is a folder.
using Fixture = QPair<QByteArray, QByteArray>;
using Fixtures = QList<Fixture>;

const QByteArray RUN_A = "5,100,1,1,1,217,73,250000,1,3424.66,2.00609,0.000132028\n";
const QByteArray RUN_B = "5,100,1,2,1,288,32,250000,1,7812.5,0.36466,0.421597\n";
const QByteArray RUNS = RUNS_HEADER + RUN_A + RUN_B;
// Steps 0 to 2 of the run 5/100/1 seed 1 run 1.
const QByteArray STEPS_A = "5,100,1,1,1,0,1,1,1\n"
                           "5,100,1,1,1,1,9,1,8\n"
                           "5,100,1,1,1,2,25,1,16\n";
const QByteArray CRYSTAL_A = "5,100,1,1,1,1,85,3,4,0,0,208,498,0,753,169,479,234,499\n";

// A sweep of 2 x 2 settings and 6 seeds with 2 runs each, cut after 150 steps, and the same
// sweep played in parts.
const QStringList SWEEP{"--speed",      "9..10", "--pause", "1..2",
                        "--stop-after", "150",   "--runs",  "2"};
constexpr int SEEDS = 6;
const QStringList TABLE_NAMES{"runs.csv", "steps.csv", "crystals.csv", "boundaries.csv"};

QStringList tableOptions(const QString& folder) {
    return {"--runs-csv",          folder + "/runs.csv",      "--steps-csv",
            folder + "/steps.csv", "--crystals-csv",          folder + "/crystals.csv",
            "--boundaries-csv",    folder + "/boundaries.csv"};
}

} // namespace

class KristallReportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void helpPrintsTheUsage();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void mergeOfPartsEqualsOneCommandsTables_data();
    void mergeOfPartsEqualsOneCommandsTables();
    void mergeMakesItsFolder();
    void mergeNamesTheRuleWhereAnyTableDoes();
    void onlyCheckingWritesNothing();
    void tablesFromPipes();
    void fileNamesKeepTheirBytes();

private:
    QTemporaryDir sweep_;
    // Each part's tables, by name of the split.
    QString playedIn(const QString& split) const { return sweep_.filePath(split); }
};

void KristallReportTest::initTestCase() {
    QVERIFY(sweep_.isValid());
    const auto play = [&](const QString& folder, const QString& seeds) {
        QVERIFY(QDir().mkpath(folder));
        const Outcome outcome =
            runKristallRun(SWEEP + QStringList{"--seed", seeds} + tableOptions(folder));
        QCOMPARE(outcome.exitCode, 0);
    };
    play(playedIn("whole"), QStringLiteral("0..%1").arg(SEEDS - 1));
    play(playedIn("ranges/1"), QStringLiteral("0..2"));
    play(playedIn("ranges/2"), QStringLiteral("3..5"));
    // Each single-seed command holds every setting's field of its seed: its rows interleave
    // with those of all the others, as the parts of a round robin do.
    for (int seed = 0; seed < SEEDS; ++seed) {
        play(playedIn(QStringLiteral("single/%1").arg(seed)), QString::number(seed));
    }
}

void KristallReportTest::helpPrintsTheUsage() {
    const Outcome outcome = runReport({"--help"});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.err, QByteArray());
    for (const char* expected :
         {"Usage: kristall-report", "--summary <FILE>", "--figure-data <DIR>", "--merge <DIR>",
          "--compress <gz|zst>", "TABLE.csv", "status 2"}) {
        QVERIFY2(outcome.out.contains(expected), expected);
    }
}

void KristallReportTest::refusalsWriteNothing_data() {
    QTest::addColumn<Fixtures>("files");
    QTest::addColumn<QStringList>("arguments"); // DIR stands for the test folder
    QTest::addColumn<QByteArray>("message");    // the whole line after "kristall-report: "

    const QString options =
        QStringLiteral("the options are --summary, --figure-data, --merge, --compress, --help, "
                       "--version");
    // A refusal of the command line points to --help; a refusal of a file or a table does not.
    const QByteArray seeHelp = "; see --help";
    const Fixtures runs{{"runs.csv", RUNS}};
    // Every output asked for, so that each refusal shows that none is written (a summary only
    // where a runs table is given).
    const QStringList figureAndMerge{"--figure-data", "DIR/figure", "--merge", "DIR/merged"};
    const QStringList all = QStringList{"--summary", "DIR/summary.csv"} + figureAndMerge;
    const auto withRows = [](const QByteArray& header, const QByteArray& rows) {
        return Fixtures{{"merged/", {}}, {"t.csv", header + rows}};
    };
    const QStringList table = figureAndMerge + QStringList{"DIR/t.csv"};

    // The command line.
    QTest::newRow("no table") << Fixtures{} << QStringList{"--summary", "-"}
                              << (QByteArray(
                                      "no table given; name the runs, steps, crystals or "
                                      "boundaries "
                                      "tables that kristall-run wrote, as in kristall-report "
                                      "--summary - runs.csv") +
                                  seeHelp);
    QTest::newRow("unknown option") << runs << QStringList{"--colour", "3", "DIR/runs.csv"}
                                    << (("unknown option --colour; " + options).toUtf8() + seeHelp);
    QTest::newRow("option without its value")
        << runs << QStringList{"DIR/runs.csv", "--summary"}
        << (QByteArray("--summary accepts the path of the CSV file to write, or - for standard "
                       "output, and none was given") +
            seeHelp);
    QTest::newRow("empty output name")
        << runs << QStringList{"--summary", "", "DIR/runs.csv"}
        << (QByteArray("--summary accepts the path of the CSV file to write, or - for standard "
                       "output, not an empty text") +
            seeHelp);

    QTest::newRow("summary where the figure data goes")
        << Fixtures{{"runs.csv", RUNS}, {"out/", {}}}
        << QStringList{"--summary", "DIR/out/curves.csv", "--figure-data", "DIR/out",
                       "DIR/runs.csv"}
        << QByteArray("--summary and --figure-data both write \"DIR/out/curves.csv\"; give each "
                      "output its own file");
    QTest::newRow("summary where a merged table goes")
        << Fixtures{{"runs.csv", RUNS}, {"out/", {}}}
        << QStringList{"--summary", "DIR/out/runs.csv", "--merge", "DIR/out", "DIR/runs.csv"}
        << QByteArray("--summary and --merge both write \"DIR/out/runs.csv\"; give each output "
                      "its own file");
    // An output never replaces a table it reads.
    QTest::newRow("summary over its own input")
        << Fixtures{{"runs.csv", RUNS}, {"steps.csv", STEPS_HEADER + STEPS_A}}
        << QStringList{"--summary", "DIR/runs.csv", "DIR/runs.csv", "DIR/steps.csv"}
        << QByteArray("--summary \"DIR/runs.csv\" is the input \"DIR/runs.csv\", which it would "
                      "replace; give each output its own file");
    QTest::newRow("merge into the folder of its inputs")
        << runs << QStringList{"--merge", "DIR", "DIR/runs.csv"}
        << QByteArray("--merge \"DIR/runs.csv\" is the input \"DIR/runs.csv\", which it would "
                      "replace; give each output its own file");
    QTest::newRow("summary over an input by another name")
        << runs << QStringList{"--summary", "DIR/runs.csv", "DIR/./runs.csv"}
        << QByteArray("--summary \"DIR/runs.csv\" is the input \"DIR/./runs.csv\", which it "
                      "would replace; give each output its own file");
    QTest::newRow("summary into a missing folder")
        << runs << QStringList{"--summary", "DIR/missing/s.csv", "DIR/runs.csv"}
        << QByteArray("--summary cannot write \"DIR/missing/s.csv\": No such file or directory");
    QTest::newRow("figure data onto a file")
        << Fixtures{{"runs.csv", RUNS}, {"figure", "old"}}
        << QStringList{"--figure-data", "DIR/figure", "DIR/runs.csv"}
        << (QByteArray("--figure-data accepts the path of a folder, not \"DIR/figure\": it is "
                       "not a folder") +
            seeHelp);
    QTest::newRow("summary without a runs table")
        << Fixtures{{"steps.csv", STEPS_HEADER + STEPS_A}}
        << QStringList{"--summary", "-", "DIR/steps.csv"}
        << QByteArray("--summary needs a runs table, and none was given");

    // The files.
    QTest::newRow("missing table") << Fixtures{} << QStringList{"DIR/missing.csv"}
                                   << QByteArray("cannot read \"DIR/missing.csv\": No such file "
                                                 "or directory");
    QTest::newRow("folder for a table") << Fixtures{{"f/", {}}} << QStringList{"DIR/f"}
                                        << QByteArray("cannot read \"DIR/f\": Is a directory");
    QTest::newRow("newline in a name stays on one line")
        << Fixtures{} << QStringList{"DIR/new\nline.csv"}
        << QByteArray("cannot read \"DIR/new\\nline.csv\": No such file or directory");
    QTest::newRow("table given twice") << runs << QStringList{"DIR/runs.csv", "DIR/runs.csv"}
                                       << QByteArray("\"DIR/runs.csv\" is given twice; name "
                                                     "each table once");
    QTest::newRow("empty file") << withRows({}, {}) << table
                                << QByteArray("\"DIR/t.csv\" is empty; a table of kristall-run "
                                              "starts with its header line");
    QTest::newRow("header of no table")
        << Fixtures{{"merged/", {}}, {"t.csv", "run 1: steps 377, crystals 100\n"}} << table
        << QByteArray("\"DIR/t.csv\" line 1: no header of a runs, steps, crystals or "
                      "boundaries table of kristall-run");
    QTest::newRow("header without a column")
        << withRows("speed,crystals,pause,seed,run,step,cells,seeded\n", {}) << table
        << QByteArray("\"DIR/t.csv\" line 1: no header of a runs, steps, crystals or "
                      "boundaries table of kristall-run");

    // The rows.
    QTest::newRow("too few columns")
        << withRows(RUNS_HEADER, RUN_A + "5,100,1,3,1,217,73,250000,1,3424.66,2.00609\n") << table
        << QByteArray("\"DIR/t.csv\" line 3: 11 columns, where a runs table has 12");
    QTest::newRow("too many columns")
        << withRows(STEPS_HEADER, "5,100,1,1,1,0,1,1,1,7\n") << table
        << QByteArray("\"DIR/t.csv\" line 2: 10 columns, where a steps table has 9");
    QTest::newRow("word for a number")
        << withRows(STEPS_HEADER, "5,100,1,x,1,0,1,1,1\n") << table
        << QByteArray("\"DIR/t.csv\" line 2: seed is \"x\", not a whole number from 0 to "
                      "4294967295");
    QTest::newRow("fraction for a whole number")
        << withRows(STEPS_HEADER, "5,100,1,1,1,0,2.5,1,1\n") << table
        << QByteArray("\"DIR/t.csv\" line 2: cells is \"2.5\", not a whole number from 0 to "
                      "250000");
    QTest::newRow("empty cell for a whole number")
        << withRows(CRYSTALS_HEADER, "5,100,1,1,1,1,85,3,4,0,0,208,498,0,,169,479,234,499\n")
        << table
        << QByteArray("\"DIR/t.csv\" line 2: area is \"\", not a whole number from 0 to 250000");
    QTest::newRow("speed out of range")
        << withRows(RUNS_HEADER, "21,100,1,1,1,217,73,250000,1,3424.66,2,0.1\n") << table
        << QByteArray("\"DIR/t.csv\" line 2: speed is \"21\", not from 1 to 20");
    QTest::newRow("seed beyond 32 bits")
        << withRows(RUNS_HEADER, "5,100,1,4294967296,1,217,73,250000,1,3424.66,2,0.1\n") << table
        << QByteArray("\"DIR/t.csv\" line 2: seed is \"4294967296\", not from 0 to 4294967295");
    QTest::newRow("number beyond 64 bits")
        << withRows(STEPS_HEADER, "5,100,1,1,1,99999999999999999999,1,1,1\n") << table
        << QByteArray("\"DIR/t.csv\" line 2: step is \"99999999999999999999\", not from 0 to "
                      "2147483647");
    QTest::newRow("negative cells")
        << withRows(STEPS_HEADER, "5,100,1,1,1,0,-1,1,1\n") << table
        << QByteArray("\"DIR/t.csv\" line 2: cells is \"-1\", not from 0 to 250000");
    QTest::newRow("word for a real number")
        << withRows(RUNS_HEADER, "5,100,1,1,1,217,73,250000,1,abc,2,0.1\n") << table
        << QByteArray("\"DIR/t.csv\" line 2: mean_area is \"abc\", not a number");
    QTest::newRow("empty mean area")
        << withRows(RUNS_HEADER, "5,100,1,1,1,217,73,250000,1,,2,0.1\n") << table
        << QByteArray("\"DIR/t.csv\" line 2: mean_area is \"\", not a number");
    QTest::newRow("infinite exponent")
        << withRows(RUNS_HEADER, "5,100,1,1,1,217,73,250000,1,3424.66,inf,0.1\n") << table
        << QByteArray("\"DIR/t.csv\" line 2: avrami_n is \"inf\", not a number or empty");
    QTest::newRow("exponent without its rate")
        << withRows(RUNS_HEADER, "5,100,1,1,1,217,73,250000,1,3424.66,2,\n") << table
        << QByteArray("\"DIR/t.csv\" line 2: avrami_n and avrami_k are either both given or both "
                      "empty");
    QTest::newRow("carriage return at the line's end")
        << withRows(STEPS_HEADER, "5,100,1,1,1,0,1,1,1\r\n") << table
        << QByteArray("\"DIR/t.csv\" line 2: front is \"1\\r\", not a whole number from 0 to "
                      "250000");
    QTest::newRow("table cut off inside a row")
        << withRows(STEPS_HEADER, STEPS_A + "5,100,1,1,1,3,30") << table
        << QByteArray("\"DIR/t.csv\" line 5: the file ends inside this line: the table is cut "
                      "off");
    QTest::newRow("endless line")
        << withRows(STEPS_HEADER, QByteArray(5000, '5') + '\n') << table
        << QByteArray("\"DIR/t.csv\" line 2: longer than 4096 bytes, which no row of a table is");

    // The order of the rows within a file.
    QTest::newRow("run twice in a file")
        << withRows(RUNS_HEADER, RUN_A + RUN_A) << table
        << QByteArray("\"DIR/t.csv\" line 3: the run 5/100/1 seed 1 run 1 comes twice");
    QTest::newRow("run twice, merged into a folder of the report's own making")
        << withRows(RUNS_HEADER, RUN_A + RUN_A) << QStringList{"--merge", "DIR/new", "DIR/t.csv"}
        << QByteArray("\"DIR/t.csv\" line 3: the run 5/100/1 seed 1 run 1 comes twice");
    QTest::newRow("runs out of field order")
        << withRows(RUNS_HEADER, RUN_B + RUN_A) << table
        << QByteArray("\"DIR/t.csv\" line 3: out of field order: the run 5/100/1 seed 1 run 1 "
                      "after the run 5/100/1 seed 2 run 1");
    QTest::newRow("settings out of field order")
        << withRows(STEPS_HEADER, "6,100,1,1,1,0,1,1,1\n5,100,1,9,1,0,1,1,1\n") << table
        << QByteArray("\"DIR/t.csv\" line 3: out of field order: the run 5/100/1 seed 9 run 1 "
                      "after the run 6/100/1 seed 1 run 1");
    QTest::newRow("step twice")
        << withRows(STEPS_HEADER, STEPS_A + "5,100,1,1,1,2,25,1,16\n") << table
        << QByteArray("\"DIR/t.csv\" line 5: step 2 of the run 5/100/1 seed 1 run 1 comes twice");
    QTest::newRow("step left out")
        << withRows(STEPS_HEADER, STEPS_A + "5,100,1,1,1,4,40,1,16\n") << table
        << QByteArray("\"DIR/t.csv\" line 5: step 4 of the run 5/100/1 seed 1 run 1 follows its "
                      "step 2; a run's steps count up one by one from 0");
    QTest::newRow("run without its start")
        << withRows(STEPS_HEADER, "5,100,1,1,1,1,9,1,8\n") << table
        << QByteArray("\"DIR/t.csv\" line 2: the run 5/100/1 seed 1 run 1 starts at step 1; a "
                      "run's steps count up one by one from 0");
    QTest::newRow("crystals from 2")
        << withRows(CRYSTALS_HEADER, "5,100,1,1,1,2,85,3,4,0,0,208,498,0,753,169,479,234,499\n")
        << table
        << QByteArray("\"DIR/t.csv\" line 2: the run 5/100/1 seed 1 run 1 starts at crystal 2; "
                      "a run's crystals count up one by one from 1");

    // Runs across files.
    const QByteArray RUN_A_LATER = "5,100,1,1,1,300,73,250000,1,3424.66,,\n";
    QTest::newRow("run in two runs tables")
        << Fixtures{{"merged/", {}}, {"a.csv", RUNS}, {"b.csv", RUNS_HEADER + RUN_A_LATER}}
        << all + QStringList{"DIR/a.csv", "DIR/b.csv"}
        << QByteArray("\"DIR/b.csv\" line 2: the run 5/100/1 seed 1 run 1 is also in "
                      "\"DIR/a.csv\" line 2");
    QTest::newRow("run in two steps tables, given the other way round")
        << Fixtures{{"merged/", {}},
                    {"a.csv", STEPS_HEADER + STEPS_A},
                    {"b.csv", STEPS_HEADER + "5,100,1,1,1,0,3,1,1\n"}}
        << figureAndMerge + QStringList{"DIR/b.csv", "DIR/a.csv"}
        << QByteArray("\"DIR/a.csv\" line 2: the run 5/100/1 seed 1 run 1 is also in "
                      "\"DIR/b.csv\" line 2");
    QTest::newRow("steps of a run missing from the runs table")
        << Fixtures{{"merged/", {}},
                    {"runs.csv", RUNS_HEADER + RUN_B},
                    {"steps.csv", STEPS_HEADER + STEPS_A}}
        << all + QStringList{"DIR/runs.csv", "DIR/steps.csv"}
        << QByteArray("\"DIR/steps.csv\" line 2: the run 5/100/1 seed 1 run 1 is missing from the "
                      "runs table");
    QTest::newRow("crystals of a run after the runs table's last")
        << Fixtures{{"merged/", {}},
                    {"runs.csv", RUNS_HEADER + "5,100,1,1,1,217,1,250000,1,250000,,\n"},
                    {"crystals.csv",
                     CRYSTALS_HEADER + CRYSTAL_A +
                         "5,100,1,3,1,1,85,3,4,0,0,208,498,0,753,169,479,234,499\n"}}
        << all + QStringList{"DIR/crystals.csv", "DIR/runs.csv"}
        << QByteArray("\"DIR/crystals.csv\" line 3: the run 5/100/1 seed 3 run 1 is missing from "
                      "the runs table");
    QTest::newRow("pairs of a run missing from the crystals table")
        << Fixtures{{"merged/", {}},
                    {"crystals.csv", CRYSTALS_HEADER + CRYSTAL_A},
                    {"boundaries.csv", BOUNDARIES_HEADER + "5,100,1,1,1,1,2,40\n"
                                                           "5,100,1,2,1,1,3,12\n"}}
        << figureAndMerge + QStringList{"DIR/boundaries.csv", "DIR/crystals.csv"}
        << QByteArray("\"DIR/boundaries.csv\" line 3: the run 5/100/1 seed 2 run 1 is missing "
                      "from the crystals table");
    // A table cut at a line's end is a valid shorter table; what the other tables say of each
    // run tells that rows are missing.
    const QByteArray shortRun = "5,100,1,1,1,2,1,25,0,25,,\n"; // steps 0 to 2, one crystal
    const QByteArray topologyHeader = CRYSTALS_HEADER.chopped(1) + ",neighbours,boundary,border\n";
    const QByteArray touchingCrystals =
        "5,100,1,1,1,1,85,3,4,0,0,208,498,0,12,200,490,210,499,1,4,6\n"
        "5,100,1,1,1,2,90,3,4,0,0,220,498,1,13,211,490,222,499,1,4,7\n";
    QTest::newRow("steps table cut before a run's last step")
        << Fixtures{{"merged/", {}},
                    {"runs.csv", RUNS_HEADER + shortRun},
                    {"steps.csv", STEPS_HEADER + STEPS_A.first(STEPS_A.indexOf("5,100,1,1,1,2,"))}}
        << all + QStringList{"DIR/runs.csv", "DIR/steps.csv"}
        << QByteArray("the steps table holds 2 steps of the run 5/100/1 seed 1 run 1, where the "
                      "runs table says it has 3: the steps table is incomplete");
    QTest::newRow("steps table cut before a run of the runs table")
        << Fixtures{{"merged/", {}},
                    {"runs.csv", RUNS_HEADER + shortRun + "5,100,1,2,1,2,1,25,0,25,,\n"},
                    {"steps.csv", STEPS_HEADER + STEPS_A}}
        << all + QStringList{"DIR/runs.csv", "DIR/steps.csv"}
        << QByteArray("the steps table holds 0 steps of the run 5/100/1 seed 2 run 1, where the "
                      "runs table says it has 3: the steps table is incomplete");
    QTest::newRow("crystals table cut before a run's last crystal")
        << Fixtures{{"merged/", {}},
                    {"runs.csv", RUNS_HEADER + "5,100,1,1,1,217,2,250000,1,125000,,\n"},
                    {"crystals.csv", CRYSTALS_HEADER + CRYSTAL_A}}
        << all + QStringList{"DIR/crystals.csv", "DIR/runs.csv"}
        << QByteArray("the crystals table holds 1 crystal of the run 5/100/1 seed 1 run 1, "
                      "where the runs table says it has 2: the crystals table is incomplete");
    QTest::newRow("boundaries table cut before a run's pairs")
        << Fixtures{{"merged/", {}},
                    {"crystals.csv", topologyHeader + touchingCrystals},
                    {"boundaries.csv", BOUNDARIES_HEADER}}
        << figureAndMerge + QStringList{"DIR/crystals.csv", "DIR/boundaries.csv"}
        << QByteArray("the boundaries table holds 0 pairs of the run 5/100/1 seed 1 run 1, "
                      "where the crystals table says it has 1: the boundaries table is "
                      "incomplete");
    // No run of speed 5 lasts more than 998 x 5 steps: a longer one is refused as its row comes,
    // so that a crafted table cannot make the report hold steps without bound.
    QTest::newRow("step beyond the longest run")
        << withRows(STEPS_HEADER, "5,100,1,1,1,4991,1,1,1\n") << table
        << QByteArray("\"DIR/t.csv\" line 2: step is 4991, more than the 4990 steps that a run "
                      "of speed 5 can take");
    QTest::newRow("run longer than the longest run")
        << withRows(RUNS_HEADER, "5,100,1,1,1,4991,73,250000,1,3424.66,2,0.1\n") << table
        << QByteArray("\"DIR/t.csv\" line 2: steps is 4991, more than the 4990 steps that a run "
                      "of speed 5 can take");
    QTest::newRow("an option given twice")
        << runs << QStringList{"--summary", "DIR/a.csv", "--summary", "DIR/b.csv", "DIR/runs.csv"}
        << (QByteArray("--summary is given more than once; give each option once") + seeHelp);
    QTest::newRow("compression given twice")
        << runs
        << QStringList{"--merge", "DIR/m", "--compress", "gz", "--compress", "zst", "DIR/runs.csv"}
        << (QByteArray("--compress is given more than once; give each option once") + seeHelp);

    QTest::newRow("pair that names the larger crystal first")
        << withRows(BOUNDARIES_HEADER, "5,100,1,1,1,3,2,40\n") << table
        << QByteArray("\"DIR/t.csv\" line 2: the pair 3 2 of the run 5/100/1 seed 1 run 1 does "
                      "not name the smaller crystal first");
    QTest::newRow("pairs out of order")
        << withRows(BOUNDARIES_HEADER, "5,100,1,1,1,2,5,40\n5,100,1,1,1,1,3,12\n") << table
        << QByteArray("\"DIR/t.csv\" line 3: pair 1 3 of the run 5/100/1 seed 1 run 1 follows "
                      "its pair 2 5; a run's pairs come in ascending order");
    QTest::newRow("crystals with and without the topology's columns merged")
        << Fixtures{{"merged/", {}},
                    {"old.csv", CRYSTALS_HEADER + CRYSTAL_A},
                    {"new.csv", CRYSTALS_HEADER.chopped(1) + ",neighbours,boundary,border\n" +
                                    "5,100,1,2,1,1,85,3,4,0,0,208,498,0,753,169,479,234,499,0,0,"
                                    "66\n"}}
        << QStringList{"--merge", "DIR/merged", "DIR/new.csv", "DIR/old.csv"}
        << QByteArray("--merge cannot put the crystals tables \"DIR/new.csv\" and \"DIR/old.csv\" "
                      "into one: the first has the columns neighbours, boundary and border, the "
                      "second was written without them");
}

void KristallReportTest::refusalsWriteNothing() {
    QFETCH(Fixtures, files);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString dir = QDir(folder.path()).canonicalPath();
    for (const Fixture& file : files) {
        const QString path = dir + '/' + QString::fromUtf8(file.first);
        if (file.first.endsWith('/')) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QVERIFY(writeFile(QFile::encodeName(path), file.second));
        }
    }
    const QMap<QByteArray, QByteArray> before = filesBelow(dir);
    arguments.replaceInStrings(QStringLiteral("DIR"), dir);
    message.replace("DIR", dir.toUtf8());

    const Outcome outcome = runReport(arguments);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.exitCode, 2);
    QCOMPARE(outcome.out, QByteArray());
    QCOMPARE(outcome.err, "kristall-report: " + message + '\n');
    QCOMPARE(filesBelow(dir), before);
}

void KristallReportTest::mergeOfPartsEqualsOneCommandsTables_data() {
    QTest::addColumn<QStringList>("parts"); // folders below the sweep's, each with three tables
    QTest::addColumn<bool>("reversed");     // the files given last to first

    QTest::newRow("whole") << QStringList{"whole"} << false;
    QTest::newRow("seed ranges") << QStringList{"ranges/1", "ranges/2"} << false;
    QTest::newRow("seed ranges, last part first") << QStringList{"ranges/1", "ranges/2"} << true;
    QStringList single;
    for (int seed = 0; seed < SEEDS; ++seed) {
        single << QStringLiteral("single/%1").arg(seed);
    }
    QTest::newRow("single seeds, interleaved") << single << false;
    QTest::newRow("single seeds, last first") << single << true;
}

void KristallReportTest::mergeOfPartsEqualsOneCommandsTables() {
    QFETCH(QStringList, parts);
    QFETCH(bool, reversed);

    QStringList tables;
    for (const QString& part : parts) {
        for (const QString& name : TABLE_NAMES) {
            tables << playedIn(part) + '/' + name;
        }
    }
    if (reversed) {
        std::reverse(tables.begin(), tables.end());
    }
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const Outcome outcome =
        runReport(QStringList{"--merge", out.path(), "--summary", out.filePath("summary.csv"),
                              "--figure-data", out.filePath("figure")} +
                  tables);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    for (const QString& name : TABLE_NAMES) {
        const QByteArray whole = readFile(QFile::encodeName(playedIn("whole") + '/' + name));
        QVERIFY(whole.count('\n') > 2 * 2 * SEEDS);
        QCOMPARE(readFile(QFile::encodeName(out.filePath(name))), whole);
    }

    // The summary and the figure data of the whole sweep, read in one piece, are the reference.
    QTemporaryDir reference;
    QVERIFY(reference.isValid());
    QStringList wholeTables;
    for (const QString& name : TABLE_NAMES) {
        wholeTables << playedIn("whole") + '/' + name;
    }
    QCOMPARE(runReport(QStringList{"--summary", reference.filePath("summary.csv"), "--figure-data",
                                   reference.filePath("figure")} +
                       wholeTables)
                 .exitCode,
             0);
    for (const char* name :
         {"summary.csv", "figure/summary.csv", "figure/curves.csv", "figure/avrami.csv",
          "figure/grain_sizes.csv", "figure/size_fits.csv", "figure/neighbours.csv"}) {
        const QByteArray expected = readFile(QFile::encodeName(reference.filePath(name)));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(readFile(QFile::encodeName(out.filePath(name))), expected);
    }
    // The merged tables, the summary and the figure data, and nothing else.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), TABLE_NAMES.size() + 1);
    QCOMPARE(QDir(out.filePath("figure")).entryList(QDir::Files | QDir::Hidden).size(), 7);
}

void KristallReportTest::mergeMakesItsFolder() {
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString merged = out.filePath("merged");
    const Outcome outcome = runReport({"--merge", merged, playedIn("ranges/2") + "/runs.csv",
                                       playedIn("ranges/1") + "/runs.csv"});
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(readFile(QFile::encodeName(merged + "/runs.csv")),
             readFile(QFile::encodeName(playedIn("whole") + "/runs.csv")));
}

void KristallReportTest::onlyCheckingWritesNothing() {
    // A part's tables are checked against each other: every run of its runs table has all its
    // steps and crystals.
    const QString part = playedIn("ranges/2");
    const Outcome outcome = runReport({part + "/steps.csv", part + "/runs.csv",
                                       part + "/crystals.csv", part + "/boundaries.csv"});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, QByteArray());
    QCOMPARE(outcome.err, QByteArray());

    // Against the whole sweep's runs table, the part's steps table lacks the other part's runs.
    const Outcome lacking = runReport({part + "/steps.csv", playedIn("whole") + "/runs.csv"});
    QCOMPARE(lacking.exitCode, 2);
    QCOMPARE(lacking.out, QByteArray());
    QCOMPARE(lacking.err, QByteArray("kristall-report: the steps table holds 0 steps of the run "
                                     "9/100/1 seed 0 run 1, where the runs table says it has 151: "
                                     "the steps table is incomplete\n"));
}

void KristallReportTest::tablesFromPipes() {
    const QString whole = playedIn("whole");
    const Outcome fromFile = runReport({"--summary", "-", whole + "/runs.csv"});
    QCOMPARE(fromFile.exitCode, 0);
    QVERIFY(fromFile.out.startsWith("speed,crystals,pause,fields,runs,finished,"));
    // The runs table through one pipe (descriptor 3), the steps table through another
    // (standard input), read side by side.
    const Outcome fromPipes =
        runShell(QStringLiteral("cat \"$1/runs.csv\" | { cat \"$1/steps.csv\" | \"$0\" --summary - "
                                "--figure-data \"$1/../pipe\" /dev/fd/3 /dev/stdin; } 3<&0"),
                 whole);
    QCOMPARE(fromPipes.err, QByteArray());
    QCOMPARE(fromPipes.exitCode, 0);
    // The steps table read through its pipe gives the fits' R² too.
    const Outcome withSteps =
        runReport({"--summary", "-", whole + "/runs.csv", whole + "/steps.csv"});
    QCOMPARE(fromPipes.out, withSteps.out);
    QVERIFY(fromPipes.out != fromFile.out);
    QVERIFY(readFile(QFile::encodeName(sweep_.filePath("pipe/curves.csv")))
                .startsWith("speed,crystals,pause,step,runs,x_mean,x_sd,x_sem\n9,"));
}

void KristallReportTest::fileNamesKeepTheirBytes() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray dir = QFile::encodeName(folder.path());
    // Names that are no UTF-8: the table is read and the summary written under exactly them.
    QVERIFY(writeFile(dir + "/r\xffuns.csv",
                      readFile(QFile::encodeName(playedIn("whole")) + "/runs.csv")));
    const Outcome outcome =
        runShell(QStringLiteral("\"$0\" --summary \"$1/s$(printf '\\376').csv\" \"$1/r$(printf "
                                "'\\377')uns.csv\""),
                 folder.path());
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY(readFile(dir + "/s\xfe.csv").startsWith("speed,crystals,pause,fields,"));
    QCOMPARE(kristall::testing::namesIn(dir), (QList<QByteArray>{"r\xffuns.csv", "s\xfe.csv"}));
}

// Tables written before the update rule had a column hold in-place runs: merged with tables of
// the next-step rule, they give what one command over both rules writes, and the summary keeps
// the two rules apart.
void KristallReportTest::mergeNamesTheRuleWhereAnyTableDoes() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QStringList sweep{"--speed", "6..7", "--seed", "0..2", "--stop-after", "200"};
    const auto play = [&](const QString& name, const QStringList& rule) {
        const QString dir = folder.filePath(name);
        QVERIFY(QDir().mkpath(dir));
        const Outcome outcome = runKristallRun(sweep + rule + tableOptions(dir));
        QCOMPARE(outcome.exitCode, 0);
    };
    play("whole", {"--update", "in-place,next-step"});
    play("plain", {});
    play("next", {"--update", "next-step"});
    QStringList tables;
    for (const QString& name : TABLE_NAMES) {
        tables << folder.filePath("next/" + name) << folder.filePath("plain/" + name);
    }
    const QString merged = folder.filePath("merged");
    const Outcome outcome = runReport(
        QStringList{"--merge", merged, "--summary", folder.filePath("summary.csv")} + tables);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    for (const QString& name : TABLE_NAMES) {
        QCOMPARE(readFile(QFile::encodeName(merged + '/' + name)),
                 readFile(QFile::encodeName(folder.filePath("whole/" + name))));
    }
    const QList<QByteArray> summary =
        readFile(QFile::encodeName(folder.filePath("summary.csv"))).split('\n');
    QVERIFY(summary.value(0).startsWith("speed,crystals,pause,update,fields,runs,"));
    QVERIFY(summary.value(1).startsWith("6,100,1,in-place,3,3,"));
    QVERIFY(summary.value(2).startsWith("6,100,1,next-step,3,3,"));
    QVERIFY(summary.value(3).startsWith("7,100,1,in-place,3,3,"));
}

QTEST_GUILESS_MAIN(KristallReportTest)
#include "tst_kristall_report.moc"
