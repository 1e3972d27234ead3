// kristall-run ended in every way a user or the system ends it: a signal at any moment of a sweep,
// signals the caller ignores, a reader of the standard output that
// leaves, a file-size limit, threads that cannot start. Whatever the ending, no temporary file or
// folder is left and every old output is either kept whole or replaced whole, together with all
// others. Also the outputs that name one file twice, or the standard output, which are refused
// before anything is written, and the standard output named by a path.

#include "memory_limits.h"
#include "program_run.h"
#include "test_files.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Outcome = kristall::testing::ProgramOutcome;
using kristall::testing::PROGRAM_TIMEOUT_MS;
using kristall::testing::readFile;

// How long a process may take to end after it was told to; only a guard against hanging tests.
constexpr int HANG_GUARD_MS = 60'000;
// How long a test waits between two looks at a condition it polls.
constexpr std::chrono::milliseconds POLL_INTERVAL{1};
// Tries per signal kind: enough to meet every phase of a sweep several times.
constexpr int INTERRUPT_TRIES = 30;
// One try in this many waits for the last frame: the sweep's end, when the last outputs are
// finished and all are committed, is short but where outputs are replaced.
constexpr int AT_THE_END_ONE_IN = 3;
// After the frame it waits for, a try waits up to this long more before it stops the process, so
// that the moment also falls between two frames.
constexpr int MAX_EXTRA_DELAY_US = 3'000;
// Tries of a thread start that fails: the threads that did start race with the failure.
constexpr int THREAD_TRIES = 10;
// The exit status of a child whose setup before the program failed.
constexpr int SETUP_FAILED = 125;
// A pipe of one page: a writer that outruns its reader by more than this waits for it.
constexpr int ONE_PAGE_PIPE = 4096;
// The shell's status of a command ended by a signal is this plus the signal's number.
constexpr int SIGNALLED_STATUS = 128;

const QByteArray PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";
// The IEND chunk that closes every PNG: length 0, type, CRC.
const QByteArray PNG_END = QByteArray("\0\0\0\0IEND\xae\x42\x60\x82", 12);
const QByteArray GIF_SIGNATURE = "GIF89a";
const QByteArray TEMPORARY_PREFIX = ".kristall-";
const QByteArray FRAMES_FOLDER = "fr";
// A message line ending in this matches any non-empty reason after it.
const QByteArray ANY_REASON = "*";

QString program() { return QStringLiteral(KRISTALL_RUN_PATH); }

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// ---- Processes ---------------------------------------------------------------------------------

enum class StandardOutputPipe { Ordinary, OnePage };

// Runs in the child between fork and exec: every signal a program may meet has its default
// action and none is blocked, as in a fresh session (a test run under nohup ignores SIGHUP), and
// no core file is written (SIGQUIT's default). Only async-signal-safe calls.
void prepareChild(StandardOutputPipe pipe) {
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGXFSZ}) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (pipe == StandardOutputPipe::OnePage &&
        (::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, ONE_PAGE_PIPE) < 0 ||
         ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ) != ONE_PAGE_PIPE)) {
        ::_exit(SETUP_FAILED);
    }
}

void start(QProcess& process, const QString& folder, const QString& executable,
           const QStringList& arguments, StandardOutputPipe pipe = StandardOutputPipe::Ordinary) {
    process.setWorkingDirectory(folder);
    process.setChildProcessModifier([pipe] { prepareChild(pipe); });
    process.start(executable, arguments);
    process.closeWriteChannel();
}

// Waits for process to end and collects what it answered.
Outcome finish(QProcess& process, int timeoutMs = PROGRAM_TIMEOUT_MS) {
    return kristall::testing::finishProgram(process, timeoutMs);
}

// Runs kristall-run in folder with arguments.
Outcome runIn(const QString& folder, const QStringList& arguments) {
    QProcess process;
    start(process, folder, program(), arguments);
    return finish(process);
}

// Runs script with sh in folder; $0 is kristall-run, $1 the folder.
Outcome runScriptIn(const QString& folder, const QString& script,
                    const QStringList& more = QStringList()) {
    QProcess process;
    start(process, folder, QStringLiteral("/bin/sh"),
          QStringList{QStringLiteral("-c"), script, program(), folder} + more);
    return finish(process);
}

bool endedBy(const Outcome& outcome, int signal) {
    return outcome.finished && outcome.status == QProcess::CrashExit && outcome.exitCode == signal;
}

// Polls condition until it holds or timeoutMs have passed; returns whether it held.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = HANG_GUARD_MS) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    return true;
}

// ---- What /proc tells of a process -------------------------------------------------------------

// The fields of a stat file after the command name (which may hold spaces): the state first.
QList<QByteArray> statFields(const QByteArray& statPath) {
    const QByteArray stat = readFile(statPath);
    const qsizetype nameEnd = stat.lastIndexOf(')');
    return nameEnd < 0 ? QList<QByteArray>() : stat.mid(nameEnd + 2).trimmed().split(' ');
}

// Where a process's start time stands among statFields: field 22 of stat, the state being 3.
constexpr int START_TIME_FIELD = 19;

QByteArray procPath(pid_t pid) { return "/proc/" + QByteArray::number(pid); }

QList<QByteArray> threadsOf(pid_t pid) {
    QList<QByteArray> threads;
    const QByteArray folder = procPath(pid) + "/task";
    for (const QByteArray& name : kristall::testing::namesIn(folder)) {
        threads.append(folder + "/" + name);
    }
    return threads;
}

// A process has ended when it is gone or a zombie; started identifies it against a reused id.
bool hasEnded(pid_t pid, const QByteArray& started = QByteArray()) {
    const QList<QByteArray> fields = statFields(procPath(pid) + "/stat");
    if (fields.size() <= START_TIME_FIELD) {
        return true;
    }
    const QByteArray state = fields.front();
    return state == "Z" || state == "X" ||
           (!started.isEmpty() && fields[START_TIME_FIELD] != started);
}

