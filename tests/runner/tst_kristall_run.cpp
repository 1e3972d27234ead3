// kristall-run as a user calls it: its output lines, its PNG, and its answers to bad input.

#include "program_run.h"
#include "simulation/play.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// kristall-run's answer, its streams as text.
struct Outcome {
    // The default marks a process that did not end normally. No test here expects -1, so such a
    // run fails at its first look at the exit code.
    int exitCode = -1;
    QString out;
    QString err;
};

// Turns a timeout or a crash into a default Outcome, dropping whatever the process had written by
// then. Otherwise both streams are decoded as UTF-8, so that tests can compare them with QString
// literals.
Outcome runKristallRun(const QStringList& arguments) {
    const kristall::testing::ProgramOutcome outcome = kristall::testing::runKristallRun(arguments);
    if (!outcome.finished || outcome.status != QProcess::NormalExit) {
        return {};
    }
    return {outcome.exitCode, QString::fromUtf8(outcome.out), QString::fromUtf8(outcome.err)};
}

// Builds the line the program must print for a result, without its newline. Tests compare whole
// texts, so each space and comma counts: 377 steps, 100 crystals and 250000 cells, finished, as
// run 1 give "run 1: steps 377, crystals 100, cells 250000, finished".
QString runLine(int run, const kristall::RunResult& result) {
    return QStringLiteral("run %1: steps %2, crystals %3, cells %4, %5")
        .arg(run)
        .arg(result.steps)
        .arg(result.crystals)
        .arg(result.cells)
        .arg(result.finished ? QStringLiteral("finished") : QStringLiteral("stopped"));
}

// The same runs played in this process, for comparison.
struct InProcessRuns {
    // Both objects are created by their member initialisers, before the constructor's body
    // dereferences them. They outlive the runs, so pictureEquals can still read the picture
    // afterwards.
    std::unique_ptr<kristall::SimulationState> state =
        std::make_unique<kristall::SimulationState>();
    std::unique_ptr<kristall::HeadlessSurroundings> surroundings =
        std::make_unique<kristall::HeadlessSurroundings>();
    // One entry per run, in playing order and without newlines. Tests join them with '\n' and add
    // a last one to get the program's whole output.
    QStringList lines;

    // Seeds the generator once and plays the runs one after another on the same state. Run 2
    // therefore goes on from where run 1 left the generator; seeding inside the loop would start
    // each run from the same random numbers. The settings, too, must be in place before the first
    // playRun.
    InProcessRuns(kristall::Settings settings, int runs, std::int32_t stopAfter,
                  std::uint32_t seed) {
        state->random = kristall::Random(seed);
        surroundings->settings = settings;
        for (int run = 1; run <= runs; ++run) {
            lines << runLine(run, kristall::playRun(*state, *surroundings, stopAfter));
        }
    }

    // Compares the picture left after the last run with an image read from a file. The size is
    // checked first: a file that is missing or unreadable gives a null QImage of size 0x0, whose
    // loops would otherwise compare nothing and report equality.
    bool pictureEquals(const QImage& image) const {
        if (image.size() != QSize(kristall::GROESSE, kristall::GROESSE)) {
            return false;
        }
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // QImage::pixel returns a colour as 0xAARRGGBB whatever format the PNG was loaded
                // in, so the comparison covers alpha and does not depend on how the file stores
                // its colours.
                if (image.pixel(x, y) != surroundings->picture().at(x, y)) {
                    return false;
                }
            }
        }
        return true;
    }
};

} // namespace

// Each test starts the program as a process of its own and checks its streams, exit code or files.
// Expected values come either from InProcessRuns, which plays the same settings here, or from
// literals. Qt Test calls a slot ending in _data before the slot of the same name, which then runs
// once per row.
class KristallRunTest : public QObject {
    Q_OBJECT

private slots:
    void threeRunsPrintThreeLinesAndWriteTheExactPicture();
    void firstRunOfTheDefaultSequence();
    void stopAfterCutsEveryRun();
    void seedGivesAnotherReproducibleSequence();
    void seriesPlayTheirValuesInTheOrderWritten();
    void helpPrintsTheUsageAndTheOutputFormat_data();
    void helpPrintsTheUsageAndTheOutputFormat();
    void badInputGetsOneLineAndExitCode2_data();
    void badInputGetsOneLineAndExitCode2();
};

