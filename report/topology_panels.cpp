// The panels of the grains' topology: each against the neighbour count n of the inside grains,
// one line per setting shown.

#include "report/figure_panels.h"

namespace kristall::report {
namespace {

// Neighbour counts are whole numbers, 1 apart.
constexpr double NEIGHBOUR_GAP = 1;

// A panel of a value per neighbour count, each setting's points from pointsOf(topology).
Panel neighbourPanel(const FigureContent& content, const FigureStyle& style, const QString& title,
                     const QString& key, const QString& yTitle, const auto& pointsOf) {
    Panel panel;
    panel.chart = newChart();
    panel.title = title;
    panel.key = key;
    QChart& chart = *panel.chart;
    auto* x = addValueAxis(chart, style, QStringLiteral("neighbour count n"), Qt::AlignBottom,
                           QStringLiteral("%.0f"));
    auto* y = addValueAxis(chart, style, yTitle, Qt::AlignLeft, QStringLiteral("%g"));
    const Axes axes{x, y};
    panel.anchor = addAnchor(chart, axes);
    Extent xExtent;
    Extent yExtent;
    for (std::size_t s = 0; s < content.shown.size(); ++s) {
        if (!content.shown[s].topology) {
            continue;
        }
        addPointsWithBars(panel, axes, pointsOf(*content.shown[s].topology), settingMark(s), style,
                          dodgeOf(s, content.shown.size(), NEIGHBOUR_GAP), xExtent, yExtent);
    }
    setWholeNumberRange(*x, xExtent);
    // Every value is a share, an area or a count, none below 0.
    setRangeFromZero(*y, yExtent);
    return panel;
}

std::vector<PointAndSpread> pointsOf(const std::vector<NeighbourPoint>& values) {
    std::vector<PointAndSpread> points;
    for (const NeighbourPoint& value : values) {
        points.push_back({static_cast<double>(value.neighbours), value.value});
    }
    return points;
}

} // namespace

Panel neighbourCountPanel(const FigureContent& content, const FigureStyle& style) {
    return neighbourPanel(
        content, style, QStringLiteral("Neighbour counts of inside grains"),
        QStringLiteral("Inside grains: those without a cell edge on the field's frame."),
        QStringLiteral("share of inside grains"), [](const ShownTopology& topology) {
            // From the fewest neighbours met to the most, the counts between included.
            std::vector<PointAndSpread> points;
            for (std::size_t n = 0; n < topology.shares.size(); ++n) {
                if (topology.shares[n] > 0 || !points.empty()) {
                    points.push_back({static_cast<double>(n), Estimate{topology.shares[n], 0, 1}});
                }
            }
            while (!points.empty() && points.back().y.mean == 0) {
                points.pop_back();
            }
            return points;
        });
}

Panel lewisPanel(const FigureContent& content, const FigureStyle& style) {
    return neighbourPanel(content, style, QStringLiteral("Lewis' law"),
                          QStringLiteral("Mean over the inside grains with n neighbours ") +
                              spreadText(style) + '.',
                          QStringLiteral("area / run's mean area"),
                          [](const ShownTopology& topology) { return pointsOf(topology.lewis); });
}

Panel aboavWeairePanel(const FigureContent& content, const FigureStyle& style) {
    return neighbourPanel(
        content, style, QStringLiteral("Aboav\u2013Weaire law"),
        QStringLiteral("m: the mean neighbour count of a grain's neighbours, border grains among "
                       "them as they are; mean over the inside grains with n neighbours ") +
            spreadText(style) + '.',
        QStringLiteral("n \u00d7 m"),
        [](const ShownTopology& topology) { return pointsOf(topology.aboavWeaire); });
}

} // namespace kristall::report
