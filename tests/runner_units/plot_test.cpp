// The plot renderer: file format by extension, and SVG and PNG plots of real and edge-case runs.

#include "plot.h"
#include "simulation/headless_surroundings.h"
#include "simulation/simulation.h"

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QSet>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace kristall;
using namespace kristall::runner;

// Lets test columns and QFETCH carry this type. The macro has to stand outside every namespace.
Q_DECLARE_METATYPE(std::optional<PlotFormat>)

namespace {

// The crystallised cells after each step of a run with the default settings.
std::vector<std::int32_t> cellsPerStep(std::uint32_t seed) {
    // Plays the run to its end, until the simulation switches the timer off. The result has one
    // entry more than the run has steps, since index 0 is the run start.
    auto state = std::make_unique<SimulationState>();
    auto surroundings = std::make_unique<HeadlessSurroundings>(Settings{});
    state->random = Random(seed);
    startRun(*state, *surroundings);
    // The braces make a vector with one element; parentheses would make one of ANZAHL zeros.
    std::vector<std::int32_t> cells{state->ANZAHL};
    while (surroundings->timerEnabled) {
        growthStep(*state, *surroundings);
        cells.push_back(state->ANZAHL);
    }
    return cells;
}

// A plausible fit, so that the fitted lines lie among the points.
constexpr study::AvramiFit TYPICAL_FIT{3.0, 1e-7};

// One field has two runs and a fit, the other a single run and no fit. The label counts and colour
// checks below rely on this difference.
std::vector<PlotField> realFields() {
    return {
        PlotField{
            QStringLiteral("10/100/1 seed 0"), {cellsPerStep(0), cellsPerStep(1)}, TYPICAL_FIT},
        PlotField{QStringLiteral("10/100/1 seed 7"), {cellsPerStep(7)}, std::nullopt},
    };
}

// Every text the SVG shows, joined; fails the test when the SVG is not well-formed XML.
QString svgText(const QByteArray& svg) {
    // Callers take an empty result as failure, whether the XML is broken, has no svg element or
    // shows no text at all.
    QXmlStreamReader reader(svg);
    QString text;
    bool sawSvgRoot = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("svg")) {
            sawSvgRoot = true;
        }
        if (reader.isCharacters()) {
            text += reader.text();
            // The line break keeps the texts of neighbouring elements from joining into a phrase
            // that no element shows.
            text += QLatin1Char('\n');
        }
    }
    // atEnd() is also true after an error, so the loop alone does not tell whether the document
    // was read to its end.
    if (reader.hasError()) {
        qWarning() << "SVG error:" << reader.errorString() << "at line" << reader.lineNumber();
        return {};
    }
    return sawSvgRoot ? text : QString();
}

// Pixels within a small distance of colour, in the columns [left, right).
int pixelsNear(const QImage& image, QColor colour, int left, int right) {
    // The limit for the three channel differences added up, which also admits slightly blended
    // line edges. Against (31, 119, 180) a pixel (41, 129, 190) differs by 30 and counts; 15 per
    // channel make 45 and do not.
    constexpr int TOLERANCE = 40;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = left; x < right; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <
                TOLERANCE) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

class PlotTest : public QObject {
    Q_OBJECT

private slots:
    void formatFollowsTheExtension_data();
    void formatFollowsTheExtension();
    void svgIsWellFormedAndNamesAxesAndFields();
    void pngHasThePlotSizeAndShowsTheFieldsInBothCharts();
    void edgeCasesStillMakeValidFiles_data();
    void edgeCasesStillMakeValidFiles();
};

// Only the ending of the file name decides, in upper or lower case. A dot in a folder name, an
// earlier extension or a longer one such as .svgz gives no format.
void PlotTest::formatFollowsTheExtension_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<std::optional<PlotFormat>>("format");

    const std::optional<PlotFormat> none;
    QTest::newRow("svg") << "plot.svg" << std::optional(PlotFormat::Svg);
    QTest::newRow("SVG") << "PLOT.SVG" << std::optional(PlotFormat::Svg);
    QTest::newRow("only .svg") << ".svg" << std::optional(PlotFormat::Svg);
    QTest::newRow("png") << "out/plot.png" << std::optional(PlotFormat::Png);
    QTest::newRow("PnG") << "/tmp/a.b/plot.PnG" << std::optional(PlotFormat::Png);
    QTest::newRow("gif") << "plot.gif" << none;
    QTest::newRow("no extension") << "noext" << none;
    QTest::newRow("dot only in the folder") << "plots.svg/noext" << none;
    QTest::newRow("svg not last") << "plot.svg.txt" << none;
    QTest::newRow("longer extension") << "plot.svgz" << none;
    QTest::newRow("empty") << "" << none;
}

void PlotTest::formatFollowsTheExtension() {
    QFETCH(QString, path);
    QFETCH(std::optional<PlotFormat>, format);
    const std::string utf8 = path.toStdString();
    QCOMPARE(plotFormatForPath(utf8), format);
}

