#include "report/figure_panels.h"

#include "study/run_statistics.h"

#include <QFontMetricsF>
#include <QPen>
#include <QPointF>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace kristall::report {
namespace {

constexpr int AXIS_TITLE_PIXELS = 13;
constexpr int AXIS_LABEL_PIXELS = 12;
constexpr int CHART_TITLE_PIXELS = 15;
constexpr int LEGEND_PIXELS = 13;
constexpr qreal LEGEND_LINE_HEIGHT = 19;
constexpr qreal LEGEND_PADDING = 8;
constexpr qreal SAMPLE_WIDTH = 26;
constexpr qreal SAMPLE_GAP = 6;
constexpr qreal COLUMN_GAP = 18;
constexpr qreal MEAN_LINE_WIDTH = 2.0;
constexpr qreal FIT_LINE_WIDTH = 1.5;
constexpr int BAND_ALPHA = 50;
constexpr qreal POINT_SIZE = 7;
// A chart's plot area is under 800 pixels wide: more points per curve than this add nothing
// that can be seen, only bytes.
constexpr std::size_t MOST_POINTS_PER_CURVE = 500;
// Share of a data range added on each side, so that no line lies on the frame.
constexpr double RANGE_MARGIN = 0.04;
// Ticks at 0, 0.1, ... 1 of the fraction axis.
constexpr int TENTHS_TICKS = 11;
// The grain-size axis shows at least this share, so that flat histograms stay flat.
constexpr double SMALLEST_SHARE_RANGE = 0.05;

// Tableau's ten colours, which stay apart for most kinds of colour vision.
constexpr std::array<QRgb, MOST_SHOWN> COLOURS{0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd,
                                               0x8c564b, 0xe377c2, 0x7f7f7f, 0xbcbd22, 0x17becf};

QColor colourOf(std::size_t index) { return QColor(COLOURS[index % COLOURS.size()]); }

QString textOf(const std::string& text) { return QString::fromStdString(text); }

// A growing interval of values; empty until the first value.
struct Extent {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    void add(double value) {
        low = std::min(low, value);
        high = std::max(high, value);
    }
    bool empty() const { return low > high; }
};

// The axis range for an extent: a margin of at least smallest around it, or the fallback when it
// is empty.
void setRange(QValueAxis& axis, const Extent& extent, double smallest, double fallbackLow,
              double fallbackHigh) {
    if (extent.empty()) {
        axis.setRange(fallbackLow, fallbackHigh);
        return;
    }
    const double margin = std::max((extent.high - extent.low) * RANGE_MARGIN, smallest);
    axis.setRange(extent.low - margin, extent.high + margin);
    axis.applyNiceNumbers();
}

// An axis of a setting's values, which are whole numbers: ticks on whole numbers only, at most
// about ten of them.
void setWholeNumberRange(QValueAxis& axis, const Extent& extent) {
    constexpr double MOST_TICKS = 10;
    constexpr double NICE_STEPS[] = {1, 2, 5, 10, 20, 50, 100};
    if (extent.empty()) {
        axis.setRange(0, 1);
        return;
    }
    double step = NICE_STEPS[0];
    for (const double nice : NICE_STEPS) {
        step = nice;
        if ((extent.high - extent.low) / nice <= MOST_TICKS) {
            break;
        }
    }
    const double margin = std::max((extent.high - extent.low) * RANGE_MARGIN, 0.5);
    axis.setRange(extent.low - margin, extent.high + margin);
    axis.setTickType(QValueAxis::TicksDynamic);
    axis.setTickAnchor(0);
    axis.setTickInterval(step);
}

QChart* newChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setTitleFont(figureFont(CHART_TITLE_PIXELS, true));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    chart->legend()->hide();
    return chart;
}

