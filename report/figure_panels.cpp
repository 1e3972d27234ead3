/*
 * Turns the tables gathered in a FigureContent into the figure's panels and the text of its shared
 * legend. makePanels picks the panels by the content's flags; each builder here makes a chart with
 * axes and an anchor, adds lines and bands to the chart itself, and puts markers, error bars and
 * labels in the Panel's lists, in chart values, to be drawn over it later. A setting's index in
 * content.shown chooses its mark in the panels here and in settingsLegend alike, so a setting
 * without data is skipped in place and the others keep their colours. The exponent panel's series
 * are numbered on their own, through seriesMark.
 */
#include "report/figure_panels.h"

#include "report/setting_words.h"
#include "study/run_statistics.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace kristall::report {
namespace {

// A plot area is at most some 2,000 units wide: more points per curve add nothing that can be
// seen, only bytes.
constexpr std::size_t MOST_POINTS_PER_CURVE = 500;
// Ticks at 0, 0.2, ... 1 of the fraction axis.
constexpr int FIFTHS_TICKS = 6;
// The grain-size axis shows at least this share, so that flat histograms stay flat.
constexpr double SMALLEST_SHARE_RANGE = 0.05;
// The Avrami exponents that theory gives for growth in two dimensions: every seed at the start,
// and seeds at a constant rate.
constexpr std::array<int, 2> THEORY_EXPONENTS{2, 3};
// The reference slopes of the Avrami plot span this share of its abscissa at most, and end this
// share before its right end, leaving room for their labels.
constexpr double REFERENCE_SPAN = 0.3;
constexpr double REFERENCE_END = 0.2;
constexpr double REFERENCE_RISE = 0.35; // the steeper's share of the ordinate at most
constexpr double REFERENCE_FOOT = 0.05; // the share of the ordinate below the lines' foot

QString textOf(const std::string& text) { return QString::fromStdString(text); }

// Markers where a rising curve first reaches each of the setting's marker levels of the
// transformed fraction, as ordinateOf maps them; so the markers of one setting mark the same
// moments in the fraction panel and the Avrami plot.
void addMarkersAtLevels(Panel& panel, const QList<QPointF>& points, const Mark& mark,
                        std::size_t place, std::size_t shown, const auto& ordinateOf) {
    // Since points holds only what is drawn, a marker sits on a drawn point, the first at or above
    // the level, and is not interpolated between two. ordinateOf must be increasing, or the first
    // point to reach the mapped level would not be the first to reach the fraction.
    for (const double level : markerShares(place, shown)) {
        const double ordinate = ordinateOf(level);
        const auto reached = std::find_if(points.begin(), points.end(),
                                          [&](const QPointF& p) { return p.y() >= ordinate; });
        // A curve that ends below a level gets no marker for it.
        if (reached != points.end()) {
            panel.markers.push_back({*reached, mark});
        }
    }
}

QString theoryLabel(int exponent) { return QStringLiteral("n = %1").arg(exponent); }

QString counted(std::int64_t count, const char* noun) {
    return QString::fromStdString(countedWords(count, noun));
}

// Two passes over the settings: the first adds the bands and keeps each thinned mean curve in
// means, the second draws the lines and markers from there. Merging them would put a later
// setting's band over an earlier setting's line.
Panel fractionPanel(const FigureContent& content, const FigureStyle& style) {
    Panel panel;
    panel.chart = newChart();
    panel.title = QStringLiteral("Transformed fraction");
    panel.key = QStringLiteral("Mean over runs; band: ") + spreadText(style) + '.';
    QChart& chart = *panel.chart;
    auto* x = addValueAxis(chart, style, QStringLiteral("step t"), Qt::AlignBottom,
                           QStringLiteral("%.0f"));
    auto* y = addValueAxis(chart, style, QStringLiteral("transformed fraction X"), Qt::AlignLeft,
                           QStringLiteral("%.1f"));
    const Axes axes{x, y};
    panel.anchor = addAnchor(chart, axes);
    std::vector<QList<QPointF>> means(content.shown.size());
    std::size_t longest = 0;
    // The bands first, below every line.
    for (std::size_t s = 0; s < content.shown.size(); ++s) {
        // A setting without a curve leaves means[s] empty, which is how the second pass knows to
        // skip it.
        const std::optional<GrowthCurve>& curve = content.shown[s].curve;
        if (!curve) {
            continue;
        }
        QList<QPointF> lower;
        QList<QPointF> upper;
        // The same thinned steps serve mean and band, so the line and its band bend at the same
        // places. sd is read at the indices of mean and must be as long.
        for (const std::size_t t : thinned(curve->mean.size(), MOST_POINTS_PER_CURVE)) {
            const auto step = static_cast<double>(t);
            const double spread = spreadOf(style.spread, curve->sd[t], curve->runs);
            means[s].append({step, curve->mean[t]});
            // A fraction lies between 0 and 1, but mean ± spread need not: a mean of 0.98 with a
            // spread of 0.05 gives a band from 0.93 to 1, not to 1.03.
            lower.append({step, std::max(curve->mean[t] - spread, 0.0)});
            upper.append({step, std::min(curve->mean[t] + spread, 1.0)});
        }
        addBand(chart, axes, lower, upper, settingMark(s).colour);
        longest = std::max(longest, curve->mean.size());
    }
    for (std::size_t s = 0; s < content.shown.size(); ++s) {
        if (means[s].isEmpty()) {
            continue;
        }
        const Mark mark = settingMark(s);
        addLine(chart, axes, means[s], linePen(mark, CURVE_POINTS));
        addMarkersAtLevels(panel, means[s], mark, s, content.shown.size(),
                           [](double fraction) { return fraction; });
    }
    // The curve's index is the step, so 201 values end at step 200. With one value or none the
    // range would have no width, hence 0 to 1. applyNiceNumbers then rounds the range and ticks of
    // this axis only; the ordinate keeps its fixed fifths.
    x->setRange(0, longest > 1 ? static_cast<double>(longest - 1) : 1.0);
    x->applyNiceNumbers();
    y->setRange(0, 1);
    y->setTickCount(FIFTHS_TICKS);
    return panel;
}

// The mean curve of a setting in Avrami's coordinates, evenly spaced in ln t.
QList<QPointF> avramiPoints(const GrowthCurve& curve) {
    // The logarithm of the curve's length, a little above that of its last step, divided into 500
    // spacings. For 1001 values that is 6.909 / 500, about 0.0138.
    const double lastLogStep = std::log(static_cast<double>(curve.mean.size()));
    const double spacing = lastLogStep / static_cast<double>(MOST_POINTS_PER_CURVE);
    QList<QPointF> points;
    double nextLogStep = 0;
    // Starts at step 1, as step 0 has no logarithm.
    for (std::size_t t = 1; t < curve.mean.size(); ++t) {
        const double fraction = curve.mean[t];
        const double logStep = std::log(static_cast<double>(t));
        // Fractions of 0 and 1 have no finite ordinate. Of the rest, a step is kept once it is a
        // full spacing beyond the last one kept; the curve's last step is exempt, so that the line
        // reaches its end. Steps t and t + 1 lie about 1/t apart in ln t, so with a spacing of
        // 0.0138 the first 70 or so are all kept and thinning starts only after them.
        if (fraction <= 0 || fraction >= 1 ||
            (logStep < nextLogStep && t + 1 < curve.mean.size())) {
            continue;
        }
        nextLogStep = logStep + spacing;
        points.append({logStep, study::avramiOrdinate(fraction)});
    }
    return points;
}

// The order matters: the curves fill the extents first, the fit levels then widen the ordinate's,
// the slopes of theory are placed by shares of both, and the axis ranges are set last, from the
// finished extents.
Panel avramiPanel(const FigureContent& content, const FigureStyle& style) {
    Panel panel;
    panel.chart = newChart();
    panel.title = QStringLiteral("Avrami plot of the mean curves");
    panel.key = QStringLiteral("Grey: slopes %1 (all seeds at once) and %2 (a constant seeding "
                               "rate); dotted: the range of the per-run fits.")
                    .arg(theoryLabel(THEORY_EXPONENTS[0]), theoryLabel(THEORY_EXPONENTS[1]));
    QChart& chart = *panel.chart;
    auto* x = addValueAxis(chart, style, QStringLiteral("ln t (t in steps)"), Qt::AlignBottom,
                           QStringLiteral("%g"));
    auto* y = addValueAxis(chart, style, QStringLiteral("ln(\u2212ln(1 \u2212 X))"), Qt::AlignLeft,
                           QStringLiteral("%g"));
    const Axes axes{x, y};
    panel.anchor = addAnchor(chart, axes);
    Extent xExtent;
    Extent yExtent;
    for (std::size_t s = 0; s < content.shown.size(); ++s) {
        if (!content.shown[s].curve) {
            continue;
        }
        const QList<QPointF> points = avramiPoints(*content.shown[s].curve);
        if (points.isEmpty()) {
            continue;
        }
        const Mark mark = settingMark(s);
        addLine(chart, axes, points, linePen(mark, CURVE_POINTS));
        for (const QPointF& point : points) {
            xExtent.add(point.x());
            yExtent.add(point.y());
        }
        addMarkersAtLevels(panel, points, mark, s, content.shown.size(), study::avramiOrdinate);
    }
    if (xExtent.empty()) {
        xExtent.add(0);
        xExtent.add(1);
        yExtent.add(-1);
        yExtent.add(1);
    }
    // The fits' range: X from 0.05 to 0.95, across the plot.
    const QColor grey = referenceColour();
    for (const double fraction :
         {study::SMALLEST_FITTED_FRACTION, study::LARGEST_FITTED_FRACTION}) {
        const double level = study::avramiOrdinate(fraction);
        // Widens the ordinate so that both dotted levels are in view even when the curves cover
        // only part of the fits' range. It must come before the slopes below, which are sized by
        // this extent.
        yExtent.add(level);
        addLine(chart, axes, {{xExtent.low, level}, {xExtent.high, level}},
                dottedPen(grey, REFERENCE_POINTS));
        panel.labels.push_back({{xExtent.low, level},
                                QStringLiteral("X = %1").arg(fraction),
                                Qt::AlignRight | Qt::AlignTop});
    }
    // The slopes of theory from one foot in the lower right, which the curves leave empty: they
    // rise to the right, and late steps have large fractions.
    const double run = std::min(REFERENCE_SPAN * xExtent.span(),
                                REFERENCE_RISE * yExtent.span() / THEORY_EXPONENTS.back());
    // The abscissa is ln t, so a line of exponent n rises by n times its run, and the run is cut
    // so that the steeper stays within its share of the ordinate. With an abscissa from 0 to 1 and
    // an ordinate from -2.97 to 1.10, run is the lesser of 0.3 and 0.35 * 4.07 / 3 = 0.47, so 0.3;
    // the foot is at x = 1 - 0.2 - 0.3 = 0.5 and both lines end at 0.8.
    const QPointF foot(xExtent.high - REFERENCE_END * xExtent.span() - run,
                       yExtent.low + REFERENCE_FOOT * yExtent.span());
    for (const int exponent : THEORY_EXPONENTS) {
        const QPointF end(foot.x() + run, foot.y() + exponent * run);
        addLine(chart, axes, {foot, end}, plainPen(grey, REFERENCE_POINTS));
        // The steeper's label above its end, the other's below: they never meet.
        panel.labels.push_back({end, theoryLabel(exponent),
                                exponent == THEORY_EXPONENTS.back()
                                    ? Qt::AlignLeft | Qt::AlignTop
                                    : Qt::AlignRight | Qt::AlignBottom});
    }
    setRange(*x, xExtent, 0.1, 0, 1);
    setRange(*y, yExtent, 0.1, -1, 1);
    return panel;
}

// Unlike the panels of the settings shown, this one has a legend of its own: one entry per series,
// under a heading that says how the series were chosen.
Panel exponentPanel(const FigureContent& content, const FigureStyle& style) {
    const SettingParameter& abscissa = SETTING_PARAMETERS[content.exponentAbscissa];
    Panel panel;
    panel.chart = newChart();
    panel.title = QStringLiteral("Avrami exponent n against %1").arg(abscissa.name);
    panel.key = QStringLiteral("Mean of the per-run fits ") + spreadText(style) +
                QStringLiteral("; grey: n of theory.");
    panel.legendHeading = textOf(content.exponentChoice);
    QChart& chart = *panel.chart;
    auto* x = addValueAxis(chart, style, QLatin1StringView(abscissa.axisTitle), Qt::AlignBottom,
                           QStringLiteral("%.0f"));
    auto* y = addValueAxis(chart, style, QStringLiteral("Avrami exponent n"), Qt::AlignLeft,
                           QStringLiteral("%.1f"));
    const Axes axes{x, y};
    panel.anchor = addAnchor(chart, axes);
    Extent xExtent;
    Extent yExtent;
    for (std::size_t s = 0; s < content.exponents.size(); ++s) {
        const ExponentSeries& series = content.exponents[s];
        std::vector<PointAndSpread> points;
        for (const ExponentPoint& point : series.points) {
            points.push_back({point.x, point.n});
        }
        // A setting's values are whole numbers, at least 1 apart.
        constexpr double GAP = 1;
        // The dodge depends on the series' place among all series, so each is moved by the same
        // amount at every x and its line keeps its shape.
        addPointsWithBars(panel, axes, points, seriesMark(s), style,
                          dodgeOf(s, content.exponents.size(), GAP), xExtent, yExtent);
        panel.entries.push_back({seriesMark(s), false, textOf(series.label)});
    }
    // The panel is drawn even without a fit: the heading gives the reason in place of the choice,
    // and a single x value gives the abscissa something to be ranged from.
    if (content.exponents.empty()) {
        panel.legendHeading = QStringLiteral("No run of the runs table has an Avrami fit.");
        xExtent.add(1);
    }
    // Both exponents of theory join the extent, so their lines are in view however far the fits
    // lie from them.
    for (const int exponent : THEORY_EXPONENTS) {
        yExtent.add(exponent);
    }
    // The ranges come before the lines of theory, which run from the axis's minimum to its maximum
    // and so need its final values.
    setWholeNumberRange(*x, xExtent);
    setRange(*y, yExtent, 0.1, 0, 1);
    for (const int exponent : THEORY_EXPONENTS) {
        const QPointF left(x->min(), exponent);
        const QPointF right(x->max(), exponent);
        addLine(chart, axes, {left, right}, plainPen(referenceColour(), REFERENCE_POINTS));
        panel.labels.push_back({right, theoryLabel(exponent), Qt::AlignLeft | Qt::AlignTop});
    }
    return panel;
}

// Each histogram is drawn as a stepped outline over the logarithm of the area. All settings share
// one range of bins, found first, so that their outlines start and end at the same places.
Panel grainPanel(const FigureContent& content, const FigureStyle& style) {
    Panel panel;
    panel.chart = newChart();
    panel.title = QStringLiteral("Grain-size distribution");
    panel.key = QStringLiteral("Share of the grains in bins of a fifth of a decade.");
    QChart& chart = *panel.chart;
    // The bins from the first to the last that holds a grain of any setting shown.
    std::size_t first = GrainSizes::BIN_COUNT;
    std::size_t last = 0;
    for (const ShownSetting& shown : content.shown) {
        // A setting without grains fails the first condition, so its shares are never read.
        for (std::size_t b = 0; shown.grains && b < shown.grains->shares.size(); ++b) {
            if (shown.grains->shares[b] > 0) {
                first = std::min(first, b);
                last = std::max(last, b);
            }
        }
    }
    const auto edge = [](std::size_t bin) { return std::log10(GrainSizes::lowerEdge(bin)); };
    // first starts beyond the last bin and last at 0, so they stay crossed when no bin holds a
    // grain. The axis then runs from a tenth to ten times the mean area, and edge is not called
    // for a bin that does not exist.
    const bool any = first <= last;
    auto* x = addDecadeAxis(chart, style, QStringLiteral("area / run's mean area"), Qt::AlignBottom,
                            any ? static_cast<int>(std::floor(edge(first))) : -1,
                            any ? static_cast<int>(std::ceil(edge(last + 1))) : 1);
    auto* y = addValueAxis(chart, style, QStringLiteral("share of grains"), Qt::AlignLeft,
                           QStringLiteral("%g"));
    const Axes axes{x, y};
    panel.anchor = addAnchor(chart, axes);
    Extent yExtent;
    for (std::size_t s = 0; s < content.shown.size() && any; ++s) {
        if (!content.shown[s].grains) {
            continue;
        }
        const std::vector<double>& shares = content.shown[s].grains->shares;
        const Mark mark = settingMark(s);
        QList<QPointF> outline{{edge(first), 0}};
        std::vector<QPointF> centres;
        // Two points per bin make its flat top, and the points at 0 before and after close the
        // outline: three bins give eight points. A bin that is empty for this setting is drawn at
        // 0. The shares must reach as far as last, which may come from another setting.
        for (std::size_t b = first; b <= last; ++b) {
            outline.append({edge(b), shares[b]});
            outline.append({edge(b + 1), shares[b]});
            centres.emplace_back((edge(b) + edge(b + 1)) / 2, shares[b]);
            yExtent.add(shares[b]);
        }
        outline.append({edge(last + 1), 0});
        addLine(chart, axes, outline, linePen(mark, CURVE_POINTS));
        for (const std::size_t i : markerPlaces(centres.size(), s, content.shown.size())) {
            panel.markers.push_back({centres[i], mark});
        }
    }
    yExtent.add(SMALLEST_SHARE_RANGE);
    setRangeFromZero(*y, yExtent);
    return panel;
}

// The words of a setting's legend entry: what each table says of it as a whole.
QString settingText(const ShownSetting& shown, const FigureStyle& style) {
    QStringList parts;
    // The runs behind the curve go first; the setting's own count serves when there is no curve.
    const std::int64_t runs = shown.curve ? shown.curve->runs : shown.runs;
    if (runs > 0) {
        parts << counted(runs, "run");
    }
    if (shown.avramiN) {
        QString n = QStringLiteral("n = ") +
                    meanAndSpread(shown.avramiN->mean,
                                  spreadOf(style.spread, shown.avramiN->sd, shown.avramiN->count));
        // The number of fits is told only when it differs from the setting's runs, as when 8 of 10
        // runs could be fitted; otherwise the run count already says it.
        if (shown.avramiN->count != shown.runs) {
            n += QStringLiteral(" (%1)").arg(counted(shown.avramiN->count, "fit"));
        }
        parts << n;
    }
    if (shown.grains) {
        parts << counted(shown.grains->crystals, "grain");
    }
    if (shown.topology) {
        parts << counted(shown.topology->insideGrains, "inside grain");
    }
    const QString label = textOf(shown.label);
    return parts.isEmpty() ? label
                           : label + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

} // namespace

QString spreadText(const FigureStyle& style) {
    return QStringLiteral("\u00b1 1 ") + QLatin1StringView(spreadAbbreviation(style.spread));
}

// Decimals follow from the spread's leading digit: 0.13 has a floored logarithm of -1, so 1 + 1 =
// 2 decimals, as in "1.90 ± 0.13"; 12 gives none. The clamp keeps a spread of 250 from asking for
// a negative number and a tiny one from asking for more than four. A spread of 0 has no logarithm
// and takes the plain two.
QString meanAndSpread(double mean, double spread) {
    constexpr int PLAIN_DECIMALS = 2;
    constexpr int MOST_DECIMALS = 4;
    int decimals = PLAIN_DECIMALS;
    if (spread > 0) {
        decimals =
            std::clamp(1 - static_cast<int>(std::floor(std::log10(spread))), 0, MOST_DECIMALS);
    }
    return QStringLiteral("%1 \u00b1 %2")
        .arg(QString::number(mean, 'f', decimals), QString::number(spread, 'f', decimals));
}

// Spreads the places evenly about 0. Two settings at a gap of 1 move by -0.125 and 0.125, held by
// WIDEST_STEP; six have a step of 0.5 / 5 = 0.1 and run from -0.25 to 0.25.
double dodgeOf(std::size_t place, std::size_t shown, double gap) {
    // The points of all settings at one x take up at most this share of the gap.
    constexpr double DODGE_SHARE = 0.5;
    // Also keeps shown - 1 from being 0 in the division, or from wrapping round when shown is 0.
    if (shown < 2) {
        return 0.0;
    }
    constexpr double WIDEST_STEP = 0.25;
    const double step = std::min(DODGE_SHARE / static_cast<double>(shown - 1), WIDEST_STEP);
    return (static_cast<double>(place) - static_cast<double>(shown - 1) / 2) * step * gap;
}

void addPointsWithBars(Panel& panel, const Axes& axes, const std::vector<PointAndSpread>& points,
                       const Mark& mark, const FigureStyle& style, double dodge, Extent& xExtent,
                       Extent& yExtent) {
    QList<QPointF> line;
    for (const PointAndSpread& point : points) {
        const double x = point.x + dodge;
        const double spread = spreadOf(style.spread, point.y.sd, point.y.count);
        line.append({x, point.y.mean});
        panel.markers.push_back({{x, point.y.mean}, mark});
        // Without a spread the marker stands alone, as a bar would have no length.
        if (spread > 0) {
            panel.errorBars.push_back(
                {x, point.y.mean - spread, point.y.mean + spread, mark.colour});
        }
        // The extent takes the true x, not the dodged one, so the axis is ranged by the values
        // themselves. The ordinate takes both ends of the bar, so that no bar is cut off.
        xExtent.add(point.x);
        yExtent.add(point.y.mean - spread);
        yExtent.add(point.y.mean + spread);
    }
    if (line.size() > 1) {
        addLine(*panel.chart, axes, line, linePen(mark, CURVE_POINTS));
    }
}

// The charts are held by plain pointers and nothing here frees them; the caller has to hand each
// to a scene.
std::vector<Panel> makePanels(const FigureContent& content, const FigureStyle& style) {
    std::vector<Panel> panels;
    if (content.hasSteps) {
        panels.push_back(fractionPanel(content, style));
        panels.push_back(avramiPanel(content, style));
    }
    if (content.hasRuns) {
        panels.push_back(exponentPanel(content, style));
    }
    if (content.hasCrystals) {
        panels.push_back(grainPanel(content, style));
    }
    if (content.hasTopology) {
        panels.push_back(neighbourCountPanel(content, style));
        panels.push_back(lewisPanel(content, style));
        panels.push_back(aboavWeairePanel(content, style));
    }
    return panels;
}

// Entries follow content.shown one for one, including settings that some panels skip, so
// settingMark(s) names the mark those panels drew.
std::vector<LegendEntry> settingsLegend(const FigureContent& content, const FigureStyle& style) {
    std::vector<LegendEntry> entries;
    for (std::size_t s = 0; s < content.shown.size(); ++s) {
        entries.push_back({settingMark(s), content.shown[s].curve.has_value(),
                           settingText(content.shown[s], style)});
    }
    return entries;
}

QString marksNote(const FigureContent& content, const FigureStyle& style) {
    QString note = QStringLiteral("Bands and error bars: \u00b1 1 ") +
                   QLatin1StringView(spreadName(style.spread)) + '.';
    if (content.hasRuns) {
        note += QStringLiteral(" n: the mean of the per-run Avrami fits (over %1 \u2264 X \u2264 "
                               "%2) \u00b1 1 %3.")
                    .arg(study::SMALLEST_FITTED_FRACTION)
                    .arg(study::LARGEST_FITTED_FRACTION)
                    .arg(QLatin1StringView(spreadAbbreviation(style.spread)));
    }
    return note;
}

} // namespace kristall::report
