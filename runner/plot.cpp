#include "plot.h"

#include "simulation/field.h"
#include "study/run_statistics.h"

#include <QBuffer>
#include <QColor>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QSvgGenerator>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>

namespace kristall::runner {

namespace {

constexpr double FIELD_CELLS = CELL_COUNT;
constexpr int CHART_WIDTH = PLOT_WIDTH / 2;
constexpr qreal RUN_LINE_WIDTH = 1.5;
constexpr qreal FIT_LINE_WIDTH = 2.5;
// Share of a data range added on each side, so that no line lies on the frame.
constexpr double RANGE_MARGIN = 0.04;
constexpr std::size_t FIELDS_IN_A_LEGEND_ROW = 4;
// Qt's SVG files give their size in millimetres; at the 96 dpi of CSS pixels a viewer shows
// PLOT_WIDTH x PLOT_HEIGHT pixels.
constexpr int SVG_DOTS_PER_INCH = 96;

// Tableau's ten colours, which stay apart for most kinds of colour vision; further fields get
// hues a golden angle apart, alternating between two brightnesses.
constexpr std::array<QRgb, 10> FIRST_COLOURS{0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd,
                                             0x8c564b, 0xe377c2, 0x7f7f7f, 0xbcbd22, 0x17becf};
constexpr double GOLDEN_ANGLE_DEGREES = 137.508;
constexpr int FULL_CIRCLE_DEGREES = 360;

QColor fieldColour(std::size_t index) {
    if (index < FIRST_COLOURS.size()) {
        return QColor(FIRST_COLOURS[index]);
    }
    const auto hue = static_cast<int>(
        std::fmod(static_cast<double>(index) * GOLDEN_ANGLE_DEGREES, FULL_CIRCLE_DEGREES));
    const bool darker = index % 2 == 1;
    return QColor::fromHsv(hue, darker ? 255 : 170, darker ? 150 : 215);
}

double fractionOf(std::int32_t cells) { return cells / FIELD_CELLS; }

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

// The axis range for an extent: a small margin around it, or the fallback when it is empty.
void setRange(QValueAxis& axis, const Extent& extent, double fallbackLow, double fallbackHigh) {
    if (extent.empty()) {
        axis.setRange(fallbackLow, fallbackHigh);
        return;
    }
    const double margin = std::max((extent.high - extent.low) * RANGE_MARGIN, 0.5);
    axis.setRange(extent.low - margin, extent.high + margin);
    axis.applyNiceNumbers();
}

QValueAxis* addAxis(QChart& chart, const QString& title, Qt::Alignment alignment,
                    const QString& labelFormat) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(labelFormat);
    chart.addAxis(axis, alignment);
    return axis;
}

// A few fields are named in one row below the chart; more are named one per line beside it,
// where as many fit as the chart's height allows (a row would elide every name).
QChart* newChart(const QString& title, std::size_t fieldCount) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->legend()->setAlignment(fieldCount <= FIELDS_IN_A_LEGEND_ROW ? Qt::AlignBottom
                                                                       : Qt::AlignRight);
    return chart;
}

// Adds a line in the field's colour; it shows in the legend only when named.
QLineSeries* addLine(QChart& chart, QValueAxis& x, QValueAxis& y, const QList<QPointF>& points,
                     const QPen& pen, const QString& name) {
    auto* line = new QLineSeries;
    line->replace(points);
    line->setPen(pen);
    line->setName(name);
    chart.addSeries(line);
    line->attachAxis(&x);
    line->attachAxis(&y);
    if (name.isEmpty()) {
        for (QLegendMarker* marker : chart.legend()->markers(line)) {
            marker->setVisible(false);
        }
    }
    return line;
}

// Qt Charts strokes a solid line segment by segment, which in SVG is one element per segment.
// A dashed pen makes it stroke each line as one path; with a dash longer than any line can be,
// the line still looks solid, and SVG files shrink many times.
QPen runPen(const QColor& colour) {
    constexpr qreal ENDLESS_DASH = 1e6; // in line widths
    constexpr qreal NO_GAP = 1e-6;
    QPen pen(colour, RUN_LINE_WIDTH, Qt::CustomDashLine);
    pen.setDashPattern({ENDLESS_DASH, NO_GAP});
    pen.setCosmetic(true);
    return pen;
}

QChart* fractionChart(const std::vector<PlotField>& fields) {
    QChart* chart = newChart(QStringLiteral("Transformed fraction"), fields.size());
    QValueAxis* steps =
        addAxis(*chart, QStringLiteral("step t"), Qt::AlignBottom, QStringLiteral("%.0f"));
    QValueAxis* fraction = addAxis(*chart, QStringLiteral("transformed fraction X"), Qt::AlignLeft,
                                   QStringLiteral("%.2f"));

    Extent stepExtent;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const PlotField& field = fields[f];
        const QPen pen = runPen(fieldColour(f));
        bool named = false;
        for (const std::vector<std::int32_t>& run : field.runs) {
            if (run.empty()) {
                continue;
            }
            QList<QPointF> points;
            points.reserve(static_cast<qsizetype>(run.size()));
            for (std::size_t t = 0; t < run.size(); ++t) {
                points.append({static_cast<double>(t), fractionOf(run[t])});
            }
            stepExtent.add(0);
            stepExtent.add(static_cast<double>(run.size() - 1));
            addLine(*chart, *steps, *fraction, points, pen, named ? QString() : field.label);
            named = true;
        }
    }
    if (stepExtent.empty() || stepExtent.high <= 0) {
        steps->setRange(0, 1);
    } else {
        steps->setRange(0, stepExtent.high);
        steps->applyNiceNumbers();
    }
    fraction->setRange(0, 1);
    return chart;
}

