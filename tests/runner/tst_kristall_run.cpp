// kristall-run as a user calls it: its output lines, its PNG, and its answers to bad input.

#include "simulation/play.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

Outcome runKristallRun(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(KRISTALL_RUN_PATH), arguments);
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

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
    std::unique_ptr<kristall::SimulationState> state =
        std::make_unique<kristall::SimulationState>();
    std::unique_ptr<kristall::HeadlessSurroundings> surroundings =
        std::make_unique<kristall::HeadlessSurroundings>();
    QStringList lines;

    InProcessRuns(kristall::Settings settings, int runs, std::int32_t stopAfter,
                  std::uint32_t seed) {
        state->random = kristall::Random(seed);
        surroundings->settings = settings;
        for (int run = 1; run <= runs; ++run) {
            lines << runLine(run, kristall::playRun(*state, *surroundings, stopAfter));
        }
    }

    bool pictureEquals(const QImage& image) const {
        if (image.size() != QSize(kristall::GROESSE, kristall::GROESSE)) {
            return false;
        }
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != surroundings->picture().at(x, y)) {
                    return false;
                }
            }
        }
        return true;
    }
};

} // namespace

class KristallRunTest : public QObject {
    Q_OBJECT

private slots:
    void threeRunsPrintThreeLinesAndWriteTheExactPicture();
    void firstRunOfTheDefaultSequence();
    void stopAfterCutsEveryRun();
    void seedGivesAnotherReproducibleSequence();
    void helpPrintsTheUsageAndTheOutputFormat();
    void badInputGetsOneLineAndExitCode2_data();
    void badInputGetsOneLineAndExitCode2();
};

void KristallRunTest::threeRunsPrintThreeLinesAndWriteTheExactPicture() {
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("out.png"));
    const Outcome outcome = runKristallRun({"--runs", "3", "--png", png});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.err, QString());

    const InProcessRuns expected(kristall::Settings{}, 3, kristall::NO_STEP_LIMIT, 0);
    QCOMPARE(outcome.out, expected.lines.join('\n') + '\n');
    const QRegularExpression format(
        QStringLiteral("^run [1-3]: steps \\d+, crystals \\d+, cells 250000, finished$"));
    for (const QString& line : outcome.out.trimmed().split('\n')) {
        QVERIFY2(format.match(line).hasMatch(), qPrintable(line));
    }
    QVERIFY(expected.pictureEquals(QImage(png)));
}

void KristallRunTest::firstRunOfTheDefaultSequence() {
    const Outcome outcome = runKristallRun({});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out,
             QStringLiteral("run 1: steps 377, crystals 100, cells 250000, finished\n"));
}

void KristallRunTest::stopAfterCutsEveryRun() {
    const Outcome outcome =
        runKristallRun({"--runs", "3", "--stop-after", "5", "--speed", "20", "--pause", "2"});
    QCOMPARE(outcome.exitCode, 0);
    const InProcessRuns expected(kristall::Settings{20, 100, 2}, 3, 5, 0);
    QCOMPARE(outcome.out, expected.lines.join('\n') + '\n');
    QVERIFY(outcome.out.startsWith(QStringLiteral("run 1: steps 5, crystals 3, cells ")));
    QCOMPARE(outcome.out.count(QStringLiteral(", stopped\n")), 3);
}

void KristallRunTest::seedGivesAnotherReproducibleSequence() {
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first.png"));
    const QString second = folder.filePath(QStringLiteral("second.png"));
    const QString window = folder.filePath(QStringLiteral("window.png"));
    QCOMPARE(runKristallRun({"--seed", "4294967295", "--png", first}).exitCode, 0);
    QCOMPARE(runKristallRun({"--seed", "4294967295", "--png", second}).exitCode, 0);
    QCOMPARE(runKristallRun({"--seed", "0", "--png", window}).exitCode, 0);
    QCOMPARE(QImage(first), QImage(second));
    QVERIFY(QImage(first) != QImage(window));
    const InProcessRuns expected(kristall::Settings{}, 1, kristall::NO_STEP_LIMIT, 4294967295U);
    QVERIFY(expected.pictureEquals(QImage(first)));
}