// The command names neither settings nor a seed, while the expected runs use Settings{}, no step
// limit and seed 0. The test thus also pins the program's defaults to these values.
void KristallRunTest::threeRunsPrintThreeLinesAndWriteTheExactPicture() {
    // The folder is removed when this object goes out of scope, also when a failed QCOMPARE
    // returns early.
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("out.png"));
    const Outcome outcome = runKristallRun({"--runs", "3", "--png", png});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.err, QString());

    const InProcessRuns expected(kristall::Settings{}, 3, kristall::NO_STEP_LIMIT, 0);
    QCOMPARE(outcome.out, expected.lines.join('\n') + '\n');
    // The comparison above would also hold if both sides stopped early. This pattern demands in
    // addition that each run reaches 250000 cells and finishes.
    const QRegularExpression format(
        QStringLiteral("^run [1-3]: steps \\d+, crystals \\d+, cells 250000, finished$"));
    // Without trimmed(), the final newline would yield an empty last item, which the pattern
    // rejects.
    for (const QString& line : outcome.out.trimmed().split('\n')) {
        QVERIFY2(format.match(line).hasMatch(), qPrintable(line));
    }
    // Three runs share one file, and it must show the picture as it stands after the third.
    QVERIFY(expected.pictureEquals(QImage(png)));
}

// Without arguments the program plays a single run. The figures are literals on purpose: a change
// that shifts the program and the in-process runs alike passes the comparisons between them, but
// fails here.
void KristallRunTest::firstRunOfTheDefaultSequence() {
    const Outcome outcome = runKristallRun({});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out,
             QStringLiteral("run 1: steps 377, crystals 100, cells 250000, finished\n"));
}

// The step limit applies to each run afresh, not to their sum: three runs with a limit of 5 must
// each report being stopped.
void KristallRunTest::stopAfterCutsEveryRun() {
    const Outcome outcome =
        runKristallRun({"--runs", "3", "--stop-after", "5", "--speed", "20", "--pause", "2"});
    QCOMPARE(outcome.exitCode, 0);
    // The settings are speed, crystals and pause in this order. The 100 is the default for
    // crystals, which the command line leaves out.
    const InProcessRuns expected(kristall::Settings{20, 100, 2}, 3, 5, 0);
    QCOMPARE(outcome.out, expected.lines.join('\n') + '\n');
    QVERIFY(outcome.out.startsWith(QStringLiteral("run 1: steps 5, crystals 3, cells ")));
    // The newline in the searched text ties each match to a line's end, so the count of 3 means
    // one stopped run per line.
    QCOMPARE(outcome.out.count(QStringLiteral(", stopped\n")), 3);
}

// Uses 4294967295, or 2^32 - 1, the largest seed accepted, which a signed 32-bit number could not
// hold. Two processes with this seed must agree with each other and with the run played here, and
// must differ from seed 0.
void KristallRunTest::seedGivesAnotherReproducibleSequence() {
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first.png"));
    const QString second = folder.filePath(QStringLiteral("second.png"));
    const QString window = folder.filePath(QStringLiteral("window.png"));
    QCOMPARE(runKristallRun({"--seed", "4294967295", "--png", first}).exitCode, 0);
    QCOMPARE(runKristallRun({"--seed", "4294967295", "--png", second}).exitCode, 0);
    QCOMPARE(runKristallRun({"--seed", "0", "--png", window}).exitCode, 0);
    // Two null images would also compare equal, so this line alone does not show that the files
    // were readable. The pictureEquals check at the end does, since it demands the full size.
    QCOMPARE(QImage(first), QImage(second));
    QVERIFY(QImage(first) != QImage(window));
    const InProcessRuns expected(kristall::Settings{}, 1, kristall::NO_STEP_LIMIT, 4294967295U);
    QVERIFY(expected.pictureEquals(QImage(first)));
}