QValueAxis* addAxis(QChart& chart, const QString& title, Qt::Alignment alignment,
                    const QString& labelFormat) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setTitleFont(figureFont(AXIS_TITLE_PIXELS, false));
    axis->setLabelsFont(figureFont(AXIS_LABEL_PIXELS, false));
    axis->setLabelFormat(labelFormat);
    chart.addAxis(axis, alignment);
    return axis;
}

struct Axes {
    QValueAxis* x;
    QValueAxis* y;
};

void attach(QChart& chart, const Axes& axes, QAbstractSeries* series) {
    chart.addSeries(series);
    series->attachAxis(axes.x);
    series->attachAxis(axes.y);
}

// Qt Charts strokes a solid line segment by segment, which in SVG is one element per segment.
// A dashed pen makes it stroke each line as one path; with a dash longer than any line can be,
// the line still looks solid, and SVG files shrink many times.
QPen solidPen(const QColor& colour, qreal width) {
    constexpr qreal ENDLESS_DASH = 1e6; // in line widths
    constexpr qreal NO_GAP = 1e-6;
    QPen pen(colour, width, Qt::CustomDashLine);
    pen.setDashPattern({ENDLESS_DASH, NO_GAP});
    pen.setCosmetic(true);
    return pen;
}

QPen dashedPen(const QColor& colour) {
    QPen pen(colour, FIT_LINE_WIDTH, Qt::DashLine);
    pen.setCosmetic(true);
    return pen;
}

QColor bandColour(const QColor& colour) {
    QColor pale = colour;
    pale.setAlpha(BAND_ALPHA);
    return pale;
}

void addLine(QChart& chart, const Axes& axes, const QList<QPointF>& points, const QPen& pen) {
    auto* line = new QLineSeries;
    line->replace(points);
    line->setPen(pen);
    attach(chart, axes, line);
}

// A pale band between lower and upper, which share their abscissas.
void addBand(QChart& chart, const Axes& axes, const QList<QPointF>& lower,
             const QList<QPointF>& upper, const QColor& colour) {
    auto* area = new QAreaSeries;
    auto* upperLine = new QLineSeries(area);
    auto* lowerLine = new QLineSeries(area);
    upperLine->replace(upper);
    lowerLine->replace(lower);
    area->setUpperSeries(upperLine);
    area->setLowerSeries(lowerLine);
    area->setPen(Qt::NoPen);
    area->setBrush(bandColour(colour));
    attach(chart, axes, area);
}

// At most MOST_POINTS_PER_CURVE of count indices, evenly spaced, the first and last included.
std::vector<std::size_t> thinned(std::size_t count) {
    std::vector<std::size_t> kept;
    if (count == 0) {
        return kept;
    }
    const std::size_t stride = (count + MOST_POINTS_PER_CURVE - 1) / MOST_POINTS_PER_CURVE;
    for (std::size_t i = 0; i < count; i += stride) {
        kept.push_back(i);
    }
    if (kept.back() != count - 1) {
        kept.push_back(count - 1);
    }
    return kept;
}

QString countText(std::int64_t count, const char* noun) {
    return QStringLiteral("%1 %2%3").arg(count).arg(QLatin1StringView(noun),
                                                    count == 1 ? QString() : QStringLiteral("s"));
}

