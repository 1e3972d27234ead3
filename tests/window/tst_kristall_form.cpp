// The window as a user meets it, in a real X server: its form, its number fields, its picture,
// its timer, and whole runs compared with kristall-run.

#include "Unit1.h"
#include "auto_size_label.h"
#include "clamping_spin_box.h"
#include "picture_control.h"
#include "program_run.h"
#include "simulation/colour.h"
#include "spin_box_arrow.h"
#include "version/version.h"
#include "x11_session.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFontInfo>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPointer>
#include <QProperty>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <utility>

using kristall::SimulationState;

namespace {

constexpr int RUN_TIMEOUT_MS = 180'000;
// How long an awaited event may take to come: an exposure, a paint, a new size from a window
// manager, a timer's tick. Generous for a loaded machine; only a failing check waits that long.
constexpr int EVENT_TIMEOUT_MS = 20'000;
// Steps the window makes before it is closed during a run; a run takes hundreds.
constexpr std::int32_t STEPS_BEFORE_CLOSE = 20;

// A fresh simulation with its window: what a freshly started process has.
struct Program {
    std::unique_ptr<SimulationState> simulation = std::make_unique<SimulationState>();
    TKristallForm form{*simulation};
};

bool showAndWaitForExposure(QWidget& window) {
    window.show();
    return QTest::qWaitForWindowExposed(&window, EVENT_TIMEOUT_MS);
}

// Gives the window the keyboard focus, as a click on it would; without a window manager no
// window gets it otherwise.
bool activate(QWidget& window) {
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, EVENT_TIMEOUT_MS);
}

// The window's client area as the X server shows it, once the window has painted itself anew.
// The paint reaches the server before the grab's request, on the one connection to it.
QImage grabFromScreen(QWidget& window) {
    window.repaint();
    return window.screen()
        ->grabWindow(window.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The component of the form that holds the input focus (a number field's inner line edit
// counts as the field).
QWidget* focusedComponent(TKristallForm& form) {
    QWidget* widget = form.focusWidget();
    while (widget != nullptr && widget->parentWidget() != &form) {
        widget = widget->parentWidget();
    }
    return widget;
}

void replaceText(QWidget* field, const QString& text, bool paste) {
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        QTest::keyClick(field, Qt::Key_Delete);
    } else if (paste) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(field, text);
    }
}

// How a test puts text into a number field.
enum class Entry {
    Typed,        // key by key, then the field is left by a click on "Wachsen!"
    Pasted,       // all at once from the clipboard, then left by a click
    TypedThenTab, // key by key, then left by Tab before the click
};

// Makes locale the default of every widget made while it lives, as the user's settings would.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(previous_); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale previous_;
};

void clickWachsen(TKristallForm& form) { QTest::mouseClick(form.WachsenButton, Qt::LeftButton); }

// A window with a picture, whose run is held still: something to save.
void startAndHoldARun(TKristallForm& form) {
    clickWachsen(form);
    form.KristallTimer->stop();
}

QRgb grey(int level) { return qRgb(level, level, level); }

// The picture a run start of a fresh program with the initial settings shows: the black frame,
// white inside, and the first seed at (274, 296) in grey 133.
QImage firstRunStart() {
    QImage picture(500, 500, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 0));
    for (int y = 1; y < 499; ++y) {
        for (int x = 1; x < 499; ++x) {
            picture.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    picture.setPixel(274, 296, grey(133));
    return picture;
}

// Where the picture control lies in the window.
constexpr QRect PICTURE_AREA(8, 8, 500, 500);
// A point of the bare window, away from every control.
constexpr QPoint BARE_WINDOW(620, 540);

// How the window comes back on the screen before its picture area is looked at.
enum class Return {
    None,             // just shown
    HiddenAndShown,   // unmapped and mapped again
    MinimisedAndBack, // minimised and restored, through the window manager
};

// Records, at the first tick after it is made, what the step display shows.
class FirstTickProbe {
public:
    explicit FirstTickProbe(TKristallForm& form) {
        // Connected after the window's own handler, so it sees the step's result.
        connection_ = QObject::connect(form.KristallTimer, &QTimer::timeout, [this, &form] {
            if (!seen_) {
                seen_ = true;
                textAtFirstTick_ = form.SchrittLabel->text();
            }
        });
    }
    ~FirstTickProbe() { QObject::disconnect(connection_); }
    FirstTickProbe(const FirstTickProbe&) = delete;
    FirstTickProbe& operator=(const FirstTickProbe&) = delete;

    bool seen() const { return seen_; }
    QString textAtFirstTick() const { return textAtFirstTick_; }

private:
    QMetaObject::Connection connection_;
    bool seen_ = false;
    QString textAtFirstTick_;
};

// Counts every switch of the timer between on and off, a restart (off, then on) included.
class TimerSwitchCounter {
public:
    explicit TimerSwitchCounter(QTimer* timer)
        : notifier_(timer->bindableActive().addNotifier([this] { ++switches_; })) {}
    int switches() const { return switches_; }

private:
    int switches_ = 0;
    QPropertyNotifier notifier_;
};

// Collects the areas of the picture control that are repainted.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QList<QRect> rects;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            rects << static_cast<QPaintEvent*>(event)->rect();
        }
        return QObject::eventFilter(watched, event);
    }
};

// Answers the dialogs that the window opens, which run event loops of their own, as a user
// would: a file dialog through the given handler, which returns true once it has closed the
// dialog, and a message box by noting its text and then clicking its button answer, or closing
// it where it has no such button.
class DialogAnswerer {
public:
    using FileDialogHandler = std::function<bool(QFileDialog*)>;

    explicit DialogAnswerer(FileDialogHandler handler,
                            QMessageBox::StandardButton boxAnswer = QMessageBox::NoButton)
        : handler_(std::move(handler))
        , answer_(boxAnswer) {
        timer_.setInterval(POLL_INTERVAL_MS);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }

