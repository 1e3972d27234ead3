#pragma once

// The panels of the report's figure: a chart each, and a legend that the figure draws below it.

#include "report/figure_content.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QtCharts/QChart>

#include <vector>

namespace kristall::report {

// How a legend entry's sample is drawn, as its curve is.
enum class Sample {
    Band,   // a line on a pale band: a mean and its spread
    Dashed, // a dashed line: a fitted law
    Line,   // a plain line
};

struct LegendEntry {
    QColor colour;
    Sample sample;
    QString text;
};

struct Panel {
    QChart* chart;   // handed to a scene, which owns it
    QString heading; // a line above the entries, or empty
    std::vector<LegendEntry> entries;
};

// The figure's one typeface, Liberation Sans, at a size in pixels, so that SVG and PNG agree.
QFont figureFont(int pixels, bool bold);

// The panels whose tables were given, in reading order: the transformed fraction and the Avrami
// plot (steps), the Avrami exponent (runs), the grain sizes (crystals).
std::vector<Panel> makePanels(const FigureContent& content);

// The height the panel's legend needs within width: every entry in full, in as many columns as
// fit.
qreal legendHeightFor(const Panel& panel, qreal width);
void drawLegend(QPainter& painter, const Panel& panel, const QRectF& area);

} // namespace kristall::report