Panel fractionPanel(const FigureContent& content) {
    Panel panel{
        newChart(QStringLiteral("Transformed fraction: mean and \u00b11 sd over runs")), {}, {}};
    QChart& chart = *panel.chart;
    const Axes axes{
        addAxis(chart, QStringLiteral("step t"), Qt::AlignBottom, QStringLiteral("%.0f")),
        addAxis(chart, QStringLiteral("transformed fraction X"), Qt::AlignLeft,
                QStringLiteral("%.1f"))};
    std::size_t longest = 0;
    for (const ShownCurve& shown : content.curves) {
        const GrowthCurve& curve = shown.curve;
        const QColor colour = colourOf(shown.colour);
        QList<QPointF> mean;
        QList<QPointF> lower;
        QList<QPointF> upper;
        for (const std::size_t t : thinned(curve.mean.size())) {
            const auto step = static_cast<double>(t);
            mean.append({step, curve.mean[t]});
            lower.append({step, std::max(curve.mean[t] - curve.sd[t], 0.0)});
            upper.append({step, std::min(curve.mean[t] + curve.sd[t], 1.0)});
        }
        addBand(chart, axes, lower, upper, colour);
        addLine(chart, axes, mean, solidPen(colour, MEAN_LINE_WIDTH));
        longest = std::max(longest, curve.mean.size());
        panel.entries.push_back(
            {colour, Sample::Band,
             textOf(shown.label) + QStringLiteral(" (") + countText(curve.runs, "run") + ')'});
    }
    axes.x->setRange(0, longest > 1 ? static_cast<double>(longest - 1) : 1.0);
    axes.x->applyNiceNumbers();
    axes.y->setRange(0, 1);
    axes.y->setTickCount(TENTHS_TICKS);
    return panel;
}

QString fitText(const std::optional<study::AvramiFit>& fit) {
    if (!fit) {
        return QStringLiteral("no fit");
    }
    return QStringLiteral("n = %1, k = %2")
        .arg(QString::number(fit->n, 'g', 3), QString::number(fit->k, 'g', 3));
}

Panel avramiPanel(const FigureContent& content) {
    Panel panel{newChart(QStringLiteral("Avrami plot of the mean curves; dashed: the fit to all "
                                        "runs' steps")),
                {},
                {}};
    QChart& chart = *panel.chart;
    const Axes axes{
        addAxis(chart, QStringLiteral("ln t (t in steps)"), Qt::AlignBottom, QStringLiteral("%g")),
        addAxis(chart, QStringLiteral("ln(\u2212ln(1 \u2212 X))"), Qt::AlignLeft,
                QStringLiteral("%g"))};
    Extent xExtent;
    Extent yExtent;
    for (const ShownCurve& shown : content.curves) {
        const GrowthCurve& curve = shown.curve;
        const QColor colour = colourOf(shown.colour);
        // Points evenly spaced in ln t, the axis they are drawn on.
        const double lastLogStep = std::log(static_cast<double>(curve.mean.size()));
        const double spacing = lastLogStep / static_cast<double>(MOST_POINTS_PER_CURVE);
        QList<QPointF> points;
        double nextLogStep = 0;
        for (std::size_t t = 1; t < curve.mean.size(); ++t) {
            const double fraction = curve.mean[t];
            const double logStep = std::log(static_cast<double>(t));
            if (fraction <= 0 || fraction >= 1 ||
                (logStep < nextLogStep && t + 1 < curve.mean.size())) {
                continue;
            }
            nextLogStep = logStep + spacing;
            points.append({logStep, study::avramiOrdinate(fraction)});
            xExtent.add(points.back().x());
            yExtent.add(points.back().y());
        }
        if (!points.isEmpty()) {
            addLine(chart, axes, points, solidPen(colour, MEAN_LINE_WIDTH));
        }
        if (curve.fit && curve.firstFittedStep >= 1) {
            const double first = std::log(static_cast<double>(curve.firstFittedStep));
            const double last = std::log(static_cast<double>(curve.lastFittedStep));
            const double logK = std::log(curve.fit->k);
            const QList<QPointF> ends{{first, logK + curve.fit->n * first},
                                      {last, logK + curve.fit->n * last}};
            for (const QPointF& end : ends) {
                xExtent.add(end.x());
                yExtent.add(end.y());
            }
            addLine(chart, axes, ends, dashedPen(colour));
        }
        panel.entries.push_back({colour, Sample::Dashed,
                                 textOf(shown.label) + QStringLiteral(": ") + fitText(curve.fit)});
    }
    setRange(*axes.x, xExtent, 0.1, 0, 1);
    setRange(*axes.y, yExtent, 0.1, -1, 1);
    return panel;
}

