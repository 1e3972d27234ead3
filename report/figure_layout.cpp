#include "report/figure_layout.h"

#include "report/setting_words.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace kristall::report {
namespace {

constexpr qreal MARGIN_MM = 3;
constexpr qreal COLUMN_GAP_MM = 5;
constexpr qreal ROW_GAP_MM = 4;
constexpr qreal GAP_BELOW_NOTES_MM = 2;
constexpr qreal GAP_BELOW_LEGEND_MM = 3;
constexpr qreal GAP_AROUND_CHART_MM = 1;
// A chart as tall as this share of its width, within these bounds, when the height is free.
constexpr qreal CHART_ASPECT = 0.75;
constexpr qreal TALLEST_CHART_MM = 95;
// A journal's page is some 247 mm tall: a figure whose height is free stays within it as long as
// its charts keep their lowest height.
constexpr qreal TALLEST_FIGURE_MM = 247;
// In the body text's size: a panel narrower than this crowds its tick labels, a chart lower
// than this its axes.
constexpr qreal NARROWEST_PANEL_EMS = 15;
constexpr qreal LOWEST_CHART_EMS = 14;
constexpr std::size_t MOST_COLUMNS = 3;
// Between a panel's letter and its title, in the letter's size.
constexpr qreal LETTER_GAP_EMS = 0.5;

// Figure units in millimetres, to a tenth: "183", "92.5".
QString millimetres(qreal units) {
    QString text = QString::number(units / unitsOfMm(1), 'f', 1);
    if (text.endsWith(QStringLiteral(".0"))) {
        text.chop(2);
    }
    return text;
}

// Lays out lines of text from top within width; returns the height taken.
qreal placeLines(std::vector<PlacedText>& texts, const QStringList& lines, TextRole role,
                 const FigureStyle& style, QPointF topLeft) {
    const QFont font = figureFont(style, role);
    const qreal ascent = QFontMetricsF(font).ascent();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        texts.push_back({lines[i], role,
                         QPointF(topLeft.x(),
                                 topLeft.y() + ascent + static_cast<qreal>(i) * lineHeight(font))});
    }
    return static_cast<qreal>(lines.size()) * lineHeight(font);
}

std::string tooLow(const FigureLayout& layout, const FigureStyle& style, std::size_t panels,
                   std::size_t rows, qreal needed) {
    const auto counted = [](std::size_t count, const char* noun) {
        return QString::fromStdString(countedWords(static_cast<std::int64_t>(count), noun));
    };
    return QStringLiteral("--size %1x%2 is too low for the figure of %3 in %4, which needs %5 mm "
                          "at %1 mm wide and --font-size %6; give a taller --size or a smaller "
                          "--font-size")
        .arg(millimetres(layout.width), millimetres(layout.height), counted(panels, "panel"),
             counted(rows, "row"), millimetres(needed))
        .arg(style.fontPoints)
        .toStdString();
}

// A panel's letter, title and key above its chart.
struct PanelHeading {
    QStringList title;
    QStringList key;
    qreal height = 0;
};

// The rows of panels before their charts' heights are known.
struct RowPlan {
    std::vector<std::size_t> rows;  // panels per row
    qreal indent = 0;               // of a panel's title, key and legend, after its letter
    std::vector<qreal> panelWidths; // per panel
    std::vector<PanelHeading> headings;
    std::vector<qreal> headingHeights; // per row
    std::vector<qreal> legendHeights;  // per row
    qreal fixed = 0;                   // all the rows' height but their charts'
};

// Places the title, the notes and the settings' legend from the top; returns the height taken.
qreal placeHeader(FigureLayout& layout, const FigureContent& content, const Legend& settingsLegend,
                  const QString& marksNote, const FigureStyle& style, qreal margin, qreal inner) {
    qreal y = margin;
    y += placeLines(
        layout.texts,
        wrappedLines(QStringLiteral("Kristall study: ") + QString::fromStdString(content.title),
                     figureFont(style, TextRole::Title), inner),
        TextRole::Title, style, {margin, y});
    const QFont body = figureFont(style, TextRole::Body);
    QStringList notes;
    for (const std::string& note : content.notes) {
        notes << wrappedLines(QString::fromStdString(note), body, inner);
    }
    notes << wrappedLines(marksNote, body, inner);
    y += placeLines(layout.texts, notes, TextRole::Body, style, {margin, y});
    y += unitsOfMm(GAP_BELOW_NOTES_MM);
    if (!settingsLegend.empty()) {
        const qreal height = settingsLegend.height(inner, style);
        layout.settingsLegend = QRectF(margin, y, inner, height);
        y += height + unitsOfMm(GAP_BELOW_LEGEND_MM);
    }
    return y;
}

