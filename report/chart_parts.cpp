/*
 * Builds the pieces of a chart with Qt Charts: a bare chart, its styled axes, the series drawn on
 * them, and the choice of ranges, ticks and marker places. A caller makes the chart, adds axes to
 * it and then passes those axes along with each line or band. Series are added to the chart before
 * they are attached, because Qt attaches an axis only to a series that the chart already holds.
 * The chart owns the axes and series once added. The thinning and marker functions work on indices
 * alone and touch no chart.
 */
#include "report/chart_parts.h"

#include <QGraphicsLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>

#include <cmath>

namespace kristall::report {
namespace {

// Share of a data range added on each side, so that no line lies on the frame.
constexpr double RANGE_MARGIN = 0.04;
// Room on the chart's right for half the last tick label, which reaches beyond the plot.
constexpr qreal RIGHT_MARGIN_POINTS = 8;
constexpr QRgb GRID_COLOUR = 0xdcdcdc;
constexpr QRgb MINOR_GRID_COLOUR = 0xf0f0f0;
constexpr std::size_t MARKERS_PER_CURVE = 4;

void styleAxis(QAbstractAxis& axis, const FigureStyle& style, const QString& title) {
    axis.setTitleText(title);
    axis.setTitleFont(figureFont(style, TextRole::Body));
    axis.setTitleBrush(QBrush(Qt::black));
    axis.setLabelsFont(figureFont(style, TextRole::Tick));
    axis.setLabelsColor(Qt::black);
    QPen line(Qt::black, unitsOfPoints(AXIS_POINTS));
    // A non-cosmetic pen scales with the painter, so the line keeps its width relative to the rest
    // of the figure.
    line.setCosmetic(false);
    axis.setLinePen(line);
    QPen grid(QColor(GRID_COLOUR), unitsOfPoints(GRID_POINTS));
    grid.setCosmetic(false);
    axis.setGridLinePen(grid);
    grid.setColor(QColor(MINOR_GRID_COLOUR));
    axis.setMinorGridLinePen(grid);
}

} // namespace

QChart* newChart() {
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundVisible(false);
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->legend()->hide();
    chart->setMargins(QMargins(0, 0, static_cast<int>(unitsOfPoints(RIGHT_MARGIN_POINTS)), 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    return chart;
}

QValueAxis* addValueAxis(QChart& chart, const FigureStyle& style, const QString& title,
                         Qt::Alignment alignment, const QString& labelFormat) {
    auto* axis = new QValueAxis;
    styleAxis(*axis, style, title);
    axis->setLabelFormat(labelFormat);
    chart.addAxis(axis, alignment);
    return axis;
}

// The axis is linear in the exponent, so points drawn against it must be given as base-ten
// logarithms: decade 0 is labelled 1 and decade 1 is labelled 10.
QCategoryAxis* addDecadeAxis(QChart& chart, const FigureStyle& style, const QString& title,
                             Qt::Alignment alignment, int low, int high) {
    // More than this many decades are labelled every second one, from an even one, so that
    // the labels keep their room in a narrow panel.
    constexpr int MOST_LABELLED_DECADES = 5;
    const int step = high - low > MOST_LABELLED_DECADES ? 2 : 1;
    // Both ends move outwards to a multiple of step. From -3 to 4 the span of 7 gives step 2, and
    // the axis runs from -4 to 4 with labels at -4, -2, 0, 2 and 4. The division is done in
    // floating point because integer division would round -3 / 2 towards zero.
    low = step * static_cast<int>(std::floor(static_cast<double>(low) / step));
    high = step * static_cast<int>(std::ceil(static_cast<double>(high) / step));
    auto* axis = new QCategoryAxis;
    styleAxis(*axis, style, title);
    // Without this a label would stand in the middle between two category bounds instead of at its
    // power.
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(low);
    for (int decade = low; decade <= high; decade += step) {
        // Axis labels are rich text: a power is raised, with the font's own minus sign.
        const QString label = decade == 0   ? QStringLiteral("1")
                              : decade == 1 ? QStringLiteral("10")
                                            : QStringLiteral("10<sup>%1</sup>")
                                                  .arg(decade)
                                                  .replace(QLatin1Char('-'), QChar(u'\u2212'));
        axis->append(label, decade);
    }
    axis->setRange(low, high);
    chart.addAxis(axis, alignment);
    return axis;
}

// The series has no points and draws nothing; it ties the two axes together for calls that find
// their axes through a series, such as QChart::mapToPosition.
QAbstractSeries* addAnchor(QChart& chart, const Axes& axes) {
    auto* anchor = new QLineSeries;
    chart.addSeries(anchor);
    anchor->attachAxis(axes.x);
    anchor->attachAxis(axes.y);
    return anchor;
}

void addLine(QChart& chart, const Axes& axes, const QList<QPointF>& points, const QPen& pen) {
    auto* line = new QLineSeries;
    line->replace(points);
    line->setPen(pen);
    chart.addSeries(line);
    line->attachAxis(axes.x);
    line->attachAxis(axes.y);
}

void addBand(QChart& chart, const Axes& axes, const QList<QPointF>& lower,
             const QList<QPointF>& upper, const QColor& colour) {
    auto* area = new QAreaSeries;
    // An area series does not take ownership of its bounding lines, so they are made its children
    // and are deleted with it.
    auto* upperLine = new QLineSeries(area);
    auto* lowerLine = new QLineSeries(area);
    upperLine->replace(upper);
    lowerLine->replace(lower);
    area->setUpperSeries(upperLine);
    area->setLowerSeries(lowerLine);
    area->setPen(Qt::NoPen);
    area->setBrush(bandColour(colour));
    chart.addSeries(area);
    area->attachAxis(axes.x);
    area->attachAxis(axes.y);
}

void setRange(QValueAxis& axis, const Extent& extent, double smallest, double fallbackLow,
              double fallbackHigh) {
    if (extent.empty()) {
        axis.setRange(fallbackLow, fallbackHigh);
        return;
    }
    // The floor smallest gives a single value, whose span is 0, a range of some width. An extent
    // from 10 to 60 with smallest 1 gets a margin of 2, so 8 to 62 before the ends are rounded
    // outwards to nice numbers.
    const double margin = std::max(extent.span() * RANGE_MARGIN, smallest);
    axis.setRange(extent.low - margin, extent.high + margin);
    axis.applyNiceNumbers();
}

void setRangeFromZero(QValueAxis& axis, const Extent& extent) {
    // An empty extent, or one with nothing above zero, would leave no height, so the axis then
    // takes 1 as its top before the margin.
    const double top = extent.empty() || extent.high <= 0 ? 1.0 : extent.high;
    axis.setRange(0, top * (1 + RANGE_MARGIN));
    axis.applyNiceNumbers();
}

void setWholeNumberRange(QValueAxis& axis, const Extent& extent) {
    constexpr double MOST_TICKS = 10;
    constexpr double NICE_STEPS[] = {1, 2, 5, 10, 20, 50, 100};
    constexpr double SMALLEST_MARGIN = 0.5;
    if (extent.empty()) {
        axis.setRange(0, 1);
        return;
    }
    double step = NICE_STEPS[0];
    // Takes the first step that gives at most ten intervals: a span of 45 fails with 1 and 2 and
    // passes with 5, as 45 / 5 is 9. A span above 1000 keeps the last step, 100.
    for (const double nice : NICE_STEPS) {
        step = nice;
        if (extent.span() / nice <= MOST_TICKS) {
            break;
        }
    }
    const double margin = std::max(extent.span() * RANGE_MARGIN, SMALLEST_MARGIN);
    axis.setRange(extent.low - margin, extent.high + margin);
    axis.setTickType(QValueAxis::TicksDynamic);
    // Ticks are counted from 0, so they fall on multiples of the step even though the margin makes
    // the range begin at a fraction.
    axis.setTickAnchor(0);
    axis.setTickInterval(step);
}

std::vector<std::size_t> thinned(std::size_t count, std::size_t mostPoints) {
    std::vector<std::size_t> kept;
    if (count == 0) {
        return kept;
    }
    // The stride is rounded up, and mostPoints must not be 0. With 11 points and mostPoints 4 it
    // is 3, which keeps 0, 3, 6 and 9; the last point, 10, is then added so that the curve reaches
    // its end, making one more than mostPoints.
    const std::size_t stride = (count + mostPoints - 1) / mostPoints;
    for (std::size_t i = 0; i < count; i += stride) {
        kept.push_back(i);
    }
    if (kept.back() != count - 1) {
        kept.push_back(count - 1);
    }
    return kept;
}

// Divides the curve into equal parts with one marker in each, shifted by the curve's place so that
// curves shown together have theirs staggered. With three shown, place 0 shifts by 0.25 and starts
// at 0.0625, place 1 shifts by 0.5 and starts at 0.125. Place counts from 0 and must be below
// shown for the shares to stay under 1.
std::vector<double> markerShares(std::size_t place, std::size_t shown) {
    const double shift = static_cast<double>(place + 1) / static_cast<double>(shown + 1);
    std::vector<double> shares;
    for (std::size_t k = 0; k < MARKERS_PER_CURVE; ++k) {
        shares.push_back((static_cast<double>(k) + shift) / MARKERS_PER_CURVE);
    }
    return shares;
}

std::vector<std::size_t> markerPlaces(std::size_t count, std::size_t place, std::size_t shown) {
    std::vector<std::size_t> places;
    for (const double share : markerShares(place, shown)) {
        const auto index =
            std::min(static_cast<std::size_t>(share * static_cast<double>(count)), count - 1);
        // For count 0, count - 1 wraps to the largest value and the index comes out as 0, which
        // this test keeps out. Shares rise, so repeats are neighbours and comparing with the last
        // place is enough: two points and a single curve give 0, 0, 1, 1 and keep 0 and 1.
        if (count > 0 && (places.empty() || places.back() != index)) {
            places.push_back(index);
        }
    }
    return places;
}

} // namespace kristall::report