QByteArray startTimeOf(pid_t pid) {
    const QList<QByteArray> fields = statFields(procPath(pid) + "/stat");
    return fields.size() > START_TIME_FIELD ? fields[START_TIME_FIELD] : QByteArray();
}

// Every thread of the process has stopped (SIGSTOP has taken effect everywhere).
bool isStopped(pid_t pid) {
    const QList<QByteArray> threads = threadsOf(pid);
    if (threads.isEmpty()) {
        return false;
    }
    for (const QByteArray& thread : threads) {
        const QList<QByteArray> fields = statFields(thread + "/stat");
        if (fields.isEmpty() || fields.front() != "T") {
            return false;
        }
    }
    return true;
}

// ---- Files -------------------------------------------------------------------------------------

// Every entry below a folder by its path relative to it, with what it is: a file and its bytes, a
// link and its target, or a folder.
using Tree = QMap<QByteArray, QByteArray>;

const QByteArray FILE_ENTRY = "file ";

QByteArray fileEntry(const QByteArray& bytes) { return FILE_ENTRY + bytes; }
bool isFileEntry(const QByteArray& entry) { return entry.startsWith(FILE_ENTRY); }
QByteArray bytesOf(const QByteArray& fileEntry) { return fileEntry.mid(FILE_ENTRY.size()); }

void addTree(const QByteArray& root, const QByteArray& relative, Tree& tree) {
    const QByteArray folder = relative.isEmpty() ? root : root + "/" + relative;
    for (const QByteArray& name : kristall::testing::namesIn(folder)) {
        const QByteArray path = relative.isEmpty() ? name : relative + "/" + name;
        const QByteArray full = root + "/" + path;
        struct stat status {};
        if (::lstat(full.constData(), &status) != 0) {
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            tree.insert(path, "folder");
            addTree(root, path, tree);
        } else if (S_ISLNK(status.st_mode)) {
            char target[PATH_MAX];
            const ssize_t length = ::readlink(full.constData(), target, sizeof target);
            tree.insert(path, "link to " + QByteArray(target, length < 0 ? 0 : length));
        } else {
            tree.insert(path, fileEntry(readFile(full)));
        }
    }
}

Tree treeOf(const QString& folder) {
    Tree tree;
    addTree(encoded(folder), QByteArray(), tree);
    return tree;
}

QByteArray nameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

// The temporary files and folders the program left in the tree.
QByteArrayList leftoversIn(const Tree& tree) {
    QByteArrayList leftovers;
    for (const QByteArray& path : tree.keys()) {
        if (nameOf(path).startsWith(TEMPORARY_PREFIX)) {
            leftovers.append(path);
        }
    }
    return leftovers;
}

bool isCompletePng(const QByteArray& bytes) {
    return bytes.startsWith(PNG_SIGNATURE) && bytes.endsWith(PNG_END);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QVERIFY2(kristall::testing::writeFile(QFile::encodeName(path), bytes), qPrintable(path));
}

void runSetup(const QString& folder, const QString& setup) {
    if (setup.isEmpty()) {
        return;
    }
    const Outcome outcome =
        kristall::testing::runShell(QStringLiteral("cd \"$0\" && ") + setup, QStringList{folder});
    QVERIFY2(outcome.exitedWith(0), qPrintable(setup + ": " + outcome.err));
}

QByteArray lineOf(const QByteArray& message) { return "kristall-run: " + message + "\n"; }

bool matchesLine(const QByteArray& seen, const QByteArray& expected) {
    if (!expected.endsWith(ANY_REASON + "\n")) {
        return seen == expected;
    }
    const QByteArray prefix = expected.left(expected.size() - ANY_REASON.size() - 1);
    return seen.startsWith(prefix) && seen.endsWith('\n') && seen.count('\n') == 1 &&
           seen.size() > prefix.size() + 1;
}

// ---- The interrupted sweep ---------------------------------------------------------------------

// A sweep with every kind of output on two jobs, short enough for tens of tries: four fields of
// 60 steps, a frame every 20 steps.
const QStringList INTERRUPTED_SWEEP{"--jobs",       "2",         "--seed",         "0..3",
                                    "--stop-after", "60",        "--every",        "20",
                                    "--frames",     "fr",        "--gif",          "m.gif",
                                    "--png",        "p.png",     "--runs-csv",     "runs.csv",
                                    "--steps-csv",  "steps.csv", "--crystals-csv", "crystals.csv"};
constexpr int SWEEP_FIELDS = 4;
constexpr int SWEEP_FRAMES = SWEEP_FIELDS * 4; // steps 0, 20, 40 and 60
// What it commits together, and the frames folder: 3 tables, a picture and a movie per field.
constexpr int SWEEP_OUTPUTS = 3 + 2 * SWEEP_FIELDS + 1;
// Files the sweep must leave alone whatever happens.
const QByteArray UNRELATED_FILE = "keep.txt";
const QByteArray UNRELATED_FRAMES_FILE = "fr/notes.txt";

// A frame is any visible file in the frames folder but the unrelated one; hidden names are the
// program's temporary files.
bool isFrame(const QByteArray& path) {
    return path.startsWith(FRAMES_FOLDER + "/") && !nameOf(path).startsWith('.') &&
           path != UNRELATED_FRAMES_FILE;
}

Tree framesOf(const Tree& tree) {
    Tree frames;
    for (auto entry = tree.begin(); entry != tree.end(); ++entry) {
        if (isFrame(entry.key())) {
            frames.insert(entry.key(), entry.value());
        }
    }
    return frames;
}

// How many frames the frames folder holds, by their names alone: cheap enough to poll.
int frameCountIn(const QString& folder) {
    int count = 0;
    for (const QByteArray& name :
         kristall::testing::namesIn(encoded(folder) + "/" + FRAMES_FOLDER)) {
        count += isFrame(FRAMES_FOLDER + "/" + name) ? 1 : 0;
    }
    return count;
}

