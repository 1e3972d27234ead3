#pragma once

// The control that shows the simulation's picture.

#include "simulation/colour.h"

#include <QImage>
#include <QRect>
#include <QWidget>

// Shows a bitmap unscaled at its top-left corner. Until the first reset it has no bitmap and
// draws nothing, so the window's colour shows through. The first reset creates the
// GROESSE x GROESSE bitmap, which then lives, and keeps its content, as long as the control.
//
// Drawing only records which part changed; repaintChanges() asks for one repaint of that part,
// so a step that sets many pixels costs one repaint, not one per pixel.
class PictureControl : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    bool hasPicture() const { return !bitmap_.isNull(); }
    const QImage& picture() const { return bitmap_; }

    // A black one-pixel frame around a white inside.
    void reset();
    // Pixel (x, y), both within the bitmap, in colour. Only after the first reset.
    void setPixel(int x, int y, kristall::Colour colour);
    // Schedules one repaint of everything drawn since the last call.
    void repaintChanges();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage bitmap_;
    QRect changed_;
};
