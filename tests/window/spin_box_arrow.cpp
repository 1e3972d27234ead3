/*
 * Fills a style option from the field's public state, as the field's own initStyleOption is
 * protected, and asks the field's style for the arrow's rectangle with it.
 */
#include "spin_box_arrow.h"

#include <QStyle>
#include <QStyleOptionSpinBox>

QRect spinBoxArrow(const QSpinBox* field, bool up) {
    QStyleOptionSpinBox option;
    option.initFrom(field);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame |
                         QStyle::SC_SpinBoxEditField;
    option.buttonSymbols = field->buttonSymbols();
    option.frame = field->hasFrame();
    return field->style()->subControlRect(
        QStyle::CC_SpinBox, &option, up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, field);
}
