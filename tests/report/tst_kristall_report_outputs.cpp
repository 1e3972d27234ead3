// kristall-report's files as users meet them: the figure in SVG, PNG and PDF at any sweep size,
// as a reader of the PDF finds it, at the size asked for, the same bytes every time; the panels
// each table brings, failed writes on a full disk or device, and the progress line.

#include "memory_limits.h"
#include "report_fixtures.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace report_test;

namespace {

const QByteArray OLD_CONTENTS = "old contents";
// The default figure: 183 mm wide, 300 dots per inch.
constexpr int FIGURE_PIXELS_WIDE = 2161;
// The first setting's colour, Okabe and Ito's blue.
constexpr QRgb FIRST_COLOUR = 0x0072B2;
const QStringList PANEL_TITLES{"Transformed fraction", "Avrami plot of the mean curves",
                               "Avrami exponent n against speed", "Grain-size distribution"};

// The settings of a sweep over speed 1 to speeds and pause 1 to pauses, speed varying slowest.
QList<Setting> settingsOf(int speeds, int pauses) {
    QList<Setting> settings;
    for (int speed = 1; speed <= speeds; ++speed) {
        for (int pause = 1; pause <= pauses; ++pause) {
            settings.append({speed, 100, pause});
        }
    }
    return settings;
}

// Writes the tables into folder as runs.csv, steps.csv and crystals.csv.
bool writeTables(const QString& folder, const Tables& tables) {
    const QByteArray dir = QFile::encodeName(folder);
    return writeFile(dir + "/runs.csv", tables.runs) &&
           writeFile(dir + "/steps.csv", tables.steps) &&
           writeFile(dir + "/crystals.csv", tables.crystals);
}

// Whether signal is still waiting for process pid to take it (its shared pending set, which a
// thread that waits for the signal empties); false once the process is gone.
bool signalPending(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("ShdPnd:")) {
            const quint64 pending = line.mid(7).trimmed().toULongLong(nullptr, 16);
            return (pending >> (signal - 1) & 1U) != 0;
        }
    }
    return false;
}

// Bytes the process writes to fd within timeoutMs; empty when none came.
QByteArray readSome(int fd, int timeoutMs) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, timeoutMs) <= 0) {
        return {};
    }
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    return got > 0 ? QByteArray(buffer, got) : QByteArray();
}

} // namespace

class KristallReportOutputsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void figureIsValidAndNamesEverySettingInFull_data();
    void figureIsValidAndNamesEverySettingInFull();
    void panelsFollowTheTablesGiven_data();
    void panelsFollowTheTablesGiven();
    void manySettingsShowAReadableChoiceAndSaySo();
    void pdfReadsAsAPaperFigure_data();
    void pdfReadsAsAPaperFigure();
    void eachFormatHasTheSizeAskedFor_data();
    void eachFormatHasTheSizeAskedFor();
    void pdfIsTheSameInEveryTimeZone();
    void figureTooLowForItsPanelsIsRefused();
    void largeSweepsFigureStaysSmall();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void fullDeviceOrStandardOutputIsReported_data();
    void fullDeviceOrStandardOutputIsReported();
    void progressLineOnlyOnATerminal_data();
    void progressLineOnlyOnATerminal();
    void interruptOnceTheCommitHasBegunLetsItComplete();
    void memoryRunningOut();

private:
    QTemporaryDir played_;
    QString table(const char* name) const { return played_.filePath(QLatin1StringView(name)); }
};

void KristallReportOutputsTest::initTestCase() {
    QVERIFY(played_.isValid());
    const Outcome outcome = runKristallRun({"--speed", "4..6", "--seed", "1..2", "--runs-csv",
                                            table("runs.csv"), "--steps-csv", table("steps.csv"),
                                            "--crystals-csv", table("crystals.csv")});
    QCOMPARE(outcome.exitCode, 0);
}

