// kristall-report reading tables stored as gzip or zstd, made by the gzip and zstd tools and by
// the program's own compressor: from files, whatever their names, and through pipes and FIFOs,
// merged and summed up byte for byte as their plain tables are; damaged ones refused, naming
// the file and the reason.

#include "report_fixtures.h"

#include "compression/compressor.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace report_test;
using kristall::compression::Compression;
using kristall::compression::Compressor;

namespace {

// How a table is stored.
enum class Storage { Plain, GzipTool, ZstdTool, OwnGzip, OwnZstd };

// A sweep of 2 settings and 3 seeds with 2 runs each, cut after 150 steps, played whole and in
// two parts.
const QStringList SWEEP{"--speed", "9..10", "--seed", "0..2", "--stop-after", "150", "--runs", "2"};
const QStringList TABLE_NAMES{"runs.csv", "steps.csv", "crystals.csv"};
// Tables are compressed in stretches of this many lines after the header line's own, so that
// each file holds several members or frames.
constexpr int STRETCH_LINES = 500;

Outcome runWithInput(const QString& program, const QStringList& arguments,
                     const QByteArray& input) {
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    return kristall::testing::finishProgram(process);
}

// The header line, then the rows in stretches of STRETCH_LINES lines; an empty table is one
// empty stretch.
QList<QByteArray> stretchesOf(const QByteArray& table) {
    if (table.isEmpty()) {
        return {table};
    }
    QList<QByteArray> stretches;
    qsizetype start = 0;
    int lines = 0;
    for (qsizetype at = 0; at < table.size(); ++at) {
        if (table[at] == '\n' && (stretches.isEmpty() || ++lines == STRETCH_LINES)) {
            stretches.append(table.mid(start, at + 1 - start));
            start = at + 1;
            lines = 0;
        }
    }
    if (start < table.size()) {
        stretches.append(table.mid(start));
    }
    return stretches;
}

// The table as storage keeps it, each stretch one member or frame; empty when a tool failed.
QByteArray stored(Storage storage, const QByteArray& table) {
    if (storage == Storage::Plain) {
        return table;
    }
    const bool own = storage == Storage::OwnGzip || storage == Storage::OwnZstd;
    Compressor compressor(storage == Storage::OwnGzip ? Compression::Gzip : Compression::Zstd);
    QByteArray bytes;
    for (const QByteArray& stretch : stretchesOf(table)) {
        if (own) {
            std::string unit;
            compressor.append(unit, stretch.toStdString());
            bytes += QByteArray::fromStdString(unit);
            continue;
        }
        // The tools' defaults: gzip without a name or time, zstd at level 3 with a checksum,
        // and without the content size, which a pipe does not tell.
        const Outcome tool =
            storage == Storage::GzipTool
                ? runWithInput(QStringLiteral(KRISTALL_GZIP), {"-n", "-c"}, stretch)
                : runWithInput(QStringLiteral(KRISTALL_ZSTD), {"-q", "-c"}, stretch);
        if (!tool.exitedWith(0)) {
            return {};
        }
        bytes += tool.out;
    }
    return bytes;
}

QString extensionOf(Storage storage) {
    switch (storage) {
    case Storage::GzipTool:
    case Storage::OwnGzip:
        return QStringLiteral(".gz");
    case Storage::ZstdTool:
    case Storage::OwnZstd:
        return QStringLiteral(".zst");
    case Storage::Plain:
        break;
    }
    return {};
}

QByteArray withByteFlipped(QByteArray bytes, qsizetype fromEnd) {
    bytes[bytes.size() - fromEnd] = static_cast<char>(bytes[bytes.size() - fromEnd] ^ 0x5a);
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Storage)

class KristallReportCompressedTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void toolsReadWhatTheCompressorWrites_data();
    void toolsReadWhatTheCompressorWrites();
    void compressedPartsMergeAsPlainOnes_data();
    void compressedPartsMergeAsPlainOnes();
    void compressedTablesThroughPipes_data();
    void compressedTablesThroughPipes();
    void damagedTablesAreRefused_data();
    void damagedTablesAreRefused();
    void tablesCutAtAMembersEndAreRefused_data();
    void tablesCutAtAMembersEndAreRefused();
    void summaryIsStoredAsItsNameAsks_data();
    void summaryIsStoredAsItsNameAsks();

private:
    QByteArray plainTable(const QString& part, const QString& name) const {
        return readFile(QFile::encodeName(sweep_.filePath(part + '/' + name)));
    }

