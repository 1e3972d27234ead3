#pragma once

// The control that shows the simulation's picture.

#include "simulation/picture.h"

#include <QImage>
#include <QWidget>

#include <memory>

// Shows the simulation's picture unscaled at its top-left corner. Until the picture is first
// asked for there is none and the control draws nothing, so the window's colour shows through.
// The first request creates the GROESSE x GROESSE picture, which then lives, and keeps its
// content, as long as the control.
//
// The simulation paints into the picture; repaintChanges() asks for one repaint of the rectangle
// changed since the last call, so a step that sets many pixels costs one repaint, not one per
// pixel. The control draws straight from the picture's memory, through a QImage that wraps it.
class PictureControl : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
    ~PictureControl() override;

    bool hasPicture() const { return picture_ != nullptr; }
    // The picture, created at the first call.
    kristall::Picture& picture();
    // The picture as an image, sharing its memory; a null image before the first request.
    const QImage& image() const { return image_; }

    // Schedules one repaint of everything changed since the last call.
    void repaintChanges();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<kristall::Picture> picture_;
    QImage image_;
};
