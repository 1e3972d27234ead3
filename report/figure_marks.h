#pragma once

// The figure's units, type and marks. The figure is laid out in units of a quarter point
// (288 per inch) whatever the format: a font's size in points is a whole number of units to a
// quarter point, and line widths and marks have their printed size in every format.
//
// Each setting shown has a mark: a colour of Okabe and Ito's palette, which stays apart for
// readers with any common kind of colour blindness, and a line style and a marker shape of its
// own besides, which keep the settings apart in greyscale print. The series of the exponent
// panel are black, told apart by line style and marker, so that no colour means two things.

#include "report/figure_style.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QStringList>

#include <cstddef>

namespace kristall::report {

inline constexpr qreal UNITS_PER_POINT = 4;
inline constexpr qreal POINTS_PER_INCH = 72;
inline constexpr qreal UNITS_PER_INCH = UNITS_PER_POINT * POINTS_PER_INCH;

qreal unitsOfPoints(qreal points);
qreal unitsOfMm(qreal millimetres);

// The kinds of text, each at its size relative to the style's font size (7 pt by default:
// letters and title 8 pt, tick labels 6 pt).
enum class TextRole {
    Letter,     // a panel's letter, bold
    Title,      // the figure's title, bold
    PanelTitle, // bold
    Body,       // axis titles, legends, notes, labels on lines
    Tick,       // the numbers on the axes
};
// Liberation Sans at the role's size, without hinting, so that text measures the same on every
// device it is drawn on.
QFont figureFont(const FigureStyle& style, TextRole role);

// The distance from one line of text in font to the next.
qreal lineHeight(const QFont& font);
// text broken at spaces into lines no wider than width; a word wider than width has a line of
// its own.
QStringList wrappedLines(const QString& text, const QFont& font, qreal width);

// Line widths in points.
inline constexpr qreal CURVE_POINTS = 1.0;
inline constexpr qreal REFERENCE_POINTS = 0.6;
inline constexpr qreal ERROR_BAR_POINTS = 0.6;
inline constexpr qreal AXIS_POINTS = 0.5;
inline constexpr qreal GRID_POINTS = 0.3;
// A marker's width in points.
inline constexpr qreal MARKER_POINTS = 3.6;

enum class MarkerShape { Circle, Square, Triangle, Diamond, InvertedTriangle };

struct Mark {
    QColor colour;
    QList<qreal> dashes; // in line widths, as QPen takes them; empty for a solid line
    MarkerShape shape;
    bool hollow;
};

// The mark of the setting at index among those shown, and of the exponent panel's series.
Mark settingMark(std::size_t index);
Mark seriesMark(std::size_t index);

// The grey of reference lines and their labels.
QColor referenceColour();
// A band's fill: the mark's colour, pale enough that overlapping bands stay readable.
QColor bandColour(const QColor& colour);

// A line in the mark's colour and style, widthPoints wide.
QPen linePen(const Mark& mark, qreal widthPoints);
// A plain solid line.
QPen plainPen(const QColor& colour, qreal widthPoints);
// A dotted line, for references.
QPen dottedPen(const QColor& colour, qreal widthPoints);

// The mark's marker centred at centre, in figure units.
void drawMarker(QPainter& painter, const Mark& mark, const QPointF& centre);
// A legend's sample of the mark within box: its line across, its marker in the middle, and a
// pale band behind when banded.
void drawSample(QPainter& painter, const Mark& mark, bool banded, const QRectF& box);

} // namespace kristall::report