Tree withoutFrames(Tree tree) {
    for (const QByteArray& path : framesOf(tree).keys()) {
        tree.remove(path);
    }
    return tree;
}

// What an uninterrupted sweep writes, and the folder as it is before each try: every output the
// sweep commits holds old bytes of its own.
struct SweepReference {
    QByteArray out;
    Tree frames;
    Tree oldFiles; // without frames
    Tree newFiles; // without frames
};

void prepareOldFolder(const QString& folder, const SweepReference& reference) {
    QVERIFY(QDir(folder).mkpath(QString::fromLatin1(FRAMES_FOLDER)));
    for (auto entry = reference.oldFiles.begin(); entry != reference.oldFiles.end(); ++entry) {
        if (isFileEntry(entry.value())) {
            writeFile(folder + "/" + QFile::decodeName(entry.key()), bytesOf(entry.value()));
        }
    }
}

} // namespace

class KristallRunEndingsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void interruptLeavesNoTraceAndNoHalfOutput_data();
    void interruptLeavesNoTraceAndNoHalfOutput();
    void ignoredSignalsStayIgnored();
    void readerLeaving_data();
    void readerLeaving();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void threadsThatCannotStart();
    void memoryRunningOut();
    void refusalsLeaveEverythingAsItWas_data();
    void refusalsLeaveEverythingAsItWas();
    void standardOutputByPathCarriesTheTable_data();
    void standardOutputByPathCarriesTheTable();
    void pipeThroughAnotherDescriptorIsWrittenInPlace_data();
    void pipeThroughAnotherDescriptorIsWrittenInPlace();

private:
    SweepReference sweep_;
    quint32 seed_ = 0;
};

void KristallRunEndingsTest::initTestCase() {
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    QVERIFY(QDir(temporary.path()).mkdir(QString::fromLatin1(FRAMES_FOLDER)));
    const Outcome outcome = runIn(temporary.path(), INTERRUPTED_SWEEP);
    QVERIFY2(outcome.exitedWith(0), outcome.err.constData());
    QCOMPARE(outcome.out.count('\n'), SWEEP_FIELDS);
    sweep_.out = outcome.out;
    const Tree written = treeOf(temporary.path());
    sweep_.frames = framesOf(written);
    QCOMPARE(sweep_.frames.size(), SWEEP_FRAMES);
    for (const QByteArray& frame : sweep_.frames) {
        QVERIFY(isCompletePng(bytesOf(frame)));
    }
    sweep_.newFiles = withoutFrames(written);
    QCOMPARE(sweep_.newFiles.size(), SWEEP_OUTPUTS);
    sweep_.oldFiles = sweep_.newFiles;
    for (auto entry = sweep_.oldFiles.begin(); entry != sweep_.oldFiles.end(); ++entry) {
        if (isFileEntry(entry.value())) {
            entry.value() = fileEntry("old " + entry.key());
        }
    }
    for (Tree* files : {&sweep_.oldFiles, &sweep_.newFiles}) {
        files->insert(UNRELATED_FILE, fileEntry("unrelated"));
        files->insert(UNRELATED_FRAMES_FILE, fileEntry("unrelated in the frames folder"));
    }

    // The moments are random; a failure names their seed, and the environment variable
    // KRISTALL_INTERRUPT_SEED=N replays them.
    bool given = false;
    const quint32 replayed = qEnvironmentVariable("KRISTALL_INTERRUPT_SEED").toUInt(&given);
    seed_ = given ? replayed : QRandomGenerator::global()->generate();
    qInfo("random moments from seed %u (KRISTALL_INTERRUPT_SEED=%u replays them)", seed_, seed_);
}

void KristallRunEndingsTest::interruptLeavesNoTraceAndNoHalfOutput_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT, Ctrl+C") << SIGINT;
    QTest::newRow("SIGTERM, kill") << SIGTERM;
    QTest::newRow("SIGHUP, a closed terminal") << SIGHUP;
    QTest::newRow("SIGQUIT, Ctrl+\\") << SIGQUIT;
}

