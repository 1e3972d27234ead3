#pragma once

// Where everything of the figure goes, in figure units: the title and notes at the top, the
// legend of the settings below them, then the panels in rows, each with its letter, title and
// key above its chart and its own legend below. How many panels share a row follows from how
// many there are and how wide the figure is, so that no row is left half empty.

#include "report/figure_content.h"
#include "report/figure_legend.h"
#include "report/figure_marks.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <string>
#include <vector>

namespace kristall::report {

struct PlacedText {
    QString text;
    TextRole role;
    QPointF baseline; // the left end of its baseline
};

struct FigureLayout {
    qreal width = 0;
    qreal height = 0;
    std::vector<PlacedText> texts;
    QRectF settingsLegend;
    std::vector<QRectF> charts;  // per panel
    std::vector<QRectF> legends; // per panel: its own legend
    // Why the figure does not fit the height asked for, naming --size; empty when it does.
    std::string problem;
};

// The panels of each row, top to bottom: as few rows as rows of at most mostColumns panels take,
// the panels spread over them as evenly as they go, the fuller rows first (7 in rows of at most
// 3: 3, 2, 2).
std::vector<std::size_t> panelsPerRow(std::size_t panels, std::size_t mostColumns);

// The layout of the figure of content, whose panels have these titles, keys and legends.
FigureLayout layOutFigure(const FigureContent& content, const std::vector<QString>& titles,
                          const std::vector<QString>& keys, const std::vector<Legend>& legends,
                          const Legend& settingsLegend, const QString& marksNote,
                          const FigureStyle& style);

// "a", "b", ... for the panel at index.
QString panelLetter(std::size_t index);

} // namespace kristall::report