void KristallReportOutputsTest::figureIsValidAndNamesEverySettingInFull_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("tables");

    // As kristall-run draws its own plots: its runs and steps tables, in a folder of its own.
    QTest::newRow("svg, runs and steps") << "plot.svg" << QStringList{"runs.csv", "steps.csv"};
    QTest::newRow("png, runs and steps") << "plot.png" << QStringList{"runs.csv", "steps.csv"};
    QTest::newRow("svg, all three")
        << "plot.svg" << QStringList{"crystals.csv", "runs.csv", "steps.csv"};
    QTest::newRow("png, all three, in capitals")
        << "PLOT.PNG" << QStringList{"crystals.csv", "runs.csv", "steps.csv"};
}

void KristallReportOutputsTest::figureIsValidAndNamesEverySettingInFull() {
    QFETCH(QString, name);
    QFETCH(QStringList, tables);

    QTemporaryDir out;
    QVERIFY(out.isValid());
    QStringList arguments{"--plot", out.filePath(name)};
    for (const QString& table : tables) {
        arguments << played_.filePath(table);
    }
    const Outcome outcome = runReport(arguments);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    const QByteArray bytes = readFile(QFile::encodeName(out.filePath(name)));

    const bool withCrystals = tables.contains(QStringLiteral("crystals.csv"));
    if (name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        const QImage image = QImage::fromData(bytes, "PNG");
        QCOMPARE(image.width(), FIGURE_PIXELS_WIDE);
        // Its rows of panels below the legend: two of two panels, or one of three.
        QVERIFY(image.height() > FIGURE_PIXELS_WIDE / (withCrystals ? 2 : 3));
        // The first setting's colour in the fraction panel and the Avrami plot: the first two
        // of three panels in a row, or of two above two.
        const int column = image.width() / (withCrystals ? 2 : 3);
        const QColor first(FIRST_COLOUR);
        int fraction = 0;
        int avrami = 0;
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < 2 * column; x += 2) {
                if (image.pixelColor(x, y) == first) {
                    ++(x < column ? fraction : avrami);
                }
            }
        }
        QVERIFY2(fraction > 50 && avrami > 50,
                 qPrintable(QStringLiteral("%1 %2").arg(fraction).arg(avrami)));
        return;
    }
    const QString text = svgText(bytes);
    QVERIFY2(!text.isEmpty(), "the SVG is well-formed");
    const QSvgRenderer renderer(bytes);
    QVERIFY(renderer.isValid());
    QVERIFY(bytes.contains("<svg width=\"183mm\" height=\""));
    QVERIFY(text.contains(QStringLiteral("Kristall study: 3 settings, 6 fields, 6 runs")));
    for (const QString& title : PANEL_TITLES.mid(0, 3)) {
        QVERIFY2(text.contains(title), qPrintable(title));
    }
    QCOMPARE(text.contains(PANEL_TITLES[3]), withCrystals);
    // Each setting named once, in words, with its runs, its one estimate of the Avrami exponent
    // and, with the crystals table, its grains.
    for (const char* setting : {"speed 4, crystals 100, pause 1", "speed 5, crystals 100, pause 1",
                                "speed 6, crystals 100, pause 1"}) {
        const QString entry = QRegularExpression::escape(QLatin1StringView(setting)) +
                              QStringLiteral(": 2 runs, n = [0-9.]+ \u00b1 [0-9.]+") +
                              (withCrystals ? QStringLiteral(", [0-9]+ grains") : QString()) +
                              QStringLiteral("\n");
        QVERIFY2(text.contains(QRegularExpression(entry)), setting);
    }
    QVERIFY(text.contains(QStringLiteral("\ncrystals 100, pause 1\n")));
    QVERIFY2(!text.contains(QChar(0x2026)) && !text.contains(QStringLiteral("...")),
             "no text is cut off with an ellipsis");
}