// A try stops the process at a random moment: after a random number of frames (none: while it
// starts; all: while the last outputs are finished or committed, or after the end) and a random
// short delay more.
// Stopped, it is sent the signal and continued. Whatever the moment, it leaves no temporary file
// and its frames so far are complete. It ends by that signal, the outputs it commits together all
// old; or, stopped once its commit had begun (after its last frame), it completes the commit and
// exits with 0, every output new.
void KristallRunEndingsTest::interruptLeavesNoTraceAndNoHalfOutput() {
    QFETCH(int, signal);
    QRandomGenerator random(seed_ + static_cast<quint32>(signal));
    const auto allFrames = static_cast<int>(sweep_.frames.size());
    int stoppedMidSweep = 0;
    for (int attempt = 1; attempt <= INTERRUPT_TRIES; ++attempt) {
        QTemporaryDir temporary;
        QVERIFY(temporary.isValid());
        const QString folder = temporary.path();
        prepareOldFolder(folder, sweep_);
        QCOMPARE(treeOf(folder), sweep_.oldFiles);

        const bool atTheEnd = random.bounded(AT_THE_END_ONE_IN) == 0;
        const int framesToWaitFor = atTheEnd ? allFrames : random.bounded(allFrames);
        const int extraDelayUs = random.bounded(MAX_EXTRA_DELAY_US);
        const QByteArray context = "KRISTALL_INTERRUPT_SEED=" + QByteArray::number(seed_) +
                                   ", try " + QByteArray::number(attempt) + " after " +
                                   QByteArray::number(framesToWaitFor) + " frames and " +
                                   QByteArray::number(extraDelayUs) + " us";
        QProcess process;
        start(process, folder, program(), INTERRUPTED_SWEEP);
        QVERIFY2(process.waitForStarted(), context.constData());
        const auto pid = static_cast<pid_t>(process.processId());
        const QByteArray started = startTimeOf(pid);
        QVERIFY2(waitUntil([&] {
                     return hasEnded(pid, started) || frameCountIn(folder) >= framesToWaitFor;
                 }),
                 context.constData());
        std::this_thread::sleep_for(std::chrono::microseconds(extraDelayUs));
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QVERIFY2(waitUntil([&] { return hasEnded(pid, started) || isStopped(pid); }),
                 context.constData());

        if (hasEnded(pid, started)) {
            // The sweep was over before the moment came: it has committed everything.
            const Outcome outcome = finish(process);
            QVERIFY2(outcome.exitedWith(0), (context + ": " + outcome.err).constData());
            QCOMPARE(outcome.out, sweep_.out);
            const Tree after = treeOf(folder);
            QCOMPARE(withoutFrames(after), sweep_.newFiles);
            QCOMPARE(framesOf(after), sweep_.frames);
            continue;
        }
        const Tree framesAtStop = framesOf(treeOf(folder));
        const bool midSweep = framesAtStop.size() < allFrames;
        stoppedMidSweep += midSweep ? 1 : 0;
        QCOMPARE(::kill(pid, signal), 0);
        QCOMPARE(::kill(pid, SIGCONT), 0);
        const Outcome outcome = finish(process, HANG_GUARD_MS);

        const bool completed = !midSweep && outcome.exitedWith(0);
        QVERIFY2(endedBy(outcome, signal) || completed,
                 (context + ": ended with status " + QByteArray::number(outcome.exitCode) +
                  (outcome.status == QProcess::CrashExit ? " (signal)" : "") + ", " + outcome.err)
                     .constData());
        QVERIFY2(outcome.err.isEmpty(), (context + ": " + outcome.err).constData());
        QVERIFY2(completed ? outcome.out == sweep_.out : sweep_.out.startsWith(outcome.out),
                 (context + ": lines " + outcome.out).constData());
        const Tree after = treeOf(folder);
        QVERIFY2(leftoversIn(after).isEmpty(),
                 (context + ": left " + leftoversIn(after).join(' ')).constData());
        const Tree frames = framesOf(after);
        for (auto frame = frames.begin(); frame != frames.end(); ++frame) {
            QVERIFY2(isCompletePng(bytesOf(frame.value())),
                     (context + ": " + frame.key()).constData());
            QVERIFY2(sweep_.frames.value(frame.key()) == frame.value(),
                     (context + ": " + frame.key() + " is not the sweep's frame").constData());
        }
        for (const QByteArray& frame : framesAtStop.keys()) {
            QVERIFY2(frames.contains(frame), (context + ": " + frame + " was removed").constData());
        }
        const Tree outputs = withoutFrames(after);
        if (completed) {
            QVERIFY2(outputs == sweep_.newFiles,
                     (context + ": the commit completed, but not every output is new").constData());
        } else {
            QVERIFY2(outputs == sweep_.oldFiles,
                     (context + ": ended by the signal, but an old output was replaced or a file "
                                "added")
                         .constData());
        }
    }
    qInfo("%d of %d tries stopped the sweep before its last frame", stoppedMidSweep,
          INTERRUPT_TRIES);
}

// A caller that ignores SIGHUP and SIGINT (nohup, a background job) keeps them ignored: sent while
// the sweep runs, they change nothing.
void KristallRunEndingsTest::ignoredSignalsStayIgnored() {
    // 300 short fields: far more run lines than a one-page pipe and the reader's first look hold.
    const QStringList arguments{"--jobs", "2",          "--seed",   "0..299",      "--stop-after",
                                "1",      "--runs-csv", "runs.csv", "--steps-csv", "steps.csv"};
    QTemporaryDir referenceFolder;
    QTemporaryDir temporary;
    QVERIFY(referenceFolder.isValid() && temporary.isValid());
    const Outcome reference = runIn(referenceFolder.path(), arguments);
    QVERIFY(reference.exitedWith(0));

    QProcess process;
    start(process, temporary.path(), QStringLiteral("/bin/sh"),
          QStringList{QStringLiteral("-c"), QStringLiteral("trap '' HUP INT; exec \"$0\" \"$@\""),
                      program()} +
              arguments,
          StandardOutputPipe::OnePage);
    QVERIFY(process.waitForStarted());
    while (!process.canReadLine()) {
        QVERIFY2(process.waitForReadyRead(PROGRAM_TIMEOUT_MS), "a first run line appears");
    }
    // Its standard output is not read until the signals are sent: it cannot have written
    // everything, so it still runs.
    QVERIFY(process.bytesAvailable() + ONE_PAGE_PIPE < reference.out.size());
    const auto pid = static_cast<pid_t>(process.processId());
    QVERIFY(!hasEnded(pid));
    QCOMPARE(::kill(pid, SIGHUP), 0);
    QCOMPARE(::kill(pid, SIGINT), 0);
    const Outcome outcome = finish(process);

    QVERIFY2(outcome.exitedWith(0), outcome.err.constData());
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.out, reference.out);
    QCOMPARE(treeOf(temporary.path()), treeOf(referenceFolder.path()));
}

void KristallRunEndingsTest::readerLeaving_data() {
    QTest::addColumn<bool>("callerIgnoresPipeSignal");
    QTest::addColumn<QString>("arguments"); // each far more text than a pipe holds
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("err");

    const QString table = QStringLiteral("--runs 20 --steps-csv - --runs-csv runs.csv --png p.png");
    const QString lines = QStringLiteral(
        "--jobs 2 --seed 0..1 --runs 1500 --stop-after 0 --runs-csv runs.csv --png p.png");
    const QByteArray bySignal = QByteArray::number(SIGNALLED_STATUS + SIGPIPE);
    const QByteArray reported = lineOf("cannot write standard output: Broken pipe");
    QTest::newRow("table, ends by SIGPIPE") << false << table << bySignal << QByteArray();
    QTest::newRow("table, SIGPIPE ignored") << true << table << QByteArray("1") << reported;
    QTest::newRow("run lines of two jobs, ends by SIGPIPE")
        << false << lines << bySignal << QByteArray();
    QTest::newRow("run lines of two jobs, SIGPIPE ignored")
        << true << lines << QByteArray("1") << reported;
}

