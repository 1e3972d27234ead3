#include "Unit1.h"

#include "auto_size_label.h"
#include "clamping_spin_box.h"
#include "media/png_encoder.h"
#include "media/state_provenance.h"
#include "output/checked_file.h"
#include "picture_control.h"
#include "return_key_clicks.h"
#include "screen_placement.h"
#include "simulation/simulation.h"
#include "ui_Unit1.h"
#include "window_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QKeySequence>
#include <QMessageBox>
#include <QShortcut>

#include <cstdint>
#include <string>
#include <vector>

// The icon's resource is compiled into this static library; a static library's resources must
// be registered by hand before their first use. Outside any namespace, as Qt requires.
static void initialiseIconResource() { Q_INIT_RESOURCE(kristall); }

namespace {

// The form's property that holds where the window's client area starts on the screen: uic keeps
// only the size of a top-level form's geometry, so the form states its position apart.
constexpr const char* CLIENT_POSITION_PROPERTY = "clientPosition";
// "MS Sans Serif" at 11 pixels is not on Linux; Liberation Sans is the nearest free face.
constexpr const char* FONT_FAMILY = "Liberation Sans";
constexpr int FONT_PIXEL_SIZE = 11;
constexpr int TIMER_INTERVAL_MS = 1;
constexpr const char* NO_TIMER_MESSAGE = "No timers available";
constexpr QKeyCombination SAVE_KEYS = Qt::CTRL | Qt::Key_S;

} // namespace

TKristallForm::TKristallForm(kristall::SimulationState& simulation, QWidget* parent)
    : QWidget(parent)
    , KristallTimer(new QTimer(this))
    , simulation_(simulation) {
    initialiseIconResource();
    Ui::TKristallForm form;
    form.setupUi(this);
    KristallImage = form.KristallImage;
    Label1 = form.Label1;
    SpeedSpinEdit = form.SpeedSpinEdit;
    Label2 = form.Label2;
    StartanzSpinEdit = form.StartanzSpinEdit;
    Label3 = form.Label3;
    PauseSpinEdit = form.PauseSpinEdit;
    WachsenButton = form.WachsenButton;
    SchrittLabel = form.SchrittLabel;

    // What a form description cannot hold as such: the client area's screen position, a font
    // size in pixels, and the timer, which is no widget. The window opens at the form's position
    // wherever it fits on the screen there, and moves only as far as keeps it on smaller ones.
    placeOnScreen(*this, property(CLIENT_POSITION_PROPERTY).toPoint());
    QFont font(QString::fromLatin1(FONT_FAMILY));
    font.setPixelSize(FONT_PIXEL_SIZE);
    setFont(font);
    KristallTimer->setObjectName(QStringLiteral("KristallTimer"));
    KristallTimer->setInterval(TIMER_INTERVAL_MS);
    KristallTimer->setTimerType(Qt::PreciseTimer);
    connect(KristallTimer, &QTimer::timeout, this, &TKristallForm::KristallTimerTimer);

    // A shortcut, not a visible control: the form's controls stay as they are.
    auto* save = new QShortcut(QKeySequence(SAVE_KEYS), this);
    save->setObjectName(QStringLiteral("SaveShortcut"));
    connect(save, &QShortcut::activated, this, &TKristallForm::savePicture);
    // A key filter, not a change to the buttons: they stay as the form makes them.
    ReturnKeyClicks::installOnPushButtonsOf(*this);

    StartanzSpinEdit->setFocus();
}

void TKristallForm::WachsenButtonClick() {
    kristall::startRun(simulation_, *this);
    KristallImage->repaintChanges();
}

void TKristallForm::KristallTimerTimer() {
    kristall::growthStep(simulation_, *this);
    KristallImage->repaintChanges();
}

void TKristallForm::savePicture() {
    if (!KristallImage->hasPicture()) {
        return;
    }
    // The picture as it is at the request, encoded at once: the run goes on while the dialog is
    // open, and the dialog's event loop keeps the timer ticking.
    const std::vector<std::uint8_t> png = kristall::media::encodePng(
        KristallImage->picture(), kristall::media::stateProvenance(WINDOW_PROGRAM, simulation_));
    const QString path = pictureFile_.ask(this);
    if (path.isEmpty()) {
        return;
    }
    const std::string error =
        png.empty() ? std::string(kristall::media::PNG_NOT_ENCODED)
                    : kristall::output::writeWholeFile(QFile::encodeName(path).toStdString(),
                                                       png.data(), png.size());
    if (!error.empty()) {
        QMessageBox::critical(
            this, QString::fromLatin1(SAVE_PICTURE_TITLE),
            QStringLiteral("%1 could not be saved: %2")
                .arg(QDir::toNativeSeparators(path),
                     QString::fromLocal8Bit(error.data(), static_cast<qsizetype>(error.size()))));
    }
}

kristall::Settings TKristallForm::readSettings() {
    return {SpeedSpinEdit->value(), StartanzSpinEdit->value(), PauseSpinEdit->value()};
}

kristall::Picture& TKristallForm::picture() { return KristallImage->picture(); }

void TKristallForm::showStepText(std::string_view text) {
    SchrittLabel->setCaption(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void TKristallForm::setTimerEnabled(bool enabled) {
    if (!enabled) {
        KristallTimer->stop();
        return;
    }
    // QTimer::start() restarts a running timer; a run start during a run must keep the rhythm.
    if (KristallTimer->isActive()) {
        return;
    }
    KristallTimer->start();
    // A timer that could not be started still reports itself active, but has no valid id.
    if (KristallTimer->timerId() <= 0) {
        KristallTimer->stop();
        // Shown once the handler has ended, as an error escaping it would be; the program then
        // goes on without steps until the next click.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QMessageBox::critical(this, QCoreApplication::applicationName(),
                                      QString::fromLatin1(NO_TIMER_MESSAGE));
            },
            Qt::QueuedConnection);
    }
}
