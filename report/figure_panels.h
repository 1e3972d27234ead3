#pragma once

// The panels of the report's figure: a chart each, the marks the figure draws over it, its title
// and key, and its own legend when it has one. The settings shown share one legend, which names
// each setting once for all panels.

#include "report/chart_parts.h"
#include "report/figure_content.h"

#include <QString>
#include <QtCharts/QAbstractSeries>

#include <vector>

namespace kristall::report {

struct LegendEntry {
    Mark mark;
    bool banded; // the curves of this mark have bands
    QString text;
};

// Marks drawn over a chart once it is laid out, at places given in the chart's values: markers,
// error bars and labels are the figure's own, the same in every panel and in the legends.
struct MarkerAt {
    QPointF value;
    Mark mark;
};
struct ErrorBar {
    double x;
    double low;
    double high;
    QColor colour;
};
struct LabelAt {
    QPointF value;
    QString text;
    Qt::Alignment side; // where the text lies from the place: left or right, above or below
};

struct Panel {
    QChart* chart = nullptr;           // handed to a scene, which owns it
    QAbstractSeries* anchor = nullptr; // maps the chart's values to places
    QString title;                     // after the panel's letter
    QString key;                       // what the panel's marks mean, below the title, or empty
    QString legendHeading;             // a line above the panel's own legend, or empty
    std::vector<LegendEntry> entries;  // the panel's own legend, below the chart
    std::vector<ErrorBar> errorBars;
    std::vector<MarkerAt> markers;
    std::vector<LabelAt> labels;
};

// The panels whose tables were given, in reading order: the transformed fraction and the Avrami
// plot (steps), the Avrami exponent (runs), the grain sizes (crystals), and the neighbour counts,
// Lewis' and Aboav-Weaire's laws (the grains' topology).
std::vector<Panel> makePanels(const FigureContent& content, const FigureStyle& style);

// The settings shown, each named once for all panels with what the tables say of it as a whole:
// its runs, its Avrami exponent, its grains.
std::vector<LegendEntry> settingsLegend(const FigureContent& content, const FigureStyle& style);

// What the lines, bands and error bars of every panel are, and the one estimate of the Avrami
// exponent the figure gives; a line for below the title.
QString marksNote(const FigureContent& content, const FigureStyle& style);

// Shared by the panels' files.

// "± 1 sem": the spread of the style's bands and error bars.
QString spreadText(const FigureStyle& style);
// "1.90 ± 0.09": the mean to the spread's second significant digit.
QString meanAndSpread(double mean, double spread);

// A point and its spread of kind style.spread.
struct PointAndSpread {
    double x;
    Estimate y;
};
// A line through points, a marker on each and an error bar of its spread; every x moved by dodge,
// so that the points of several settings at one x stay apart. Adds the points to extents.
void addPointsWithBars(Panel& panel, const Axes& axes, const std::vector<PointAndSpread>& points,
                       const Mark& mark, const FigureStyle& style, double dodge, Extent& xExtent,
                       Extent& yExtent);
// How far the points of the place-th of shown settings move at one x, for x values gap apart.
double dodgeOf(std::size_t place, std::size_t shown, double gap);

// The neighbour-count panels of the grains' topology, from topology_panels.cpp.
Panel neighbourCountPanel(const FigureContent& content, const FigureStyle& style);
Panel lewisPanel(const FigureContent& content, const FigureStyle& style);
Panel aboavWeairePanel(const FigureContent& content, const FigureStyle& style);

} // namespace kristall::report
