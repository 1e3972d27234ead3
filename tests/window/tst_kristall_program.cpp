// The program itself, started as a user starts it and driven through the X server with mouse
// clicks, keys and a close request.

#include "Unit1.h"
#include "clamping_spin_box.h"
#include "simulation/headless_surroundings.h"
#include "simulation/simulation.h"
#include "spin_box_arrow.h"
#include "x11_session.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <memory>
#include <utility>

namespace {

constexpr int START_TIMEOUT_MS = 20'000;
// The speed field starts at 10 and ends at 20, its maximum; extra steps do no harm.
constexpr int SPEED_UP_KEYS = 12;
constexpr std::uint32_t KEYSYM_UP = 0xff52; // XK_Up
// A step late enough that no run with other settings still shows the same picture.
constexpr std::int32_t TELLING_STEP = 20;

QImage grabPicture(X11Session::Window window) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(window, 8, 8, 500, 500)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A point of the bare window, away from every control.
constexpr QPoint BARE_WINDOW(620, 540);

QRgb grabWindowPixel(X11Session::Window window, QPoint position) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(window, position.x(), position.y(), 1, 1)
        .toImage()
        .pixel(0, 0);
}

// Where the speed field's text lies in the window: asked of a window of our own, built from
// the same form with the same style and font as the program's.
QPoint speedFieldText() {
    auto simulation = std::make_unique<kristall::SimulationState>();
    TKristallForm form(*simulation);
    QSpinBox* field = form.SpeedSpinEdit;
    const QRect arrow = spinBoxArrow(field, true);
    return field->mapTo(&form, QPoint(arrow.left() / 2, field->height() / 2));
}

// What a fresh process's first run with the given settings shows after each step, replayed in
// this process.
struct ShownStep {
    std::int32_t step = -1; // -1: no step of the run shows the picture
    bool runGoesOn = false; // the field is not full yet at that step
};

ShownStep findShownStep(const QImage& shown, const kristall::Settings& settings) {
    auto simulation = std::make_unique<kristall::SimulationState>();
    kristall::HeadlessSurroundings surroundings(settings);
    kristall::startRun(*simulation, surroundings);
    const kristall::Picture& picture = std::as_const(surroundings).picture();
    const QImage replayed(reinterpret_cast<const uchar*>(picture.data()), kristall::Picture::SIDE,
                          kristall::Picture::SIDE,
                          static_cast<qsizetype>(kristall::Picture::BYTES_PER_LINE),
                          QImage::Format_RGB32);
    while (true) {
        if (replayed == shown) {
            return {simulation->SCHRITT, surroundings.timerEnabled};
        }
        if (!surroundings.timerEnabled) {
            return {};
        }
        kristall::growthStep(*simulation, surroundings);
    }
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
    // A failed check leaves no program behind for the next test on this X server.
    const auto endProgram = qScopeGuard([&program] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    });

    X11Session::Window window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = x11.findWindow(program.processId(), "KristallForm")) != 0,
                             START_TIMEOUT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(x11.isViewable(window), START_TIMEOUT_MS);
    const QPoint origin = x11.screenPosition(window);
    QCOMPARE(origin, QPoint(813, 144));
    // Input is taken once the window has painted itself: away from its controls it shows the
    // window colour.
    const QRgb windowColour = QGuiApplication::palette().color(QPalette::Window).rgb();
    QTRY_COMPARE_WITH_TIMEOUT(grabWindowPixel(window, BARE_WINDOW), windowColour, START_TIMEOUT_MS);

    // Speed 20 makes a run long enough to close the window in the middle of it. The window
    // gets the focus first, or a window manager takes the first click for that. A click gives
    // the field the focus, and the up arrow key raises it one by one.
    QTRY_VERIFY_WITH_TIMEOUT(x11.focus(window), START_TIMEOUT_MS);
    x11.click(origin + speedFieldText());
    for (int key = 0; key < SPEED_UP_KEYS; ++key) {
        QVERIFY(x11.typeKey(KEYSYM_UP));
    }
    x11.click(origin + QPoint(520 + 75 / 2, 200 + 25 / 2)); // "Wachsen!"

    // The screen shows a step of the run with speed 20 and the other fields as they start, so
    // the clicks took effect; the run is still going on at that step.
    const kristall::Settings clicked{20, 100, 1};
    ShownStep shown;
    QTRY_VERIFY_WITH_TIMEOUT((shown = findShownStep(grabPicture(window), clicked)).step >=
                                 TELLING_STEP,
                             START_TIMEOUT_MS);
    QVERIFY(shown.runGoesOn);
    // Closed at once, far from the end: a run with these settings takes 1041 steps of 1 ms.
    x11.requestClose(window);
    QVERIFY(program.state() == QProcess::Running);

    QVERIFY(program.waitForFinished(START_TIMEOUT_MS));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_MAIN(KristallProgramTest)
#include "tst_kristall_program.moc"