// Checks how lists and ranges expand and which option varies fastest. "20..1:-9,5" gives 20, 11
// and 2 (the next step, -7, lies below 1), then 5; "3..8:5" gives 3 and 8; "7,1..2" gives 7, 1 and
// 2. That makes 4 * 2 * 3 = 24 fields, neither sorted nor regrouped.
void KristallRunTest::seriesPlayTheirValuesInTheOrderWritten() {
    const Outcome outcome = runKristallRun(
        {"--speed", "20..1:-9,5", "--pause", "3..8:5", "--seed", "7,1..2", "--stop-after", "0"});
    QCOMPARE(outcome.exitCode, 0);
    QStringList fields;
    for (const QString& line : outcome.out.split('\n', Qt::SkipEmptyParts)) {
        // Keeps the text before the first " run ", which is the field's tag, such as "20/100/3
        // seed 7". A line without that separator is kept whole and so fails the comparison.
        fields << line.section(QStringLiteral(" run "), 0, 0);
    }
    QStringList expected;
    // The nesting is the expected order: the seed changes from line to line, the pause after every
    // 3 lines and the speed after every 6.
    for (const char* speed : {"20", "11", "2", "5"}) {
        for (const char* pause : {"3", "8"}) {
            for (const char* seed : {"7", "1", "2"}) {
                expected << QStringLiteral("%1/100/%2 seed %3").arg(speed, pause, seed);
            }
        }
    }
    QCOMPARE(fields, expected);
}

void KristallRunTest::helpPrintsTheUsageAndTheOutputFormat_data() {
    // The column's name and type must match the QFETCH in the test, which looks the value up by
    // them at run time.
    QTest::addColumn<QString>("option");
    QTest::newRow("help") << "--help";
    QTest::newRow("help-all, which the help offers") << "--help-all";
}

// Help that was asked for is an answer, not an error: it goes to the standard output with exit
// code 0, and the error stream stays empty. Only fragments are searched for, so the text around
// them may change freely.
void KristallRunTest::helpPrintsTheUsageAndTheOutputFormat() {
    QFETCH(QString, option);
    const Outcome outcome = runKristallRun({option});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.err, QString());
    for (const char* expected : {"Usage: kristall-run [options]",
                                 "--speed <N>",
                                 "--crystals <N>",
                                 "--pause <N>",
                                 "--runs <N>",
                                 "--stop-after <S>",
                                 "--seed <N>",
                                 "--jobs <N>",
                                 "--png <FILE>",
                                 "--runs-csv <FILE>",
                                 "--steps-csv <FILE>",
                                 "--crystals-csv <FILE>",
                                 "--gif <FILE>",
                                 "--every <N>",
                                 "--frame-ms <M>",
                                 "--part <K/N>",
                                 "--manifest <FILE>",
                                 "--frames <DIR>",
                                 "--update <RULE>",
                                 "--labels <FILE>",
                                 "--boundaries-csv <FILE>",
                                 "run R: steps S, crystals K, cells C, finished"}) {
        QVERIFY2(outcome.out.contains(QLatin1StringView(expected)), expected);
    }
}

