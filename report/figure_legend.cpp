#include "report/figure_legend.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace kristall::report {
namespace {

// In the legend font's size.
constexpr qreal SAMPLE_WIDTH_EMS = 2.4;
constexpr qreal SAMPLE_HEIGHT_EMS = 0.7;
constexpr qreal SAMPLE_GAP_EMS = 0.5;
constexpr qreal COLUMN_GAP_EMS = 1.5;

// An entry's place: the top left of its sample, and its text in lines.
struct PlacedEntry {
    QPointF topLeft;
    QStringList lines;
};

// The entries' places within width, below top, and the height they take: in as many columns as
// the widest entry allows, filled one column after the other; in one column of wrapped entries
// when even one entry is wider than width.
std::vector<PlacedEntry> arrange(const std::vector<LegendEntry>& entries, qreal width,
                                 const QFont& font, QPointF topLeft, qreal& height) {
    const QFontMetricsF metrics(font);
    const qreal em = font.pixelSize();
    const qreal line = lineHeight(font);
    const qreal textLeft = (SAMPLE_WIDTH_EMS + SAMPLE_GAP_EMS) * em;
    qreal widest = 0;
    for (const LegendEntry& entry : entries) {
        widest = std::max(widest, metrics.horizontalAdvance(entry.text));
    }
    std::vector<PlacedEntry> placed;
    if (textLeft + widest > width) {
        qreal y = topLeft.y();
        for (const LegendEntry& entry : entries) {
            placed.push_back({{topLeft.x(), y}, wrappedLines(entry.text, font, width - textLeft)});
            y += static_cast<qreal>(placed.back().lines.size()) * line;
        }
        height = y - topLeft.y();
        return placed;
    }
    const qreal columnWidth = textLeft + widest + COLUMN_GAP_EMS * em;
    const auto columns = static_cast<std::size_t>(
        std::max(1.0, std::floor((width + COLUMN_GAP_EMS * em) / columnWidth)));
    const std::size_t rows = (entries.size() + columns - 1) / columns;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        placed.push_back({{topLeft.x() + static_cast<qreal>(i / rows) * columnWidth,
                           topLeft.y() + static_cast<qreal>(i % rows) * line},
                          {entries[i].text}});
    }
    height = static_cast<qreal>(rows) * line;
    return placed;
}

} // namespace

qreal Legend::height(qreal width, const FigureStyle& style) const {
    const QFont font = figureFont(style, TextRole::Body);
    qreal entriesHeight = 0;
    arrange(entries, width, font, {}, entriesHeight);
    return entriesHeight + (heading.isEmpty() ? 0 : lineHeight(font));
}

void Legend::draw(QPainter& painter, const QRectF& area, const FigureStyle& style) const {
    const QFont font = figureFont(style, TextRole::Body);
    const qreal em = font.pixelSize();
    const qreal line = lineHeight(font);
    // A text's baseline in its line, so that its capitals sit in the middle.
    const qreal baseline = (line + QFontMetricsF(font).capHeight()) / 2;
    qreal top = area.top();
    if (!heading.isEmpty()) {
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(area.left(), top + baseline), heading);
        top += line;
    }
    qreal height = 0;
    const std::vector<PlacedEntry> placed =
        arrange(entries, area.width(), font, {area.left(), top}, height);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QPointF corner = placed[i].topLeft;
        const qreal sampleHeight = SAMPLE_HEIGHT_EMS * em;
        drawSample(painter, entries[i].mark, entries[i].banded,
                   QRectF(corner.x(), corner.y() + (line - sampleHeight) / 2, SAMPLE_WIDTH_EMS * em,
                          sampleHeight));
        painter.setPen(Qt::black);
        painter.setFont(font);
        for (qsizetype l = 0; l < placed[i].lines.size(); ++l) {
            painter.drawText(QPointF(corner.x() + (SAMPLE_WIDTH_EMS + SAMPLE_GAP_EMS) * em,
                                     corner.y() + static_cast<qreal>(l) * line + baseline),
                             placed[i].lines[l]);
        }
    }
}

} // namespace kristall::report