// The reader of the standard output leaves after one byte. When the caller did not ignore
// SIGPIPE, kristall-run ends by it silently, as a pipeline expects; else it says so once. Either
// way the old files stay and no temporary file is left.
void KristallRunEndingsTest::readerLeaving() {
    QFETCH(bool, callerIgnoresPipeSignal);
    QFETCH(QString, arguments);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, err);

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString folder = temporary.path();
    for (const char* name : {"runs.csv", "p.png", "p-10-100-1-seed-0.png"}) {
        writeFile(folder + "/" + name, QByteArray("old ") + name);
    }
    const Tree before = treeOf(folder);
    const QString script =
        (callerIgnoresPipeSignal ? QStringLiteral("trap '' PIPE; ") : QString()) +
        QStringLiteral("{ \"$0\" %1; echo $? > status; } | head -c 1 > /dev/null").arg(arguments);
    const Outcome outcome = runScriptIn(folder, script);

    QVERIFY(outcome.finished);
    QCOMPARE(outcome.err, err);
    Tree after = treeOf(folder);
    QCOMPARE(after.take("status"), fileEntry(status + "\n"));
    QCOMPARE(leftoversIn(after), QByteArrayList());
    QCOMPARE(after, before);
}

void KristallRunEndingsTest::fileSizeLimit_data() {
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QByteArray>("failing");

    QTest::newRow("table") << QStringLiteral("--runs 2 --steps-csv old.csv")
                           << QByteArray("old.csv");
    QTest::newRow("picture") << QStringLiteral("--png old.png") << QByteArray("old.png");
    QTest::newRow("movie") << QStringLiteral("--gif old.gif --every 50") << QByteArray("old.gif");
    // The first frame is small, the next is not; the table waits for the end.
    QTest::newRow("frame of a sweep")
        << QStringLiteral("--jobs 1 --seed 0..1 --frames fr --every 100 --runs-csv old.csv")
        << QByteArray("fr/10-100-1-seed-0-run-1-step-000100.png");
}

// A write beyond `ulimit -f` fails with EFBIG, which kristall-run reports in one line: it ignores
// SIGXFSZ itself, so the caller need not. The old file stays, no temporary file is left, and
// frames written before are complete.
void KristallRunEndingsTest::fileSizeLimit() {
    QFETCH(QString, arguments);
    QFETCH(QByteArray, failing);

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString folder = temporary.path();
    QVERIFY(QDir(folder).mkdir(QString::fromLatin1(FRAMES_FOLDER)));
    for (const char* name : {"old.csv", "old.png", "old.gif"}) {
        writeFile(folder + "/" + name, QByteArray("old ") + name);
    }
    const Tree before = treeOf(folder);
    // 20 blocks of 512 bytes: more than any table header, less than a picture.
    const Outcome outcome =
        runScriptIn(folder, QStringLiteral("ulimit -f 20 && exec \"$0\" %1").arg(arguments));

    QVERIFY(outcome.finished);
    QCOMPARE(outcome.status, QProcess::NormalExit);
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.err, lineOf("cannot write \"" + failing + "\": File too large"));
    const Tree after = treeOf(folder);
    QCOMPARE(leftoversIn(after), QByteArrayList());
    QCOMPARE(withoutFrames(after), before);
    const Tree frames = framesOf(after);
    for (auto frame = frames.begin(); frame != frames.end(); ++frame) {
        QVERIFY2(isCompletePng(bytesOf(frame.value())), frame.key().constData());
    }
}

// 256 threads cannot start when each thread's stack is 1 GiB and the address space 4 GiB: the
// interrupt thread and two workers fit, a third does not, and room enough is left for the
// workers that did start to allocate their fields. kristall-run says so in one line, winds the
// started workers down and leaves nothing.
void KristallRunEndingsTest::threadsThatCannotStart() {
    const QString limits =
        QStringLiteral(
            "ulimit -s 1048576 && ulimit -v 4194304 || exit %1; shift; exec \"$0\" \"$@\"")
            .arg(SETUP_FAILED);
    QTemporaryDir control;
    QVERIFY(control.isValid());
    const Outcome started =
        runScriptIn(control.path(), limits,
                    {QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--seed"),
                     QStringLiteral("0..1"), QStringLiteral("--stop-after"), QStringLiteral("5")});
    if (started.exitedWith(SETUP_FAILED)) {
        QSKIP("the stack and address space limits cannot be set here");
    }
    if (started.err.contains("Sanitizer")) {
        QSKIP("a sanitizer build reserves more address space than the limit leaves");
    }
    QVERIFY2(started.exitedWith(0), started.err.constData());

    const QStringList arguments{"--jobs",       "256",   "--seed",     "0..299",
                                "--stop-after", "5",     "--runs-csv", "runs.csv",
                                "--png",        "p.png", "--gif",      "m.gif"};
    for (int attempt = 1; attempt <= THREAD_TRIES; ++attempt) {
        QTemporaryDir temporary;
        QVERIFY(temporary.isValid());
        const QString folder = temporary.path();
        for (const char* name : {"runs.csv", "p-10-100-1-seed-0.png", "m-10-100-1-seed-0.gif"}) {
            writeFile(folder + "/" + name, QByteArray("old ") + name);
        }
        const Tree before = treeOf(folder);
        const Outcome outcome = runScriptIn(folder, limits, arguments);
        const QByteArray context = "try " + QByteArray::number(attempt) + ": ";
        QVERIFY2(outcome.exitedWith(1), (context + outcome.err).constData());
        QCOMPARE(outcome.err, lineOf("cannot start 256 threads: Resource temporarily unavailable"));
        const Tree after = treeOf(folder);
        QVERIFY2(leftoversIn(after).isEmpty(),
                 (context + "left " + leftoversIn(after).join(' ')).constData());
        QVERIFY2(after == before,
                 (context + "an old output was replaced or a file added").constData());
    }
}