void KristallReportOutputsTest::panelsFollowTheTablesGiven_data() {
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QList<int>>("panels"); // indices into PANEL_TITLES
    QTest::addColumn<QStringList>("notes");

    const QString noRuns = QStringLiteral("No runs table given: no Avrami exponents.");
    const QString noSteps =
        QStringLiteral("No steps table given: no transformed fraction, no Avrami plot.");
    const QString noCrystals =
        QStringLiteral("No crystals table given: no grain-size distribution.");
    QTest::newRow("runs only") << QStringList{"runs.csv"} << QList<int>{2}
                               << QStringList{noSteps, noCrystals};
    QTest::newRow("steps only") << QStringList{"steps.csv"} << QList<int>{0, 1}
                                << QStringList{noRuns, noCrystals};
    QTest::newRow("crystals only")
        << QStringList{"crystals.csv"} << QList<int>{3} << QStringList{noSteps, noRuns};
}

void KristallReportOutputsTest::panelsFollowTheTablesGiven() {
    QFETCH(QStringList, tables);
    QFETCH(QList<int>, panels);
    QFETCH(QStringList, notes);

    QTemporaryDir out;
    QVERIFY(out.isValid());
    QStringList arguments{"--plot", out.filePath("p.svg")};
    for (const QString& table : tables) {
        arguments << played_.filePath(table);
    }
    QCOMPARE(runReport(arguments).exitCode, 0);
    const QString text = svgText(readFile(QFile::encodeName(out.filePath("p.svg"))));
    for (int panel = 0; panel < PANEL_TITLES.size(); ++panel) {
        QCOMPARE(text.contains(PANEL_TITLES[panel]), panels.contains(panel));
    }
    for (const QString& note : notes) {
        QVERIFY2(text.contains(note), qPrintable(note));
    }
}

void KristallReportOutputsTest::manySettingsShowAReadableChoiceAndSaySo() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeTables(folder.path(), madeUpSweep(settingsOf(12, 2), 2, 30)));
    const QString plot = folder.filePath("many.svg");
    const Outcome outcome =
        runReport({"--plot", plot, folder.filePath("runs.csv"), folder.filePath("steps.csv"),
                   folder.filePath("crystals.csv")});
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    const QString text = svgText(readFile(QFile::encodeName(plot)));
    // Settings 0, 3, 5, 8, 10, 13, 15, 18, 20 and 23 of 24: evenly spread, first and last.
    QVERIFY(text.contains(
        QStringLiteral("10 of 24 settings shown, spread evenly from the first to the last.")));
    const QStringList shown{"speed 1, crystals 100, pause 1",  "speed 2, crystals 100, pause 2",
                            "speed 3, crystals 100, pause 2",  "speed 5, crystals 100, pause 1",
                            "speed 6, crystals 100, pause 1",  "speed 7, crystals 100, pause 2",
                            "speed 8, crystals 100, pause 2",  "speed 10, crystals 100, pause 1",
                            "speed 11, crystals 100, pause 1", "speed 12, crystals 100, pause 2"};
    for (const QString& setting : shown) {
        // Every run fits n = 2.
        QVERIFY2(text.contains('\n' + setting +
                               QStringLiteral(": 2 runs, n = 2.00 \u00b1 0.00, 4 grains\n")),
                 qPrintable(setting));
    }
    QVERIFY(!text.contains(QStringLiteral("\nspeed 2, crystals 100, pause 1:")));
    QCOMPARE(text.count(QStringLiteral(", crystals 100, pause ")), shown.size());
    // The speed varies most and is the exponent's abscissa; each pause is a series.
    QVERIFY(text.contains(QStringLiteral("\ncrystals 100, pause 1\n")));
    QVERIFY(text.contains(QStringLiteral("\ncrystals 100, pause 2\n")));
    QVERIFY2(!text.contains(QChar(0x2026)) && !text.contains(QStringLiteral("...")),
             "no text is cut off with an ellipsis");
}

