#pragma once

// A legend of the figure: a heading line, when there is one, above entries in columns of equal
// width, filled one column after the other. Every entry is written in full: the columns are as
// wide as the widest entry, and as many as fit; when even one entry is wider than the legend,
// the entries are one column, each wrapped onto as many lines as it needs.

#include "report/figure_panels.h"

#include <QPainter>
#include <QRectF>
#include <QString>

#include <vector>

namespace kristall::report {

struct Legend {
    QString heading; // or empty
    std::vector<LegendEntry> entries;

    bool empty() const { return heading.isEmpty() && entries.empty(); }
    // The height it needs within width; 0 when empty.
    qreal height(qreal width, const FigureStyle& style) const;
    void draw(QPainter& painter, const QRectF& area, const FigureStyle& style) const;
};

} // namespace kristall::report