    int fileDialogsSeen() const { return fileDialogsSeen_; }
    const QStringList& messages() const { return messages_; }

private:
    static constexpr int POLL_INTERVAL_MS = 10;

    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (dialog != current_) {
                current_ = dialog;
                ++fileDialogsSeen_;
            }
            // Handled from the event loop, not in this slot: a timer does not fire again while
            // its slot runs, so a message box that the handler's answer opens would never be
            // answered.
            if (!handlerQueued_) {
                handlerQueued_ = true;
                QMetaObject::invokeMethod(
                    &timer_,
                    [this, dialog = QPointer<QFileDialog>(dialog)] {
                        handlerQueued_ = false;
                        if (dialog != nullptr) {
                            handler_(dialog);
                        }
                    },
                    Qt::QueuedConnection);
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages_ << box->text();
            if (QAbstractButton* button = box->button(answer_)) {
                button->click();
            } else {
                box->accept();
            }
        }
    }

    FileDialogHandler handler_;
    QMessageBox::StandardButton answer_;
    QTimer timer_;
    QPointer<QFileDialog> current_;
    bool handlerQueued_ = false;
    int fileDialogsSeen_ = 0;
    QStringList messages_;
};

// Types path into the file dialog's name field, as a user does.
void typeFileName(QFileDialog* dialog, const QString& path) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name != nullptr);
    name->setText(path);
}

// Presses Ctrl+S in the window, which must be active for its shortcuts to work.
void pressCtrlS(TKristallForm& form) { QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier); }

// What a file dialog showed when it opened: the folder and the file it suggested.
struct Suggestion {
    QString folder; // canonical
    QStringList files;
};

Suggestion suggestionOf(QFileDialog* dialog) {
    return {QDir(dialog->directory()).canonicalPath(), dialog->selectedFiles()};
}

// Makes folder the process's working folder while it lives.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& folder) { QDir::setCurrent(folder); }
    ~WorkingFolder() { QDir::setCurrent(previous_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    QString previous_ = QDir::currentPath();
};

// The X keysyms of the keys the tests type through the X server.
constexpr std::uint32_t KEYSYM_TAB = 0xff09;      // XK_Tab
constexpr std::uint32_t KEYSYM_RETURN = 0xff0d;   // XK_Return
constexpr std::uint32_t KEYSYM_KP_ENTER = 0xff8d; // XK_KP_Enter
constexpr std::uint32_t KEYSYM_SPACE = 0x0020;    // XK_space

// Counts what a widget gets of one key: its releases, a held key's last alone, and its repeated
// presses. Only that key: another's release, such as that of the Tab that brought the focus, may
// still come after the widget has the focus.
class KeyCounter : public QObject {
public:
    KeyCounter(QWidget* widget, int key)
        : key_(key) {
        widget->installEventFilter(this);
    }
    int releases() const { return releases_; }
    int repeatedPresses() const { return repeatedPresses_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == key_ && key->isAutoRepeat()) {
                repeatedPresses_ += event->type() == QEvent::KeyPress ? 1 : 0;
            } else if (key->key() == key_) {
                releases_ += event->type() == QEvent::KeyRelease ? 1 : 0;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int key_;
    int releases_ = 0;
    int repeatedPresses_ = 0;
};

// Sends a key event straight to widget, as Qt delivers one from the X server.
void sendKey(QWidget* widget, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
             bool autoRepeat) {
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(widget, &event);
}

struct RunnerResult {
    int steps = -1;
    QImage picture;
};

RunnerResult playedByKristallRun(const QStringList& settings) {
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("picture.png"));
    const kristall::testing::ProgramOutcome runner =
        kristall::testing::runKristallRun(settings + QStringList{"--png", png}, RUN_TIMEOUT_MS);
    if (!runner.exitedWith(0)) {
        return {};
    }
    const QString line = QString::fromUtf8(runner.out).trimmed();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^run 1: steps (\\d+), crystals \\d+, cells 250000, "
                                          "finished$"))
            .match(line);
    if (!match.hasMatch()) {
        return {};
    }
    return {match.captured(1).toInt(), QImage(png).convertToFormat(QImage::Format_RGB32)};
}

} // namespace

Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(Return)

class KristallFormTest : public QObject {
    Q_OBJECT

private slots:
    void runsOnARealXServer();
    void componentsFollowTheForm_data();
    void componentsFollowTheForm();
    void numberFieldRangesAreTheSimulationsRanges();
    void windowHasItsTitleSizePositionFontAndTimer();
    void iconIs32By32InAtMost16Colours();
    void focusStartsInStartanzAndTabFollowsTheOrder();
    void componentsStayPutWhenTheWindowIsResized_data();
    void componentsStayPutWhenTheWindowIsResized();
    void stepLabelGrowsWithItsText();
    void typedNumbersAreLimitedToTheRange_data();
    void typedNumbersAreLimitedToTheRange();
    void arrowsStepWithinTheRange_data();
    void arrowsStepWithinTheRange();
    void pictureAreaShowsWhatTheRunDrew_data();
    void pictureAreaShowsWhatTheRunDrew();
    void stepsRepaintOnlyWhatChanged();
    void wholeRunMatchesKristallRun_data();
    void wholeRunMatchesKristallRun();
    void clickDuringARunStartsAgainWithoutRestartingTheTimer();
    void clickAfterTheEndSwitchesTheTimerOnAndKeepsTheOldNumber();
    void timerThatCannotStartIsReportedAndTheProgramGoesOn();
    void returnAndKeypadEnterClickTheFocusedButton_data();
    void returnAndKeypadEnterClickTheFocusedButton();
    void enterKeysClickNoDisabledButtonAndNotWithModifiers_data();
    void enterKeysClickNoDisabledButtonAndNotWithModifiers();
    void ctrlSBeforeTheFirstRunOpensNoDialog();
    void ctrlSSavesThePictureAsPng_data();
    void ctrlSSavesThePictureAsPng();
    void failedSaveNamesTheFileAndTheReason();
    void saveDialogSuggestsKristallPngInTheLastFolderChosen();
    void savedNamesEndInPng_data();
    void savedNamesEndInPng();
    void closingTheWindowDuringARunEndsTheEventLoopWithZero();
};

