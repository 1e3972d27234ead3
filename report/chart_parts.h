#pragma once

// The building blocks of the figure's charts: a chart without frills, in figure units; axes in the
// figure's type; lines and bands; ranges.

#include "report/figure_marks.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <limits>
#include <vector>

namespace kristall::report {

struct Axes {
    QAbstractAxis* x;
    QAbstractAxis* y;
};

// A chart with no title, legend, background or margins of its own: the figure draws those.
QChart* newChart();

QValueAxis* addValueAxis(QChart& chart, const FigureStyle& style, const QString& title,
                         Qt::Alignment alignment, const QString& labelFormat);
// An axis of decimal logarithms from the decade low to high, labelled with powers of ten
// (10 to the -2, 1, 10), every second one when there are many: values drawn on it are log10 of
// the quantity.
QCategoryAxis* addDecadeAxis(QChart& chart, const FigureStyle& style, const QString& title,
                             Qt::Alignment alignment, int low, int high);

// An empty series on both axes, through which the figure maps the chart's values to places.
QAbstractSeries* addAnchor(QChart& chart, const Axes& axes);
void addLine(QChart& chart, const Axes& axes, const QList<QPointF>& points, const QPen& pen);
// A pale band between lower and upper, which share their abscissas.
void addBand(QChart& chart, const Axes& axes, const QList<QPointF>& lower,
             const QList<QPointF>& upper, const QColor& colour);

// A growing interval of values; empty until the first value.
struct Extent {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    void add(double value) {
        low = std::min(low, value);
        high = std::max(high, value);
    }
    bool empty() const { return low > high; }
    double span() const { return empty() ? 0.0 : high - low; }
};

// The axis range for an extent: a margin of at least smallest around it, rounded to nice
// numbers, or the fallback when it is empty.
void setRange(QValueAxis& axis, const Extent& extent, double smallest, double fallbackLow,
              double fallbackHigh);
// The axis range from 0 to a margin above the extent's top, rounded to nice numbers: for values
// that are never negative (shares, areas, counts).
void setRangeFromZero(QValueAxis& axis, const Extent& extent);
// An axis of whole numbers (a setting's values, neighbour counts): ticks on whole numbers only,
// at most about ten of them.
void setWholeNumberRange(QValueAxis& axis, const Extent& extent);

// About mostPoints of count indices, evenly spaced, the first and last included: every
// ceil(count / mostPoints)-th from the first, and the last (one more than mostPoints when it
// falls between).
std::vector<std::size_t> thinned(std::size_t count, std::size_t mostPoints);

// Where a curve carries its markers, as shares of its length (or of another measure along it):
// a few, evenly spaced, shifted by the setting's place among those shown so that no two
// settings' markers meet.
std::vector<double> markerShares(std::size_t place, std::size_t shown);
// The same as indices into a curve of count points.
std::vector<std::size_t> markerPlaces(std::size_t count, std::size_t place, std::size_t shown);

} // namespace kristall::report
