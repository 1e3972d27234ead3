// The program itself, started as a user starts it and driven through the X server with mouse
// clicks, keys and a close request. Every input waits for its effect on the screen before the
// next one goes out, and every wait that fails says what did not happen and saves the screen.

#include "field_looks.h"
#include "picture_control.h"
#include "run_pictures.h"
#include "screen_waits.h"
#include "started_program.h"
#include "x11_session.h"

#include "simulation/settings.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <optional>

namespace {

using Field = FieldLooks::Field;

constexpr int START_TIMEOUT_MS = 20'000;
// How long the program may take to show the effect of one input.
constexpr int INPUT_TIMEOUT_MS = 20'000;
constexpr std::uint32_t KEYSYM_UP = 0xff52; // XK_Up
// A point of the bare window, away from every control.
constexpr QPoint BARE_WINDOW(620, 540);
// A step late enough that no run with other settings still shows the same picture.
constexpr std::int32_t TELLING_STEP = 20;

// The settings the test enters: the speed raised from its start to its maximum, one Up key a
// step, so that a run is long enough to close the window in the middle of it; the other
// fields as they start.
constexpr kristall::Settings ENTERED{kristall::SPEED_RANGE.maximum,
                                     kristall::CRYSTAL_COUNT_RANGE.initial,
                                     kristall::PAUSE_RANGE.initial};
constexpr int UP_KEYS = kristall::SPEED_RANGE.maximum - kristall::SPEED_RANGE.initial;

QString savedScreen(X11Session& x11, const QString& name) {
    return savedScreen(x11, QStringLiteral(SCREENSHOT_DIR), "kristall-program-" + name);
}

// Waits as screen_waits.h does, the screen saved as kristall-program-NAME.png.
QString waitFor(X11Session& x11, int timeoutMs, const std::function<bool()>& done,
                const QString& name, const std::function<QString()>& describe) {
    return ::waitFor(x11, QStringLiteral(SCREENSHOT_DIR), timeoutMs, done,
                     "kristall-program-" + name, describe);
}

} // namespace

class KristallProgramTest : public QObject {
    Q_OBJECT

private slots:
    void closingTheWindowDuringARunEndsTheProcessWithZero();
};

