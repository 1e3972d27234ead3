#include "field_looks.h"

#include "clamping_spin_box.h"

#include <QLineEdit>
#include <QPainter>

namespace {

QLineEdit* textOf(QSpinBox* field) { return field->findChild<QLineEdit*>(); }

// image with the rectangle (in the image's coordinates) painted over in one colour, so that
// images that differ only there compare equal.
QImage blanked(QImage image, QRect rect) {
    QPainter painter(&image);
    painter.fillRect(rect, Qt::magenta);
    return image;
}

} // namespace

FieldLooks::FieldLooks()
    : simulation_(std::make_unique<kristall::SimulationState>())
    , form_(*simulation_) {
    // The first rendering lays the form out: a field places its text only then.
    form_.grab(QRect(0, 0, 1, 1));
}

QSpinBox* FieldLooks::spinBox(Field field) const {
    switch (field) {
    case Field::Speed:
        return form_.SpeedSpinEdit;
    case Field::Crystals:
        return form_.StartanzSpinEdit;
    case Field::Pause:
        return form_.PauseSpinEdit;
    }
    return nullptr;
}

QRect FieldLooks::area(Field field) const { return spinBox(field)->geometry(); }

QRect FieldLooks::textArea(Field field) const {
    return textOf(spinBox(field))->geometry().translated(area(field).topLeft());
}

void FieldLooks::setValue(Field field, int value, bool selected) {
    QSpinBox* box = spinBox(field);
    box->setValue(value);
    textOf(box)->deselect();
    if (selected) {
        box->selectAll(); // as a step by a key does
    }
}

QImage FieldLooks::unfocused(Field field, int value) {
    setValue(field, value, false);
    return form_.grab(area(field)).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage FieldLooks::frame(Field field, const QImage& image) const {
    return blanked(image, textArea(field).translated(-area(field).topLeft()));
}

bool FieldLooks::showsStepped(Field field, const QImage& text, int value) {
    setValue(field, value, true);
    const QImage stepped =
        form_.grab(textArea(field)).toImage().convertToFormat(QImage::Format_RGB32);
    const QRect cursor = textOf(spinBox(field))->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return blanked(text, cursor) == blanked(stepped, cursor);
}
