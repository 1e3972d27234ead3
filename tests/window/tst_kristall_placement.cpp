// The program started as a user starts it on screens of several sizes, on a bare X server and
// under a window manager: where its window opens, and that every control in it takes a click.
// The test command's X server has one size, so the test starts servers of its own at the
// others. Every input waits for its effect on the screen before the next one goes out.

#include "auto_size_label.h"
#include "field_looks.h"
#include "own_x_server.h"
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
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

using Field = FieldLooks::Field;
using WindowManager = OwnXServer::WindowManager;

constexpr int START_TIMEOUT_MS = 20'000;
// How long the program may take to show the effect of one input.
constexpr int INPUT_TIMEOUT_MS = 20'000;
// The form's client area.
constexpr QSize CLIENT_SIZE(636, 556);
// A point of the bare window, away from every control.
constexpr QPoint BARE_WINDOW(620, 540);
// The frame of openbox's default theme: a border of 1 and a title bar of 19 pixels above, a
// handle of 4 below.
constexpr QMargins OPENBOX_FRAME(1, 20, 1, 5);
// The fields in the order the test clicks them: each click moves the focus away from the field
// clicked before, the first from the crystals field, where the form puts it.
constexpr Field CLICK_ORDER[] = {Field::Speed, Field::Pause, Field::Crystals};

// The screenshots of a failure: under a name that tells the row and the moment.
QString screenName(const QString& moment) {
    const QString row = QString::fromLatin1(QTest::currentDataTag())
                            .section(u':', 0, 0)
                            .remove(QRegularExpression(QStringLiteral("[^0-9A-Za-z,]")))
                            .replace(u',', u'-');
    return QStringLiteral("kristall-placement-%1-%2").arg(row, moment);
}

// Waits as screen_waits.h does, the screen saved under the row's name.
QString waitFor(X11Session& x11, int timeoutMs, const std::function<bool()>& done,
                const QString& moment, const std::function<QString()>& describe) {
    return ::waitFor(x11, QStringLiteral(SCREENSHOT_DIR), timeoutMs, done, screenName(moment),
                     describe);
}

QString pointText(QPoint point) { return QStringLiteral("%1, %2").arg(point.x()).arg(point.y()); }