    QTemporaryDir sweep_;
    QByteArray summary_;       // --summary - of the whole plain runs table
    QByteArray tablesSummary_; // --summary - of every whole plain table
};

void KristallReportCompressedTest::initTestCase() {
    // A FIFO's reader that refuses a table leaves before the test has written all of it.
    std::signal(SIGPIPE, SIG_IGN);
    QVERIFY(sweep_.isValid());
    for (const QString part : {"whole", "1", "2"}) {
        QVERIFY(QDir().mkpath(sweep_.filePath(part)));
        QStringList arguments = SWEEP;
        if (part != "whole") {
            arguments << "--part" << part + "/2";
        }
        for (const QString& name : TABLE_NAMES) {
            arguments << "--" + QString(name).replace(".", "-")
                      << sweep_.filePath(part + '/' + name);
        }
        const Outcome played = runKristallRun(arguments);
        QCOMPARE(played.err, QByteArray());
        QCOMPARE(played.exitCode, 0);
    }
    // The boundaries table, too, for the tables cut at a member's end.
    const Outcome boundaries = runKristallRun(
        SWEEP + QStringList{"--boundaries-csv", sweep_.filePath("whole/boundaries.csv")});
    QCOMPARE(boundaries.exitCode, 0);
    // The steps table is stored in several members or frames.
    QVERIFY(stretchesOf(plainTable("whole", "steps.csv")).size() >= 3);
    const Outcome summary = runReport({"--summary", "-", sweep_.filePath("whole/runs.csv")});
    QCOMPARE(summary.exitCode, 0);
    summary_ = summary.out;
    QVERIFY(summary_.startsWith("speed,crystals,pause,fields,runs,finished,"));
    QStringList wholeTables{"--summary", "-"};
    for (const QString& name : TABLE_NAMES) {
        wholeTables << sweep_.filePath("whole/" + name);
    }
    const Outcome tablesSummary = runReport(wholeTables);
    QCOMPARE(tablesSummary.exitCode, 0);
    tablesSummary_ = tablesSummary.out;
}

void KristallReportCompressedTest::toolsReadWhatTheCompressorWrites_data() {
    QTest::addColumn<Storage>("storage");
    QTest::addColumn<QString>("tool");

    QTest::newRow("gzip members") << Storage::OwnGzip << QStringLiteral(KRISTALL_GZIP);
    QTest::newRow("zstd frames") << Storage::OwnZstd << QStringLiteral(KRISTALL_ZSTD);
}

void KristallReportCompressedTest::toolsReadWhatTheCompressorWrites() {
    QFETCH(Storage, storage);
    QFETCH(QString, tool);

    for (const QString& name : TABLE_NAMES) {
        const QByteArray plain = plainTable("whole", name);
        const QByteArray bytes = stored(storage, plain);
        QVERIFY(bytes.size() < plain.size());
        const Outcome decoded = runWithInput(tool, {"-d", "-c"}, bytes);
        QCOMPARE(decoded.err, QByteArray());
        QCOMPARE(decoded.exitCode, 0);
        QCOMPARE(decoded.out, plain);
    }
}

void KristallReportCompressedTest::compressedPartsMergeAsPlainOnes_data() {
    QTest::addColumn<Storage>("first");  // how part 1's tables are stored
    QTest::addColumn<Storage>("second"); // and part 2's
    QTest::addColumn<bool>("namedCsv");  // every file named .csv, whatever it holds

    QTest::newRow("gzip -n") << Storage::GzipTool << Storage::GzipTool << false;
    QTest::newRow("zstd") << Storage::ZstdTool << Storage::ZstdTool << false;
    QTest::newRow("own gzip members") << Storage::OwnGzip << Storage::OwnGzip << false;
    QTest::newRow("own zstd frames") << Storage::OwnZstd << Storage::OwnZstd << false;
    QTest::newRow("plain beside zstd") << Storage::Plain << Storage::OwnZstd << false;
    QTest::newRow("gzip beside zstd, known by content, not name")
        << Storage::OwnGzip << Storage::ZstdTool << true;
}

