// kristall-run's files, streams and signals as users meet them: full disks, devices, links,
// refused paths, file names in any bytes, a lost standard output, Ctrl+C, the progress line on a
// terminal, and sweeps on several threads.

#include "program_run.h"
#include "test_files.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

// How long a process may take to end after it should have; only a guard against hanging tests.
constexpr int HANG_GUARD_MS = 20'000;
// A run that fails must leave these exact bytes behind, so the comparison shows an old file that
// was emptied or partly overwritten, not just one that is gone.
const QByteArray OLD_CONTENTS = "old contents";
// The \x89 escape ends at the P, which is no hexadecimal digit, so the literal needs no split
// here, unlike the names with \xff before a b further down.
const QByteArray PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";
// Width and height in pixels of a field's picture when the command line names no size, as in these
// tests.
constexpr int FIELD_SIZE = 500;

using kristall::testing::runKristallRun;

QString program() { return kristall::testing::kristallRunPath(); }

using Outcome = kristall::testing::ProgramOutcome;
using kristall::testing::readFile;
using kristall::testing::TinyFileSystem;
using kristall::testing::withoutCommandLine;

// Runs script with sh, with $0 the path of kristall-run and $1 the folder.
Outcome runShell(const QString& script, const QString& folder) {
    return kristall::testing::runShell(script, {program(), folder});
}

// The names in folder as raw bytes, hidden ones included.
QSet<QByteArray> entriesOf(const QString& folder) {
    // The folder is encoded once and the names stay bytes, so a name that is not valid UTF-8 can
    // still be compared exactly. Putting them in a set makes the order of the listing irrelevant.
    const QList<QByteArray> names = kristall::testing::namesIn(QFile::encodeName(folder));
    return {names.begin(), names.end()};
}

// Uses lstat, so a symbolic link gives S_IFLNK and not the type of its target. A path that cannot
// be examined gives 0, which equals none of the types the tests expect.
mode_t typeOf(const QByteArray& path) {
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

// Bytes that cannot be decoded give a null image of size 0 by 0, so empty or unreadable input is
// false and needs no check of its own.
bool isWholeFieldPicture(const QByteArray& bytes) {
    const QImage image = QImage::fromData(bytes, "PNG");
    return bytes.startsWith(PNG_SIGNATURE) && image.size() == QSize(FIELD_SIZE, FIELD_SIZE);
}

// Data rows are built before a test has its temporary folder, so they write DIR in its place. Each
// argument is searched as a whole: "DIR/keep.png" becomes the folder's path followed by
// "/keep.png". The list is taken by value, so the caller's copy keeps its DIR.
QStringList withFolder(QStringList arguments, const QString& folder) {
    arguments.replaceInStrings(QStringLiteral("DIR"), folder);
    return arguments;
}

// One line naming path and why it could not be written.
QByteArray cannotWrite(const QByteArray& path, const char* reason) {
    // This is the form for a write that fails during the run, with exit code 1. Refusals made
    // before the run name the option ahead of "cannot write" and exit with 2. The newline is
    // included because the tests compare the entire error output.
    return "kristall-run: cannot write \"" + path + "\": " + reason + "\n";
}

} // namespace

// Qt Test finds the tests as private slots. A slot whose name ends in _data fills the table for
// the test of the same name, which then runs once per row with its own temporary folders, so no
// row sees another's files.
class KristallRunOutputsTest : public QObject {
    Q_OBJECT

private slots:
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void nodesAreWrittenInPlace_data();
    void nodesAreWrittenInPlace();
    void linkToAFileReplacesTheFileAndStaysALink();
    void refusalsComeBeforeAnything_data();
    void refusalsComeBeforeAnything();
    void lostStandardOutputIsReported_data();
    void lostStandardOutputIsReported();
    void fileNamesKeepTheirBytes_data();
    void fileNamesKeepTheirBytes();
    void messagesNameAPathOnOneLine_data();
    void messagesNameAPathOnOneLine();
    void interruptedSweepLeavesNoPartialTable();
    void progressLineOnlyOnATerminal();
    void jobsGiveIdenticalOutput_data();
    void jobsGiveIdenticalOutput();
};