// Memory that runs out is a failed write like a full disk: one line, status 1, every old file as
// it was and no temporary file left, also when a worker thread is the one that runs out. The
// address space is limited for the child alone, from too little to load the program up, step by
// step, until the command completes, so that the limit meets the work at many of its stages.
void KristallRunEndingsTest::memoryRunningOut() {
    const QStringList arguments{"--seed",         "1..2",      "--jobs",     "2",
                                "--stop-after",   "30",        "--runs-csv", "runs.csv.gz",
                                "--crystals-csv", "c.csv.zst", "--png",      "p.png"};
    const kristall::testing::MemoryLimitScan scan = kristall::testing::scanMemoryLimits(
        {4096, 512, 1 << 20},
        lineOf("out of memory: the work needs more than the process may have"),
        [&](const QString& limit) {
            QTemporaryDir temporary;
            kristall::testing::LimitedRun run;
            if (!temporary.isValid()) {
                run.changed = "no temporary folder could be made";
                return run;
            }
            const QString folder = temporary.path();
            for (const char* name : {"runs.csv.gz", "c.csv.zst", "p-10-100-1-seed-1.png"}) {
                writeFile(folder + "/" + name, QByteArray("old ") + name);
            }
            const Tree before = treeOf(folder);
            run.outcome = runScriptIn(folder, limit + "; shift; exec \"$0\" \"$@\"", arguments);
            const Tree after = treeOf(folder);
            if (!leftoversIn(after).isEmpty()) {
                run.changed = "left " + leftoversIn(after).join(' ');
            } else if (after != before) {
                run.changed = "an old output was replaced or a file added";
            }
            return run;
        },
        [&](const QString& limit) {
            QTemporaryDir temporary;
            return runScriptIn(temporary.path(), limit + "; shift; exec \"$0\" --help > /dev/null");
        });
    if (!scan.skipped.isEmpty()) {
        QSKIP(qPrintable(scan.skipped));
    }
    QVERIFY2(scan.failures.isEmpty(), scan.failures.join('\n').constData());
    QVERIFY(scan.completed);
    QVERIFY2(scan.ranOut, "no limit made the work itself run out of memory");
}

