/*
 * Fits a label to its text on a new caption, and after QLabel handles polishing or font changes.
 */
#include "auto_size_label.h"

#include <QEvent>

void AutoSizeLabel::setCaption(const QString& text) {
    setText(text);
    adjustSize();
}

bool AutoSizeLabel::event(QEvent* event) {
    const bool handled = QLabel::event(event);
    if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange) {
        adjustSize();
    }
    return handled;
}
