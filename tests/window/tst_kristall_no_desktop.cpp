// The program started where there is no desktop session to show its window in: it must say so
// in one line and end with status 1, not abort.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

constexpr int EXIT_TIMEOUT_MS = 20'000;
// No X server listens here: the test server is on a low display number, and not on TCP.
constexpr const char* DISPLAY_NOBODY_SERVES = ":4711";

} // namespace

class KristallNoDesktopTest : public QObject {
    Q_OBJECT

private slots:
    void endsWithOneLineAndStatusOne_data();
    void endsWithOneLineAndStatusOne();
};

void KristallNoDesktopTest::endsWithOneLineAndStatusOne_data() {
    QTest::addColumn<QString>("display");        // DISPLAY, unset when empty
    QTest::addColumn<QString>("waylandDisplay"); // WAYLAND_DISPLAY, unset when empty

    QTest::newRow("no display named") << ""
                                      << "";
    QTest::newRow("an X display nobody serves") << DISPLAY_NOBODY_SERVES << "";
    QTest::newRow("a Wayland display nobody serves") << ""
                                                     << "kristall-no-such-wayland-0";
}

void KristallNoDesktopTest::endsWithOneLineAndStatusOne() {
    QFETCH(QString, display);
    QFETCH(QString, waylandDisplay);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    if (!display.isEmpty()) {
        environment.insert(QStringLiteral("DISPLAY"), display);
    }
    if (!waylandDisplay.isEmpty()) {
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KRISTALL_PATH), {});
    QVERIFY(program.waitForFinished(EXIT_TIMEOUT_MS));

    QCOMPARE(program.exitStatus(), QProcess::NormalExit); // no abort, so no core dump
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(program.readAllStandardError(),
             QByteArray("kristall: the window needs an X11 or Wayland desktop session; to play "
                        "runs without one, use kristall-run\n"));
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

QTEST_GUILESS_MAIN(KristallNoDesktopTest)
#include "tst_kristall_no_desktop.moc"
