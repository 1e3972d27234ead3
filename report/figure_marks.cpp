#include "report/figure_marks.h"

#include <QFontMetricsF>
#include <QPolygonF>

#include <array>
#include <cmath>

namespace kristall::report {
namespace {

// Okabe and Ito's colours, the weak yellow left out, in an order whose neighbours differ most.
constexpr std::array<QRgb, 7> SETTING_COLOURS{0x0072B2, 0xD55E00, 0x009E73, 0xCC79A7,
                                              0xE69F00, 0x56B4E9, 0x000000};
constexpr QRgb SERIES_COLOUR = 0x000000;
constexpr QRgb REFERENCE_COLOUR = 0x737373;
// A band's opacity: ten overlapping bands still let the lines and the paper through.
constexpr int BAND_ALPHA = 38;

constexpr std::array<MarkerShape, 5> SHAPES{MarkerShape::Circle, MarkerShape::Square,
                                            MarkerShape::Triangle, MarkerShape::Diamond,
                                            MarkerShape::InvertedTriangle};

// Line styles in line widths: solid, dashed, dotted, dash-dotted. The counts of colours (7),
// styles (4) and shapes (5) share no factor, so among the first twenty marks no two share more
// than one of the three.
const std::array<QList<qreal>, 4> DASHES{QList<qreal>{}, QList<qreal>{4.5, 2},
                                         QList<qreal>{1.2, 1.6}, QList<qreal>{5, 1.8, 1.2, 1.8}};

// The marker's outline on white ground for a hollow marker, of the mark's colour.
constexpr qreal MARKER_OUTLINE_POINTS = 0.7;

Mark markOf(QColor colour, std::size_t index) {
    return Mark{colour, DASHES[index % DASHES.size()], SHAPES[index % SHAPES.size()],
                (index / SHAPES.size()) % 2 == 1};
}

// Qt Charts strokes a solid line segment by segment, which in SVG is one element per segment.
// A dashed pen makes it stroke each line as one path; with a dash longer than any line can be,
// the line still looks solid, and the files shrink many times.
QPen endlessDashPen(const QColor& colour, qreal width) {
    constexpr qreal ENDLESS_DASH = 1e6; // in line widths
    constexpr qreal NO_GAP = 1e-6;
    QPen pen(colour, width, Qt::CustomDashLine, Qt::FlatCap, Qt::RoundJoin);
    pen.setDashPattern({ENDLESS_DASH, NO_GAP});
    pen.setCosmetic(false);
    return pen;
}

} // namespace

qreal unitsOfPoints(qreal points) { return points * UNITS_PER_POINT; }

qreal unitsOfMm(qreal millimetres) { return millimetres / MM_PER_INCH * UNITS_PER_INCH; }

QFont figureFont(const FigureStyle& style, TextRole role) {
    constexpr qreal LARGER = 8.0 / 7.0;
    constexpr qreal SMALLER = 6.0 / 7.0;
    qreal points = style.fontPoints;
    bool bold = false;
    switch (role) {
    case TextRole::Letter:
    case TextRole::Title:
        points *= LARGER;
        bold = true;
        break;
    case TextRole::PanelTitle:
        bold = true;
        break;
    case TextRole::Body:
        break;
    case TextRole::Tick:
        points *= SMALLER;
        break;
    }
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(static_cast<int>(std::lround(unitsOfPoints(points))));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

qreal lineHeight(const QFont& font) {
    constexpr qreal LEADING = 1.25; // times the font's size
    return LEADING * font.pixelSize();
}

QStringList wrappedLines(const QString& text, const QFont& font, qreal width) {
    const QFontMetricsF metrics(font);
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty()) {
        lines << line;
    }
    return lines;
}

Mark settingMark(std::size_t index) {
    return markOf(QColor(SETTING_COLOURS[index % SETTING_COLOURS.size()]), index);
}

Mark seriesMark(std::size_t index) { return markOf(QColor(SERIES_COLOUR), index); }

QColor referenceColour() { return QColor(REFERENCE_COLOUR); }

QColor bandColour(const QColor& colour) {
    QColor pale = colour;
    pale.setAlpha(BAND_ALPHA);
    return pale;
}

QPen linePen(const Mark& mark, qreal widthPoints) {
    const qreal width = unitsOfPoints(widthPoints);
    if (mark.dashes.isEmpty()) {
        return endlessDashPen(mark.colour, width);
    }
    QPen pen(mark.colour, width, Qt::CustomDashLine, Qt::FlatCap, Qt::RoundJoin);
    pen.setDashPattern(mark.dashes);
    pen.setCosmetic(false);
    return pen;
}

QPen plainPen(const QColor& colour, qreal widthPoints) {
    return endlessDashPen(colour, unitsOfPoints(widthPoints));
}

QPen dottedPen(const QColor& colour, qreal widthPoints) {
    QPen pen(colour, unitsOfPoints(widthPoints), Qt::CustomDashLine, Qt::FlatCap);
    pen.setDashPattern(DASHES[2]);
    pen.setCosmetic(false);
    return pen;
}

void drawMarker(QPainter& painter, const Mark& mark, const QPointF& centre) {
    const qreal r = unitsOfPoints(MARKER_POINTS) / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (mark.hollow) {
        painter.setPen(QPen(mark.colour, unitsOfPoints(MARKER_OUTLINE_POINTS)));
        painter.setBrush(Qt::white);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(mark.colour);
    }
    // Shapes of about equal area: a square's side and a triangle's height are a little less than
    // the circle's diameter.
    const qreal x = centre.x();
    const qreal y = centre.y();
    switch (mark.shape) {
    case MarkerShape::Circle:
        painter.drawEllipse(centre, r, r);
        break;
    case MarkerShape::Square: {
        const qreal s = r * 0.89;
        painter.drawRect(QRectF(x - s, y - s, 2 * s, 2 * s));
        break;
    }
    case MarkerShape::Triangle: {
        const qreal s = r * 1.15;
        painter.drawPolygon(
            QPolygonF{{x, y - s}, {x + s * 0.94, y + s * 0.62}, {x - s * 0.94, y + s * 0.62}});
        break;
    }
    case MarkerShape::Diamond: {
        const qreal s = r * 1.2;
        painter.drawPolygon(QPolygonF{{x, y - s}, {x + s * 0.8, y}, {x, y + s}, {x - s * 0.8, y}});
        break;
    }
    case MarkerShape::InvertedTriangle: {
        const qreal s = r * 1.15;
        painter.drawPolygon(
            QPolygonF{{x, y + s}, {x + s * 0.94, y - s * 0.62}, {x - s * 0.94, y - s * 0.62}});
        break;
    }
    }
    painter.restore();
}

void drawSample(QPainter& painter, const Mark& mark, bool banded, const QRectF& box) {
    const qreal middle = box.center().y();
    if (banded) {
        painter.fillRect(QRectF(box.left(), middle - box.height() / 2, box.width(), box.height()),
                         bandColour(mark.colour));
    }
    painter.setPen(linePen(mark, CURVE_POINTS));
    painter.drawLine(QPointF(box.left(), middle), QPointF(box.right(), middle));
    drawMarker(painter, mark, box.center());
}

} // namespace kristall::report