void KristallFormTest::runsOnARealXServer() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void KristallFormTest::componentsFollowTheForm_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("autoSize"); // a label's size follows its text; its corner stays
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");

    QTest::newRow("picture") << "KristallImage" << QRect(8, 8, 500, 500) << false << "" << 0 << 0
                             << 0;
    QTest::newRow("caption of speed")
        << "Label1" << QRect(520, 24, 71, 13) << true << "Max Speeddiff:" << 0 << 0 << 0;
    QTest::newRow("speed field") << "SpeedSpinEdit" << QRect(528, 40, 57, 22) << false << "" << 1
                                 << 20 << 10;
    QTest::newRow("caption of crystals")
        << "Label2" << QRect(520, 72, 97, 13) << true << "Max. Anz. K-Punkte:" << 0 << 0 << 0;
    QTest::newRow("crystals field")
        << "StartanzSpinEdit" << QRect(528, 88, 57, 22) << false << "" << 1 << 200 << 100;
    QTest::newRow("caption of pause")
        << "Label3" << QRect(520, 128, 91, 13) << true << "Pause zw. KrisStart" << 0 << 0 << 0;
    QTest::newRow("pause field") << "PauseSpinEdit" << QRect(528, 144, 50, 22) << false << "" << 1
                                 << 20 << 1;
    QTest::newRow("button") << "WachsenButton" << QRect(520, 200, 75, 25) << false << "Wachsen!"
                            << 0 << 0 << 0;
    QTest::newRow("step display") << "SchrittLabel" << QRect(528, 288, 3, 13) << true << "" << 0
                                  << 0 << 0;
}

void KristallFormTest::componentsFollowTheForm() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(bool, autoSize);
    QFETCH(QString, caption);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);

    Program program;
    QVERIFY(showAndWaitForExposure(program.form));
    auto* component = program.form.findChild<QWidget*>(name);
    QVERIFY(component != nullptr);
    QCOMPARE(component->parentWidget(), &program.form);
    QCOMPARE(component->font(), program.form.font());

    if (auto* label = qobject_cast<QLabel*>(component)) {
        QVERIFY(autoSize);
        QCOMPARE(label->pos(), geometry.topLeft());
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->size(), label->sizeHint());
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(caption));
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        return;
    }
    QCOMPARE(component->geometry(), geometry);
    if (auto* field = qobject_cast<QSpinBox*>(component)) {
        QCOMPARE(field->minimum(), minimum);
        QCOMPARE(field->maximum(), maximum);
        QCOMPARE(field->value(), value);
        QCOMPARE(field->text(), QString::number(value));
    } else if (auto* button = qobject_cast<QPushButton*>(component)) {
        QCOMPARE(button->text(), caption);
        QVERIFY(button->isEnabled());
    } else {
        QCOMPARE(component->focusPolicy(), Qt::NoFocus);
    }
}

void KristallFormTest::numberFieldRangesAreTheSimulationsRanges() {
    Program program;
    const std::pair<QSpinBox*, kristall::SettingRange> fields[] = {
        {program.form.SpeedSpinEdit, kristall::SPEED_RANGE},
        {program.form.StartanzSpinEdit, kristall::CRYSTAL_COUNT_RANGE},
        {program.form.PauseSpinEdit, kristall::PAUSE_RANGE}};
    for (const auto& [field, range] : fields) {
        QCOMPARE(field->minimum(), range.minimum);
        QCOMPARE(field->maximum(), range.maximum);
        QCOMPARE(field->value(), range.initial);
    }
}

void KristallFormTest::windowHasItsTitleSizePositionFontAndTimer() {
    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));
    QCOMPARE(form.objectName(), QStringLiteral("KristallForm"));
    QCOMPARE(form.windowTitle(), QStringLiteral("KristallForm"));
    QCOMPARE(form.size(), QSize(636, 556));
    QCOMPARE(form.geometry().topLeft(), QPoint(813, 144));
    QCOMPARE(QFontInfo(form.font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QFontInfo(form.font()).pixelSize(), 11);

    QCOMPARE(form.KristallTimer->objectName(), QStringLiteral("KristallTimer"));
    QCOMPARE(form.KristallTimer->parent(), &form);
    QCOMPARE(form.KristallTimer->interval(), 1);
    QVERIFY(!form.KristallTimer->isActive());
}

void KristallFormTest::iconIs32By32InAtMost16Colours() {
    const QImage icon(QStringLiteral(":/kristall.xpm"));
    QCOMPARE(icon.size(), QSize(32, 32));
    QVERIFY(icon.colorCount() > 0);
    QVERIFY(icon.colorCount() <= 16);

    Program program;
    QVERIFY(!program.form.windowIcon().isNull());
    QCOMPARE(
        program.form.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_RGB32),
        icon.convertToFormat(QImage::Format_RGB32));
}

void KristallFormTest::focusStartsInStartanzAndTabFollowsTheOrder() {
    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));
    QCOMPARE(focusedComponent(form), form.StartanzSpinEdit);

    const QList<QWidget*> order{form.WachsenButton, form.SpeedSpinEdit, form.PauseSpinEdit,
                                form.StartanzSpinEdit};
    for (QWidget* expected : order) {
        QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedComponent(form), expected);
    }
}

void KristallFormTest::componentsStayPutWhenTheWindowIsResized_data() {
    QTest::addColumn<bool>("maximise"); // else resized to 1000 x 800

    QTest::newRow("resized") << false;
    QTest::newRow("maximised") << true;
}

void KristallFormTest::componentsStayPutWhenTheWindowIsResized() {
    QFETCH(bool, maximise);

    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));
    QMap<QString, QRect> before;
    for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        before[child->objectName()] = child->geometry();
    }

    const QSize normalSize = form.size();
    if (maximise) {
        // Only a window manager maximises a window; bare X leaves it as it was.
        if (!X11Session().windowManagerIsRunning()) {
            QSKIP("No window manager here maximises windows");
        }
        form.showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(form.isMaximized() && form.size() != normalSize, EVENT_TIMEOUT_MS);
        QVERIFY(form.width() > normalSize.width());
        QVERIFY(form.height() > normalSize.height());
    } else {
        form.resize(1000, 800);
        QTRY_COMPARE_WITH_TIMEOUT(form.size(), QSize(1000, 800), EVENT_TIMEOUT_MS);
    }
    for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QCOMPARE(child->geometry(), before[child->objectName()]);
    }
}