void KristallReportCompressedTest::compressedPartsMergeAsPlainOnes() {
    QFETCH(Storage, first);
    QFETCH(Storage, second);
    QFETCH(bool, namedCsv);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList tables;
    for (const auto& [part, storage] : {std::pair{"1", first}, std::pair{"2", second}}) {
        for (const QString& name : TABLE_NAMES) {
            const QString path = folder.filePath(QString(part) + '-' + name +
                                                 (namedCsv ? QString() : extensionOf(storage)));
            const QByteArray bytes = stored(storage, plainTable(part, name));
            QVERIFY(!bytes.isEmpty());
            QVERIFY(writeFile(QFile::encodeName(path), bytes));
            tables << path;
        }
    }
    const QString merged = folder.filePath("merged");
    const Outcome outcome = runReport(
        QStringList{"--merge", merged, "--summary", folder.filePath("summary.csv")} + tables);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    for (const QString& name : TABLE_NAMES) {
        QCOMPARE(readFile(QFile::encodeName(merged + '/' + name)), plainTable("whole", name));
    }
    QCOMPARE(readFile(QFile::encodeName(folder.filePath("summary.csv"))), tablesSummary_);
}

void KristallReportCompressedTest::compressedTablesThroughPipes_data() {
    QTest::addColumn<Storage>("storage");
    QTest::addColumn<bool>("fifo"); // a FIFO in a folder of the test's own, else standard input

    for (const Storage storage :
         {Storage::GzipTool, Storage::ZstdTool, Storage::OwnGzip, Storage::OwnZstd}) {
        const QByteArray name =
            extensionOf(storage).toUtf8() +
            (storage == Storage::GzipTool || storage == Storage::ZstdTool ? " from the tool"
                                                                          : " of our own");
        QTest::newRow(name + ", standard input") << storage << false;
        QTest::newRow(name + ", FIFO") << storage << true;
    }
}

void KristallReportCompressedTest::compressedTablesThroughPipes() {
    QFETCH(Storage, storage);
    QFETCH(bool, fifo);

    const QByteArray bytes = stored(storage, plainTable("whole", "runs.csv"));
    QVERIFY(!bytes.isEmpty());
    if (!fifo) {
        const Outcome outcome = runWithInput(QStringLiteral(KRISTALL_REPORT_PATH),
                                             {"--summary", "-", "/dev/stdin"}, bytes);
        QCOMPARE(outcome.err, QByteArray());
        QCOMPARE(outcome.exitCode, 0);
        QCOMPARE(outcome.out, summary_);
        return;
    }
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.filePath("runs.fifo"));
    QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    QProcess report;
    report.start(QStringLiteral(KRISTALL_REPORT_PATH), {"--summary", "-", QFile::decodeName(path)});
    QVERIFY(report.waitForStarted());
    const int writer = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(writer >= 0);
    // A few bytes at a time, so that the report reads the members in pieces.
    constexpr qsizetype PIECE = 13;
    for (qsizetype at = 0; at < bytes.size(); at += PIECE) {
        const auto size = static_cast<std::size_t>(std::min(PIECE, bytes.size() - at));
        QCOMPARE(::write(writer, bytes.constData() + at, size), static_cast<ssize_t>(size));
    }
    ::close(writer);
    const Outcome outcome = kristall::testing::finishProgram(report);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, summary_);
}