void KristallRunOutputsTest::failedWriteKeepsTheOldFile_data() {
    QTest::addColumn<bool>("fullDisk");      // else a file size limit
    QTest::addColumn<QByteArray>("oldName"); // holds OLD_CONTENTS before the run
    QTest::addColumn<QStringList>("arguments");
    // The output the message must name. It differs from oldName in the rows where the old file is
    // only a bystander.
    QTest::addColumn<QByteArray>("failingName");
    QTest::addColumn<QByteArray>("reason");

    const QByteArray noSpace = "No space left on device";
    const QByteArray tooLarge = "File too large";
    QTest::newRow("picture on a full disk")
        << true << QByteArray("keep.png") << QStringList{"--png", "DIR/keep.png"}
        << QByteArray("keep.png") << noSpace;
    // Two tables are asked for but only steps.csv may be named in the message. Since keep.png must
    // be the sole entry afterwards, runs.csv must not stay behind either.
    QTest::newRow("tables on a full disk")
        << true << QByteArray("keep.png")
        << QStringList{"--runs", "3", "--runs-csv", "DIR/runs.csv", "--steps-csv", "DIR/steps.csv"}
        << QByteArray("steps.csv") << noSpace;
    QTest::newRow("table replacing a file on a full disk")
        << true << QByteArray("keep.csv")
        << QStringList{"--runs", "3", "--steps-csv", "DIR/keep.csv"} << QByteArray("keep.csv")
        << noSpace;
    // Ten runs instead of three, because compression shrinks the table and the row only works if
    // the result still outgrows the disk.
    QTest::newRow("compressed table on a full disk")
        << true << QByteArray("keep.png")
        << QStringList{"--runs", "10", "--steps-csv", "DIR/steps.csv.zst"}
        << QByteArray("steps.csv.zst") << noSpace;
    QTest::newRow("movie on a full disk")
        << true << QByteArray("keep.png") << QStringList{"--gif", "DIR/m.gif"}
        << QByteArray("m.gif") << noSpace;
    QTest::newRow("picture over the file size limit")
        << false << QByteArray("old.png") << QStringList{"--png", "DIR/old.png"}
        << QByteArray("old.png") << tooLarge;
    QTest::newRow("table over the file size limit")
        << false << QByteArray("old.csv")
        << QStringList{"--runs", "2", "--steps-csv", "DIR/old.csv"} << QByteArray("old.csv")
        << tooLarge;
    // Six runs where the plain table needs two: the compressed bytes, not the text, have to pass
    // the limit.
    QTest::newRow("compressed table over the file size limit")
        << false << QByteArray("old.csv.gz")
        << QStringList{"--runs", "6", "--steps-csv", "DIR/old.csv.gz"} << QByteArray("old.csv.gz")
        << tooLarge;
    QTest::newRow("movie over the file size limit")
        << false << QByteArray("old.gif") << QStringList{"--gif", "DIR/old.gif"}
        << QByteArray("old.gif") << tooLarge;
}

void KristallRunOutputsTest::failedWriteKeepsTheOldFile() {
    QFETCH(bool, fullDisk);
    QFETCH(QByteArray, oldName);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, failingName);
    QFETCH(QByteArray, reason);

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString folder = temporary.path();
    // Declared after the temporary folder and therefore destroyed before it, so the file system
    // object is gone by the time the folder is removed.
    std::optional<TinyFileSystem> tiny;
    if (fullDisk) {
        if (::geteuid() != 0) {
            QSKIP("mounting a file system needs root");
        }
        // This has to come before the old file is written, since a mount hides whatever the folder
        // held before.
        tiny.emplace(folder);
        if (!tiny->mounted()) {
            QSKIP("tmpfs cannot be mounted here");
        }
    }
    const QByteArray dir = QFile::encodeName(folder);
    {
        // The enclosing block closes the file, which flushes its buffer, before the program
        // starts. Without it the old contents might not be on disk yet.
        QFile old(QFile::decodeName(dir + "/" + oldName));
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(OLD_CONTENTS), OLD_CONTENTS.size());
    }

    arguments = withFolder(arguments, folder);
    // POSIX counts ulimit -f in units of 512 bytes, so 20 allows 10240 bytes per file. Passing the
    // limit normally kills a process with SIGXFSZ; an ignored signal stays ignored across exec, so
    // the write returns an error that the program can report. Because of exec, the status seen
    // here is the program's own and not the shell's.
    const Outcome outcome =
        fullDisk
            ? runKristallRun(arguments)
            : kristall::testing::runProgram(
                  QStringLiteral("/bin/sh"),
                  QStringList{QStringLiteral("-c"),
                              QStringLiteral("ulimit -f 20; trap \"\" XFSZ; exec \"$0\" \"$@\""),
                              program()} +
                      arguments);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.status, QProcess::NormalExit);
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.err, cannotWrite(dir + "/" + failingName, reason.constData()));
    // Holds also where the old file is the very output that failed: the new contents may take its
    // place only once they are written completely.
    QCOMPARE(readFile(dir + "/" + oldName), OLD_CONTENTS);
    // No half-written output and no temporary file may remain beside the old one.
    QCOMPARE(entriesOf(folder), QSet<QByteArray>{oldName});
}