void KristallRunTest::helpPrintsTheUsageAndTheOutputFormat() {
    const Outcome outcome = runKristallRun({"--help"});
    QCOMPARE(outcome.exitCode, 0);
    for (const char* expected : {"Usage:", "--speed <N>", "--crystals <N>", "--pause <N>",
                                 "--runs <N>", "--stop-after <S>", "--seed <N>", "--png <FILE>",
                                 "run R: steps S, crystals K, cells C, finished"}) {
        QVERIFY2(outcome.out.contains(QLatin1StringView(expected)), expected);
    }
}

void KristallRunTest::badInputGetsOneLineAndExitCode2_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // the whole line; DIR stands for the test folder

    QTest::newRow("speed below its range")
        << QStringList{"--speed", "0"}
        << "kristall-run: --speed accepts a whole number from 1 to 20, not \"0\"";
    QTest::newRow("speed not a number")
        << QStringList{"--speed", "ten"}
        << "kristall-run: --speed accepts a whole number from 1 to 20, not \"ten\"";
    QTest::newRow("crystals above their range")
        << QStringList{"--crystals", "201"}
        << "kristall-run: --crystals accepts a whole number from 1 to 200, not \"201\"";
    QTest::newRow("pause without a value")
        << QStringList{"--pause"}
        << "kristall-run: --pause accepts a whole number from 1 to 20, and none was given";
    QTest::newRow("pause a fraction")
        << QStringList{"--pause", "2.5"}
        << "kristall-run: --pause accepts a whole number from 1 to 20, not \"2.5\"";
    QTest::newRow("no runs")
        << QStringList{"--runs", "0"}
        << "kristall-run: --runs accepts a whole number from 1 to 2147483647, not \"0\"";
    QTest::newRow("negative stop")
        << QStringList{"--stop-after", "-1"}
        << "kristall-run: --stop-after accepts a whole number from 0 to 2147483647, not \"-1\"";
    QTest::newRow("seed beyond 32 bits")
        << QStringList{"--seed", "4294967296"}
        << "kristall-run: --seed accepts a whole number from 0 to 4294967295, not \"4294967296\"";
    QTest::newRow("unknown option")
        << QStringList{"--colour", "3"}
        << "kristall-run: unknown option --colour; the options are --speed, --crystals, --pause, "
           "--runs, --stop-after, --seed, --png, --help";
    QTest::newRow("value without its option")
        << QStringList{"7"}
        << "kristall-run: unexpected argument \"7\"; every value follows its option, as in --runs "
           "3; the options are --speed, --crystals, --pause, --runs, --stop-after, --seed, --png, "
           "--help";
    QTest::newRow("png in a missing folder")
        << QStringList{"--png", "DIR/missing/out.png"}
        << "kristall-run: --png cannot write \"DIR/missing/out.png\": the folder DIR/missing does "
           "not exist";
    QTest::newRow("png onto a folder")
        << QStringList{"--png", "DIR"}
        << "kristall-run: --png cannot write \"DIR\": it is a folder";
    QTest::newRow("png empty")
        << QStringList{"--png", ""}
        << "kristall-run: --png accepts the path of the PNG file to write, not an empty text";
    QTest::newRow("bad value after good ones")
        << QStringList{"--runs", "2", "--png", "DIR/out.png", "--speed", "21"}
        << "kristall-run: --speed accepts a whole number from 1 to 20, not \"21\"";
}

void KristallRunTest::badInputGetsOneLineAndExitCode2() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    QTemporaryDir folder;
    const QString dir = QDir(folder.path()).canonicalPath();
    arguments.replaceInStrings(QStringLiteral("DIR"), dir);
    message.replace(QStringLiteral("DIR"), dir);

    const Outcome outcome = runKristallRun(arguments);
    QCOMPARE(outcome.exitCode, 2);
    QCOMPARE(outcome.out, QString());
    QCOMPARE(outcome.err, message + '\n');
    QVERIFY2(QDir(dir).isEmpty(), "nothing is written");
}

QTEST_GUILESS_MAIN(KristallRunTest)
#include "tst_kristall_run.moc"