void KristallFormTest::stepLabelGrowsWithItsText() {
    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));
    form.SchrittLabel->setCaption(QStringLiteral("12345"));
    QCOMPARE(form.SchrittLabel->pos(), QPoint(528, 288));
    QVERIFY(form.SchrittLabel->width() >=
            form.SchrittLabel->fontMetrics().horizontalAdvance(QStringLiteral("12345")));
    QVERIFY(form.SchrittLabel->height() >= form.SchrittLabel->fontMetrics().height());
}

void KristallFormTest::typedNumbersAreLimitedToTheRange_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QLocale>("locale"); // the program's locale while the field is in use
    QTest::addColumn<int>("expected");

    const QLocale c = QLocale::c();                          // groups digits with ","
    const QLocale german(QLocale::German, QLocale::Germany); // groups digits with "."
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);   // writes its own digits
    const auto row = [](const char* name, const char* field, const char* text, Entry entry,
                        const QLocale& locale, int expected) {
        QTest::newRow(name) << QString::fromLatin1(field) << QString::fromLatin1(text) << entry
                            << locale << expected;
    };
    row("0 in pause gives 1", "PauseSpinEdit", "0", Entry::Typed, c, 1);
    row("250 in crystals gives 200", "StartanzSpinEdit", "250", Entry::Typed, c, 200);
    row("-5 in speed gives 1", "SpeedSpinEdit", "-5", Entry::Typed, c, 1);
    row("number in range is taken", "SpeedSpinEdit", "17", Entry::Typed, c, 17);
    row("blanks around a number", "PauseSpinEdit", " 12 ", Entry::Typed, c, 12);
    row("huge number gives the maximum", "StartanzSpinEdit", "99999999999999999999", Entry::Typed,
        c, 200);
    row("empty keeps the value", "SpeedSpinEdit", "", Entry::Typed, c, 10);
    row("lone minus keeps the value", "StartanzSpinEdit", "-", Entry::Typed, c, 100);
    row("lone plus keeps the value", "SpeedSpinEdit", "+", Entry::Typed, c, 10);
    row("letters keep the value", "StartanzSpinEdit", "abc", Entry::Typed, c, 100);
    row("letter after digits keeps the number typed before it", "SpeedSpinEdit", "17x",
        Entry::Typed, c, 17);
    row("pasted letters keep the value", "StartanzSpinEdit", "xyz", Entry::Pasted, c, 100);
    row("pasted 250 gives 200", "StartanzSpinEdit", "250", Entry::Pasted, c, 200);
    // A group separator makes no number, in any locale: the digits are never joined up.
    row("1,5 keeps the 1 typed before the comma", "SpeedSpinEdit", "1,5", Entry::Typed, c, 1);
    row("2,00 keeps the 2 typed before the comma", "StartanzSpinEdit", "2,00", Entry::Typed, c, 2);
    row("pasted 1,5 keeps the value", "SpeedSpinEdit", "1,5", Entry::Pasted, c, 10);
    row("1.5 in German keeps the 1 typed before the point", "SpeedSpinEdit", "1.5", Entry::Typed,
        german, 1);
    row("pasted 2.00 in German keeps the value", "StartanzSpinEdit", "2.00", Entry::Pasted, german,
        100);
    // Locales with digits of their own still show and take 0 to 9.
    row("17 in Arabic is taken", "SpeedSpinEdit", "17", Entry::Typed, arabic, 17);
    row("1,5 left by Tab keeps the 1", "SpeedSpinEdit", "1,5", Entry::TypedThenTab, c, 1);
    row("1.5 in German left by Tab keeps the 1", "SpeedSpinEdit", "1.5", Entry::TypedThenTab,
        german, 1);
    row("250 left by Tab gives 200", "StartanzSpinEdit", "250", Entry::TypedThenTab, c, 200);
    row("letters left by Tab keep the value", "PauseSpinEdit", "abc", Entry::TypedThenTab, c, 1);
}

void KristallFormTest::typedNumbersAreLimitedToTheRange() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(Entry, entry);
    QFETCH(QLocale, locale);
    QFETCH(int, expected);

    const DefaultLocale programLocale(locale);
    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));
    auto* spinBox = form.findChild<QSpinBox*>(field);
    QVERIFY(spinBox != nullptr);
    QCOMPARE(spinBox->locale(), locale);
    // Only a field that had the focus is read again when it loses it, and only an active window
    // moves the focus.
    QVERIFY(activate(form));
    spinBox->setFocus(Qt::OtherFocusReason);
    QVERIFY(spinBox->hasFocus());
    replaceText(spinBox, text, entry == Entry::Pasted);
    if (entry == Entry::TypedThenTab) {
        QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
        QVERIFY(!spinBox->hasFocus());
        QCOMPARE(spinBox->value(), expected);
    }
    clickWachsen(form);
    QVERIFY(!spinBox->hasFocus());

    const SimulationState& simulation = *program.simulation;
    const int settingRead = field == "SpeedSpinEdit"      ? simulation.SPEEDANZ
                            : field == "StartanzSpinEdit" ? static_cast<int>(simulation.KANZ)
                                                          : simulation.PAUSE;
    QCOMPARE(settingRead, expected);
    QCOMPARE(spinBox->value(), expected);
    QCOMPARE(spinBox->text(), QString::number(expected)); // a field left shows its value
}

void KristallFormTest::arrowsStepWithinTheRange_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("expected");

    QTest::newRow("up at 20 stays 20") << "PauseSpinEdit" << 20 << true << 20;
    QTest::newRow("down at 1 stays 1") << "PauseSpinEdit" << 1 << false << 1;
    QTest::newRow("up adds 1") << "SpeedSpinEdit" << 10 << true << 11;
    QTest::newRow("down takes 1") << "StartanzSpinEdit" << 100 << false << 99;
    QTest::newRow("up at 200 stays 200") << "StartanzSpinEdit" << 200 << true << 200;
}

void KristallFormTest::arrowsStepWithinTheRange() {
    QFETCH(QString, field);
    QFETCH(int, start);
    QFETCH(bool, up);
    QFETCH(int, expected);

    Program program;
    QVERIFY(showAndWaitForExposure(program.form));
    auto* spinBox = program.form.findChild<QSpinBox*>(field);
    replaceText(spinBox, QString::number(start), false);
    QCOMPARE(spinBox->value(), start);

    const QRect arrow = spinBoxArrow(spinBox, up);
    QVERIFY(arrow.isValid());
    QTest::mouseClick(spinBox, Qt::LeftButton, {}, arrow.center());
    QCOMPARE(spinBox->value(), expected);
}

