#include "picture_control.h"

#include <QPaintEvent>
#include <QPainter>

PictureControl::~PictureControl() = default;

kristall::Picture& PictureControl::picture() {
    if (!picture_) {
        picture_ = std::make_unique<kristall::Picture>();
        // Wraps the picture's memory without copying it; the picture outlives the image. The
        // window's field keeps the picture's GROESSE x GROESSE size, so its memory never moves.
        image_ = QImage(reinterpret_cast<const uchar*>(picture_->data()), picture_->width(),
                        picture_->height(), static_cast<qsizetype>(picture_->bytesPerLine()),
                        QImage::Format_RGB32);
    }
    return *picture_;
}

void PictureControl::repaintChanges() {
    if (!picture_) {
        return;
    }
    const kristall::PixelRect changed = picture_->takeChanged();
    if (!changed.empty()) {
        update(QRect(changed.left, changed.top, changed.width(), changed.height()));
    }
}

void PictureControl::paintEvent(QPaintEvent* event) {
    if (!picture_) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(event->rect(), image_, event->rect());
}