// As many panels a row as fit at their narrowest, at most MOST_COLUMNS; each panel's width,
// heading and legend.
RowPlan planRows(const std::vector<QString>& titles, const std::vector<QString>& keys,
                 const std::vector<Legend>& legends, const FigureStyle& style, qreal inner) {
    RowPlan plan;
    const qreal em = figureFont(style, TextRole::Body).pixelSize();
    const qreal gap = unitsOfMm(COLUMN_GAP_MM);
    const auto fitting =
        static_cast<std::size_t>(std::floor((inner + gap) / (NARROWEST_PANEL_EMS * em + gap)));
    plan.rows = panelsPerRow(titles.size(), std::clamp<std::size_t>(fitting, 1, MOST_COLUMNS));
    const QFont letterFont = figureFont(style, TextRole::Letter);
    plan.indent = QFontMetricsF(letterFont).horizontalAdvance(QStringLiteral("m")) +
                  LETTER_GAP_EMS * letterFont.pixelSize();
    const QFont titleFont = figureFont(style, TextRole::PanelTitle);
    const QFont keyFont = figureFont(style, TextRole::Tick);
    std::size_t panel = 0;
    for (const std::size_t count : plan.rows) {
        const qreal width =
            (inner - static_cast<qreal>(count - 1) * gap) / static_cast<qreal>(count);
        qreal headingHeight = 0;
        qreal legendHeight = 0;
        for (std::size_t i = 0; i < count; ++i, ++panel) {
            PanelHeading heading;
            heading.title = wrappedLines(titles[panel], titleFont, width - plan.indent);
            heading.key = wrappedLines(keys[panel], keyFont, width - plan.indent);
            heading.height = static_cast<qreal>(std::max<qsizetype>(heading.title.size(), 1)) *
                                 lineHeight(titleFont) +
                             static_cast<qreal>(heading.key.size()) * lineHeight(keyFont);
            headingHeight = std::max(headingHeight, heading.height);
            legendHeight =
                std::max(legendHeight, legends[panel].height(width - plan.indent, style));
            plan.panelWidths.push_back(width);
            plan.headings.push_back(std::move(heading));
        }
        plan.headingHeights.push_back(headingHeight);
        plan.legendHeights.push_back(legendHeight);
        plan.fixed += headingHeight + 2 * unitsOfMm(GAP_AROUND_CHART_MM) + legendHeight;
    }
    plan.fixed +=
        static_cast<qreal>(plan.rows.empty() ? 0 : plan.rows.size() - 1) * unitsOfMm(ROW_GAP_MM);
    return plan;
}

// The charts' height per row, a row's charts all of one height, when the figure's height is
// free: as the row's panels' width suggests, all a little lower when the figure would be taller
// than a journal's page.
std::vector<qreal> freeChartHeights(const RowPlan& plan, qreal room, qreal lowest) {
    std::vector<qreal> heights;
    qreal total = 0;
    for (std::size_t r = 0, first = 0; r < plan.rows.size(); first += plan.rows[r], ++r) {
        heights.push_back(std::clamp(plan.panelWidths[first] * CHART_ASPECT, lowest,
                                     unitsOfMm(TALLEST_CHART_MM)));
        total += heights.back();
    }
    if (total > room) {
        for (qreal& height : heights) {
            height = std::max(lowest, height * room / total);
        }
    }
    return heights;
}

} // namespace

std::vector<std::size_t> panelsPerRow(std::size_t panels, std::size_t mostColumns) {
    std::vector<std::size_t> rows;
    if (panels == 0) {
        return rows;
    }
    const std::size_t count = (panels + mostColumns - 1) / mostColumns;
    for (std::size_t r = 0; r < count; ++r) {
        rows.push_back(panels / count + (r < panels % count ? 1 : 0));
    }
    return rows;
}

QString panelLetter(std::size_t index) {
    return QString(QChar(static_cast<char16_t>(u'a' + index)));
}

FigureLayout layOutFigure(const FigureContent& content, const std::vector<QString>& titles,
                          const std::vector<QString>& keys, const std::vector<Legend>& legends,
                          const Legend& settingsLegend, const QString& marksNote,
                          const FigureStyle& style) {
    FigureLayout layout;
    layout.width = unitsOfMm(style.widthMm);
    const qreal margin = unitsOfMm(MARGIN_MM);
    const qreal inner = layout.width - 2 * margin;
    qreal y = placeHeader(layout, content, settingsLegend, marksNote, style, margin, inner);
    const RowPlan plan = planRows(titles, keys, legends, style, inner);
    const std::size_t rows = plan.rows.size();

    const qreal lowest = LOWEST_CHART_EMS * figureFont(style, TextRole::Body).pixelSize();
    std::vector<qreal> chartHeights;
    if (style.heightMm) {
        layout.height = unitsOfMm(*style.heightMm);
        const qreal each =
            rows == 0 ? 0 : (layout.height - margin - y - plan.fixed) / static_cast<qreal>(rows);
        if (rows > 0 && each < lowest) {
            layout.problem = tooLow(layout, style, titles.size(), rows,
                                    y + plan.fixed + lowest * static_cast<qreal>(rows) + margin);
            return layout;
        }
        chartHeights.assign(rows, each);
    } else {
        chartHeights =
            freeChartHeights(plan, unitsOfMm(TALLEST_FIGURE_MM) - y - plan.fixed - margin, lowest);
    }

    // Every panel at its place.
    const qreal gap = unitsOfMm(GAP_AROUND_CHART_MM);
    std::size_t panel = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        qreal x = margin;
        for (std::size_t i = 0; i < plan.rows[r]; ++i, ++panel) {
            const PanelHeading& heading = plan.headings[panel];
            const qreal width = plan.panelWidths[panel];
            const qreal indented = x + plan.indent;
            placeLines(layout.texts, {panelLetter(panel)}, TextRole::Letter, style, {x, y});
            const qreal titleHeight =
                placeLines(layout.texts, heading.title, TextRole::PanelTitle, style, {indented, y});
            placeLines(layout.texts, heading.key, TextRole::Tick, style,
                       {indented, y + titleHeight});
            const qreal chartTop = y + plan.headingHeights[r] + gap;
            layout.charts.emplace_back(x, chartTop, width, chartHeights[r]);
            layout.legends.emplace_back(indented, chartTop + chartHeights[r] + gap,
                                        width - plan.indent, plan.legendHeights[r]);
            x += width + unitsOfMm(COLUMN_GAP_MM);
        }
        y += plan.headingHeights[r] + 2 * gap + chartHeights[r] + plan.legendHeights[r] +
             (r + 1 < rows ? unitsOfMm(ROW_GAP_MM) : 0);
    }
    if (!style.heightMm) {
        layout.height = y + margin;
    }
    return layout;
}

} // namespace kristall::report