void KristallFormTest::pictureAreaShowsWhatTheRunDrew_data() {
    QTest::addColumn<bool>("click"); // a click on "Wachsen!" before looking
    QTest::addColumn<Return>("comeBack");

    QTest::newRow("before the first run: window colour") << false << Return::None;
    QTest::newRow("before the first run, hidden and shown") << false << Return::HiddenAndShown;
    QTest::newRow("before the first run, minimised and restored")
        << false << Return::MinimisedAndBack;
    QTest::newRow("first click: frame and first seed") << true << Return::None;
    QTest::newRow("first click, hidden and shown") << true << Return::HiddenAndShown;
    QTest::newRow("first click, minimised and restored") << true << Return::MinimisedAndBack;
}

void KristallFormTest::pictureAreaShowsWhatTheRunDrew() {
    QFETCH(bool, click);
    QFETCH(Return, comeBack);

    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));
    QImage expected;
    if (click) {
        clickWachsen(form);
        QVERIFY(form.KristallTimer->isActive());
        QCOMPARE(form.SchrittLabel->text(), QString());
        form.KristallTimer->stop(); // hold the picture as the click left it
        expected = firstRunStart();
        const QImage& picture = form.KristallImage->image();
        QCOMPARE(picture.size(), QSize(500, 500));
        for (int y = 0; y < 500; ++y) {
            for (int x = 0; x < 500; ++x) {
                if (picture.pixel(x, y) != expected.pixel(x, y)) {
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
                }
            }
        }
    } else {
        QVERIFY(!form.KristallImage->hasPicture());
        const QRgb background = grabFromScreen(form).pixel(BARE_WINDOW);
        QVERIFY(background != qRgb(255, 255, 255));
        expected = QImage(PICTURE_AREA.size(), QImage::Format_RGB32);
        expected.fill(background);
    }

    if (comeBack == Return::HiddenAndShown) {
        form.hide();
        QTRY_VERIFY_WITH_TIMEOUT(!form.windowHandle()->isExposed(), EVENT_TIMEOUT_MS);
        QVERIFY(showAndWaitForExposure(form));
    } else if (comeBack == Return::MinimisedAndBack) {
        // Only a window manager minimises a window; bare X leaves it on the screen.
        if (!X11Session().windowManagerIsRunning()) {
            QSKIP("No window manager here minimises windows");
        }
        form.showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(!form.windowHandle()->isExposed(), EVENT_TIMEOUT_MS);
        form.showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(&form, EVENT_TIMEOUT_MS));
    }
    // A window manager may still be drawing its effects over the window for a moment.
    QTRY_COMPARE_WITH_TIMEOUT(grabFromScreen(form).copy(PICTURE_AREA), expected, EVENT_TIMEOUT_MS);
    QCOMPARE(form.KristallImage->hasPicture(), click);
}

void KristallFormTest::stepsRepaintOnlyWhatChanged() {
    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));
    replaceText(form.SpeedSpinEdit, QStringLiteral("20"), false);
    replaceText(form.StartanzSpinEdit, QStringLiteral("1"), false);
    PaintRecorder recorder(form.KristallImage);
    clickWachsen(form);
    // The run start repaints the whole picture, the steps made until then included.
    const QRect wholePicture(QPoint(0, 0), PICTURE_AREA.size());
    QTRY_VERIFY_WITH_TIMEOUT(recorder.rects.contains(wholePicture), EVENT_TIMEOUT_MS);
    recorder.rects.clear();

    // The lone crystal grows slowly around its seed at (274, 296): every repaint of the steps
    // stays near it, in control coordinates.
    QTRY_VERIFY_WITH_TIMEOUT(program.simulation->SCHRITT >= 40, RUN_TIMEOUT_MS);
    form.KristallTimer->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.rects.isEmpty(), EVENT_TIMEOUT_MS);
    const QRect nearTheSeed(274 - 20, 296 - 20, 41, 41);
    for (const QRect& rect : recorder.rects) {
        QVERIFY2(nearTheSeed.contains(rect), qPrintable(QStringLiteral("repainted %1,%2 %3x%4")
                                                            .arg(rect.x())
                                                            .arg(rect.y())
                                                            .arg(rect.width())
                                                            .arg(rect.height())));
    }
}

void KristallFormTest::wholeRunMatchesKristallRun_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("crystals");
    QTest::addColumn<int>("pause");

    QTest::newRow("initial settings") << 10 << 100 << 1;
    QTest::newRow("typed settings") << 5 << 30 << 3;
}

void KristallFormTest::wholeRunMatchesKristallRun() {
    QFETCH(int, speed);
    QFETCH(int, crystals);
    QFETCH(int, pause);

    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));
    replaceText(form.SpeedSpinEdit, QString::number(speed), false);
    replaceText(form.StartanzSpinEdit, QString::number(crystals), false);
    replaceText(form.PauseSpinEdit, QString::number(pause), false);
    clickWachsen(form);
    QTRY_VERIFY_WITH_TIMEOUT(!form.KristallTimer->isActive(), RUN_TIMEOUT_MS);

    const RunnerResult runner =
        playedByKristallRun({"--speed", QString::number(speed), "--crystals",
                             QString::number(crystals), "--pause", QString::number(pause)});
    QVERIFY(runner.steps > 0);
    QCOMPARE(form.SchrittLabel->text(), QString::number(runner.steps));
    const QImage picture = form.KristallImage->image().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture, runner.picture);

    QTRY_COMPARE_WITH_TIMEOUT(grabFromScreen(form).copy(PICTURE_AREA), runner.picture,
                              EVENT_TIMEOUT_MS);
    const QImage screen = grabFromScreen(form);
    if (QTest::currentDataTag() == QStringLiteral("initial settings")) {
        QVERIFY(QDir().mkpath(QStringLiteral(SCREENSHOT_DIR)));
        QVERIFY(screen.save(QStringLiteral(SCREENSHOT_DIR "/kristall-window.png")));
    }
}