void KristallReportCompressedTest::damagedTablesAreRefused_data() {
    QTest::addColumn<QString>("name");       // the damaged table's name in the test folder
    QTest::addColumn<QByteArray>("bytes");   // what it holds
    QTest::addColumn<QByteArray>("message"); // the whole line after "kristall-report: "

    const QByteArray steps = plainTable("whole", "steps.csv");
    const QByteArray ownGzip = stored(Storage::OwnGzip, steps);
    const QByteArray ownZstd = stored(Storage::OwnZstd, steps);
    const QByteArray gzipTool = stored(Storage::GzipTool, steps);
    const QByteArray zstdTool = stored(Storage::ZstdTool, steps);
    const QByteArray gzipCut = "cannot read \"DIR/t.gz\": the gzip data ends inside a member: the "
                               "file is cut off";
    const QByteArray zstdCut = "cannot read \"DIR/t.zst\": the zstd data ends inside a frame: the "
                               "file is cut off";
    constexpr qsizetype GZIP_TRAILER = 8; // CRC-32, then the length
    constexpr qsizetype ZSTD_CHECKSUM = 4;

    QTest::newRow("gzip cut inside the header's member") << "t.gz" << ownGzip.left(15) << gzipCut;
    QTest::newRow("gzip cut inside its last member") << "t.gz" << ownGzip.chopped(3) << gzipCut;
    QTest::newRow("gzip -n output cut in half")
        << "t.gz" << gzipTool.left(gzipTool.size() / 2) << gzipCut;
    QTest::newRow("zstd cut inside the header's frame") << "t.zst" << ownZstd.left(12) << zstdCut;
    QTest::newRow("zstd cut inside its last frame") << "t.zst" << ownZstd.chopped(3) << zstdCut;
    QTest::newRow("zstd output cut in half")
        << "t.zst" << zstdTool.left(zstdTool.size() / 2) << zstdCut;
    QTest::newRow("gzip with a wrong CRC")
        << "t.gz" << withByteFlipped(ownGzip, GZIP_TRAILER)
        << QByteArray("cannot read \"DIR/t.gz\": the gzip data is corrupt: incorrect data check");
    QTest::newRow("zstd with a wrong checksum")
        << "t.zst" << withByteFlipped(ownZstd, ZSTD_CHECKSUM)
        << QByteArray("cannot read \"DIR/t.zst\": the zstd data is corrupt: Restored data "
                      "doesn't match checksum");
    QTest::newRow("garbage after the gzip magic, named .csv")
        << "t.csv" << QByteArray("\x1f\x8bspeed,crystals\n")
        << QByteArray("cannot read \"DIR/t.csv\": the gzip data is corrupt: unknown compression "
                      "method");
    QTest::newRow("text after zstd frames")
        << "t.zst" << ownZstd + "5,100,1,1,1,3,30,1,1\n"
        << QByteArray("cannot read \"DIR/t.zst\": the zstd data is corrupt: Unknown frame "
                      "descriptor");
    // The rows' own refusals count the lines of the content.
    QTest::newRow("a bad row inside gzip members")
        << "t.gz" << stored(Storage::OwnGzip, STEPS_HEADER + "5,100,1,1,1,0,1,1,1\n5,100,1,x\n")
        << QByteArray("\"DIR/t.gz\" line 3: 4 columns, where a steps table has 9");
    QTest::newRow("a table cut inside a row, inside whole zstd frames")
        << "t.zst" << stored(Storage::OwnZstd, STEPS_HEADER + "5,100,1,1,1,0,1,1,1\n5,100,1")
        << QByteArray("\"DIR/t.zst\" line 3: the file ends inside this line: the table is cut "
                      "off");
    QTest::newRow("a compressed empty file")
        << "t.zst" << stored(Storage::ZstdTool, {})
        << QByteArray("\"DIR/t.zst\" is empty; a table of kristall-run starts with its header "
                      "line");
}

void KristallReportCompressedTest::damagedTablesAreRefused() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, message);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString dir = QDir(folder.path()).canonicalPath();
    QVERIFY(QDir().mkpath(dir + "/merged"));
    QVERIFY(writeFile(QFile::encodeName(dir + '/' + name), bytes));
    const QMap<QByteArray, QByteArray> before = filesBelow(dir);
    message.replace("DIR", QFile::encodeName(dir));

    const Outcome outcome =
        runReport({"--merge", dir + "/merged", "--figure-data", dir + "/figure", dir + '/' + name});
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.exitCode, 2);
    QCOMPARE(outcome.out, QByteArray());
    QCOMPARE(outcome.err, "kristall-report: " + message + '\n');
    QCOMPARE(filesBelow(dir), before);

    // The same through a pipe names the pipe's path.
    const Outcome piped = runWithInput(QStringLiteral(KRISTALL_REPORT_PATH),
                                       {"--merge", dir + "/merged", "/dev/stdin"}, bytes);
    QCOMPARE(piped.exitCode, 2);
    QCOMPARE(piped.err,
             "kristall-report: " +
                 QByteArray(message).replace(QFile::encodeName(dir + '/' + name), "/dev/stdin") +
                 '\n');
    QCOMPARE(filesBelow(dir), before);
}

