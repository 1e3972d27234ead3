#pragma once

// What the window's number fields look like on the screen, for tests that read another
// process's window from the screen.

#include "Unit1.h"

#include "simulation/state.h"

#include <QImage>
#include <QRect>

#include <memory>

class QSpinBox;

// Renders the number fields in this process, from the same form and with the same style, font
// and palette as the program's, in the states a test needs to recognise on the screen. All
// rectangles are in window coordinates.
class FieldLooks {
public:
    enum class Field { Speed, Crystals, Pause };

    FieldLooks();

    // The form the looks come from, for where its other components lie.
    const TKristallForm& form() const { return form_; }

    // The whole field: frame, text and arrows.
    QRect area(Field field) const;
    // Where the field shows its text.
    QRect textArea(Field field) const;

    // The whole field showing value, without the keyboard focus.
    QImage unfocused(Field field, int value);
    // image, the whole field as the screen shows it, with its text painted over: what is left
    // shows whether the field has the focus, whatever its text and cursor.
    QImage frame(Field field, const QImage& image) const;
    // Whether text, the field's text area as the screen shows it, is what an arrow key leaves
    // there on stepping the field to value: all of the text selected, the cursor at its start.
    // The cursor may blink, so what lies under it is not compared.
    bool showsStepped(Field field, const QImage& text, int value);

private:
    QSpinBox* spinBox(Field field) const;
    // Shows value in the field, as a step by an arrow key leaves it when selected is true.
    void setValue(Field field, int value, bool selected);

    std::unique_ptr<kristall::SimulationState> simulation_;
    TKristallForm form_;
};
