#include "report/figure.h"

#include "report/figure_layout.h"
#include "report/figure_legend.h"
#include "report/figure_panels.h"

#include <QApplication>
#include <QBuffer>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHashFunctions>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace kristall::report {
namespace {

// The SVG file states its size in hundredths of a millimetre, so that the millimetres of
// --size come out exactly.
constexpr int SVG_DOTS_PER_INCH = 2540;
constexpr qreal SVG_DOTS_PER_MM = SVG_DOTS_PER_INCH / MM_PER_INCH;
constexpr qreal METRES_PER_INCH = MM_PER_INCH / 1000;
// Around a label on a line, in the label's font size.
constexpr qreal LABEL_GAP_EMS = 0.3;
constexpr qreal LABEL_PAD_EMS = 0.1;
constexpr int LABEL_GROUND_ALPHA = 210;
// An error bar's caps, in points across.
constexpr qreal ERROR_CAP_POINTS = 2.4;

qreal millimetresOf(qreal units) { return units / UNITS_PER_INCH * MM_PER_INCH; }

// The figure ready to draw: its panels' charts in the scene, which owns them, laid out.
struct Figure {
    QGraphicsScene scene;
    std::vector<Panel> panels;
    Legend settingsLegend;
    std::vector<Legend> panelLegends;
    FigureLayout layout;
};

void prepare(Figure& figure, const FigureContent& content, const FigureStyle& style) {
    figure.panels = makePanels(content, style);
    figure.settingsLegend = Legend{{}, settingsLegend(content, style)};
    std::vector<QString> titles;
    std::vector<QString> keys;
    for (const Panel& panel : figure.panels) {
        figure.scene.addItem(panel.chart);
        titles.push_back(panel.title);
        keys.push_back(panel.key);
        figure.panelLegends.push_back(Legend{panel.legendHeading, panel.entries});
    }
    figure.layout = layOutFigure(content, titles, keys, figure.panelLegends, figure.settingsLegend,
                                 marksNote(content, style), style);
    if (!figure.layout.problem.empty()) {
        return;
    }
    figure.scene.setSceneRect(0, 0, figure.layout.width, figure.layout.height);
    for (std::size_t i = 0; i < figure.panels.size(); ++i) {
        QChart* chart = figure.panels[i].chart;
        chart->setGeometry(figure.layout.charts[i]);
        // Without an event loop the layout would wait for its posted request.
        chart->layout()->activate();
    }
}

// A label's baseline for text beside place on side.
QPointF labelBaseline(const QFontMetricsF& metrics, const QString& text, QPointF place,
                      Qt::Alignment side, qreal gap) {
    const qreal width = metrics.horizontalAdvance(text);
    qreal x = place.x() - width / 2;
    if (side & Qt::AlignRight) {
        x = place.x() + gap;
    } else if (side & Qt::AlignLeft) {
        x = place.x() - gap - width;
    }
    qreal y = place.y() + metrics.capHeight() / 2;
    if (side & Qt::AlignTop) {
        y = place.y() - gap - metrics.descent();
    } else if (side & Qt::AlignBottom) {
        y = place.y() + gap + metrics.ascent();
    }
    return {x, y};
}

// The marks drawn over a panel's chart: error bars, then markers, then labels.
void drawOverlay(QPainter& painter, const Panel& panel, const FigureStyle& style) {
    QChart& chart = *panel.chart;
    const auto place = [&](QPointF value) {
        return chart.mapToScene(chart.mapToPosition(value, panel.anchor));
    };
    const qreal cap = unitsOfPoints(ERROR_CAP_POINTS) / 2;
    for (const ErrorBar& bar : panel.errorBars) {
        QPen pen = plainPen(bar.colour, ERROR_BAR_POINTS);
        painter.setPen(pen);
        const QPointF low = place({bar.x, bar.low});
        const QPointF high = place({bar.x, bar.high});
        painter.drawLine(low, high);
        painter.drawLine(low - QPointF(cap, 0), low + QPointF(cap, 0));
        painter.drawLine(high - QPointF(cap, 0), high + QPointF(cap, 0));
    }
    for (const MarkerAt& marker : panel.markers) {
        drawMarker(painter, marker.mark, place(marker.value));
    }
    const QFont font = figureFont(style, TextRole::Body);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(referenceColour());
    // A label lies on a ground of paper, which lines and markers under it show through faintly.
    const QColor ground(255, 255, 255, LABEL_GROUND_ALPHA);
    const qreal pad = LABEL_PAD_EMS * font.pixelSize();
    for (const LabelAt& label : panel.labels) {
        const QPointF baseline = labelBaseline(metrics, label.text, place(label.value), label.side,
                                               LABEL_GAP_EMS * font.pixelSize());
        painter.fillRect(QRectF(baseline.x() - pad, baseline.y() - metrics.ascent() - pad,
                                metrics.horizontalAdvance(label.text) + 2 * pad,
                                metrics.ascent() + metrics.descent() + 2 * pad),
                         ground);
        painter.drawText(baseline, label.text);
    }
}

void draw(QPainter& painter, Figure& figure, const FigureStyle& style) {
    const FigureLayout& layout = figure.layout;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF whole(0, 0, layout.width, layout.height);
    painter.fillRect(whole, Qt::white);
    figure.scene.render(&painter, whole, whole);
    for (const Panel& panel : figure.panels) {
        drawOverlay(painter, panel, style);
    }
    painter.setPen(Qt::black);
    for (const PlacedText& text : layout.texts) {
        painter.setFont(figureFont(style, text.role));
        painter.drawText(text.baseline, text.text);
    }
    figure.settingsLegend.draw(painter, layout.settingsLegend, style);
    for (std::size_t i = 0; i < figure.panels.size(); ++i) {
        figure.panelLegends[i].draw(painter, layout.legends[i], style);
    }
}

std::string bytesOf(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Qt's SVG generator opens a group for every change of the painter's state, also when nothing is
// drawn before the next; a chart makes hundreds of such empty groups, about half of the file.
// They are left out: "<g ...>", only white space, "</g>".
std::string withoutEmptyGroups(const std::string& svg) {
    constexpr std::string_view OPEN = "<g ";
    constexpr std::string_view CLOSE = "</g>";
    std::string kept;
    kept.reserve(svg.size());
    std::size_t from = 0;
    for (;;) {
        const std::size_t open = svg.find(OPEN, from);
        if (open == std::string::npos) {
            break;
        }
        const std::size_t openEnd = svg.find('>', open);
        const std::size_t content = svg.find_first_not_of(" \t\r\n", openEnd + 1);
        const bool empty = openEnd != std::string::npos && content != std::string::npos &&
                           svg.compare(content, CLOSE.size(), CLOSE) == 0;
        if (empty) {
            kept.append(svg, from, open - from);
            from = content + CLOSE.size();
        } else {
            const std::size_t next = openEnd == std::string::npos ? svg.size() : openEnd + 1;
            kept.append(svg, from, next - from);
            from = next;
        }
    }
    kept.append(svg, from);
    return kept;
}

// Qt writes the time of writing, in local time, into a PDF's information dictionary. The entry
// is taken out, and the places that the cross-reference table and "startxref" give for
// everything after it move back by its length; so the file depends on the figure alone, not on
// the clock or the time zone. Returns an empty text for a PDF not laid out as Qt writes them.
std::string withoutCreationDate(std::string pdf) {
    constexpr std::string_view ENTRY = "/CreationDate (";
    constexpr std::string_view TABLE = "\nxref\n";
    constexpr std::string_view TABLE_END = "trailer";
    constexpr std::string_view START = "startxref\n";
    // An entry of the table: ten digits of place, a space, five of generation, " n \n" or
    // " f \n".
    constexpr std::size_t ENTRY_BYTES = 20;
    constexpr std::size_t PLACE_DIGITS = 10;
    const std::size_t from = pdf.find(ENTRY);
    const std::size_t close = from == std::string::npos ? from : pdf.find(')', from);
    if (close == std::string::npos) {
        return pdf;
    }
    const std::size_t to = pdf.find_first_not_of('\n', close + 1);
    const std::size_t removed = to - from;
    pdf.erase(from, removed);

    // Moves the place written in the length digits at at; a table's entry keeps its width.
    const auto moved = [&](std::size_t at, std::size_t length, bool keepWidth) -> bool {
        std::size_t place = 0;
        const char* first = pdf.data() + at;
        const auto [end, error] = std::from_chars(first, first + length, place);
        if (error != std::errc() || end != first + length) {
            return false;
        }
        if (place > from) {
            std::string text = std::to_string(place - removed);
            if (keepWidth) {
                text.insert(0, length - std::min(length, text.size()), '0');
            }
            pdf.replace(at, length, text);
        }
        return true;
    };
    const std::size_t table = pdf.rfind(TABLE);
    const std::size_t tableEnd = table == std::string::npos ? table : pdf.find(TABLE_END, table);
    const std::size_t header =
        table == std::string::npos ? table : pdf.find('\n', table + TABLE.size());
    if (tableEnd == std::string::npos || header == std::string::npos) {
        return {};
    }
    for (std::size_t entry = header + 1; entry + ENTRY_BYTES <= tableEnd; entry += ENTRY_BYTES) {
        if (!moved(entry, PLACE_DIGITS, true)) {
            return {};
        }
    }
    const std::size_t start = pdf.rfind(START);
    const std::size_t number = start == std::string::npos ? start : start + START.size();
    const std::size_t numberEnd =
        number == std::string::npos ? number : pdf.find_first_not_of("0123456789", number);
    if (numberEnd == std::string::npos || !moved(number, numberEnd - number, false)) {
        return {};
    }
    return pdf;
}

std::string svgBytes(Figure& figure, const FigureStyle& style) {
    const FigureLayout& layout = figure.layout;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(
        QSize(static_cast<int>(std::lround(millimetresOf(layout.width) * SVG_DOTS_PER_MM)),
              static_cast<int>(std::lround(millimetresOf(layout.height) * SVG_DOTS_PER_MM))));
    generator.setResolution(SVG_DOTS_PER_INCH);
    generator.setViewBox(QRectF(0, 0, layout.width, layout.height));
    generator.setTitle(QStringLiteral("Kristall study"));
    QPainter painter;
    if (!painter.begin(&generator)) {
        return {};
    }
    draw(painter, figure, style);
    painter.end();
    return withoutEmptyGroups(bytesOf(buffer.data()));
}

std::string pngBytes(Figure& figure, const FigureStyle& style) {
    const FigureLayout& layout = figure.layout;
    QImage image(static_cast<int>(pixelsOf(millimetresOf(layout.width), style.dotsPerInch)),
                 static_cast<int>(pixelsOf(millimetresOf(layout.height), style.dotsPerInch)),
                 QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    // The image is whole pixels, a fraction more than the figure may cover.
    image.fill(Qt::white);
    const auto dotsPerMetre = static_cast<int>(std::lround(style.dotsPerInch / METRES_PER_INCH));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    {
        QPainter painter(&image);
        const qreal scale = style.dotsPerInch / UNITS_PER_INCH;
        painter.scale(scale, scale);
        draw(painter, figure, style);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        return {};
    }
    return bytesOf(buffer.data());
}

std::string pdfBytes(Figure& figure, const FigureStyle& style) {
    const FigureLayout& layout = figure.layout;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(
            QSizeF(millimetresOf(layout.width), millimetresOf(layout.height)),
            QPageSize::Millimeter, QStringLiteral("Kristall study"), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(static_cast<int>(UNITS_PER_INCH));
        writer.setCreator(QStringLiteral("kristall-report"));
        writer.setTitle(QStringLiteral("Kristall study"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            return {};
        }
        draw(painter, figure, style);
        painter.end();
    }
    return withoutCreationDate(bytesOf(buffer.data()));
}

// Qt's own notes (such as a missing runtime folder, which offscreen drawing never uses) are not
// the program's output; its standard error stays for its own messages.
void dropQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

DrawnFigure drawFigure(const FigureContent& content, const FigureStyle& style,
                       study::PlotFormat format) {
    std::unique_ptr<QApplication> application;
    if (QCoreApplication::instance() == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        qInstallMessageHandler(dropQtMessages);
        static int argc = 1;
        static char name[] = "kristall-report";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
    }
    // Qt's PDF writer numbers the fonts' objects in the order of a hash table, which otherwise
    // differs from process to process.
    QHashSeed::setDeterministicGlobalSeed();
    Figure figure;
    prepare(figure, content, style);
    if (!figure.layout.problem.empty()) {
        return {{}, figure.layout.problem};
    }
    switch (format) {
    case study::PlotFormat::Svg:
        return {svgBytes(figure, style), {}};
    case study::PlotFormat::Pdf:
        return {pdfBytes(figure, style), {}};
    case study::PlotFormat::Png:
        if (std::string problem = pngSizeProblem(style.widthMm, millimetresOf(figure.layout.height),
                                                 style.dotsPerInch);
            !problem.empty()) {
            return {{}, problem};
        }
        return {pngBytes(figure, style), {}};
    }
    return {};
}

} // namespace kristall::report