void KristallReportCompressedTest::tablesCutAtAMembersEndAreRefused_data() {
    QTest::addColumn<QString>("cut");     // the table that lacks its last members
    QTest::addColumn<QString>("teller");  // the complete table that says how many rows it lacks
    QTest::addColumn<Storage>("storage"); // how the cut table is stored

    for (const auto& [cut, teller] : {std::pair{"steps", "runs"}, std::pair{"crystals", "runs"},
                                      std::pair{"boundaries", "crystals"}}) {
        for (const auto& [storage, words] :
             {std::pair{Storage::Plain, "at a line's end"},
              std::pair{Storage::OwnGzip, "at a gzip member's end"},
              std::pair{Storage::OwnZstd, "at a zstd frame's end"}}) {
            QTest::addRow("%s cut %s", cut, words)
                << QString::fromLatin1(cut) << QString::fromLatin1(teller) << storage;
        }
    }
}

// A copy of a table that ends at one of its members' ends (kristall-run ends them at fields'
// ends), or a plain one cut at a line's end, is a valid shorter table: the tables beside it say
// what it lacks, and the report refuses it rather than sum up fewer runs.
void KristallReportCompressedTest::tablesCutAtAMembersEndAreRefused() {
    QFETCH(QString, cut);
    QFETCH(QString, teller);
    QFETCH(Storage, storage);

    const QList<QByteArray> stretches = stretchesOf(plainTable("whole", cut + ".csv"));
    QVERIFY(stretches.size() >= 2);
    const QByteArray shorter = stretches.mid(0, stretches.size() - 1).join();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString dir = QDir(folder.path()).canonicalPath();
    const QString cutPath = dir + "/cut" + extensionOf(storage);
    QVERIFY(writeFile(QFile::encodeName(cutPath), stored(storage, shorter)));
    const QMap<QByteArray, QByteArray> before = filesBelow(dir);

    const Outcome outcome = runReport(
        {"--merge", dir + "/merged", sweep_.filePath("whole/" + teller + ".csv"), cutPath});
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.exitCode, 2);
    QVERIFY2(outcome.err.startsWith("kristall-report: the " + cut.toUtf8() + " table holds "),
             outcome.err.constData());
    QVERIFY2(outcome.err.contains(", where the " + teller.toUtf8() + " table says it has "),
             outcome.err.constData());
    QVERIFY2(outcome.err.endsWith(": the " + cut.toUtf8() + " table is incomplete\n"),
             outcome.err.constData());
    QCOMPARE(filesBelow(dir), before);
}

void KristallReportCompressedTest::summaryIsStoredAsItsNameAsks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("decoder"); // empty: stored plain

    QTest::newRow("plain") << QStringLiteral("s.csv") << QString();
    QTest::newRow("gzip") << QStringLiteral("s.csv.gz") << QStringLiteral(KRISTALL_GZIP);
    QTest::newRow("zstd") << QStringLiteral("s.csv.zst") << QStringLiteral(KRISTALL_ZSTD);
    QTest::newRow("gzip in capitals")
        << QStringLiteral("S.CSV.GZ") << QStringLiteral(KRISTALL_GZIP);
}

// The summary is stored as its name asks, as kristall-run stores its tables.
void KristallReportCompressedTest::summaryIsStoredAsItsNameAsks() {
    QFETCH(QString, name);
    QFETCH(QString, decoder);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const Outcome outcome =
        runReport({"--summary", folder.filePath(name), sweep_.filePath("whole/runs.csv")});
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    const QByteArray bytes = readFile(QFile::encodeName(folder.filePath(name)));
    if (decoder.isEmpty()) {
        QCOMPARE(bytes, summary_);
        return;
    }
    QVERIFY(bytes != summary_);
    const Outcome decoded = runWithInput(decoder, {"-d", "-c"}, bytes);
    QCOMPARE(decoded.exitCode, 0);
    QCOMPARE(decoded.out, summary_);
}

QTEST_GUILESS_MAIN(KristallReportCompressedTest)
#include "tst_kristall_report_compressed.moc"