QString fieldName(Field field) {
    switch (field) {
    case Field::Speed:
        return QStringLiteral("speed");
    case Field::Crystals:
        return QStringLiteral("crystals");
    case Field::Pause:
        return QStringLiteral("pause");
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(WindowManager)

class KristallPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowOpensOnTheScreenAndEveryControlTakesAClick_data();
    void windowOpensOnTheScreenAndEveryControlTakesAClick();

private:
    // The pictures of the run a click on "Wachsen!" starts in a fresh program.
    std::unique_ptr<RunPictures> firstRun_;
};

void KristallPlacementTest::initTestCase() {
    firstRun_ = std::make_unique<RunPictures>(kristall::Settings{});
}

void KristallPlacementTest::windowOpensOnTheScreenAndEveryControlTakesAClick_data() {
    QTest::addColumn<QSize>("screen"); // a server of the test's own; empty: the test command's
    QTest::addColumn<WindowManager>("manager"); // on a server of the test's own
    QTest::addColumn<QPoint>("client");         // where the client area's top-left corner must be

    // The test command's server is 1920 x 1080, bare or under openbox as the command runs it.
    QTest::newRow("server of the test command: at the form's position")
        << QSize() << WindowManager::None << QPoint(813, 144);
    QTest::newRow("1920 x 1080, bare: at the form's position")
        << QSize(1920, 1080) << WindowManager::None << QPoint(813, 144);
    QTest::newRow("1920 x 1080, openbox: client area, not frame, at the form's position")
        << QSize(1920, 1080) << WindowManager::Openbox << QPoint(813, 144);
    QTest::newRow("1366 x 768, bare: moved left until its right edge meets the screen's")
        << QSize(1366, 768) << WindowManager::None << QPoint(730, 144);
    QTest::newRow("1366 x 768, openbox: moved left until the frame's right edge meets the screen's")
        << QSize(1366, 768) << WindowManager::Openbox << QPoint(729, 144);
    QTest::newRow("1024 x 768, bare: moved left until its right edge meets the screen's")
        << QSize(1024, 768) << WindowManager::None << QPoint(388, 144);
    QTest::newRow("1024 x 768, openbox: moved left until the frame's right edge meets the screen's")
        << QSize(1024, 768) << WindowManager::Openbox << QPoint(387, 144);
}

void KristallPlacementTest::windowOpensOnTheScreenAndEveryControlTakesAClick() {
    QFETCH(QSize, screen);
    QFETCH(WindowManager, manager);
    QFETCH(QPoint, client);

    std::optional<OwnXServer> server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (screen.isValid()) {
        server.emplace(screen, manager);
        QVERIFY2(server->failure().isEmpty(), qPrintable(server->failure()));
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server->display()));
    }
    X11Session x11(server ? server->display() : QByteArray());
    QVERIFY(x11.connected());
    if (server) {
        QCOMPARE(x11.screenSize(), screen);
    }

    FieldLooks looks;
    // Each field as it starts, without the focus.
    const std::map<Field, QImage> asTheyStart{
        {Field::Speed, looks.unfocused(Field::Speed, kristall::SPEED_RANGE.initial)},
        {Field::Crystals, looks.unfocused(Field::Crystals, kristall::CRYSTAL_COUNT_RANGE.initial)},
        {Field::Pause, looks.unfocused(Field::Pause, kristall::PAUSE_RANGE.initial)}};
    const auto asItStarts = [&](Field field) { return asTheyStart.at(field); };

    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    kristall::testing::StartedProgram started(QStringLiteral(KRISTALL_PATH), environment);
    QVERIFY(started.started());
    QProcess& program = started.process();

    X11Session::Window window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = x11.findWindow(program.processId(), "KristallForm")) != 0,
                             START_TIMEOUT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(x11.isViewable(window), START_TIMEOUT_MS);
    // A window manager's frame is known only once it has framed the window, so the window may
    // move once more after it first appears; every check below waits for the place it settles
    // in.
    QString failure = waitFor(
        x11, START_TIMEOUT_MS, [&] { return x11.screenPosition(window) == client; }, "position",
        [&] {
            return QStringLiteral("The client area is at %1, not at %2")
                .arg(pointText(x11.screenPosition(window)), pointText(client));
        });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QMargins frame = x11.frameExtents(window);
    if (server) {
        QCOMPARE(frame, manager == WindowManager::Openbox ? OPENBOX_FRAME : QMargins());
    }
    const QRect wholeWindow = QRect(client, CLIENT_SIZE).marginsAdded(frame);
    QVERIFY2(QRect(QPoint(0, 0), x11.screenSize()).contains(wholeWindow),
             qPrintable(QStringLiteral("The window with its frame, %1 %2 x %3, reaches off the "
                                       "screen of %4 x %5")
                            .arg(pointText(wholeWindow.topLeft()))
                            .arg(wholeWindow.width())
                            .arg(wholeWindow.height())
                            .arg(x11.screenSize().width())
                            .arg(x11.screenSize().height())));

    const auto grab = [&](QRect area) { return x11.grabScreen(area.translated(client)); };
    const auto shows = [&](Field field, const QImage& look) {
        return grab(looks.area(field)) == look;
    };
    const auto showsFocus = [&](Field field) {
        return looks.frame(field, grab(looks.area(field))) != looks.frame(field, asItStarts(field));
    };

    // Input is taken once the window has painted its fields. The crystals field may have the
    // focus already: a window manager activates a new window.
    failure = waitFor(
        x11, START_TIMEOUT_MS,
        [&] {
            return shows(Field::Speed, asItStarts(Field::Speed)) &&
                   shows(Field::Pause, asItStarts(Field::Pause));
        },
        "start", [] { return QStringLiteral("The window did not show its fields as they start"); });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // The window gets the focus first, or a window manager takes the first click for that. The
    // form gives it to the crystals field.
    QTRY_VERIFY_WITH_TIMEOUT(x11.focus(window), START_TIMEOUT_MS);
    failure = waitFor(
        x11, INPUT_TIMEOUT_MS, [&] { return showsFocus(Field::Crystals); }, "crystals-focus",
        [] {
            return QStringLiteral("The crystals field did not show the focus the form gives it");
        });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // A click on a field gives it the focus, which the field shows while the others show none.
    // A window manager holds the pointer from a click until it has passed the click on; the
    // pointer then leaves the field, which shows no hover any more.
    for (const Field clicked : CLICK_ORDER) {
        const QString name = fieldName(clicked);
        x11.click(client + looks.textArea(clicked).center());
        failure = waitFor(
            x11, INPUT_TIMEOUT_MS, [&] { return x11.pointerIsFree(); }, name + "-click",
            [&] {
                return QStringLiteral("The pointer was still held after the click on the %1 field")
                    .arg(name);
            });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        x11.movePointer(client + BARE_WINDOW);
        failure = waitFor(
            x11, INPUT_TIMEOUT_MS,
            [&] {
                for (const Field other : CLICK_ORDER) {
                    if (other != clicked && !shows(other, asItStarts(other))) {
                        return false;
                    }
                }
                return showsFocus(clicked);
            },
            name + "-focus",
            [&] {
                return QStringLiteral("The click on the %1 field did not move the focus to it "
                                      "alone")
                    .arg(name);
            });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A click on "Wachsen!" starts a run: the picture shows a step of it and the step display,
    // empty until then, a number.
    const TKristallForm& form = looks.form();
    const QRect stepDisplay(form.SchrittLabel->pos(),
                            QSize(form.WachsenButton->width(), form.SchrittLabel->height()));
    const QImage noStep = grab(stepDisplay);
    x11.click(client + form.WachsenButton->geometry().center());
    failure = waitFor(
        x11, INPUT_TIMEOUT_MS, [&] { return x11.pointerIsFree(); }, "wachsen-click",
        [] {
            return QStringLiteral("The pointer was still held after the click on \"Wachsen!\"");
        });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QRect picture = form.KristallImage->geometry();
    failure = waitFor(
        x11, INPUT_TIMEOUT_MS,
        [&] { return firstRun_->find(grab(picture)).has_value() && grab(stepDisplay) != noStep; },
        "run",
        [&] {
            return firstRun_->find(grab(picture))
                       ? QStringLiteral("The run started, but the step display stayed empty")
                       : QStringLiteral("The picture showed no step of the first run after the "
                                        "click on \"Wachsen!\"");
        });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_MAIN(KristallPlacementTest)
#include "tst_kristall_placement.moc"
