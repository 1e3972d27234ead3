#include "report/figure.h"

#include "report/figure_panels.h"

#include <QApplication>
#include <QBuffer>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace kristall::report {
namespace {

constexpr int MARGIN = 24;
constexpr int COLUMNS = 2;
constexpr int PANEL_WIDTH = (FIGURE_WIDTH - 2 * MARGIN) / COLUMNS;
constexpr int CHART_HEIGHT = 540;
constexpr int TITLE_PIXELS = 20;
constexpr int NOTE_PIXELS = 14;
constexpr int GAP_BELOW_HEADER = 12;
// Qt's SVG files give their size in millimetres; at the 96 dpi of CSS pixels a viewer shows
// FIGURE_WIDTH pixels.
constexpr int SVG_DOTS_PER_INCH = 96;

// The header's lines and where each goes.
struct Header {
    std::vector<std::pair<QString, QRectF>> lines;
    QFont titleFont = figureFont(TITLE_PIXELS, true);
    QFont noteFont = figureFont(NOTE_PIXELS, false);
    qreal height = 0;
};

Header layOutHeader(const FigureContent& content) {
    Header header;
    const qreal width = FIGURE_WIDTH - 2 * MARGIN;
    qreal y = MARGIN;
    const auto add = [&](const QString& text, const QFont& font) {
        const QRectF bounds = QFontMetricsF(font).boundingRect(
            QRectF(MARGIN, y, width, CHART_HEIGHT), Qt::TextWordWrap, text);
        header.lines.emplace_back(text, QRectF(MARGIN, y, width, bounds.height()));
        y += bounds.height();
    };
    add(QStringLiteral("Kristall study: ") + QString::fromStdString(content.title),
        header.titleFont);
    for (const std::string& note : content.notes) {
        add(QString::fromStdString(note), header.noteFont);
    }
    header.height = y + GAP_BELOW_HEADER;
    return header;
}

// Every panel at its place, the charts in scene, which owns them.
struct Layout {
    Header header;
    std::vector<Panel> panels;
    std::vector<QRectF> chartRects;
    std::vector<QRectF> legendRects;
    int height = 0;
};

Layout layOut(const FigureContent& content, QGraphicsScene& scene) {
    Layout layout{layOutHeader(content), makePanels(content), {}, {}, 0};
    qreal y = layout.header.height;
    for (std::size_t first = 0; first < layout.panels.size(); first += COLUMNS) {
        qreal rowHeight = 0;
        for (std::size_t i = first; i < std::min(first + COLUMNS, layout.panels.size()); ++i) {
            const qreal x = MARGIN + static_cast<qreal>((i - first) * PANEL_WIDTH);
            const qreal legendHeight = legendHeightFor(layout.panels[i], PANEL_WIDTH);
            layout.chartRects.emplace_back(x, y, PANEL_WIDTH, CHART_HEIGHT);
            layout.legendRects.emplace_back(x, y + CHART_HEIGHT, PANEL_WIDTH, legendHeight);
            rowHeight = std::max(rowHeight, CHART_HEIGHT + legendHeight);
        }
        y += rowHeight;
    }
    layout.height = static_cast<int>(std::ceil(y)) + MARGIN;
    scene.setSceneRect(0, 0, FIGURE_WIDTH, layout.height);
    for (std::size_t i = 0; i < layout.panels.size(); ++i) {
        QChart* chart = layout.panels[i].chart;
        scene.addItem(chart);
        chart->setGeometry(layout.chartRects[i]);
        // Without an event loop the layout would wait for its posted request.
        chart->layout()->activate();
    }
    return layout;
}

void draw(QPainter& painter, const Layout& layout, QGraphicsScene& scene) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF whole(0, 0, FIGURE_WIDTH, layout.height);
    painter.fillRect(whole, Qt::white);
    scene.render(&painter, whole, whole);
    painter.setPen(Qt::black);
    for (std::size_t i = 0; i < layout.header.lines.size(); ++i) {
        painter.setFont(i == 0 ? layout.header.titleFont : layout.header.noteFont);
        painter.drawText(layout.header.lines[i].second, Qt::TextWordWrap,
                         layout.header.lines[i].first);
    }
    for (std::size_t i = 0; i < layout.panels.size(); ++i) {
        drawLegend(painter, layout.panels[i], layout.legendRects[i]);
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

std::string svgBytes(const FigureContent& content) {
    QGraphicsScene scene;
    const Layout layout = layOut(content, scene);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(FIGURE_WIDTH, layout.height));
    generator.setViewBox(QRect(0, 0, FIGURE_WIDTH, layout.height));
    generator.setResolution(SVG_DOTS_PER_INCH);
    generator.setTitle(QStringLiteral("Kristall study"));
    QPainter painter;
    if (!painter.begin(&generator)) {
        return {};
    }
    draw(painter, layout, scene);
    painter.end();
    return withoutEmptyGroups(bytesOf(buffer.data()));
}

std::string pngBytes(const FigureContent& content) {
    QGraphicsScene scene;
    const Layout layout = layOut(content, scene);
    QImage image(FIGURE_WIDTH, layout.height, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        draw(painter, layout, scene);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        return {};
    }
    return bytesOf(buffer.data());
}

// Qt's own notes (such as a missing runtime folder, which offscreen drawing never uses) are not
// the program's output; its standard error stays for its own messages.
void dropQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

std::string drawFigure(const FigureContent& content, study::PlotFormat format) {
    std::unique_ptr<QApplication> application;
    if (QCoreApplication::instance() == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        qInstallMessageHandler(dropQtMessages);
        static int argc = 1;
        static char name[] = "kristall-report";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
    }
    return format == study::PlotFormat::Svg ? svgBytes(content) : pngBytes(content);
}

} // namespace kristall::report