void KristallProgramTest::closingTheWindowDuringARunEndsTheProcessWithZero() {
    // Played before the program starts, which then has the processors to itself.
    const RunPictures run(ENTERED);
    FieldLooks looks;
    const QImage speedAsItStarts = looks.unfocused(Field::Speed, kristall::SPEED_RANGE.initial);
    const QImage crystalsAsTheyStart = looks.unfocused(Field::Crystals, ENTERED.crystalCount);
    const QImage pauseAsItStarts = looks.unfocused(Field::Pause, ENTERED.pause);

    X11Session x11;
    QVERIFY(x11.connected());
    kristall::testing::StartedProgram started(QStringLiteral(KRISTALL_PATH),
                                              QProcessEnvironment::systemEnvironment());
    QVERIFY(started.started());
    QProcess& program = started.process();

    X11Session::Window window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = x11.findWindow(program.processId(), "KristallForm")) != 0,
                             START_TIMEOUT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(x11.isViewable(window), START_TIMEOUT_MS);
    const QPoint origin = x11.screenPosition(window);
    QCOMPARE(origin, QPoint(813, 144));

    const auto grab = [&](QRect area) { return x11.grabScreen(area.translated(origin)); };
    const auto shows = [&](Field field, const QImage& look) {
        return grab(looks.area(field)) == look;
    };
    const auto othersAsTheyStart = [&] {
        return shows(Field::Crystals, crystalsAsTheyStart) && shows(Field::Pause, pauseAsItStarts);
    };
    QString failure;

    // Input is taken once the window has painted its fields. The crystals field may have the
    // focus already: a window manager activates a new window.
    failure = waitFor(
        x11, START_TIMEOUT_MS,
        [&] {
            return shows(Field::Speed, speedAsItStarts) && shows(Field::Pause, pauseAsItStarts);
        },
        "start", [] { return QStringLiteral("The window did not show its fields as they start"); });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // The window gets the focus first, or a window manager takes the first click for that. The
    // form gives it to the crystals field, whose frame then shows what a field with the focus
    // looks like.
    QTRY_VERIFY_WITH_TIMEOUT(x11.focus(window), START_TIMEOUT_MS);
    const QImage unfocusedFrame = looks.frame(Field::Crystals, crystalsAsTheyStart);
    QImage focusedFrame;
    failure = waitFor(
        x11, INPUT_TIMEOUT_MS,
        [&] {
            focusedFrame = looks.frame(Field::Crystals, grab(looks.area(Field::Crystals)));
            return focusedFrame != unfocusedFrame;
        },
        "crystals-focus",
        [] {
            return QStringLiteral("The crystals field did not show the focus the form gives it");
        });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // A click gives the speed field the focus. A window manager holds the pointer from the
    // click until it has passed the click on; the keyboard it does not hold, so keys sent
    // before the focus has moved would go to the crystals field. The pointer then leaves the
    // field, which shows no hover any more.
    x11.click(origin + looks.textArea(Field::Speed).center());
    failure = waitFor(
        x11, INPUT_TIMEOUT_MS, [&] { return x11.pointerIsFree(); }, "speed-click",
        [] {
            return QStringLiteral("The pointer was still held after the click on "
                                  "the speed field");
        });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    x11.movePointer(origin + BARE_WINDOW);
    failure = waitFor(
        x11, INPUT_TIMEOUT_MS,
        [&] {
            return x11.hasFocus(window) &&
                   looks.frame(Field::Speed, grab(looks.area(Field::Speed))) == focusedFrame &&
                   shows(Field::Crystals, crystalsAsTheyStart);
        },
        "speed-focus",
        [&] {
            return QStringLiteral("The focus did not move to the speed field (the window %1 the "
                                  "keyboard focus)")
                .arg(x11.hasFocus(window) ? "has" : "does not have");
        });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // Each Up key raises the speed by exactly one, and only the speed.
    for (int key = 1; key <= UP_KEYS; ++key) {
        const int expected = kristall::SPEED_RANGE.initial + key;
        const X11Session::KeyResult sent = x11.typeKey(window, KEYSYM_UP, INPUT_TIMEOUT_MS);
        QVERIFY2(sent != X11Session::KeyResult::NoSuchKey, "No key types Up");
        if (sent != X11Session::KeyResult::Delivered) {
            QFAIL(qPrintable(QStringLiteral("Up key %1 did not reach the window (waited %2 ms; %3)")
                                 .arg(key)
                                 .arg(INPUT_TIMEOUT_MS)
                                 .arg(savedScreen(x11, QStringLiteral("up-key-%1").arg(key)))));
        }
        const auto speedText = [&] { return grab(looks.textArea(Field::Speed)); };
        failure = waitFor(
            x11, INPUT_TIMEOUT_MS,
            [&] {
                return looks.showsStepped(Field::Speed, speedText(), expected) &&
                       othersAsTheyStart();
            },
            QStringLiteral("up-key-%1").arg(key),
            [&] {
                const QImage shown = speedText();
                QString speed = QStringLiteral("no number as an Up key leaves it");
                for (int value = kristall::SPEED_RANGE.minimum;
                     value <= kristall::SPEED_RANGE.maximum; ++value) {
                    if (looks.showsStepped(Field::Speed, shown, value)) {
                        speed = QString::number(value);
                    }
                }
                return QStringLiteral("After Up key %1 of %2 the speed field shows %3, not %4%5")
                    .arg(key)
                    .arg(UP_KEYS)
                    .arg(speed)
                    .arg(expected)
                    .arg(othersAsTheyStart() ? QString()
                                             : QStringLiteral(", and another field changed"));
            });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    x11.click(origin + looks.form().WachsenButton->geometry().center());
    failure = waitFor(
        x11, INPUT_TIMEOUT_MS, [&] { return x11.pointerIsFree(); }, "wachsen-click",
        [] {
            return QStringLiteral("The pointer was still held after the click on \"Wachsen!\"");
        });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // The window is asked to close at the very moment the screen shows a step of the run with
    // the entered settings, late enough to tell it from a run with other settings, and before
    // the run's end: so the clicks and keys took effect, and the run was under way when the
    // request went out.
    const QRect picture = looks.form().KristallImage->geometry().translated(origin);
    std::optional<RunPictures::Step> shown;
    failure = waitFor(
        x11, START_TIMEOUT_MS,
        [&] {
            return x11
                .requestCloseIfShown(window, picture,
                                     [&](const QImage& pixels) {
                                         shown = run.find(pixels);
                                         return shown && shown->step >= TELLING_STEP &&
                                                shown->runGoesOn;
                                     })
                .second;
        },
        "run",
        [&] {
            const QString which = QStringLiteral("the first run with speed %1").arg(ENTERED.speed);
            if (!shown) {
                return QStringLiteral("The picture showed no step of %1").arg(which);
            }
            return QStringLiteral("The picture showed step %1 of %2%3, never a step from %4 "
                                  "before its end")
                .arg(shown->step)
                .arg(which)
                .arg(shown->runGoesOn ? QString() : QStringLiteral(", its end"))
                .arg(TELLING_STEP);
        });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QVERIFY(program.waitForFinished(START_TIMEOUT_MS));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_MAIN(KristallProgramTest)
#include "tst_kristall_program.moc"
