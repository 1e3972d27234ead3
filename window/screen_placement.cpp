#include "screen_placement.h"

#include "client_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

QRect availableAreaAt(QPoint position) {
    QScreen* screen = QGuiApplication::screenAt(position);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// Where the window's client area goes with the given frame; the wanted position where no
// screen is known.
QPoint clientPositionFor(const QWidget& window, QPoint wanted, const QMargins& frame) {
    const QRect available = availableAreaAt(wanted);
    return available.isValid() ? fittedClientPosition(available, frame, wanted, window.size())
                               : wanted;
}

// Places the window once more, with its frame, when it first appears on the screen; then
// removes itself. A child of the window, so it ends with it.
class PlacementWithFrame : public QObject {
public:
    PlacementWithFrame(QWidget& window, QPoint wanted)
        : QObject(&window)
        , window_(window)
        , wanted_(wanted) {
        window_.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show) {
            // From the first show on the window has its native window, which is exposed once
            // the window system shows it, after any window manager has framed it.
            window_.removeEventFilter(this);
            if (QWindow* native = window_.windowHandle()) {
                native->installEventFilter(this);
            }
        } else if (event->type() == QEvent::Expose && watched == window_.windowHandle() &&
                   window_.windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            placeWithFrame(*window_.windowHandle());
            deleteLater();
        }
        return false;
    }

private:
    void placeWithFrame(QWindow& native) {
        const QMargins frame = native.frameMargins();
        const QPoint client = clientPositionFor(window_, wanted_, frame);
        if (client != native.geometry().topLeft()) {
            // Asked for as the frame's position (north-west gravity), which a window manager
            // takes as such also where it would take a client area's position for the frame's.
            native.setFramePosition(client - QPoint(frame.left(), frame.top()));
        }
    }

    QWidget& window_;
    const QPoint wanted_;
};

} // namespace

void placeOnScreen(QWidget& window, QPoint wantedClientPosition) {
    window.setGeometry(
        QRect(clientPositionFor(window, wantedClientPosition, QMargins()), window.size()));
    new PlacementWithFrame(window, wantedClientPosition);
}
