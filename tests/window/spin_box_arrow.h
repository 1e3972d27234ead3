#pragma once

// Where a spin box draws its arrows, for tests that click them.

#include <QRect>
#include <QSpinBox>

// The up or the down arrow of field, in the field's coordinates, as its style lays it out.
QRect spinBoxArrow(const QSpinBox* field, bool up);