void KristallReportOutputsTest::pdfReadsAsAPaperFigure_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("texts"); // found in the PDF's text, runs of space as one

    const QStringList letters{"a Transformed fraction", "b Avrami plot of the mean curves",
                              "c Avrami exponent n against speed", "d Grain-size distribution"};
    // Theory's exponents, the axes with their units, the one estimate of n and its spread.
    const QStringList always{"n = 2",
                             "n = 3",
                             "step t",
                             "transformed fraction X",
                             "ln t (t in steps)",
                             "speed (steps)",
                             "Avrami exponent n",
                             "area / run's mean area",
                             "n: the mean of the per-run Avrami fits"};
    QTest::newRow("by default, the standard error")
        << QStringList{}
        << letters + always +
               QStringList{"Bands and error bars: \u00b1 1 standard error of the mean (sem).",
                           "Mean of the per-run fits \u00b1 1 sem"};
    QTest::newRow("the standard deviation when asked for")
        << QStringList{"--spread", "sd"}
        << letters + always +
               QStringList{"Bands and error bars: \u00b1 1 standard deviation (sd).",
                           "Mean of the per-run fits \u00b1 1 sd"};
}

void KristallReportOutputsTest::pdfReadsAsAPaperFigure() {
    QFETCH(QStringList, options);
    QFETCH(QStringList, texts);

    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString pdf = out.filePath("figure.pdf");
    const Outcome drawn =
        runReport(QStringList{"--plot", pdf} + options +
                  QStringList{table("runs.csv"), table("steps.csv"), table("crystals.csv")});
    QCOMPARE(drawn.err, QByteArray());
    QCOMPARE(drawn.exitCode, 0);
    const Outcome read = runProcess(QStringLiteral("pdftotext"), {"-raw", pdf, "-"});
    QCOMPARE(read.exitCode, 0);
    const QString text = QString::fromUtf8(read.out).simplified();
    for (const QString& expected : texts) {
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
    }
}

void KristallReportOutputsTest::eachFormatHasTheSizeAskedFor_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("size"); // as pdfinfo, the PNG's pixels or the SVG's root says

    // PDF pages are whole points: 183 mm is 518.7 pt, 89 mm 252.3 pt, 160 mm 453.5 pt.
    QTest::newRow("pdf, a page wide, as tall as its panels")
        << "f.pdf" << QStringList{} << "Page size:       519 x [0-9]+ pts";
    QTest::newRow("pdf, a column wide and 160 mm tall")
        << "f.pdf" << QStringList{"--size", "89x160"} << "Page size:       252 x 454 pts";
    // 183 mm at 300 dpi is 2161.4 pixels; 89 mm at 150 dpi 525.6, 160 mm 944.9.
    QTest::newRow("png, a page wide at 300 dpi")
        << "f.png" << QStringList{} << "2161 x [0-9]+ pixels at 11811 per metre";
    QTest::newRow("png, 89 x 160 mm at 150 dpi")
        << "f.png" << QStringList{"--size", "89x160", "--dpi", "150"}
        << "526 x 945 pixels at 5906 per metre";
    QTest::newRow("svg, a page wide")
        << "f.svg" << QStringList{} << "<svg width=\"183mm\" height=\"[0-9.]+mm\"";
    QTest::newRow("svg, 89 x 160.5 mm")
        << "f.svg" << QStringList{"--size", "89x160.5"} << "<svg width=\"89mm\" height=\"160.5mm\"";
}