Panel exponentPanel(const FigureContent& content) {
    const QString abscissa = textOf(content.exponentAbscissa);
    Panel panel{newChart(QStringLiteral("Avrami exponent n against %1: mean and \u00b11 sd over "
                                        "runs")
                             .arg(abscissa)),
                textOf(content.exponentChoice),
                {}};
    QChart& chart = *panel.chart;
    const Axes axes{
        addAxis(chart, abscissa, Qt::AlignBottom, QStringLiteral("%.0f")),
        addAxis(chart, QStringLiteral("Avrami exponent n"), Qt::AlignLeft, QStringLiteral("%.2f"))};
    Extent xExtent;
    Extent yExtent;
    for (std::size_t s = 0; s < content.exponents.size(); ++s) {
        const ExponentSeries& series = content.exponents[s];
        const QColor colour = colourOf(s);
        QList<QPointF> mean;
        QList<QPointF> lower;
        QList<QPointF> upper;
        for (const ExponentPoint& point : series.points) {
            mean.append({point.x, point.mean});
            lower.append({point.x, point.mean - point.sd});
            upper.append({point.x, point.mean + point.sd});
            xExtent.add(point.x);
            yExtent.add(point.mean - point.sd);
            yExtent.add(point.mean + point.sd);
        }
        if (mean.size() > 1) {
            addBand(chart, axes, lower, upper, colour);
            addLine(chart, axes, mean, solidPen(colour, MEAN_LINE_WIDTH));
        } else if (!mean.isEmpty()) {
            // A band of one abscissa has no width: the spread is drawn as a bar.
            addLine(chart, axes, {lower.front(), upper.front()}, solidPen(colour, MEAN_LINE_WIDTH));
        }
        auto* points = new QScatterSeries;
        points->replace(mean);
        points->setColor(colour);
        points->setBorderColor(colour);
        points->setMarkerSize(POINT_SIZE);
        attach(chart, axes, points);
        panel.entries.push_back({colour, Sample::Band, textOf(series.label)});
    }
    if (content.exponents.empty()) {
        panel.heading = QStringLiteral("No run of the runs table has an Avrami fit.");
    }
    setWholeNumberRange(*axes.x, xExtent);
    setRange(*axes.y, yExtent, 0.1, 0, 1);
    return panel;
}

Panel grainPanel(const FigureContent& content) {
    Panel panel{newChart(QStringLiteral("Grain-size distribution: crystal area / mean area of "
                                        "its run")),
                {},
                {}};
    QChart& chart = *panel.chart;
    const Axes axes{
        addAxis(chart, QStringLiteral("area / mean area of the run"), Qt::AlignBottom,
                QStringLiteral("%.1f")),
        addAxis(chart,
                QStringLiteral("share of crystals per %1 of the mean").arg(GrainSizes::BIN_WIDTH),
                Qt::AlignLeft, QStringLiteral("%.2f"))};
    Extent yExtent;
    for (const ShownGrains& grains : content.grains) {
        const QColor colour = colourOf(grains.colour);
        QList<QPointF> steps;
        for (std::size_t b = 0; b < grains.shares.size(); ++b) {
            const double left = static_cast<double>(b) * GrainSizes::BIN_WIDTH;
            steps.append({left, grains.shares[b]});
            steps.append({left + GrainSizes::BIN_WIDTH, grains.shares[b]});
            yExtent.add(grains.shares[b]);
        }
        addLine(chart, axes, steps, solidPen(colour, MEAN_LINE_WIDTH));
        panel.entries.push_back({colour, Sample::Line,
                                 textOf(grains.label) + QStringLiteral(" (") +
                                     countText(grains.crystals, "crystal") + ')'});
    }
    const double widest = static_cast<double>(GrainSizes::BIN_COUNT) * GrainSizes::BIN_WIDTH;
    axes.x->setRange(0, widest);
    axes.x->setTickCount(static_cast<int>(widest) + 1);
    axes.y->setRange(0, yExtent.empty() ? 1.0 : std::max(yExtent.high, SMALLEST_SHARE_RANGE));
    axes.y->applyNiceNumbers();
    return panel;
}