void KristallFormTest::clickDuringARunStartsAgainWithoutRestartingTheTimer() {
    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));
    clickWachsen(form);
    QTRY_VERIFY_WITH_TIMEOUT(program.simulation->SCHRITT >= 5, RUN_TIMEOUT_MS);

    TimerSwitchCounter switches(form.KristallTimer);
    FirstTickProbe probe(form);
    clickWachsen(form);
    QCOMPARE(program.simulation->SCHRITT, 0);
    QCOMPARE(program.simulation->ANZAHL, 1);
    QTRY_VERIFY_WITH_TIMEOUT(probe.seen(), EVENT_TIMEOUT_MS);
    QCOMPARE(probe.textAtFirstTick(), QStringLiteral("1"));
    QCOMPARE(switches.switches(), 0);
    QVERIFY(form.KristallTimer->isActive());

    // The counter does see a restart, so the zero above means something.
    form.KristallTimer->start();
    QCOMPARE(switches.switches(), 2);
}

void KristallFormTest::clickAfterTheEndSwitchesTheTimerOnAndKeepsTheOldNumber() {
    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));
    replaceText(form.SpeedSpinEdit, QStringLiteral("1"), false);
    replaceText(form.StartanzSpinEdit, QStringLiteral("1"), false);
    clickWachsen(form);
    QTRY_VERIFY_WITH_TIMEOUT(!form.KristallTimer->isActive(), RUN_TIMEOUT_MS);
    QCOMPARE(form.SchrittLabel->text(), QStringLiteral("570")); // seed (274, 296), delays 0

    FirstTickProbe probe(form);
    clickWachsen(form);
    QVERIFY(form.KristallTimer->isActive());
    QCOMPARE(form.SchrittLabel->text(), QStringLiteral("570"));
    QTRY_VERIFY_WITH_TIMEOUT(probe.seen(), EVENT_TIMEOUT_MS);
    QCOMPARE(probe.textAtFirstTick(), QStringLiteral("1"));
}

void KristallFormTest::timerThatCannotStartIsReportedAndTheProgramGoesOn() {
    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));

    // A timer that lives in a thread other than the window's cannot be started from the window.
    QThread elsewhere;
    QTimer* timer = form.KristallTimer;
    timer->setParent(nullptr);
    timer->moveToThread(&elsewhere);
    QTest::ignoreMessage(QtWarningMsg,
                         "QObject::startTimer: Timers can only be used with threads started with "
                         "QThread");
    QTest::ignoreMessage(QtWarningMsg,
                         "QObject::killTimer: Timers cannot be stopped from another thread");

    // The message box runs its own event loop; a timer answers it like a user would.
    QString shownText;
    QTimer answerer;
    answerer.setInterval(20);
    connect(&answerer, &QTimer::timeout, [&shownText] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shownText = box->text();
            box->accept();
        }
    });
    answerer.start();
    clickWachsen(form);
    QTRY_COMPARE_WITH_TIMEOUT(shownText, QStringLiteral("No timers available"), EVENT_TIMEOUT_MS);
    answerer.stop();

    QCOMPARE(program.simulation->ANZAHL, 1); // the run start did its work
    QVERIFY(form.KristallImage->hasPicture());
    QVERIFY(!timer->isActive());
    QVERIFY(form.isVisible());

    elsewhere.start();
    QMetaObject::invokeMethod(
        timer, [timer] { delete timer; }, Qt::BlockingQueuedConnection);
    elsewhere.quit();
    elsewhere.wait();
    form.KristallTimer = nullptr;
}

void KristallFormTest::returnAndKeypadEnterClickTheFocusedButton_data() {
    QTest::addColumn<std::uint32_t>("keysym");
    QTest::addColumn<int>("key");   // as Qt names it
    QTest::addColumn<bool>("held"); // until the X server has repeated it, else typed

    QTest::newRow("Return") << KEYSYM_RETURN << int(Qt::Key_Return) << false;
    QTest::newRow("keypad Enter") << KEYSYM_KP_ENTER << int(Qt::Key_Enter) << false;
    QTest::newRow("held Return") << KEYSYM_RETURN << int(Qt::Key_Return) << true;
    QTest::newRow("held keypad Enter") << KEYSYM_KP_ENTER << int(Qt::Key_Enter) << true;
    QTest::newRow("held Space, as the others") << KEYSYM_SPACE << int(Qt::Key_Space) << true;
}

void KristallFormTest::returnAndKeypadEnterClickTheFocusedButton() {
    QFETCH(std::uint32_t, keysym);
    QFETCH(int, key);
    QFETCH(bool, held);
    // Repeats the X server makes of a held key before it is let go.
    constexpr int REPEATS = 3;

    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));
    QVERIFY(activate(form));
    X11Session x11;
    QVERIFY(x11.connected());
    const auto window = static_cast<X11Session::Window>(form.winId());
    QTRY_VERIFY_WITH_TIMEOUT(x11.hasFocus(window), EVENT_TIMEOUT_MS);

    // Tab leads from the crystals field, where the focus starts, to the button.
    QCOMPARE(x11.typeKey(window, KEYSYM_TAB, EVENT_TIMEOUT_MS), X11Session::KeyResult::Delivered);
    QTRY_VERIFY_WITH_TIMEOUT(form.WachsenButton->hasFocus(), EVENT_TIMEOUT_MS);
    QVERIFY(!form.KristallImage->hasPicture());

    QSignalSpy clicks(form.WachsenButton, &QPushButton::clicked);
    KeyCounter seen(form.WachsenButton, key);
    const X11Session::KeyResult sent = held ? x11.holdKey(window, keysym, REPEATS, EVENT_TIMEOUT_MS)
                                            : x11.typeKey(window, keysym, EVENT_TIMEOUT_MS);
    QCOMPARE(sent, X11Session::KeyResult::Delivered);
    // The presses come before the last release; once it is handled, so are they.
    QTRY_COMPARE_WITH_TIMEOUT(seen.releases(), 1, EVENT_TIMEOUT_MS);
    QCOMPARE(seen.repeatedPresses() > 0, held);
    QCOMPARE(clicks.count(), 1);
    // What a click does: a run has started, with its picture and its timer.
    QVERIFY(form.KristallImage->hasPicture());
    QVERIFY(form.KristallTimer->isActive());
    QVERIFY(form.WachsenButton->hasFocus());
}