void KristallRunEndingsTest::refusalsLeaveEverythingAsItWas_data() {
    QTest::addColumn<QString>("setup");      // shell commands run in the folder first
    QTest::addColumn<QString>("script");     // $0 kristall-run, $1 the folder
    QTest::addColumn<QByteArray>("message"); // DIR stands for the folder

    const QString none;
    const QString oldTable = QStringLiteral("echo old > a.csv");
    const QByteArray separate = "; give each output its own file";
    const QByteArray isStandardOutput =
        " is the standard output, where the run lines or a table go" + separate;

    // Two outputs that name one file.
    QTest::newRow("an existing file, named twice")
        << oldTable << QStringLiteral("exec \"$0\" --runs-csv a.csv --steps-csv ./a.csv")
        << "--runs-csv \"a.csv\" and --steps-csv \"./a.csv\" are one file" + separate;
    QTest::newRow("a new file, named twice")
        << none << QStringLiteral("exec \"$0\" --runs-csv a.csv --steps-csv ./a.csv")
        << "--runs-csv \"a.csv\" and --steps-csv \"./a.csv\" are one file" + separate;
    QTest::newRow("a file and a symbolic link to it")
        << oldTable + QStringLiteral(" && ln -s a.csv l.csv")
        << QStringLiteral("exec \"$0\" --runs-csv a.csv --crystals-csv l.csv")
        << "--runs-csv \"a.csv\" and --crystals-csv \"l.csv\" are one file" + separate;
    QTest::newRow("a file and a hard link to it")
        << oldTable + QStringLiteral(" && ln a.csv h.csv")
        << QStringLiteral("exec \"$0\" --runs-csv a.csv --crystals-csv h.csv")
        << "--runs-csv \"a.csv\" and --crystals-csv \"h.csv\" are one file" + separate;
    QTest::newRow("a file by its absolute path")
        << oldTable << QStringLiteral("exec \"$0\" --runs-csv a.csv --steps-csv \"$1/a.csv\"")
        << "--runs-csv \"a.csv\" and --steps-csv \"DIR/a.csv\" are one file" + separate;
    QTest::newRow("a file through the folder above")
        << QStringLiteral("mkdir dir && echo old > dir/a.csv")
        << QStringLiteral("cd dir && exec \"$0\" --runs-csv a.csv --steps-csv ../dir/a.csv")
        << "--runs-csv \"a.csv\" and --steps-csv \"../dir/a.csv\" are one file" + separate;
    QTest::newRow("a picture and a movie under one name")
        << none << QStringLiteral("exec \"$0\" --png out.x --gif out.x")
        << "--png and --gif both write \"out.x\"" + separate;
    QTest::newRow("a field's picture is a table")
        << none
        << QStringLiteral("exec \"$0\" --png x.png --seed 1..2 --runs-csv x-10-100-1-seed-2.png")
        << "--png \"x-10-100-1-seed-2.png\" is also another output's file" + separate;
    QTest::newRow("a field's movie is a table")
        << oldTable + QStringLiteral(" && ln -s a.csv m-10-100-1-seed-2.gif")
        << QStringLiteral("exec \"$0\" --seed 1..2 --gif m.gif --crystals-csv a.csv")
        << "--gif \"m-10-100-1-seed-2.gif\" is also another output's file" + separate;
    QTest::newRow("a frame is a table")
        << QStringLiteral("mkdir fr")
        << QStringLiteral("exec \"$0\" --frames fr --runs-csv fr/run-1-step-000000.png")
        << "--frames writes \"fr/run-1-step-000000.png\", which is --runs-csv's file" + separate;
    QTest::newRow("a field's frame is a table")
        << QStringLiteral("mkdir fr")
        << QStringLiteral("exec \"$0\" --frames fr --seed 1..2 --steps-csv "
                          "fr/10-100-1-seed-2-run-1-step-000000.png")
        << "--frames writes \"fr/10-100-1-seed-2-run-1-step-000000.png\", which is "
           "--steps-csv's file" +
               separate;
    QTest::newRow("a frame is the last picture")
        << QStringLiteral("mkdir fr")
        << QStringLiteral("exec \"$0\" --frames fr --png fr/run-1-step-000377.png")
        << "--frames writes \"fr/run-1-step-000377.png\", which is --png's file" + separate;
    QTest::newRow("an old frame links to a table")
        << QStringLiteral("mkdir fr && echo old > a.csv && ln -s ../a.csv fr/run-1-step-000005.png")
        << QStringLiteral("exec \"$0\" --frames fr --runs-csv a.csv")
        << "--frames writes \"fr/run-1-step-000005.png\", which is another output's file" +
               separate;

    // The standard output carries the run lines: no picture or movie goes there. Never in a
    // sweep: its per-field names would be new files beside /dev/stdout.
    QTest::newRow("picture to /dev/stdout, a pipe")
        << none << QStringLiteral("exec \"$0\" --png /dev/stdout")
        << "--png \"/dev/stdout\"" + isStandardOutput;
    QTest::newRow("picture to /dev/stdout, a file")
        << QStringLiteral(": > out.txt")
        << QStringLiteral("exec \"$0\" --png /dev/stdout > out.txt")
        << "--png \"/dev/stdout\"" + isStandardOutput;
    QTest::newRow("movie to /dev/fd/1") << none << QStringLiteral("exec \"$0\" --gif /dev/fd/1")
                                        << "--gif \"/dev/fd/1\"" + isStandardOutput;
    QTest::newRow("picture to /proc/self/fd/1")
        << none << QStringLiteral("exec \"$0\" --png /proc/self/fd/1")
        << "--png \"/proc/self/fd/1\"" + isStandardOutput;
    QTest::newRow("movie through a link to /dev/stdout")
        << QStringLiteral("ln -s /dev/stdout out.gif")
        << QStringLiteral("exec \"$0\" --gif out.gif") << "--gif \"out.gif\"" + isStandardOutput;
    // A second name for the standard output's file is not the standard output: the table would
    // take the place of the run lines, or be added after the old contents.
    QTest::newRow("table to the file standard output writes")
        << QStringLiteral(": > out.txt")
        << QStringLiteral("exec \"$0\" --stop-after 3 --runs-csv out.txt > out.txt")
        << "--runs-csv \"out.txt\"" + isStandardOutput;
    QTest::newRow("table to the file standard output appends to")
        << oldTable << QStringLiteral("exec \"$0\" --stop-after 3 --runs-csv a.csv >> a.csv")
        << "--runs-csv \"a.csv\"" + isStandardOutput;
    QTest::newRow("table through a link of its own to the standard output's file")
        << oldTable + QStringLiteral(" && ln -s a.csv l.csv")
        << QStringLiteral("exec \"$0\" --stop-after 3 --steps-csv l.csv >> a.csv")
        << "--steps-csv \"l.csv\"" + isStandardOutput;

    QTest::newRow("two tables to the standard output, one by its path")
        << none << QStringLiteral("exec \"$0\" --runs-csv /dev/stdout --steps-csv -")
        << QByteArray("--runs-csv and --steps-csv both ask for the standard output (-); at most "
                      "one output may be -");

    // A folder is no name for a field's file: its name and the field's tag would make a hidden
    // file or a file beside the folder.
    QTest::newRow("a field's picture named by the folder above")
        << none << QStringLiteral("exec \"$0\" --seed 1..2 --stop-after 3 --png ..")
        << QByteArray("--png accepts the path of the PNG file to write, or - for standard output, "
                      "not the folder \"..\"");
    QTest::newRow("a field's picture named by this folder")
        << none << QStringLiteral("exec \"$0\" --seed 1..2 --stop-after 3 --png .")
        << QByteArray("--png accepts the path of the PNG file to write, or - for standard output, "
                      "not the folder \".\"");
    QTest::newRow("a field's picture named by a folder with its slash")
        << QStringLiteral("mkdir sub")
        << QStringLiteral("exec \"$0\" --part 1/1 --stop-after 3 --png sub/")
        << QByteArray("--png accepts the path of the PNG file to write, or - for standard output, "
                      "not the folder \"sub/\"");
    QTest::newRow("a field's movie named by an existing folder")
        << QStringLiteral("mkdir sub")
        << QStringLiteral("exec \"$0\" --seed 1..2 --stop-after 3 --gif sub")
        << QByteArray("--gif accepts the path of the GIF file to write, or - for standard output, "
                      "not the folder \"sub\"");

    // Places that take no file.
    QTest::newRow("frames into sysfs")
        << none << QStringLiteral("exec \"$0\" --frames /sys/kernel")
        << "--frames cannot write into \"/sys/kernel\": " + ANY_REASON;
    QTest::newRow("table onto a file of procfs")
        << none << QStringLiteral("exec \"$0\" --runs-csv /proc/version")
        << QByteArray("--runs-csv cannot write \"/proc/version\": its folder takes no new file: No "
                      "such file or directory");
    QTest::newRow("picture option without its value")
        << none << QStringLiteral("exec \"$0\" --png --stop-after 0")
        << QByteArray("--png accepts the path of the PNG file to write, or - for standard output, "
                      "and none was given; see --help");
}