QString fitName(const PlotField& field, const study::AvramiFit& fit) {
    return QStringLiteral("%1: n = %2, k = %3")
        .arg(field.label, QString::number(fit.n, 'g', 3), QString::number(fit.k, 'g', 3));
}

QChart* avramiChart(const std::vector<PlotField>& fields) {
    QChart* chart = newChart(QStringLiteral("Avrami plot"), fields.size());
    QValueAxis* logSteps =
        addAxis(*chart, QStringLiteral("ln t (t in steps)"), Qt::AlignBottom, QStringLiteral("%g"));
    QValueAxis* ordinate = addAxis(*chart, QStringLiteral("ln(\u2212ln(1 \u2212 X))"),
                                   Qt::AlignLeft, QStringLiteral("%g"));

    Extent xExtent;
    Extent yExtent;
    bool anyFit = false;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const PlotField& field = fields[f];
        const QColor colour = fieldColour(f);
        Extent fieldX;
        for (const std::vector<std::int32_t>& run : field.runs) {
            QList<QPointF> points;
            for (std::size_t t = 1; t < run.size(); ++t) {
                const double fraction = fractionOf(run[t]);
                if (fraction <= 0 || fraction >= 1) {
                    continue;
                }
                const QPointF point(std::log(static_cast<double>(t)),
                                    study::avramiOrdinate(fraction));
                points.append(point);
                fieldX.add(point.x());
                yExtent.add(point.y());
            }
            if (!points.isEmpty()) {
                addLine(*chart, *logSteps, *ordinate, points, runPen(colour), QString());
            }
        }
        if (fieldX.empty()) {
            continue;
        }
        xExtent.add(fieldX.low);
        xExtent.add(fieldX.high);
        if (field.fit && field.fit->k > 0 && std::isfinite(field.fit->n)) {
            const double logK = std::log(field.fit->k);
            const QList<QPointF> ends{{fieldX.low, logK + field.fit->n * fieldX.low},
                                      {fieldX.high, logK + field.fit->n * fieldX.high}};
            yExtent.add(ends.front().y());
            yExtent.add(ends.back().y());
            QPen pen(colour, FIT_LINE_WIDTH, Qt::DashLine);
            pen.setCosmetic(true);
            addLine(*chart, *logSteps, *ordinate, ends, pen, fitName(field, *field.fit));
            anyFit = true;
        }
    }
    setRange(*logSteps, xExtent, 0, 1);
    setRange(*ordinate, yExtent, -1, 1);
    chart->legend()->setVisible(anyFit);
    return chart;
}

// Lays both charts out side by side in a scene and draws it onto painter, which covers
// PLOT_WIDTH x PLOT_HEIGHT.
void drawCharts(QPainter& painter, const std::vector<PlotField>& fields) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QGraphicsScene scene(0, 0, PLOT_WIDTH, PLOT_HEIGHT);
    scene.setBackgroundBrush(Qt::white);
    // The scene owns and deletes the charts.
    QChart* left = fractionChart(fields);
    QChart* right = avramiChart(fields);
    scene.addItem(left);
    scene.addItem(right);
    left->setGeometry(0, 0, CHART_WIDTH, PLOT_HEIGHT);
    right->setGeometry(CHART_WIDTH, 0, PLOT_WIDTH - CHART_WIDTH, PLOT_HEIGHT);
    // Without an event loop the layouts would wait for their posted layout request.
    left->layout()->activate();
    right->layout()->activate();
    const QRectF whole(0, 0, PLOT_WIDTH, PLOT_HEIGHT);
    scene.render(&painter, whole, whole);
}

QByteArray svgBytes(const std::vector<PlotField>& fields) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(PLOT_WIDTH, PLOT_HEIGHT));
    generator.setViewBox(QRect(0, 0, PLOT_WIDTH, PLOT_HEIGHT));
    generator.setResolution(SVG_DOTS_PER_INCH);
    generator.setTitle(QStringLiteral("Transformed fraction and Avrami plot"));
    QPainter painter;
    if (!painter.begin(&generator)) {
        return {};
    }
    drawCharts(painter, fields);
    painter.end();
    return buffer.data();
}

QByteArray pngBytes(const std::vector<PlotField>& fields) {
    QImage image(PLOT_WIDTH, PLOT_HEIGHT, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        drawCharts(painter, fields);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        return {};
    }
    return buffer.data();
}

} // namespace

std::optional<PlotFormat> plotFormatForPath(std::string_view path) {
    const std::size_t folderEnd = path.find_last_of('/');
    const std::string_view name =
        folderEnd == std::string_view::npos ? path : path.substr(folderEnd + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view extension = name.substr(dot + 1);
    const auto is = [extension](std::string_view lower) {
        return std::equal(
            extension.begin(), extension.end(), lower.begin(), lower.end(),
            [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    };
    if (is("svg")) {
        return PlotFormat::Svg;
    }
    if (is("png")) {
        return PlotFormat::Png;
    }
    return std::nullopt;
}

QByteArray renderPlot(const std::vector<PlotField>& fields, PlotFormat format) {
    return format == PlotFormat::Svg ? svgBytes(fields) : pngBytes(fields);
}

} // namespace kristall::runner