void KristallRunOutputsTest::nodesAreWrittenInPlace_data() {
    QTest::addColumn<bool>("fifo"); // else the null character device

    QTest::newRow("null device") << false;
    QTest::newRow("fifo with a reader") << true;
}

void KristallRunOutputsTest::nodesAreWrittenInPlace() {
    QFETCH(bool, fifo);

    QTemporaryDir temporary;
    QTemporaryDir received;
    QVERIFY(temporary.isValid() && received.isValid());
    const QByteArray node = QFile::encodeName(temporary.filePath(QStringLiteral("node")));
    // The reader's copy goes to a second folder, so that the node's folder can be checked to hold
    // the node alone.
    const QString readerOutput = received.filePath(QStringLiteral("received.png"));
    QProcess reader;
    if (fifo) {
        QCOMPARE(::mkfifo(node.constData(), 0600), 0);
        // Opening a fifo normally blocks until the other end is opened too, so the reader must be
        // running before the program is, because runProgram waits for the program to end. With
        // exec, cat takes over the shell's process, and the kill below reaches cat itself.
        reader.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("exec cat \"$0\" > \"$1\""),
                      QFile::decodeName(node), readerOutput});
        QVERIFY(reader.waitForStarted());
    } else {
        if (::geteuid() != 0) {
            QSKIP("making a device node needs root");
        }
        // Device 1, 3 is the null device on Linux. The test writes to a node of its own in the
        // temporary folder, so a program that replaced the node would not damage the system's.
        QCOMPARE(::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    const mode_t type = fifo ? S_IFIFO : S_IFCHR;

    const Outcome outcome =
        kristall::testing::runProgram(program(),
                                      {QStringLiteral("--stop-after"), QStringLiteral("20"),
                                       QStringLiteral("--png"), QFile::decodeName(node)},
                                      fifo ? HANG_GUARD_MS : kristall::testing::PROGRAM_TIMEOUT_MS);
    // cat ends only when a writer has opened the fifo and closed it again. Had the program put a
    // new file in the fifo's place, cat would wait for ever, so it is stopped before the checks,
    // which can leave the function early.
    if (fifo && !reader.waitForFinished(HANG_GUARD_MS)) {
        reader.kill();
        reader.waitForFinished();
    }
    // Writing a temporary file and renaming it over the path would turn the node into a regular
    // file; this check and the next would show that or a leftover.
    QCOMPARE(typeOf(node), type);
    QCOMPARE(entriesOf(temporary.path()), QSet<QByteArray>{"node"});
    QVERIFY2(outcome.finished, "kristall-run ends");
    QCOMPARE(outcome.status, QProcess::NormalExit);
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.err, QByteArray());
    // What goes to the null device cannot be read back, so only the fifo row can check the
    // picture.
    if (fifo) {
        QVERIFY(isWholeFieldPicture(readFile(QFile::encodeName(readerOutput))));
    }
}

void KristallRunOutputsTest::linkToAFileReplacesTheFileAndStaysALink() {
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QByteArray dir = QFile::encodeName(temporary.path());
    {
        QFile target(QFile::decodeName(dir + "/target.png"));
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write(OLD_CONTENTS);
    }
    // The link's text is relative and is resolved from the link's own folder, whatever the working
    // directory of the program.
    QCOMPARE(::symlink("target.png", (dir + "/link.png").constData()), 0);

    const Outcome outcome = runKristallRun({"--stop-after", "20", "--png", dir + "/link.png"});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(typeOf(dir + "/link.png"), mode_t{S_IFLNK});
    // symLinkTarget returns an absolute path although the link holds just "target.png", hence the
    // folder in the expected value.
    QCOMPARE(QFile::symLinkTarget(QFile::decodeName(dir + "/link.png")),
             QFile::decodeName(dir + "/target.png"));
    // The link must be followed and its target replaced: still a regular file, now with the new
    // picture, and with no third entry in the folder.
    QCOMPARE(typeOf(dir + "/target.png"), mode_t{S_IFREG});
    QVERIFY(isWholeFieldPicture(readFile(dir + "/target.png")));
    QCOMPARE(entriesOf(temporary.path()), (QSet<QByteArray>{"link.png", "target.png"}));
}

