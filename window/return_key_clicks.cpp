#include "return_key_clicks.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace {

bool isReturnOrEnter(const QKeyEvent& key) {
    // The keypad's Enter comes with the keypad modifier; any other modifier makes another key.
    const bool plain = (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return plain && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
}

} // namespace

void ReturnKeyClicks::installOnPushButtonsOf(QWidget& window) {
    auto* filter = new ReturnKeyClicks(&window);
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        button->installEventFilter(filter);
    }
}

bool ReturnKeyClicks::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto& key = static_cast<const QKeyEvent&>(*event);
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button == nullptr || !button->isEnabled() || !isReturnOrEnter(key)) {
        return QObject::eventFilter(watched, event);
    }
    // A held key's repeats are taken too, so that nothing else acts on them.
    if (!key.isAutoRepeat()) {
        button->click();
    }
    return true;
}