// Each row holds a command line and the complete error line it must cause, without the newline.
// The comparison is exact, so rewording a message in the program means changing its rows here as
// well.
void KristallRunTest::badInputGetsOneLineAndExitCode2_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // the whole line; DIR stands for the test folder

    // Shared by the rows for an unknown option and for a stray value, whose messages both list the
    // options. Names and order must match the program's list exactly.
    const QString options = QStringLiteral(
        "the options are --speed, --crystals, --pause, --attempts, --runs, --stop-after, --seed, "
        "--jobs, --every, --frame-ms, --update, --size, --edges, --nucleation, --delays, --part, "
        "--manifest, --png, --labels, --runs-csv, --steps-csv, "
        "--crystals-csv, --boundaries-csv, --gif, --frames, --help, --version");
    // A refusal of the command line points to --help; a refusal of a file named does not.
    const auto usage = [](const QString& message) { return message + "; see --help"; };
    // Quotes the value as it was typed, whole lists included. The text already ends by pointing to
    // --help, so these rows do not go through usage.
    const auto speed = [](const char* value) {
        return QStringLiteral("kristall-run: --speed accepts a whole number from 1 to 20 or a "
                              "range A..B of them with A <= B, not \"%1\"; see --help")
            .arg(QLatin1StringView(value));
    };

    QTest::newRow("speed below its range") << QStringList{"--speed", "0"} << speed("0");
    QTest::newRow("speed not a number") << QStringList{"--speed", "ten"} << speed("ten");
    QTest::newRow("range downwards") << QStringList{"--speed", "5..3"} << speed("5..3");
    QTest::newRow("range starting below") << QStringList{"--speed", "0..5"} << speed("0..5");
    QTest::newRow("range without end") << QStringList{"--speed", "1.."} << speed("1..");
    QTest::newRow("range without start") << QStringList{"--speed", "..5"} << speed("..5");
    QTest::newRow("range with three dots") << QStringList{"--speed", "1...5"} << speed("1...5");
    QTest::newRow("range to a word") << QStringList{"--speed", "1..x"} << speed("1..x");
    // A step of zero would never get from 1 to 9.
    QTest::newRow("a step of zero") << QStringList{"--speed", "1..9:0"} << speed("1..9:0");
    QTest::newRow("a step without a range") << QStringList{"--speed", "5:2"} << speed("5:2");
    QTest::newRow("a list with an empty item") << QStringList{"--speed", "5,,6"} << speed("5,,6");
    QTest::newRow("a list ending in a comma") << QStringList{"--speed", "5,"} << speed("5,");
    // 19 and 20 are allowed and only 21 is not, yet the whole list is refused and quoted, not just
    // the item at fault.
    QTest::newRow("a list reaching out of range")
        << QStringList{"--speed", "5,19..21"} << speed("5,19..21");
    QTest::newRow("a value listed twice") << QStringList{"--seed", "4,5,4"}
                                          << usage("kristall-run: --seed names 4 more than once in "
                                                   "\"4,5,4\"; a series plays each value "
                                                   "once");
    // The first range gives 1, 7, 13 and 19, the second 3, 7, 11, 15 and 19. Both 7 and 19 occur
    // twice, and the message names only the 7.
    QTest::newRow("ranges sharing a value") << QStringList{"--pause", "1..20:6,3..20:4"}
                                            << usage("kristall-run: --pause names 7 more than once "
                                                     "in \"1..20:6,3..20:4\"; a series plays "
                                                     "each value once");
    QTest::newRow("crystals above their range")
        << QStringList{"--crystals", "100000001"}
        << usage("kristall-run: --crystals accepts a whole number from 1 to 100000000 or a range "
                 "A..B of "
                 "them with A <= B, not \"100000001\"");
    QTest::newRow("size zero")
        << QStringList{"--size", "0"}
        << usage(
               "kristall-run: --size accepts N or WxH, whole numbers from 1 to 16384, or a list of "
               "them such as 256,512,1024x512, each once, not \"0\"");
    QTest::newRow("size beyond its range in a list")
        << QStringList{"--size", "256,16385x3"}
        << usage(
               "kristall-run: --size accepts N or WxH, whole numbers from 1 to 16384, or a list of "
               "them such as 256,512,1024x512, each once, not \"256,16385x3\"");
    QTest::newRow("size with a star")
        << QStringList{"--size", "30*20"}
        << usage(
               "kristall-run: --size accepts N or WxH, whole numbers from 1 to 16384, or a list of "
               "them such as 256,512,1024x512, each once, not \"30*20\"");
    // A single number means a square, so 64 and 64x64 are the same size. Duplicates are found by
    // size rather than by spelling, and the message names the size in its WxH form.
    QTest::newRow("size listed twice") << QStringList{"--size", "64,32x16,64x64"}
                                       << usage("kristall-run: --size names \"64x64\" more than "
                                                "once in \"64,32x16,64x64\"; a series "
                                                "plays each size once");
    QTest::newRow("no such nucleation law")
        << QStringList{"--nucleation", "instant"}
        << usage("kristall-run: --nucleation accepts continuous or saturation, or both as "
                 "continuous,saturation, not \"instant\"");
    QTest::newRow("no such delay law")
        << QStringList{"--delays", "per-crystal,isotropic"}
        << usage("kristall-run: --delays accepts per-direction or per-crystal, or both as "
                 "per-direction,per-crystal, not \"per-crystal,isotropic\"");
    QTest::newRow("attempts beyond their range")
        << QStringList{"--attempts", "1..1000001"}
        << usage("kristall-run: --attempts accepts a whole number from 1 to 1000000 or a range "
                 "A..B of "
                 "them with A <= B, not \"1..1000001\"");
    QTest::newRow("no such edges")
        << QStringList{"--edges", "torus"}
        << usage(
               "kristall-run: --edges accepts closed or periodic, or both as closed,periodic, not "
               "\"torus\"");
    // An option that ends the command line without a value gets a wording of its own, "and none
    // was given", instead of a quoted value.
    QTest::newRow("pause without a value")
        << QStringList{"--pause"}
        << usage(
               "kristall-run: --pause accepts a whole number from 1 to 20 or a range A..B of them "
               "with A <= B, and none was given");
    QTest::newRow("pause a fraction")
        << QStringList{"--pause", "2.5"}
        << usage(
               "kristall-run: --pause accepts a whole number from 1 to 20 or a range A..B of them "
               "with A <= B, not \"2.5\"");
    QTest::newRow("no runs")
        << QStringList{"--runs", "0"}
        << usage("kristall-run: --runs accepts a whole number from 1 to 2147483647, not \"0\"");
    // --runs takes a single number, so its message offers no range, unlike those of --speed or
    // --seed.
    QTest::newRow("runs take no range")
        << QStringList{"--runs", "1..2"}
        << usage("kristall-run: --runs accepts a whole number from 1 to 2147483647, not \"1..2\"");
    // The -1 must be read as the option's value despite its leading dash; taken for an option, it
    // would get a different message.
    QTest::newRow("negative stop") << QStringList{"--stop-after", "-1"}
                                   << usage("kristall-run: --stop-after accepts a whole number "
                                            "from 0 to 2147483647, not \"-1\"");
    // 4294967296 is 2^32, one more than the largest seed. It must be refused rather than wrap
    // round to 0.
    QTest::newRow("seed beyond 32 bits") << QStringList{"--seed", "4294967296"}
                                         << usage("kristall-run: --seed accepts a whole number "
                                                  "from 0 to 4294967295 or a range A..B of "
                                                  "them with A <= B, not \"4294967296\"");
    QTest::newRow("no jobs")
        << QStringList{"--jobs", "0"}
        << usage("kristall-run: --jobs accepts a whole number from 1 to 256, not \"0\"");
    // The rule names must match to the letter: the rows below show capitals, a space after the
    // comma and an empty list item being refused.
    const auto update = [](const char* value) {
        return QStringLiteral("kristall-run: --update accepts in-place or next-step, or both as "
                              "in-place,next-step, not \"%1\"; see --help")
            .arg(QLatin1StringView(value));
    };
    QTest::newRow("no such update rule")
        << QStringList{"--update", "sideways"} << update("sideways");
    QTest::newRow("update rule in capitals")
        << QStringList{"--update", "In-Place"} << update("In-Place");
    QTest::newRow("update rules with an empty one")
        << QStringList{"--update", "in-place,"} << update("in-place,");
    QTest::newRow("update rules with a space")
        << QStringList{"--update", "in-place, next-step"} << update("in-place, next-step");
    // An empty text counts as a given value and is quoted as "", whereas the next row gives no
    // value at all.
    QTest::newRow("update rule empty") << QStringList{"--update", ""} << update("");
    QTest::newRow("update without a rule") << QStringList{"--update"}
                                           << usage("kristall-run: --update accepts in-place or "
                                                    "next-step, or both as in-place,next-step, "
                                                    "and none was given");
    QTest::newRow("no frames")
        << QStringList{"--every", "0"}
        << usage("kristall-run: --every accepts a whole number from 1 to 1000000, not \"0\"");
    // GIF counts its frame delays in hundredths of a second, so 15 ms would be one and a half
    // units.
    QTest::newRow("frame time between hundredths")
        << QStringList{"--frame-ms", "15"}
        << usage("kristall-run: --frame-ms accepts a multiple of 10 from 10 to 10000, not \"15\"");
    QTest::newRow("unknown option") << QStringList{"--colour", "3"}
                                    << usage("kristall-run: unknown option --colour; " + options);
    QTest::newRow("value without its option")
        << QStringList{"7"}
        << usage("kristall-run: unexpected argument \"7\"; every value follows its option, as in "
                 "--runs "
                 "3; " +
                 options);
    // The test folder exists but its subfolder does not, and the program must not create it. As
    // the command line itself is well formed, the message gives the system's reason and does not
    // mention --help.
    QTest::newRow("png in a missing folder")
        << QStringList{"--png", "DIR/missing/out.png"}
        << "kristall-run: --png cannot write \"DIR/missing/out.png\": No such file or directory";
    QTest::newRow("png onto a folder")
        << QStringList{"--png", "DIR"}
        << "kristall-run: --png cannot write \"DIR\": Is a directory";
    QTest::newRow("png empty") << QStringList{"--png", ""}
                               << usage("kristall-run: --png accepts the path of the PNG file to "
                                        "write, or - for standard output, "
                                        "not an empty text");
    // With two seeds each field gets its own picture, named by speed, crystals, pause and seed:
    // out.png becomes out-10-100-1-seed-1.png for the first. Only that first name is reported,
    // although the second would fail too.
    QTest::newRow("png per field in a missing folder")
        << QStringList{"--seed", "1..2", "--png", "DIR/missing/out.png"}
        << "kristall-run: --png cannot write \"DIR/missing/out-10-100-1-seed-1.png\": No such "
           "file or directory";
    QTest::newRow("table in a missing folder")
        << QStringList{"--runs-csv", "DIR/missing/runs.csv"}
        << "kristall-run: --runs-csv cannot write \"DIR/missing/runs.csv\": No such file or "
           "directory";
    // A table is shared by all fields of a series, so its path is reported as given, without a
    // field's tag.
    QTest::newRow("table onto a folder")
        << QStringList{"--seed", "0..3", "--steps-csv", "DIR"}
        << "kristall-run: --steps-csv cannot write \"DIR\": Is a directory";
    QTest::newRow("two tables on standard output")
        << QStringList{"--runs-csv", "-", "--crystals-csv", "-"}
        << usage("kristall-run: --runs-csv and --crystals-csv both ask for the standard output "
                 "(-); at "
                 "most one output may be -");
    // The first output is acceptable and the second is not. As the standard output must stay
    // empty, no part of the table may be printed before the picture's path has been checked.
    QTest::newRow("table on standard output, picture refused")
        << QStringList{"--runs-csv", "-", "--png", "DIR/missing/out.png"}
        << "kristall-run: --png cannot write \"DIR/missing/out.png\": No such file or directory";
    QTest::newRow("two outputs under one name")
        << QStringList{"--runs-csv", "DIR/t.csv", "--steps-csv", "DIR/t.csv"}
        << "kristall-run: --runs-csv and --steps-csv both write \"DIR/t.csv\"; give each output "
           "its own file";
    QTest::newRow("movie in a missing folder")
        << QStringList{"--gif", "DIR/missing/m.gif"}
        << "kristall-run: --gif cannot write \"DIR/missing/m.gif\": No such file or directory";
    QTest::newRow("frames into a missing folder")
        << QStringList{"--frames", "DIR/missing"}
        << "kristall-run: --frames accepts the path of an existing folder, not \"DIR/missing\": "
           "No such file or directory";
    // The argument holds a real newline, the expected message a backslash followed by n. Printed
    // raw, the path would break the rule of one line per refusal.
    QTest::newRow("newline in a path stays on one line")
        << QStringList{"--png", "DIR/new\nline/out.png"}
        << "kristall-run: --png cannot write \"DIR/new\\nline/out.png\": No such file or "
           "directory";
    // The good options come first, and out.png could be written. The check for an empty folder at
    // the end of the test shows that the bad speed is found before that file is created.
    QTest::newRow("bad value after good ones")
        << QStringList{"--runs", "2", "--png", "DIR/out.png", "--speed", "21"} << speed("21");
}