// The legend's entries in columns of equal width, filled one column after the other.
struct LegendGrid {
    qreal columnWidth;
    std::size_t rows;
};

LegendGrid gridOf(const Panel& panel, qreal width) {
    const QFontMetricsF metrics(figureFont(LEGEND_PIXELS, false));
    qreal widest = 0;
    for (const LegendEntry& entry : panel.entries) {
        widest = std::max(widest, metrics.horizontalAdvance(entry.text));
    }
    const qreal columnWidth = SAMPLE_WIDTH + SAMPLE_GAP + widest + COLUMN_GAP;
    const auto columns = static_cast<std::size_t>(
        std::max(1.0, std::floor((width - 2 * LEGEND_PADDING + COLUMN_GAP) / columnWidth)));
    const std::size_t rows = (panel.entries.size() + columns - 1) / columns;
    return {columnWidth, rows};
}

void drawSample(QPainter& painter, const LegendEntry& entry, const QRectF& box) {
    const qreal middle = box.center().y();
    if (entry.sample == Sample::Band) {
        painter.fillRect(
            QRectF(box.left(), middle - box.height() / 3, box.width(), 2 * box.height() / 3),
            bandColour(entry.colour));
    }
    QPen pen = entry.sample == Sample::Dashed ? dashedPen(entry.colour)
                                              : QPen(entry.colour, MEAN_LINE_WIDTH);
    painter.setPen(pen);
    painter.drawLine(QPointF(box.left(), middle), QPointF(box.right(), middle));
}

} // namespace

QFont figureFont(int pixels, bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

std::vector<Panel> makePanels(const FigureContent& content) {
    std::vector<Panel> panels;
    if (content.hasSteps) {
        panels.push_back(fractionPanel(content));
        panels.push_back(avramiPanel(content));
    }
    if (content.hasRuns) {
        panels.push_back(exponentPanel(content));
    }
    if (content.hasCrystals) {
        panels.push_back(grainPanel(content));
    }
    return panels;
}

qreal legendHeightFor(const Panel& panel, qreal width) {
    const std::size_t lines = gridOf(panel, width).rows + (panel.heading.isEmpty() ? 0 : 1);
    return 2 * LEGEND_PADDING + static_cast<qreal>(lines) * LEGEND_LINE_HEIGHT;
}

void drawLegend(QPainter& painter, const Panel& panel, const QRectF& area) {
    const LegendGrid grid = gridOf(panel, area.width());
    painter.setFont(figureFont(LEGEND_PIXELS, false));
    qreal top = area.top() + LEGEND_PADDING;
    const qreal left = area.left() + LEGEND_PADDING;
    if (!panel.heading.isEmpty()) {
        painter.setPen(Qt::black);
        painter.drawText(QRectF(left, top, area.width() - 2 * LEGEND_PADDING, LEGEND_LINE_HEIGHT),
                         Qt::AlignLeft | Qt::AlignVCenter, panel.heading);
        top += LEGEND_LINE_HEIGHT;
    }
    for (std::size_t i = 0; i < panel.entries.size(); ++i) {
        const LegendEntry& entry = panel.entries[i];
        const qreal x = left + static_cast<qreal>(i / grid.rows) * grid.columnWidth;
        const qreal y = top + static_cast<qreal>(i % grid.rows) * LEGEND_LINE_HEIGHT;
        drawSample(painter, entry, QRectF(x, y + 4, SAMPLE_WIDTH, LEGEND_LINE_HEIGHT - 8));
        painter.setPen(Qt::black);
        // No width limit: a text is never cut, the columns are as wide as the widest text.
        painter.drawText(
            QPointF(x + SAMPLE_WIDTH + SAMPLE_GAP,
                    y + LEGEND_LINE_HEIGHT / 2 + QFontMetricsF(painter.font()).capHeight() / 2),
            entry.text);
    }
}

} // namespace kristall::report