void KristallReportOutputsTest::eachFormatHasTheSizeAskedFor() {
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(QString, size);

    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString path = out.filePath(name);
    const Outcome drawn =
        runReport(QStringList{"--plot", path} + options +
                  QStringList{table("runs.csv"), table("steps.csv"), table("crystals.csv")});
    QCOMPARE(drawn.err, QByteArray());
    QCOMPARE(drawn.exitCode, 0);
    QString stated;
    if (name.endsWith(QStringLiteral(".pdf"))) {
        stated = QString::fromUtf8(runProcess(QStringLiteral("pdfinfo"), {path}).out);
    } else if (name.endsWith(QStringLiteral(".png"))) {
        const QImage image(path);
        stated = QStringLiteral("%1 x %2 pixels at %3 per metre")
                     .arg(image.width())
                     .arg(image.height())
                     .arg(image.dotsPerMeterX());
        QCOMPARE(image.dotsPerMeterY(), image.dotsPerMeterX());
    } else {
        stated = QString::fromUtf8(readFile(QFile::encodeName(path)));
    }
    QVERIFY2(stated.contains(QRegularExpression(size)), qPrintable(stated.left(2000)));
}

void KristallReportOutputsTest::pdfIsTheSameInEveryTimeZone() {
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QVERIFY(writeTables(out.path(), madeUpSweep(settingsOf(2, 2), 2, 30)));
    // Two commands a second and more apart would differ in a date, and two time zones in
    // everything that Qt writes in local time.
    const Outcome drawn = runShell(
        QStringLiteral("TZ=UTC \"$0\" --plot \"$1/utc.pdf\" \"$1/runs.csv\" \"$1/steps.csv\" && "
                       "TZ=Asia/Kolkata \"$0\" --plot \"$1/kolkata.pdf\" \"$1/runs.csv\" "
                       "\"$1/steps.csv\""),
        out.path());
    QCOMPARE(drawn.err, QByteArray());
    QCOMPARE(drawn.exitCode, 0);
    const QByteArray first = readFile(QFile::encodeName(out.filePath("utc.pdf")));
    QVERIFY(first.startsWith("%PDF-"));
    QVERIFY2(!first.contains("/CreationDate"), "no date of writing");
    QCOMPARE(readFile(QFile::encodeName(out.filePath("kolkata.pdf"))), first);
}

