#include "Unit1.h"

#include "auto_size_label.h"
#include "clamping_spin_box.h"
#include "picture_control.h"
#include "simulation/simulation.h"
#include "ui_Unit1.h"

#include <QCoreApplication>
#include <QFont>
#include <QMessageBox>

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
    // size in pixels, and the timer, which is no widget.
    setGeometry(QRect(property(CLIENT_POSITION_PROPERTY).toPoint(), size()));
    QFont font(QString::fromLatin1(FONT_FAMILY));
    font.setPixelSize(FONT_PIXEL_SIZE);
    setFont(font);
    KristallTimer->setObjectName(QStringLiteral("KristallTimer"));
    KristallTimer->setInterval(TIMER_INTERVAL_MS);
    KristallTimer->setTimerType(Qt::PreciseTimer);
    connect(KristallTimer, &QTimer::timeout, this, &TKristallForm::KristallTimerTimer);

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