void KristallFormTest::enterKeysClickNoDisabledButtonAndNotWithModifiers_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("clicks");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    QTest::newRow("Return") << int(Qt::Key_Return) << none << true << 1;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << true << 1;
    QTest::newRow("Return, disabled") << int(Qt::Key_Return) << none << false << 0;
    QTest::newRow("keypad Enter, disabled") << int(Qt::Key_Enter) << keypad << false << 0;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << true << 0;
    QTest::newRow("Alt+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier)
                                << true << 0;
    QTest::newRow("Ctrl+keypad Enter")
        << int(Qt::Key_Enter) << (keypad | Qt::ControlModifier) << true << 0;
}

void KristallFormTest::enterKeysClickNoDisabledButtonAndNotWithModifiers() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, enabled);
    QFETCH(int, clicks);

    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));
    QVERIFY(activate(form));
    QPushButton* button = form.WachsenButton;
    button->setFocus(Qt::TabFocusReason);
    QVERIFY(button->hasFocus());
    button->setEnabled(enabled);

    QSignalSpy clicked(button, &QPushButton::clicked);
    // Sent to the button itself: a disabled button never has the focus the X server's keys go to.
    sendKey(button, QEvent::KeyPress, key, modifiers, false);
    sendKey(button, QEvent::KeyRelease, key, modifiers, false);
    QCOMPARE(clicked.count(), clicks);
    QCOMPARE(form.KristallImage->hasPicture(), clicks > 0);
}

void KristallFormTest::ctrlSBeforeTheFirstRunOpensNoDialog() {
    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));
    QVERIFY(activate(form));
    // Closes any dialog at once; one that opened would have held up the key press until then.
    DialogAnswerer answerer([](QFileDialog* dialog) {
        dialog->reject();
        return true;
    });
    pressCtrlS(form);
    QCOMPARE(answerer.fileDialogsSeen(), 0);
    QVERIFY(answerer.messages().isEmpty());
    QVERIFY(!form.KristallImage->hasPicture());
}

void KristallFormTest::ctrlSSavesThePictureAsPng_data() {
    QTest::addColumn<bool>("duringTheRun"); // else after its end

    QTest::newRow("after the run") << false;
    QTest::newRow("during the run, which goes on") << true;
}

void KristallFormTest::ctrlSSavesThePictureAsPng() {
    QFETCH(bool, duringTheRun);
    // Steps the run must make while the dialog is open.
    constexpr std::int32_t STEPS_WHILE_ASKING = 20;

    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));
    QVERIFY(activate(form));
    // One crystal: at speed 1 a run of 570 steps; at speed 20 one of thousands, long enough to
    // go on while the dialog is open.
    replaceText(form.SpeedSpinEdit, duringTheRun ? QStringLiteral("20") : QStringLiteral("1"),
                false);
    replaceText(form.StartanzSpinEdit, QStringLiteral("1"), false);
    clickWachsen(form);
    if (duringTheRun) {
        QTRY_VERIFY_WITH_TIMEOUT(program.simulation->SCHRITT >= 5, RUN_TIMEOUT_MS);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!form.KristallTimer->isActive(), RUN_TIMEOUT_MS);
    }

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture.png"));
    std::int32_t stepAtOpening = -1;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    DialogAnswerer answerer([&](QFileDialog* dialog) {
        if (stepAtOpening < 0) {
            stepAtOpening = program.simulation->SCHRITT;
            filters = dialog->nameFilters();
            mode = dialog->acceptMode();
        }
        if (duringTheRun && form.KristallTimer->isActive() &&
            program.simulation->SCHRITT < stepAtOpening + STEPS_WHILE_ASKING) {
            return false;
        }
        typeFileName(dialog, path);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept(), as its button does
        return true;
    });
    // A copy: the window's image shares the picture's memory, which the run goes on changing.
    const QImage expected = form.KristallImage->image().copy();
    pressCtrlS(form);

    QCOMPARE(answerer.fileDialogsSeen(), 1);
    QCOMPARE(filters, QStringList{QStringLiteral("PNG (*.png)")});
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QVERIFY2(answerer.messages().isEmpty(), qPrintable(answerer.messages().join(u'\n')));
    if (duringTheRun) {
        QVERIFY(program.simulation->SCHRITT >= stepAtOpening + STEPS_WHILE_ASKING);
        QVERIFY(form.KristallTimer->isActive());
    }
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage saved = reader.read();
    QCOMPARE(saved.size(), QSize(500, 500));
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), expected);
    // The file records the program, its version and the run's settings.
    QCOMPARE(saved.text(QStringLiteral("Software")),
             QStringLiteral("kristall ") + QString::fromLatin1(kristall::VERSION));
    const QString settings = duringTheRun ? QStringLiteral("20/1/1") : QStringLiteral("1/1/1");
    QVERIFY2(saved.text(QStringLiteral("Description"))
                 .startsWith(settings + QStringLiteral(" in-place 500x500 closed ")),
             qPrintable(saved.text(QStringLiteral("Description"))));
}

void KristallFormTest::failedSaveNamesTheFileAndTheReason() {
    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));
    QVERIFY(activate(form));
    clickWachsen(form);
    form.KristallTimer->stop();

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("no such folder/picture.png"));
    DialogAnswerer answerer([&path](QFileDialog* dialog) {
        typeFileName(dialog, path);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept(), as its button does
        return true;
    });
    pressCtrlS(form);

    QCOMPARE(answerer.fileDialogsSeen(), 1);
    QCOMPARE(answerer.messages().size(), 1);
    const QString message = answerer.messages().constFirst();
    QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("No such file or directory")), qPrintable(message));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(form.isVisible());
}