// Runs one row in a fresh folder and checks that a refusal has a single effect: exit code 2 and
// one line on the error stream, with no output and no file.
void KristallRunTest::badInputGetsOneLineAndExitCode2() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    QTemporaryDir folder;
    // Links in the folder's path are resolved before it goes into both the arguments and the
    // expected message. The two then agree whether the program reports a path as given or
    // resolved.
    const QString dir = QDir(folder.path()).canonicalPath();
    // Replaces each DIR inside an argument, not only an argument that is exactly DIR, so a row
    // must not use these three letters for anything else.
    arguments.replaceInStrings(QStringLiteral("DIR"), dir);
    message.replace(QStringLiteral("DIR"), dir);

    const Outcome outcome = runKristallRun(arguments);
    QCOMPARE(outcome.exitCode, 2);
    QCOMPARE(outcome.out, QString());
    // Exact equality with the message and one newline also rules out a second line, such as a
    // further complaint about the same command.
    QCOMPARE(outcome.err, message + '\n');
    QVERIFY2(QDir(dir).isEmpty(), "nothing is written");
}

// Creates a QCoreApplication rather than a GUI application, so the tests need no display; QImage
// can load and compare pictures without one.
QTEST_GUILESS_MAIN(KristallRunTest)
#include "tst_kristall_run.moc"