// Each output option reaches the output set, whose refusals are tested in tests/output: one row
// per option and kind of place here.
void KristallRunOutputsTest::refusalsComeBeforeAnything_data() {
    QTest::addColumn<QString>("setup"); // a shell command run in the folder first
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");    // the whole line; DIR stands for the folder
    QTest::addColumn<bool>("obeysPermissions"); // root may write anyway: skipped as root

    // Far above Linux's limits of 255 bytes for one name and 4096 for a path, so the system
    // refuses it for its length.
    const QString longName = QString(5000, QLatin1Char('a'));
    const QByteArray longBytes = longName.toLatin1();
    const QByteArray tooLong = "File name too long";
    // An empty setup, for which the test starts no shell.
    const QString none;
    for (const char* option : {"--png", "--gif", "--runs-csv", "--crystals-csv"}) {
        QTest::addRow("%s with a 5000 character name", option)
            << none << QStringList{option, "DIR/" + longName}
            << QByteArray("kristall-run: ") + option + " cannot write \"DIR/" + longBytes +
                   "\": " + tooLong
            << false;
    }
    // The message names the link as it was typed, not the missing file it points to.
    QTest::newRow("picture through a dangling link")
        << QStringLiteral("ln -s missing/x.png dangling.png")
        << QStringList{"--png", "DIR/dangling.png"}
        << QByteArray("kristall-run: --png cannot write \"DIR/dangling.png\": it is a symbolic "
                      "link to a missing file")
        << false;
    // A sweep derives one name per field from the given path: for seed 0, p.png becomes
    // p-10-100-1-seed-0.png. The refusal names the first of these derived files and not the path
    // on the command line.
    QTest::newRow("sweep pictures in a missing folder")
        << none << QStringList{"--seed", "0..2", "--png", "DIR/missing/p.png"}
        << QByteArray("kristall-run: --png cannot write \"DIR/missing/p-10-100-1-seed-0.png\": "
                      "No such file or directory")
        << false;
    QTest::newRow("picture onto a folder")
        << QStringLiteral("mkdir folder") << QStringList{"--png", "DIR/folder"}
        << QByteArray("kristall-run: --png cannot write \"DIR/folder\": Is a directory") << false;
    // Mode 555 takes the write permission from everybody, but root is not bound by it, so the last
    // column marks the row to be skipped for root.
    QTest::newRow("picture in a write-protected folder")
        << QStringLiteral("mkdir locked && chmod 555 locked")
        << QStringList{"--png", "DIR/locked/p.png"}
        << QByteArray("kristall-run: --png cannot write \"DIR/locked/p.png\": Permission denied")
        << true;
    QTest::newRow("table in a write-protected folder")
        << QStringLiteral("mkdir locked && chmod 555 locked")
        << QStringList{"--runs-csv", "DIR/locked/r.csv"}
        << QByteArray("kristall-run: --runs-csv cannot write \"DIR/locked/r.csv\": Permission "
                      "denied")
        << true;
    // The unwritable table is third of four outputs. The others could be written, yet none of them
    // may be created, which shows that all the places are checked before the first is touched.
    QTest::newRow("last table unwritable after writable outputs")
        << none << QStringList{"--png",       "DIR/p.png",         "--runs-csv",     "DIR/r.csv",
                               "--steps-csv", "DIR/missing/s.csv", "--crystals-csv", "DIR/c.csv"}
        << QByteArray("kristall-run: --steps-csv cannot write \"DIR/missing/s.csv\": No such "
                      "file or directory")
        << false;
}

void KristallRunOutputsTest::refusalsComeBeforeAnything() {
    QFETCH(QString, setup);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    QFETCH(bool, obeysPermissions);
    if (obeysPermissions && ::geteuid() == 0) {
        QSKIP("root writes into a write-protected folder");
    }

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString folder = temporary.path();
    if (!setup.isEmpty()) {
        QProcess shell;
        shell.setWorkingDirectory(folder);
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), setup});
        QVERIFY(shell.waitForFinished() && shell.exitCode() == 0);
    }
    // Taken after the setup command, so its links and folders count as already there and only the
    // program's own changes would show.
    const QSet<QByteArray> before = entriesOf(folder);

    const Outcome outcome = runKristallRun(withFolder(arguments, folder));
    QCOMPARE(outcome.status, QProcess::NormalExit);
    // Exit code 2 stands for a refusal before the run, while 1 is for a write that failed during
    // it. The empty standard output shows that no field was reported.
    QCOMPARE(outcome.exitCode, 2);
    QCOMPARE(outcome.out, QByteArray());
    // The real folder takes the place of DIR in the expected line. The comparison covers the whole
    // error output, so a second message would fail it.
    QCOMPARE(outcome.err, message.replace("DIR", QFile::encodeName(folder)) + "\n");
    QCOMPARE(entriesOf(folder), before);
    // Gives the owner write permission back, before the temporary folder is removed with the
    // locked folder inside.
    QProcess::execute(QStringLiteral("chmod"),
                      {QStringLiteral("-R"), QStringLiteral("u+w"), folder});
}

