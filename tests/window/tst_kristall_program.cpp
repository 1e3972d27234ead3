// The program itself, started as a user starts it and driven through the X server with mouse
// clicks and a close request.

#include "Unit1.h"
#include "clamping_spin_box.h"
#include "spin_box_arrow.h"
#include "x11_session.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

constexpr int START_TIMEOUT_MS = 20'000;

QImage grabPicture(X11Session::Window window) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(window, 8, 8, 500, 500)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Where a number field's up arrow lies in the window: asked of a window of our own, built from
// the same form with the same style and font as the program's.
QPoint upArrowOfSpeedField() {
    auto simulation = std::make_unique<kristall::SimulationState>();
    TKristallForm form(*simulation);
    QSpinBox* field = form.SpeedSpinEdit;
    const QRect arrow = spinBoxArrow(field, true);
    return field->mapTo(&form, arrow.center());
}

} // namespace

class KristallProgramTest : public QObject {
    Q_OBJECT

private slots:
    void closingTheWindowDuringARunEndsTheProcessWithZero();
};

void KristallProgramTest::closingTheWindowDuringARunEndsTheProcessWithZero() {
    X11Session x11;
    QVERIFY(x11.connected());
    QProcess program;
    program.start(QStringLiteral(KRISTALL_PATH), {});
    QVERIFY(program.waitForStarted());

    X11Session::Window window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = x11.findWindow(program.processId(), "KristallForm")) != 0,
                             START_TIMEOUT_MS);
    const QPoint origin = x11.screenPosition(window);
    QCOMPARE(origin, QPoint(813, 144));
    QTest::qWait(300); // let it paint

    // Speed 20 makes a run long enough to close the window in the middle of it.
    const QPoint upArrow = origin + upArrowOfSpeedField();
    for (int click = 0; click < 10; ++click) {
        x11.click(upArrow);
        QTest::qWait(30);
    }
    x11.click(origin + QPoint(520 + 75 / 2, 200 + 25 / 2)); // "Wachsen!"

    // The run shows: the frame appears, and the picture changes from one look to the next.
    QTRY_COMPARE_WITH_TIMEOUT(grabPicture(window).pixel(0, 0), qRgb(0, 0, 0), START_TIMEOUT_MS);
    const QImage earlier = grabPicture(window);
    QTRY_VERIFY_WITH_TIMEOUT(grabPicture(window) != earlier, START_TIMEOUT_MS);
    QVERIFY(program.state() == QProcess::Running);

    x11.requestClose(window);
    QVERIFY(program.waitForFinished(START_TIMEOUT_MS));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_MAIN(KristallProgramTest)
#include "tst_kristall_program.moc"