// Refused with status 2 and one line, before anything is written: every file in the folder keeps
// its bytes and no file is added.
void KristallRunEndingsTest::refusalsLeaveEverythingAsItWas() {
    QFETCH(QString, setup);
    QFETCH(QString, script);
    QFETCH(QByteArray, message);

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString folder = temporary.path();
    runSetup(folder, setup);
    const Tree before = treeOf(folder);

    const Outcome outcome = runScriptIn(folder, script);
    QVERIFY2(outcome.exitedWith(2), outcome.err.constData());
    QCOMPARE(outcome.out, QByteArray());
    const QByteArray expected = lineOf(message.replace("DIR", encoded(folder)));
    QVERIFY2(matchesLine(outcome.err, expected), outcome.err.constData());
    QCOMPARE(treeOf(folder), before);
}

void KristallRunEndingsTest::standardOutputByPathCarriesTheTable_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("throughPipe"); // else standard output is a regular file

    QTest::newRow("runs to /dev/stdout, a file") << "--runs-csv"
                                                 << "/dev/stdout" << false;
    QTest::newRow("runs to /dev/stdout, a pipe") << "--runs-csv"
                                                 << "/dev/stdout" << true;
    QTest::newRow("steps to /dev/fd/1, a file") << "--steps-csv"
                                                << "/dev/fd/1" << false;
    QTest::newRow("steps to /dev/fd/1, a pipe") << "--steps-csv"
                                                << "/dev/fd/1" << true;
    QTest::newRow("crystals to /proc/self/fd/1, a file") << "--crystals-csv"
                                                         << "/proc/self/fd/1" << false;
    QTest::newRow("crystals to /proc/self/fd/1, a pipe") << "--crystals-csv"
                                                         << "/proc/self/fd/1" << true;
}

// A table named by a path to the standard output goes there as with -: the standard output holds
// the table alone, without run lines, and a regular file there is written in place, not replaced.
void KristallRunEndingsTest::standardOutputByPathCarriesTheTable() {
    QFETCH(QString, option);
    QFETCH(QString, path);
    QFETCH(bool, throughPipe);

    const QStringList sweep{"--seed", "1..2", "--stop-after", "50"};
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString folder = temporary.path();
    const Outcome reference = runIn(folder, sweep + QStringList{option, QStringLiteral("-")});
    QVERIFY(reference.exitedWith(0));
    QVERIFY(reference.out.startsWith("speed,"));

    writeFile(folder + "/out.txt", QByteArray());
    struct stat before {};
    QCOMPARE(::stat(encoded(folder + "/out.txt").constData(), &before), 0);
    const QString command = QStringLiteral("\"$0\" %1 %2 %3").arg(sweep.join(' '), option, path);
    const QString script = throughPipe ? QStringLiteral("{ %1; echo $? > status; } | cat > out.txt")
                                       : QStringLiteral("%1 > out.txt; echo $? > status");
    const Outcome outcome = runScriptIn(folder, script.arg(command));

    QVERIFY(outcome.exitedWith(0));
    QCOMPARE(outcome.err, QByteArray());
    Tree after = treeOf(folder);
    QCOMPARE(after.take("status"), fileEntry("0\n"));
    QCOMPARE(after.take("out.txt"), fileEntry(reference.out));
    QVERIFY2(after.isEmpty(), after.keys().join(' ').constData());
    struct stat now {};
    QCOMPARE(::stat(encoded(folder + "/out.txt").constData(), &now), 0);
    QCOMPARE(now.st_ino, before.st_ino);
}

void KristallRunEndingsTest::pipeThroughAnotherDescriptorIsWrittenInPlace_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("file"); // the same output written as a file, for comparison

    QTest::newRow("movie") << "--gif"
                           << "m.gif";
    QTest::newRow("picture") << "--png"
                             << "p.png";
    QTest::newRow("table") << "--runs-csv"
                           << "runs.csv";
}

// A pipe reached through /dev/fd/3 is not the standard output: the output is written into it in
// place, byte for byte what a file would hold, while the run lines go to the standard output.
void KristallRunEndingsTest::pipeThroughAnotherDescriptorIsWrittenInPlace() {
    QFETCH(QString, option);
    QFETCH(QString, file);

    QTemporaryDir referenceFolder;
    QTemporaryDir temporary;
    QVERIFY(referenceFolder.isValid() && temporary.isValid());
    // The same command line with /dev/fd/3 on a file, which is replaced as any file is: the
    // picture and the movie record their command line, so only the same words give the same
    // bytes.
    const Outcome reference =
        runScriptIn(referenceFolder.path(),
                    QStringLiteral("\"$0\" --stop-after 20 %1 /dev/fd/3 3> %2").arg(option, file));
    QVERIFY(reference.exitedWith(0));
    const QByteArray expected = readFile(encoded(referenceFolder.path() + "/" + file));
    QVERIFY(!expected.isEmpty());

    const Outcome outcome = runScriptIn(
        temporary.path(),
        QStringLiteral("{ \"$0\" --stop-after 20 %1 /dev/fd/3 3>&1 > lines; echo $? > status; } "
                       "| cat > got")
            .arg(option));
    QVERIFY(outcome.exitedWith(0));
    QCOMPARE(outcome.err, QByteArray());
    Tree after = treeOf(temporary.path());
    QCOMPARE(after.take("status"), fileEntry("0\n"));
    QCOMPARE(after.take("lines"), fileEntry(reference.out));
    const QByteArray got = after.take("got");
    QVERIFY2(got == fileEntry(expected), "the output through the pipe is the file's");
    QVERIFY2(after.isEmpty(), after.keys().join(' ').constData());
    if (option == QStringLiteral("--gif")) {
        QVERIFY(bytesOf(got).startsWith(GIF_SIGNATURE));
    }
}

QTEST_GUILESS_MAIN(KristallRunEndingsTest)
#include "tst_kristall_run_endings.moc"