void KristallReportOutputsTest::figureTooLowForItsPanelsIsRefused() {
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const Outcome outcome =
        runReport({"--plot", out.filePath("low.pdf"), "--size", "183x60", table("runs.csv"),
                   table("steps.csv"), table("crystals.csv")});
    QCOMPARE(outcome.exitCode, 2);
    QVERIFY2(QString::fromUtf8(outcome.err)
                 .contains(QRegularExpression(
                     "^kristall-report: --size 183x60 is too low for the figure of 4 panels in 2 "
                     "rows, which needs [0-9.]+ mm at 183 mm wide and --font-size 7; give a "
                     "taller --size or a smaller --font-size\n$")),
             outcome.err.constData());
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

void KristallReportOutputsTest::largeSweepsFigureStaysSmall() {
    // The same five settings and steps, with 4 and with 4000 fields each.
    const QList<Setting> settings = settingsOf(5, 1);
    constexpr int STEPS = 40;
    std::optional<qsizetype> smallSize;
    for (const int seeds : {4, 4000}) {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(writeTables(folder.path(), madeUpSweep(settings, seeds, STEPS)));
        const QString plot = folder.filePath("p.svg");
        const Outcome outcome =
            runReport({"--plot", plot, "--summary", folder.filePath("s.csv"),
                       folder.filePath("runs.csv"), folder.filePath("steps.csv")});
        QCOMPARE(outcome.exitCode, 0);
        const QByteArray svg = readFile(QFile::encodeName(plot));
        QVERIFY(!svgText(svg).isEmpty());
        if (!smallSize) {
            smallSize = svg.size();
            continue;
        }
        QVERIFY(svgText(svg).contains(QStringLiteral("20000 runs")));
        const QString sizes =
            QStringLiteral("%1 bytes for 20 fields, %2 for 20000").arg(*smallSize).arg(svg.size());
        QVERIFY2(svg.size() < *smallSize * 11 / 10, qPrintable(sizes));
        QVERIFY2(svg.size() < 512 * 1024, qPrintable(sizes));
    }
}

void KristallReportOutputsTest::failedWriteKeepsTheOldFile_data() {
    QTest::addColumn<QStringList>("arguments"); // TINY: the tiny file system; IN: the tables
    QTest::addColumn<QByteArray>("oldName");    // a file below TINY before the command
    QTest::addColumn<QByteArray>("failing");    // the file the message names, below TINY

    QTest::newRow("summary replacing a file")
        << QStringList{"--summary", "TINY/keep.csv", "IN/runs.csv"} << QByteArray("keep.csv")
        << QByteArray("keep.csv");
    QTest::newRow("figure replacing a file")
        << QStringList{"--plot", "TINY/keep.png", "IN/steps.csv"} << QByteArray("keep.png")
        << QByteArray("keep.png");
    QTest::newRow("merged steps table beside a file")
        << QStringList{"--merge", "TINY", "IN/steps.csv"} << QByteArray("keep.csv")
        << QByteArray("steps.csv");
}

void KristallReportOutputsTest::failedWriteKeepsTheOldFile() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, oldName);
    QFETCH(QByteArray, failing);

    if (::geteuid() != 0) {
        QSKIP("mounting a file system needs root");
    }
    QTemporaryDir tables;
    QTemporaryDir temporary;
    QVERIFY(tables.isValid() && temporary.isValid());
    // Summary rows, merged rows and a figure, each well beyond 16 kB.
    QVERIFY(writeTables(tables.path(), madeUpSweep(settingsOf(20, 20), 1, 5)));
    const TinyFileSystem tiny(temporary.path());
    if (!tiny.mounted()) {
        QSKIP("tmpfs cannot be mounted here");
    }
    const QByteArray dir = QFile::encodeName(temporary.path());
    QVERIFY(writeFile(dir + "/" + oldName, OLD_CONTENTS));

    arguments.replaceInStrings(QStringLiteral("TINY"), temporary.path());
    arguments.replaceInStrings(QStringLiteral("IN"), tables.path());
    const Outcome outcome = runReport(arguments);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.err, "kristall-report: cannot write \"" + dir + "/" + failing +
                              "\": No space left on device\n");
    QCOMPARE(readFile(dir + "/" + oldName), OLD_CONTENTS);
    QCOMPARE(filesBelow(temporary.path()).keys(), QList<QByteArray>{"/" + oldName});
}

void KristallReportOutputsTest::fullDeviceOrStandardOutputIsReported_data() {
    QTest::addColumn<QString>("script"); // $0 kristall-report, $1 the folder with the tables
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("summary into a full device")
        << "\"$0\" --summary \"$1/full\" \"$1/runs.csv\""
        << QByteArray("cannot write \"DIR/full\": No space left on device");
    QTest::newRow("summary on a full standard output")
        << "\"$0\" --summary - \"$1/runs.csv\" > \"$1/full\""
        << QByteArray("cannot write standard output: No space left on device");
    QTest::newRow("summary on a closed standard output")
        << "\"$0\" --summary - \"$1/runs.csv\" >&-"
        << QByteArray("cannot write standard output: Bad file descriptor");
}

