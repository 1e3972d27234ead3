#include "picture_control.h"

#include "simulation/field.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

QRgb toRgb(kristall::Colour colour) {
    return qRgb(kristall::redOf(colour), kristall::greenOf(colour), kristall::blueOf(colour));
}

} // namespace

void PictureControl::reset() {
    if (bitmap_.isNull()) {
        bitmap_ = QImage(kristall::GROESSE, kristall::GROESSE, QImage::Format_RGB32);
    }
    for (int y = 0; y < bitmap_.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bitmap_.scanLine(y));
        for (int x = 0; x < bitmap_.width(); ++x) {
            line[x] = toRgb(kristall::resetColour(x, y));
        }
    }
    changed_ = bitmap_.rect();
}

void PictureControl::setPixel(int x, int y, kristall::Colour colour) {
    Q_ASSERT(bitmap_.rect().contains(x, y));
    reinterpret_cast<QRgb*>(bitmap_.scanLine(y))[x] = toRgb(colour);
    changed_ |= QRect(x, y, 1, 1);
}

void PictureControl::repaintChanges() {
    if (!changed_.isEmpty()) {
        update(changed_);
        changed_ = QRect();
    }
}

void PictureControl::paintEvent(QPaintEvent* event) {
    if (bitmap_.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(event->rect(), bitmap_, event->rect());
}