void KristallRunOutputsTest::lostStandardOutputIsReported_data() {
    QTest::addColumn<QString>("script"); // $0 kristall-run, $1 the folder; writes $1/status
    QTest::addColumn<bool>("needsFullDevice");
    QTest::addColumn<QByteArray>("reason");

    // The shell starts the program with descriptor 1 closed. The status is written by a separate
    // echo, whose own output is not affected, because the shell's exit code would be that of echo.
    QTest::newRow("closed") << QStringLiteral("\"$0\" >&-; echo $? > \"$1/status\"") << false
                            << QByteArray("Bad file descriptor");
    QTest::newRow("full device") << QStringLiteral("\"$0\" > \"$1/full\"; echo $? > \"$1/status\"")
                                 << true << QByteArray("No space left on device");
    // More than a pipe holds, so that some write comes after the reader has gone.
    QTest::newRow("reader gone") << QStringLiteral(
                                        "trap '' PIPE; { \"$0\" --runs 20 --steps-csv -; echo $? > "
                                        "\"$1/status\"; } | head -c 1 > /dev/null")
                                 << false << QByteArray("Broken pipe");
}

void KristallRunOutputsTest::lostStandardOutputIsReported() {
    QFETCH(QString, script);
    QFETCH(bool, needsFullDevice);
    QFETCH(QByteArray, reason);

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QByteArray dir = QFile::encodeName(temporary.path());
    if (needsFullDevice) {
        if (::geteuid() != 0) {
            QSKIP("making a device node needs root");
        }
        QCOMPARE(::mknod((dir + "/full").constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
    }

    const Outcome outcome = runShell(script, temporary.path());
    QVERIFY(outcome.finished);
    // echo ends the number with a newline, which trimmed removes.
    QCOMPARE(readFile(dir + "/status").trimmed(), QByteArray("1"));
    QCOMPARE(outcome.err, "kristall-run: cannot write standard output: " + reason + "\n");
}

void KristallRunOutputsTest::fileNamesKeepTheirBytes_data() {
    QTest::addColumn<QString>("script"); // $0 kristall-run, $1 the folder
    QTest::addColumn<QList<QByteArray>>("names");

    // The shell's printf makes the byte 0xFF from octal 377, so the name never passes through a
    // QString, which could not carry it. The expected literal is split because a b right after
    // \xff would be read as another hexadecimal digit.
    QTest::newRow("picture") << QStringLiteral(
                                    "\"$0\" --stop-after 2 --png \"$1/$(printf 'a\\377b.png')\"")
                             << QList<QByteArray>{"a\xff"
                                                  "b.png"};
    // Octal 351 is 0xE9, the Latin-1 letter é, which on its own is not valid UTF-8. The s and the
    // dot after it are no hexadecimal digits, so this literal needs no split.
    QTest::newRow("table in Latin-1")
        << QStringLiteral("\"$0\" --stop-after 2 --runs-csv \"$1/$(printf 'r\\351sum\\351.csv')\"")
        << QList<QByteArray>{"r\xe9sum\xe9.csv"};
    // The odd byte must survive the building of names too: both ends of 0..1 are played, and each
    // picture's name gets its field's suffix between the byte and ".png".
    QTest::newRow("sweep pictures")
        << QStringLiteral("\"$0\" --stop-after 2 --seed 0..1 --png \"$1/$(printf 'p\\377.png')\"")
        << QList<QByteArray>{"p\xff-10-100-1-seed-0.png", "p\xff-10-100-1-seed-1.png"};
}

void KristallRunOutputsTest::fileNamesKeepTheirBytes() {
    QFETCH(QString, script);
    QFETCH(QList<QByteArray>, names);

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QByteArray dir = QFile::encodeName(temporary.path());
    // Qt cannot name these files to remove them with their folder.
    const auto removeFiles = qScopeGuard([&] {
        // The guard is declared after the temporary folder, so it runs first, also when a check
        // leaves the function early. It works on raw names with unlink.
        for (const QByteArray& name : entriesOf(temporary.path())) {
            ::unlink((dir + "/" + name).constData());
        }
    });
    const Outcome outcome = runShell(script, temporary.path());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.err, QByteArray());
    // Comparing the full set also rules out a second file under a converted name, for instance
    // with a replacement character.
    QCOMPARE(entriesOf(temporary.path()), QSet<QByteArray>(names.begin(), names.end()));
    for (const QByteArray& name : names) {
        const QByteArray bytes = readFile(dir + "/" + name);
        // A table is recognised by the start of its header line; every other name must hold a
        // complete picture.
        QVERIFY2(name.endsWith(".csv") ? bytes.startsWith("speed,") : isWholeFieldPicture(bytes),
                 name.constData());
    }
}

void KristallRunOutputsTest::messagesNameAPathOnOneLine_data() {
    QTest::addColumn<QString>("name"); // a missing folder's name, as printf reads it
    QTest::addColumn<QByteArray>("shown");

    // The two columns look the same but differ: printf turns the first into a real newline, while
    // the message must show a backslash and an n.
    QTest::newRow("newline") << QStringLiteral("new\\nline") << QByteArray("new\\nline");
    QTest::newRow("tab") << QStringLiteral("a\\tb") << QByteArray("a\\tb");
    QTest::newRow("carriage return") << QStringLiteral("a\\rb") << QByteArray("a\\rb");
    // Octal 033 is the escape character. It must appear as the four characters \x1B, so the
    // terminal shows the sequence instead of obeying it.
    QTest::newRow("escape") << QStringLiteral("a\\033[2Jb") << QByteArray("a\\x1B[2Jb");
    // Only control characters are written out as escapes in these rows; a byte above them goes
    // into the message unchanged.
    QTest::newRow("byte that is not UTF-8") << QStringLiteral("a\\377b")
                                            << QByteArray("a\xff"
                                                          "b");
}

void KristallRunOutputsTest::messagesNameAPathOnOneLine() {
    QFETCH(QString, name);
    QFETCH(QByteArray, shown);

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    // The name becomes printf's format inside the command line. The folder is not created, so the
    // run is refused and the message has to show the name. Command substitution drops trailing
    // newlines, which is why the newline row has its newline in the middle.
    const Outcome outcome = runShell(
        QStringLiteral("\"$0\" --png \"$1/$(printf '%1')/x.png\"").arg(name), temporary.path());
    QCOMPARE(outcome.exitCode, 2);
    QCOMPARE(outcome.out, QByteArray());
    QCOMPARE(outcome.err, "kristall-run: --png cannot write \"" +
                              QFile::encodeName(temporary.path()) + "/" + shown +
                              "/x.png\": No such file or directory\n");
    QVERIFY(entriesOf(temporary.path()).isEmpty());
}

void KristallRunOutputsTest::interruptedSweepLeavesNoPartialTable() {
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString dir = temporary.path();
    QProcess process;
    process.start(program(), {"--seed", "0..400", "--runs-csv", dir + "/r.csv", "--steps-csv",
                              dir + "/s.csv", "--png", dir + "/p.png"});
    QVERIFY(process.waitForStarted());
    // A complete line on standard output shows that the sweep has begun to report fields. A signal
    // sent before that might arrive during start-up and prove nothing about a table in progress.
    while (!process.canReadLine()) {
        QVERIFY2(process.waitForReadyRead(kristall::testing::PROGRAM_TIMEOUT_MS),
                 "a first run line appears");
    }
    QCOMPARE(::kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
    QVERIFY(process.waitForFinished(kristall::testing::PROGRAM_TIMEOUT_MS));
    // Qt reports death by a signal as CrashExit, so the program has to end by SIGINT itself and
    // not return an exit code of its own.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);

    const QSet<QByteArray> entries = entriesOf(dir);
    QVERIFY(!entries.contains("r.csv"));
    QVERIFY(!entries.contains("s.csv"));
    // Seeds 0 to 400 make 401 pictures, so fewer entries than that mean the signal came before the
    // end.
    QVERIFY2(entries.size() < 401, "the sweep was cut short");
    // Besides finished pictures nothing may remain. A temporary file fails the check of the name
    // and a half-written picture the check of its contents.
    for (const QByteArray& name : entries) {
        QVERIFY2(name.startsWith("p-10-100-1-seed-") && name.endsWith(".png"), name.constData());
        QVERIFY2(isWholeFieldPicture(readFile(QFile::encodeName(dir) + "/" + name)),
                 name.constData());
    }
}

void KristallRunOutputsTest::progressLineOnlyOnATerminal() {
    // The steps table of 101 short runs, about 670 kB on the standard output: far more than the
    // pipe and the terminal between the runner and the test hold, so the runner cannot finish
    // while the test reads nothing.
    const QStringList sweep{"--jobs",       "1",   "--seed",      "0..100",
                            "--stop-after", "200", "--steps-csv", "-"};
    // Works out to 1 + 20301 = 20302 lines.
    constexpr qsizetype TABLE_LINES = 1 + 101 * 201; // the header, then steps 0 to 200 of a run
    QProcess onTerminal;
    // script runs the command on a pseudo-terminal and copies what it shows to its own output,
    // while /dev/null takes the recording. Option e passes on the command's exit code, which is
    // checked below. The command goes through a shell, hence the quotes around the program's path.
    onTerminal.start(QStringLiteral("script"),
                     {QStringLiteral("-qfec"), "'" + program() + "' " + sweep.join(' '),
                      QStringLiteral("/dev/null")});
    QVERIFY(onTerminal.waitForStarted());
    // The first row comes after the runner has set up its progress line. From then on the test
    // reads nothing until a second has passed, the delay before the line's first drawing: the
    // runner has work left to report after that second, however fast it is.
    QByteArray screen;
    // Two newlines mean the header and the first row. The data is gathered in screen because a
    // read may end anywhere in a line.
    while (screen.count('\n') < 2) {
        QVERIFY2(onTerminal.waitForReadyRead(kristall::testing::PROGRAM_TIMEOUT_MS),
                 "a first row appears");
        screen += onTerminal.readAllStandardOutput();
    }
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::seconds(1));
    // QProcess keeps collecting output while it waits, so the runner is no longer blocked by a
    // full pipe and the rest can be read in one go afterwards.
    QVERIFY(onTerminal.waitForFinished(kristall::testing::PROGRAM_TIMEOUT_MS));
    screen += onTerminal.readAllStandardOutput();
    QCOMPARE(onTerminal.exitCode(), 0);

    QVERIFY2(screen.contains("\r["), "a bar is drawn from the start of its line");
    QVERIFY(screen.contains(" fields "));
    // The erase is a carriage return followed by the terminal's code for clearing to the end of
    // the line. The last one has to come after the last text of a bar.
    QVERIFY2(screen.lastIndexOf(" fields ") < screen.lastIndexOf("\r\x1b[K"),
             "the last bar drawn is erased");
    // What the last line shows: whatever follows its last carriage return, erases removed.
    const QByteArray lastLine = screen.mid(screen.lastIndexOf('\n') + 1);
    // Without a carriage return lastIndexOf gives -1, so mid starts at 0 and the whole line is
    // examined.
    QVERIFY2(lastLine.mid(lastLine.lastIndexOf('\r') + 1).replace("\x1b[K", "").isEmpty(),
             "no bar is left standing at the end");
    // Bars are redrawn in place without a newline, so they must not change the number of lines.
    QCOMPARE(screen.count('\n'), TABLE_LINES);

    // A bar left standing when a row follows on the same terminal makes that row start after
    // the bar: what the terminal shows of each row, after its last carriage return and an
    // erase, must be the row alone.
    for (QByteArray line : screen.split('\n')) {
        // The terminal turns each newline into a carriage return and a newline. This return has to
        // go first, or the search for the last one below would find it and leave nothing of the
        // row.
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        // Passes over the header and the remainder after the last newline. It searches the entire
        // line, not just its start, so a row stuck behind a bar is still examined.
        if (!line.contains("10,100,1,")) {
            continue;
        }
        // For a bar followed by a return, an erase and "10,100,1,0", this leaves the erase and the
        // row, and the next step cuts the erase's three bytes.
        QByteArray shown = line.mid(line.lastIndexOf('\r') + 1);
        if (shown.startsWith("\x1b[K")) {
            shown = shown.mid(3);
        }
        QVERIFY2(shown.startsWith("10,100,1,") && !shown.contains(" fields "), line.constData());
    }

    // The same sweep without a terminal must give the same number of lines and an empty error
    // output, so no progress line at all.
    const Outcome offTerminal = runKristallRun(sweep);
    QCOMPARE(offTerminal.exitCode, 0);
    QCOMPARE(offTerminal.err, QByteArray());
    QCOMPARE(offTerminal.out.count('\n'), TABLE_LINES);
}

void KristallRunOutputsTest::jobsGiveIdenticalOutput_data() {
    QTest::addColumn<int>("jobs");
    // The row with one job compares two runs with equal settings, which shows that the output is
    // repeatable at all before thread counts matter.
    for (const int jobs : {1, 2, 3, 7}) {
        QTest::addRow("%d jobs", jobs) << jobs;
    }
}

void KristallRunOutputsTest::jobsGiveIdenticalOutput() {
    QFETCH(int, jobs);
    // Fields of different lengths: speed 1 ends soon, higher speeds run into the cut.
    const QStringList sweep{"--speed", "1..3", "--crystals",   "5..6",
                            "--seed",  "0..2", "--stop-after", "300"};
    const QStringList tables{"runs.csv", "steps.csv", "crystals.csv", "boundaries.csv"};
    // Both runs differ only in the number of jobs and in the folder, so a difference in the tables
    // comes from the threads.
    const auto play = [&](int jobCount, const QString& dir) {
        return runKristallRun(sweep + QStringList{"--jobs", QString::number(jobCount), "--runs-csv",
                                                  dir + "/runs.csv", "--steps-csv",
                                                  dir + "/steps.csv", "--crystals-csv",
                                                  dir + "/crystals.csv", "--boundaries-csv",
                                                  dir + "/boundaries.csv", "--png", dir + "/f.png",
                                                  "--labels", dir + "/l.png"});
    };

    QTemporaryDir oneJob;
    QTemporaryDir someJobs;
    QVERIFY(oneJob.isValid() && someJobs.isValid());
    const Outcome expected = play(1, oneJob.path());
    const Outcome outcome = play(jobs, someJobs.path());
    QCOMPARE(expected.exitCode, 0);
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.out.count('\n'), 18);
    // The first line belongs to the first field of the sweep, whichever thread finishes first;
    // comparing the whole output then fixes the order of the rest.
    QVERIFY(outcome.out.startsWith("1/5/1 seed 0 run 1: "));
    QCOMPARE(outcome.out, expected.out);
    for (const QString& table : tables) {
        const QByteArray bytes = readFile(QFile::encodeName(someJobs.filePath(table)));
        // A header and at least one row for each of the 18 fields make 19 lines or more. This also
        // keeps two empty files from passing as equal.
        QVERIFY2(bytes.count('\n') > 18, qPrintable(table));
        QVERIFY2(bytes == readFile(QFile::encodeName(oneJob.filePath(table))), qPrintable(table));
    }

    // Each field's picture is the one its single-field command draws; its label image is the
    // same whatever the number of jobs.
    QCOMPARE(entriesOf(someJobs.path()).size(), tables.size() + 2 * 18);
    QTemporaryDir single;
    QVERIFY(single.isValid());
    for (int speed = 1; speed <= 3; ++speed) {
        for (int crystals = 5; crystals <= 6; ++crystals) {
            for (int seed = 0; seed <= 2; ++seed) {
                // For speed 1, 5 crystals and seed 0 the tag is "1-5-1-seed-0", so the sweep's
                // picture is f-1-5-1-seed-0.png and its label image l-1-5-1-seed-0.png.
                const QString tag =
                    QStringLiteral("%1-%2-1-seed-%3").arg(speed).arg(crystals).arg(seed);
                const QString path = single.filePath(tag + ".png");
                const Outcome alone = runKristallRun(
                    {"--speed", QString::number(speed), "--crystals", QString::number(crystals),
                     "--seed", QString::number(seed), "--stop-after", "300", "--png", path});
                QCOMPARE(alone.exitCode, 0);
                const QByteArray picture =
                    readFile(QFile::encodeName(someJobs.filePath("f-" + tag + ".png")));
                QVERIFY2(isWholeFieldPicture(picture), qPrintable(tag));
                // The sweep and the single run have different command lines, so both files go
                // through withoutCommandLine before their bytes are compared.
                QVERIFY2(withoutCommandLine(picture) ==
                             withoutCommandLine(readFile(QFile::encodeName(path))),
                         qPrintable(tag));
                const QByteArray labels =
                    readFile(QFile::encodeName(someJobs.filePath("l-" + tag + ".png")));
                QVERIFY2(!labels.isEmpty(), qPrintable(tag));
                // The single runs write no label images, so these are compared with the run on one
                // job. The check above for empty data keeps two empty reads from counting as a
                // match.
                QVERIFY2(withoutCommandLine(labels) ==
                             withoutCommandLine(
                                 readFile(QFile::encodeName(oneJob.filePath("l-" + tag + ".png")))),
                         qPrintable(tag));
            }
        }
    }
}

// Supplies main with a QCoreApplication, so the tests need no display; QImage can decode pictures
// without one.
QTEST_GUILESS_MAIN(KristallRunOutputsTest)
#include "tst_kristall_run_outputs.moc"