void KristallReportOutputsTest::fullDeviceOrStandardOutputIsReported() {
    QFETCH(QString, script);
    QFETCH(QByteArray, message);

    if (::geteuid() != 0) {
        QSKIP("making a device node needs root");
    }
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray dir = QFile::encodeName(folder.path());
    QVERIFY(writeFile(dir + "/runs.csv", readFile(QFile::encodeName(table("runs.csv")))));
    QCOMPARE(::mknod((dir + "/full").constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
    const Outcome outcome = runShell(script, folder.path());
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.err, "kristall-report: " + message.replace("DIR", dir) + '\n');
}

// Memory that runs out is a failed write like a full disk: one line, status 1, the old summary
// as it was, no temporary file and no merge folder left. The address space is limited for the
// child alone, from too little to load the program up, step by step, until the command
// completes, so that the limit meets the work at many of its stages.
void KristallReportOutputsTest::memoryRunningOut() {
    const QByteArray oldSummary = "old summary\n";
    const kristall::testing::MemoryLimitScan scan = kristall::testing::scanMemoryLimits(
        {8192, 1024, 1 << 21},
        "kristall-report: out of memory: the work needs more than the process may have\n",
        [&](const QString& limit) {
            QTemporaryDir folder;
            kristall::testing::LimitedRun run;
            const QByteArray dir = QFile::encodeName(folder.path());
            if (!folder.isValid() || !writeFile(dir + "/s.csv", oldSummary)) {
                run.changed = "no folder with the old summary could be made";
                return run;
            }
            const QMap<QByteArray, QByteArray> before = filesBelow(folder.path());
            run.outcome = runShell(
                limit + QStringLiteral("; exec \"$0\" --merge \"$1/m\" "
                                       "--compress zst --summary \"$1/s.csv\" "
                                       "%1 %2 %3")
                            .arg(table("runs.csv"), table("steps.csv"), table("crystals.csv")),
                folder.path());
            if (filesBelow(folder.path()) != before) {
                run.changed = "the old summary was replaced or a file or folder added";
            }
            return run;
        },
        [&](const QString& limit) {
            return runShell(limit + "; exec \"$0\" --help > /dev/null", QDir::tempPath());
        });
    if (!scan.skipped.isEmpty()) {
        QSKIP(qPrintable(scan.skipped));
    }
    QVERIFY2(scan.failures.isEmpty(), scan.failures.join('\n').constData());
    QVERIFY(scan.completed);
    QVERIFY2(scan.ranOut, "no limit made the work itself run out of memory");
}

void KristallReportOutputsTest::progressLineOnlyOnATerminal_data() {
    QTest::addColumn<bool>("terminal"); // standard error a terminal, else a pipe

    QTest::newRow("terminal") << true;
    QTest::newRow("pipe") << false;
}

void KristallReportOutputsTest::progressLineOnlyOnATerminal() {
    QFETCH(bool, terminal);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray fifo = QFile::encodeName(folder.filePath("steps.fifo"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    int screen = -1;
    int replica = -1;
    QCOMPARE(::openpty(&screen, &replica, nullptr, nullptr, nullptr), 0);
    const auto closeTerminal = qScopeGuard([&] {
        ::close(screen);
        ::close(replica);
    });

    QProcess report;
    if (terminal) {
        report.setChildProcessModifier([replica] { ::dup2(replica, 2); });
    }
    report.start(QStringLiteral(KRISTALL_REPORT_PATH),
                 {"--merge", folder.path(), QFile::decodeName(fifo)});
    QVERIFY(report.waitForStarted());
    const int writer = ::open(fifo.constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(writer >= 0);
    const auto write = [writer](const QByteArray& bytes) {
        return ::write(writer, bytes.constData(), static_cast<std::size_t>(bytes.size())) ==
               bytes.size();
    };
    QVERIFY(write(STEPS_HEADER));

    // Runs arrive one by one: on a terminal until the line shows, which it does once a second
    // has passed; into a pipe for three seconds, in which it would have shown.
    QByteArray shown;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + (terminal ? std::chrono::minutes(2) : std::chrono::seconds(3));
    int seed = 0;
    while (!shown.contains("tables") && std::chrono::steady_clock::now() < deadline) {
        QVERIFY(write("5,100,1," + QByteArray::number(seed++) + ",1,0,1,1,1\n"));
        shown += readSome(screen, 10);
    }
    ::close(writer);
    QVERIFY(report.waitForFinished(60'000));
    QCOMPARE(report.exitCode(), 0);
    QCOMPARE(readFile(QFile::encodeName(folder.filePath("steps.csv"))).count('\n'), seed + 1);
    QCOMPARE(report.readAllStandardError(), QByteArray());
    if (!terminal) {
        QCOMPARE(shown, QByteArray());
        return;
    }
    for (QByteArray more; !(more = readSome(screen, 0)).isEmpty();) {
        shown += more;
    }
    QVERIFY2(shown.contains("0/1 tables"), shown.constData());
    QVERIFY2(shown.endsWith("\r\x1b[K"), shown.constData());
}

// Once the outputs are being committed, an interrupt no longer ends the command: it completes,
// says what it did and exits with 0, every output new. Held here at the one moment a command
// waits inside its commit: the summary for the standard output is written last, into a pipe that
// is full until the test reads it.
void KristallReportOutputsTest::interruptOnceTheCommitHasBegunLetsItComplete() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray fifo = QFile::encodeName(folder.filePath("out.fifo"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    int filler = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(filler >= 0);
    const auto closeEnds = qScopeGuard([&] {
        ::close(reader);
        if (filler >= 0) {
            ::close(filler);
        }
    });
    const QByteArray block(4096, 'x');
    qint64 filled = 0;
    for (ssize_t wrote = 0; (wrote = ::write(filler, block.constData(),
                                             static_cast<std::size_t>(block.size()))) > 0;) {
        filled += wrote;
    }
    QVERIFY(filled > 0);

    QProcess report;
    report.setStandardOutputFile(QFile::decodeName(fifo));
    const QString merged = folder.filePath(QStringLiteral("merged"));
    report.start(QStringLiteral(KRISTALL_REPORT_PATH),
                 {"--merge", merged, "--summary", "-", table("runs.csv"), table("steps.csv")});
    QVERIFY(report.waitForStarted());
    // The merged tables are in place once the commit's renames are done; the summary then waits
    // for room in the pipe.
    const QByteArray runs = readFile(QFile::encodeName(table("runs.csv")));
    const QByteArray steps = readFile(QFile::encodeName(table("steps.csv")));
    const QByteArray mergedRuns = QFile::encodeName(merged + "/runs.csv");
    const QByteArray mergedSteps = QFile::encodeName(merged + "/steps.csv");
    QVERIFY(QTest::qWaitFor(
        [&] {
            return report.state() != QProcess::Running ||
                   (readFile(mergedRuns) == runs && readFile(mergedSteps) == steps);
        },
        kristall::testing::PROGRAM_TIMEOUT_MS));
    QCOMPARE(report.state(), QProcess::Running);
    QCOMPARE(::kill(static_cast<pid_t>(report.processId()), SIGINT), 0);
    QVERIFY(QTest::qWaitFor([&] { return !signalPending(report.processId(), SIGINT); },
                            kristall::testing::PROGRAM_TIMEOUT_MS));

    ::close(filler);
    filler = -1;
    QByteArray drained;
    pollfd wait{reader, POLLIN, 0};
    for (;;) {
        QVERIFY(::poll(&wait, 1, kristall::testing::PROGRAM_TIMEOUT_MS) > 0);
        char buffer[4096];
        const ssize_t got = ::read(reader, buffer, sizeof buffer);
        if (got == 0) {
            break;
        }
        if (got > 0) {
            drained.append(buffer, got);
        }
    }
    const Outcome outcome = kristall::testing::finishProgram(report);
    QVERIFY2(outcome.exitedWith(0), outcome.err.constData());
    QCOMPARE(outcome.err, QByteArray());
    QVERIFY(drained.startsWith(block));
    QVERIFY(drained.mid(filled).startsWith("speed,crystals,pause,fields,runs,"));
    QCOMPARE(readFile(mergedRuns), runs);
    QCOMPARE(readFile(mergedSteps), steps);
}

QTEST_GUILESS_MAIN(KristallReportOutputsTest)
#include "tst_kristall_report_outputs.moc"