// The expected texts cover both chart titles, the axes, the legends and the fit, where "n = 3, k =
// 1e-07" is TYPICAL_FIT as the plot prints it.
void PlotTest::svgIsWellFormedAndNamesAxesAndFields() {
    const QByteArray svg = renderPlot(realFields(), PlotFormat::Svg);
    const QString text = svgText(svg);
    QVERIFY(!text.isEmpty());
    const QStringList expected{
        QStringLiteral("Transformed fraction"),
        QStringLiteral("Avrami plot"),
        QStringLiteral("step t"),
        QStringLiteral("transformed fraction X"),
        QStringLiteral("ln t (t in steps)"),
        QStringLiteral("ln(\u2212ln(1 \u2212 X))"),
        QStringLiteral("10/100/1 seed 0"),
        QStringLiteral("10/100/1 seed 7"),
        QStringLiteral("n = 3, k = 1e-07"),
    };
    for (const QString& shown : expected) {
        QVERIFY2(text.contains(shown), qPrintable(shown));
    }
    QCOMPARE(text.count(QStringLiteral("10/100/1 seed 0")), 2); // legend, fit legend
    QCOMPARE(text.count(QStringLiteral("10/100/1 seed 7")), 1); // legend only: no fit

    // A second reader besides the XML check: Qt's SVG renderer must accept the file and find the
    // plot's full size as its view box.
    const QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.viewBox(), QRect(0, 0, PLOT_WIDTH, PLOT_HEIGHT));
}

void PlotTest::pngHasThePlotSizeAndShowsTheFieldsInBothCharts() {
    const QByteArray png = renderPlot(realFields(), PlotFormat::Png);
    QImage image;
    QVERIFY(image.loadFromData(png, "PNG"));
    QCOMPARE(image.size(), QSize(PLOT_WIDTH, PLOT_HEIGHT));

    QSet<QRgb> colours;
    // Looks at every third pixel in both directions, which is enough to tell a drawn plot from an
    // empty one with a single colour.
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            colours.insert(image.pixel(x, y));
        }
    }
    QVERIFY2(colours.size() > 20, "the image is not blank");

    // The two charts stand side by side, so each half of the image is searched on its own.
    const int half = PLOT_WIDTH / 2;
    // The colours of the first and second field. The second has no fit, so its colour in the right
    // half must come from its points.
    for (const QColor& field : {QColor(0x1f77b4), QColor(0xff7f0e)}) {
        QVERIFY2(pixelsNear(image, field, 0, half) > 100, qPrintable(field.name()));
        QVERIFY2(pixelsNear(image, field, half, PLOT_WIDTH) > 100, qPrintable(field.name()));
    }
}

void PlotTest::edgeCasesStillMakeValidFiles_data() {
    QTest::addColumn<std::vector<PlotField>>("fields");

    const QString label = QStringLiteral("edge");
    QTest::newRow("no fields") << std::vector<PlotField>{};
    QTest::newRow("no runs") << std::vector<PlotField>{{label, {}, TYPICAL_FIT}};
    QTest::newRow("empty run") << std::vector<PlotField>{{label, {{}}, TYPICAL_FIT}};
    QTest::newRow("run start only") << std::vector<PlotField>{{label, {{1}}, TYPICAL_FIT}};
    // The fraction is 1 from the start, and ln(-ln(1 - X)) has no finite value there, so no Avrami
    // point is left.
    QTest::newRow("full at once") << std::vector<PlotField>{
        {label, {{CELL_COUNT, CELL_COUNT}}, TYPICAL_FIT}};
    QTest::newRow("nothing grows") << std::vector<PlotField>{{label, {{0, 0, 0}}, std::nullopt}};
    // Step 0 has no ln t and the full field no finite ordinate; only the 5 cells at step 1 remain,
    // too few to span an axis range.
    QTest::newRow("one Avrami point")
        << std::vector<PlotField>{{label, {{1, 5, CELL_COUNT}}, TYPICAL_FIT}};
    // Neither value can be drawn: n is not a number, and a negative k has no logarithm.
    QTest::newRow("unusable fit") << std::vector<PlotField>{
        {label, {{1, 5, 100, CELL_COUNT}}, study::AvramiFit{std::numeric_limits<double>::quiet_NaN(), -1.0}}};
}

// Checks only that both formats give a readable file, the SVG with some text and the PNG at full
// size, not what the plot shows.
void PlotTest::edgeCasesStillMakeValidFiles() {
    QFETCH(std::vector<PlotField>, fields);
    QVERIFY(!svgText(renderPlot(fields, PlotFormat::Svg)).isEmpty());
    QImage image;
    QVERIFY(image.loadFromData(renderPlot(fields, PlotFormat::Png), "PNG"));
    QCOMPARE(image.size(), QSize(PLOT_WIDTH, PLOT_HEIGHT));
}

int main(int argc, char* argv[]) {
    // Qt Charts draws through the graphics view, which needs a QApplication, but no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen when the application is constructed, so the variable has to be set
    // before this line. That is also why the test has its own main.
    QApplication application(argc, argv);
    PlotTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "plot_test.moc"