void KristallFormTest::saveDialogSuggestsKristallPngInTheLastFolderChosen() {
    QTemporaryDir working;
    QTemporaryDir chosen;
    const WorkingFolder workingFolder(working.path());
    const QString workingCanonical = QDir(working.path()).canonicalPath();
    const QString chosenCanonical = QDir(chosen.path()).canonicalPath();

    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));
    startAndHoldARun(form);

    // Saves one after the other: the folder the dialog suggests, then a name typed in the
    // chosen folder and saved, or the dialog cancelled.
    struct Save {
        QString expectedFolder;
        const char* typed; // null: cancelled
    };
    const Save saves[] = {
        {workingCanonical, "picture.png"}, // the first: in the working folder
        {chosenCanonical, nullptr},        // then where the last name was chosen
        {chosenCanonical, "again.png"},    // a cancelled dialog changed nothing
        {chosenCanonical, nullptr},
    };
    for (std::size_t index = 0; index < std::size(saves); ++index) {
        Suggestion suggestion;
        DialogAnswerer answerer([&](QFileDialog* dialog) {
            suggestion = suggestionOf(dialog);
            if (saves[index].typed == nullptr) {
                dialog->reject();
                return true;
            }
            typeFileName(dialog,
                         QDir(chosen.path()).filePath(QString::fromLatin1(saves[index].typed)));
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept(), as its button does
            return true;
        });
        // The window is active again once the last dialog has gone.
        QVERIFY(activate(form));
        pressCtrlS(form);
        QCOMPARE(answerer.fileDialogsSeen(), 1);
        QVERIFY2(answerer.messages().isEmpty(), qPrintable(answerer.messages().join(u'\n')));
        QCOMPARE(suggestion.folder, saves[index].expectedFolder);
        QCOMPARE(suggestion.files,
                 QStringList{QDir(saves[index].expectedFolder).filePath("kristall.png")});
    }
    QCOMPARE(QDir(chosen.path()).entryList(QDir::Files), (QStringList{"again.png", "picture.png"}));
    QVERIFY(QDir(working.path()).entryList(QDir::Files).isEmpty());
}

void KristallFormTest::savedNamesEndInPng_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing"); // a file there before, with other content; or none
    QTest::addColumn<QMessageBox::StandardButton>("answer"); // to a question to replace it
    QTest::addColumn<QString>("written"); // the file that gets the picture, or none

    const QMessageBox::StandardButton none = QMessageBox::NoButton;
    const QMessageBox::StandardButton yes = QMessageBox::Yes;
    const QMessageBox::StandardButton no = QMessageBox::No;
    QTest::newRow("no suffix: .png added") << "picture"
                                           << "" << none << "picture.png";
    QTest::newRow("ending in .png: kept") << "picture.png"
                                          << "" << none << "picture.png";
    QTest::newRow("ending in .PNG: kept") << "picture.PNG"
                                          << "" << none << "picture.PNG";
    QTest::newRow("another suffix: .png added after it") << "picture.jpg"
                                                         << "" << none << "picture.jpg.png";
    QTest::newRow("no suffix, name.png exists, replaced") << "picture"
                                                          << "picture.png" << yes << "picture.png";
    QTest::newRow("no suffix, name.png exists, kept") << "picture"
                                                      << "picture.png" << no << "";
    QTest::newRow("another suffix, its .png exists, replaced")
        << "picture.jpg"
        << "picture.jpg.png" << yes << "picture.jpg.png";
    QTest::newRow("another suffix, its .png exists, kept") << "picture.jpg"
                                                           << "picture.jpg.png" << no << "";
}

void KristallFormTest::savedNamesEndInPng() {
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, written);
    const QByteArray oldContent("the old file");

    QTemporaryDir folder;
    const QDir dir(folder.path());
    if (!existing.isEmpty()) {
        QFile file(dir.filePath(existing));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(oldContent), oldContent.size());
    }

    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));
    QVERIFY(activate(form));
    startAndHoldARun(form);
    // Typed once; a dialog still open after that was told not to replace a file, and is left.
    bool typedOnce = false;
    DialogAnswerer answerer(
        [&](QFileDialog* dialog) {
            if (typedOnce) {
                dialog->reject();
                return true;
            }
            typedOnce = true;
            typeFileName(dialog, dir.filePath(typed));
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept(), as its button does
            return true;
        },
        answer);
    pressCtrlS(form);

    QCOMPARE(answerer.fileDialogsSeen(), 1);
    // Asked as Qt's save dialog asks, naming the file in the folder the user chose.
    const QStringList questions =
        existing.isEmpty()
            ? QStringList()
            : QStringList{
                  QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(existing)};
    QCOMPARE(answerer.messages(), questions);

    QStringList expectedFiles{existing, written};
    expectedFiles.removeAll(QString());
    expectedFiles.removeDuplicates();
    expectedFiles.sort();
    QCOMPARE(dir.entryList(QDir::Files, QDir::Name), expectedFiles);
    if (!written.isEmpty()) {
        QImageReader reader(dir.filePath(written));
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.read().convertToFormat(QImage::Format_RGB32),
                 form.KristallImage->image().convertToFormat(QImage::Format_RGB32));
    } else {
        QFile file(dir.filePath(existing));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), oldContent);
    }
}

// Last: it runs the application's event loop to its end.
void KristallFormTest::closingTheWindowDuringARunEndsTheEventLoopWithZero() {
    Program program;
    TKristallForm& form = program.form;
    QVERIFY(showAndWaitForExposure(form));
    clickWachsen(form);
    // The window is closed from within the event loop, at a tick of a run under way; what is
    // checked waits until the loop has ended, so that no failed check can keep the window open.
    bool runningWhenClosed = false;
    std::int32_t stepWhenClosed = 0;
    QMetaObject::Connection closer = connect(form.KristallTimer, &QTimer::timeout, &form, [&] {
        if (program.simulation->SCHRITT >= STEPS_BEFORE_CLOSE) {
            QObject::disconnect(closer);
            runningWhenClosed = form.KristallTimer->isActive();
            stepWhenClosed = program.simulation->SCHRITT;
            form.close();
        }
    });
    // Ends the loop with another code should the window never be closed.
    QTimer::singleShot(RUN_TIMEOUT_MS, qApp, [] { QApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!form.isVisible());
    QVERIFY(runningWhenClosed);
    QCOMPARE(stepWhenClosed, STEPS_BEFORE_CLOSE);
}

QTEST_MAIN(KristallFormTest)
#include "tst_kristall_form.moc"
