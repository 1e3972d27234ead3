// The report's figure drawn from a made-up study that has every panel, the grains' topology
// among them: what a reader finds in the PDF's text and where, the size each format states, the
// same bytes every time, and the layout, marks and numbers it is made of.

#include "report/figure.h"
#include "report/figure_layout.h"
#include "report/figure_marks.h"
#include "report/figure_panels.h"
#include "report/table_row.h"
#include "study/run_statistics.h"
#include "voronoi_grains.h"

#include <QImage>
#include <QRegularExpression>

#include "parsed_row.h"
#include "tables/cell_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kristall;
using namespace kristall::report;

namespace {

// The loop that builds a run's cell counts ends on reaching this number. The Runs row in
// MadeUpStudy spells it again as the literal 250000, so the two must change together.
constexpr std::int32_t FIELD_CELLS = 250'000;
// Runs per setting. The texts looked for in the PDF say "6 runs", so they follow this number.
constexpr int SEEDS = 6;
constexpr int VORONOI_SIDE = 60;

using kristall::report::testing::parsed;

// Writes a number through the tables' own appendReal, so that the made-up rows carry reals in the
// tables' form. appendReal adds to the end of its argument, hence the empty string to start from.
std::string real(double value) {
    std::string text;
    tables::appendReal(text, value);
    return text;
}

// Three settings of six runs each: growth along an Avrami curve whose exponent and time grow with
// the speed, and grains of a Voronoi tessellation, more of them at higher speeds.
struct MadeUpStudy {
    // Filled in the order of the speeds, one entry per setting. content() hands these out next to
    // the addresses of the four collectors below.
    std::vector<Setting> settings;
    Summary summary;
    GrowthCurves curves;
    GrainSizes grains;
    GrainTopology topology;

    // Makes 18 runs and feeds each to all four collectors: one Runs row, a Steps row per step, a
    // Crystals row per grain, and the grains with their neighbour pairs for the topology. Rows go
    // through parsed() as text, so a column added to a table has to be added to the strings here
    // too, or the parse expectation fails.
    MadeUpStudy() {
        for (const int speed : {4, 6, 8}) {
            const Setting setting{speed, 100, 1};
            settings.push_back(setting);
            // The leading columns shared by all rows of a setting, in the order of Setting's
            // fields: "4,100,1," for speed 4. The commas at the end let the next column be
            // appended directly.
            const std::string field = std::to_string(speed) + ",100,1,";
            for (int seed = 0; seed < SEEDS; ++seed) {
                const std::string run = field + std::to_string(seed) + ",1,";
                // Runs from 1.9 (speed 4, seed 0) to 2.45 (speed 8, seed 5). The seed's share
                // makes the runs of one setting differ, which gives the bands and error bars a
                // spread above zero.
                const double exponent = 1.5 + 0.1 * speed + 0.03 * seed;
                // The step at which 1 - 1/e, about 63 %, of the field is transformed: 40 for speed
                // 4 and seed 0, 65 for speed 8 and seed 5.
                const double time = 20.0 + 5 * speed + seed;
                std::vector<std::int32_t> cells{0};
                // cells[t] is the count at step t and starts with 0 at step 0, so the size before
                // the push is the number of the step being added. The curve approaches a full
                // field without reaching it, and rounding is what ends the loop: once the missing
                // part is below half a cell of 250000, lround gives the full count. For exponent
                // 1.9 and time 40 that takes about 155 steps.
                while (cells.back() < FIELD_CELLS) {
                    const double t = static_cast<double>(cells.size());
                    const double fraction = 1 - std::exp(-std::pow(t / time, exponent));
                    cells.push_back(std::min(FIELD_CELLS, static_cast<std::int32_t>(std::lround(
                                                              fraction * FIELD_CELLS))));
                }
                // 100 * seed + speed differs for all 18 runs because the speeds are below 100, so
                // no two runs ask for the same first argument. The second argument is 32, 38 and
                // 44 for the three speeds.
                const report_test::VoronoiRun grainsOfRun = report_test::voronoiRun(
                    static_cast<std::uint32_t>(100 * seed + speed), 20 + 3 * speed, VORONOI_SIDE);
                // Counted from the grains that came back, not from the number asked for, so the
                // Runs row agrees with the Crystals rows written below.
                const auto crystals = static_cast<int>(grainsOfRun.grains.size());
                // The fit is made from the same counts that go into the Steps rows, so the
                // exponent panel and the curves describe the same growth. It can be absent; the
                // row then ends in a lone comma, which leaves both fit columns empty.
                const std::optional<study::AvramiFit> fit = study::fitAvrami(cells);
                // The last step is cells.size() - 1 because the first entry is step 0. The mean
                // area is the field over the crystals, for example 250000 / 32 = 7812.5.
                summary.addRun(
                    parsed(TableKind::Runs,
                           run + std::to_string(cells.size() - 1) + "," + std::to_string(crystals) +
                               ",250000,1," + real(static_cast<double>(FIELD_CELLS) / crystals) +
                               "," + (fit ? real(fit->n) + "," + real(fit->k) : std::string(","))));
                for (std::size_t t = 0; t < cells.size(); ++t) {
                    curves.addStep(parsed(TableKind::Steps, run + std::to_string(t) + "," +
                                                                std::to_string(cells[t]) + ",1,1"));
                }
                // Raised before use, so the crystals of a run are numbered from 1.
                int number = 0;
                for (const TopologyGrain& grain : grainsOfRun.grains) {
                    grains.addCrystal(parsed(TableKind::Crystals,
                                             run + std::to_string(++number) + ",0,0,0,0,0,0,0,0," +
                                                 std::to_string(grain.area) + ",0,0,0,0"));
                    // The topology takes a run as a sequence: all its grains, then its pairs, then
                    // endRun. The same grain also supplied the area of the Crystals row above.
                    topology.addGrain(setting, grain);
                }
                for (const auto& [a, b] : grainsOfRun.pairs) {
                    topology.addPair(a, b);
                }
                topology.endRun();
            }
        }
        // Called once, after the last crystal of the last run and before content() can hand the
        // grain sizes to the figure.
        grains.finish();
    }

    // The 3 is the number of speeds in the constructor, which makes both counts 18. The collectors
    // are passed by address, so they must stay alive and in place during the call.
    FigureContent content() const {
        return figureContent(
            {settings, 3 * SEEDS, 3 * SEEDS, &summary, &curves, &grains, &topology});
    }
};

// Built on the first call and then shared by the tests, since making 18 runs for every figure
// would be wasted work. It is const, so one test cannot change what another draws.
const MadeUpStudy& madeUpStudy() {
    static const MadeUpStudy made;
    return made;
}

// For figures that are expected to succeed. A refusal is recorded as a failure but does not stop
// the test, which then goes on with empty bytes; tests of refusals call drawFigure themselves.
std::string drawn(const FigureStyle& style, study::PlotFormat format) {
    const DrawnFigure figure = drawFigure(madeUpStudy().content(), style, format);
    EXPECT_EQ(figure.refusal, "");
    EXPECT_FALSE(figure.bytes.empty());
    return figure.bytes;
}

// A folder of the test's own, removed with everything in it at the end.
class Folder {
public:
    Folder() {
        // mkdtemp replaces the six X in place, so it needs a writable string that ends in them.
        // When it fails the path stays empty, which tells the destructor that there is nothing to
        // remove.
        std::string pattern = ::testing::TempDir() + "figure-XXXXXX";
        path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~Folder() {
        if (!path_.empty()) {
            std::filesystem::remove_all(path_);
        }
    }
    // A copy would hold the same path, and the first of the two destroyed would remove the folder
    // under the other.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// What command prints for the PDF of bytes, whose file it names FILE.
std::string outputOf(const std::string& command, const std::string& bytes) {
    // Lives until the function returns, which is after pclose has waited for the command, so the
    // file is there for as long as the command reads it.
    const Folder folder;
    const std::string file = folder.path() + "/figure.pdf";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // command starts. Binary mode keeps the PDF's bytes and offsets as they are.
    std::ofstream(file, std::ios::binary) << bytes;
    std::string line = command;
    // Replaces the first FILE and no other, and the command must contain one, as replace throws
    // when find returns npos. The quotes keep a path with spaces one argument for the shell.
    line.replace(line.find("FILE"), 4, "'" + file + "'");
    std::FILE* pipe = ::popen(line.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    std::string text;
    char buffer[4096];
    // EXPECT_NE above does not end the function, so the loop and pclose both check for a null
    // pipe. Output is taken in pieces of up to 4096 bytes until fread returns 0.
    for (std::size_t got;
         pipe != nullptr && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        text.append(buffer, got);
    }
    if (pipe != nullptr) {
        // pclose waits for the command and returns its status. A tool that is not installed shows
        // up here too, because the shell then exits with 127.
        EXPECT_EQ(::pclose(pipe), 0) << command;
    }
    return text;
}

// A word of the PDF's text, its XML entities resolved, and its box, in points from the page's
// top left.
struct Word {
    std::string text;
    double left;
    double top;
    double right;
    double bottom;
};

std::vector<Word> wordsOf(const std::string& pdf) {
    const std::string boxes = outputOf("pdftotext -bbox FILE -", pdf);
    // std::regex is left aside: GCC 12 warns inside it when optimising for the sanitizers.
    const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re"));
    std::vector<Word> words;
    // Captures 1 to 4 are the box and 5 is the text. The text may be matched up to the next "<"
    // because a "<" inside a word is written as an entity.
    for (const QRegularExpressionMatch& match : word.globalMatch(QString::fromStdString(boxes))) {
        std::string text = match.captured(5).toStdString();
        // &amp; has to come last. The escaped text "&amp;lt;" stands for "&lt;" and ends as that;
        // with &amp; resolved first, the later pass would turn it into "<".
        for (const auto& [entity, character] : {std::pair{"&apos;", "'"},
                                                {"&quot;", "\""},
                                                {"&lt;", "<"},
                                                {"&gt;", ">"},
                                                {"&amp;", "&"}}) {
            // Searches from the start again after each replacement, and ends because every
            // replacement makes the text shorter.
            for (std::size_t at; (at = text.find(entity)) != std::string::npos;) {
                text.replace(at, std::string_view(entity).size(), character);
            }
        }
        words.push_back({text, match.captured(1).toDouble(), match.captured(2).toDouble(),
                         match.captured(3).toDouble(), match.captured(4).toDouble()});
    }
    return words;
}

// The text of a PDF as pdftotext gives it, with every run of white space one space, so that
// texts broken over lines are found whole.
std::string plainTextOf(const std::string& pdf) {
    // A space is added only after something other than a space, so "Mean over\n runs" becomes
    // "Mean over runs" and leading white space is dropped. The form feed that pdftotext puts after
    // a page counts as white space as well.
    std::string plain;
    for (const char c : outputOf("pdftotext -raw FILE -", pdf)) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\f';
        if (!space) {
            plain += c;
        } else if (!plain.empty() && plain.back() != ' ') {
            plain += ' ';
        }
    }
    return plain;
}

} // namespace

TEST(FigurePdf, EachPanelHasItsLetterAtItsTitleInReadingOrder) {
    const std::vector<Word> words = wordsOf(drawn({}, study::PlotFormat::Pdf));
    // Each panel's letter with the first word of its title just to its right, on its baseline.
    const std::vector<std::pair<std::string, std::string>> panels{
        {"a", "Transformed"}, {"b", "Avrami"}, {"c", "Avrami"},           {"d", "Grain-size"},
        {"e", "Neighbour"},   {"f", "Lewis'"}, {"g", "Aboav\u2013Weaire"}};
    // Points into words, which must not change while these are in use.
    std::vector<const Word*> letters;
    for (const auto& [letter, title] : panels) {
        const Word* found = nullptr;
        // A lone "a" or "n" can stand elsewhere on the page, so a letter counts only with its
        // title's first word beside it: bottoms less than 1.5 points apart and a gap between 0 and
        // 10 points. Trying all pairs keeps the search free of the order in which pdftotext lists
        // the words.
        for (const Word& l : words) {
            for (const Word& t : words) {
                if (l.text == letter && t.text == title && std::abs(l.bottom - t.bottom) < 1.5 &&
                    t.left > l.right && t.left - l.right < 10) {
                    found = &l;
                }
            }
        }
        // Ends the test on a missing panel, so that no null pointer reaches the position checks
        // below.
        ASSERT_NE(found, nullptr) << "panel " << letter << " at its title " << title;
        letters.push_back(found);
    }
    // Seven panels in rows of 3, 2 and 2, read from the top left.
    for (const auto& [first, second] :
         {std::pair<std::size_t, std::size_t>{0, 1}, {1, 2}, {3, 4}, {5, 6}}) {
        // Indices 0 to 2 are the first row, 3 and 4 the second, 5 and 6 the third. The pairs link
        // neighbours within a row; the checks after the loop put the rows below one another and
        // line up their first panels.
        EXPECT_NEAR(letters[first]->top, letters[second]->top, 0.5) << first << " " << second;
        EXPECT_LT(letters[first]->left, letters[second]->left) << first << " " << second;
    }
    EXPECT_LT(letters[2]->top, letters[3]->top);
    EXPECT_LT(letters[4]->top, letters[5]->top);
    EXPECT_NEAR(letters[0]->left, letters[3]->left, 0.5);
    EXPECT_NEAR(letters[3]->left, letters[5]->left, 0.5);
}

TEST(FigurePdf, NamesItsReferencesAxesEstimatorSpreadAndTopology) {
    struct Case {
        const char* why;
        Spread spread;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases{
        {"the standard error by default",
         Spread::StandardError,
         {"Bands and error bars: \u00b1 1 standard error of the mean (sem).",
          "n: the mean of the per-run Avrami fits (over 0.05 \u2264 X \u2264 0.95) \u00b1 1 sem.",
          "Mean over runs; band: \u00b1 1 sem."}},
        {"the standard deviation when asked for",
         Spread::StandardDeviation,
         {"Bands and error bars: \u00b1 1 standard deviation (sd).",
          "n: the mean of the per-run Avrami fits (over 0.05 \u2264 X \u2264 0.95) \u00b1 1 sd.",
          "Mean over runs; band: \u00b1 1 sd.",
          "Mean over the inside grains with n neighbours \u00b1 1 sd."}},
    };
    // Looked for under both spreads. Texts that contain computed values stop before them, as "n =
    // " does, so they hold whatever the fits give.
    const std::vector<std::string> always{
        // The references of theory, in the Avrami plot and the exponent panel.
        "n = 2", "n = 3", "X = 0.05", "X = 0.95",
        // The axes, with their units.
        "step t", "transformed fraction X", "ln t (t in steps)", "speed (steps)",
        "Avrami exponent n", "area / run's mean area", "share of grains", "neighbour count n",
        "share of inside grains", "n \u00d7 m",
        // The grain sizes' decades, the powers of ten raised.
        "10\u22121 1 10",
        // The topology's panels and what they count.
        "Neighbour counts of inside grains", "Lewis' law", "Aboav\u2013Weaire law",
        "border grains among them as they are",
        // The settings in words, each with its runs and its one estimate of n.
        "speed 4, crystals 100, pause 1: 6 runs, n = ", "speed 8, crystals 100, pause 1: 6 runs",
        "crystals 100, pause 1"};
    for (const Case& c : cases) {
        FigureStyle style;
        style.spread = c.spread;
        const std::string text = plainTextOf(drawn(style, study::PlotFormat::Pdf));
        for (const std::vector<std::string>* list : {&c.texts, &always}) {
            for (const std::string& expected : *list) {
                EXPECT_NE(text.find(expected), std::string::npos)
                    << c.why << ": \"" << expected << "\" in\n"
                    << text;
            }
        }
        // The abbreviation of the other spread must not occur anywhere, even inside a word: a
        // label with "ensemble" in it would fail the standard deviation case, since it contains
        // "sem".
        EXPECT_EQ(text.find(c.spread == Spread::StandardError ? "sd" : "sem"), std::string::npos)
            << c.why << ": one spread throughout";
        EXPECT_EQ(text.find("pooled"), std::string::npos) << "no second estimate of n";
    }
}

TEST(FigurePdf, TheSameFigureGivesTheSameBytesWithoutADate) {
    const std::string first = drawn({}, study::PlotFormat::Pdf);
    EXPECT_EQ(first.rfind("%PDF-", 0), 0U);
    EXPECT_EQ(first.find("/CreationDate"), std::string::npos);
    // Both figures come from the same shared study, so a difference can only arise in drawing or
    // writing.
    EXPECT_EQ(drawn({}, study::PlotFormat::Pdf), first);
    EXPECT_NE(outputOf("pdfinfo FILE", first).find("Pages:           1\n"), std::string::npos);
    // Every object is where the cross-reference table says, as Qt wrote it before the date was
    // taken out.
    const QRegularExpressionMatch start =
        QRegularExpression(QStringLiteral("startxref\n([0-9]+) ?\n%%EOF\n$"))
            .match(QString::fromStdString(first));
    ASSERT_TRUE(start.hasMatch());
    // Only the captured number is used, not the position of the match: the PDF has binary parts,
    // and places in the decoded QString need not be byte offsets in first.
    const std::string fromTable = first.substr(start.captured(1).toULong());
    const QRegularExpressionMatch header =
        QRegularExpression(QStringLiteral("^xref\n0 ([0-9]+)\n"))
            .match(QString::fromStdString(fromTable.substr(0, 100)));
    ASSERT_TRUE(header.hasMatch());
    // A cross-reference entry has a fixed length: ten digits of offset, a space, five digits of
    // generation, a space, the letter n or f, and two bytes of line end.
    constexpr std::size_t ENTRY_BYTES = 20;
    // Starts at 1 because entry 0 is the head of the list of free objects and points to no object.
    for (std::size_t object = 1; object < header.captured(1).toULong(); ++object) {
        // The header is plain ASCII, so its length in characters is its length in bytes. With
        // "xref\n0 12\n", 10 bytes long, the entry of object 3 starts at 10 + 3 * 20 = 70.
        const std::string entry = fromTable.substr(
            static_cast<std::size_t>(header.capturedLength()) + ENTRY_BYTES * object, ENTRY_BYTES);
        ASSERT_EQ(entry.substr(10), " 00000 n \n") << object;
        const std::string object_ = std::to_string(object) + " 0 obj";
        // The offset counts from the start of the file, so it is looked up in first and not in
        // fromTable. For object 3 the bytes there must read "3 0 obj".
        EXPECT_EQ(first.compare(std::stoul(entry.substr(0, 10)), object_.size(), object_), 0)
            << "object " << object;
    }
}

TEST(FigureSizes, EachFormatStatesTheSizeAskedFor) {
    FigureStyle style;
    style.widthMm = 183;
    style.heightMm = 247;
    style.dotsPerInch = 150;

    const std::string svg = drawn(style, study::PlotFormat::Svg);
    EXPECT_NE(svg.find("<svg width=\"183mm\" height=\"247mm\""), std::string::npos)
        << svg.substr(0, 200);

    const std::string png = drawn(style, study::PlotFormat::Png);
    const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(png.data()),
                                          static_cast<int>(png.size()), "PNG");
    EXPECT_EQ(image.width(), 1081);         // 183 / 25.4 * 150 = 1080.7
    EXPECT_EQ(image.height(), 1459);        // 247 / 25.4 * 150 = 1458.7
    // PNG states its resolution per metre: 150 / 0.0254 = 5905.5, rounded to 5906.
    EXPECT_EQ(image.dotsPerMeterX(), 5906); // 150 per inch
    EXPECT_EQ(image.dotsPerMeterY(), 5906);

    // A PDF page is whole points: 183 mm is 518.7 pt, 247 mm 700.2 pt.
    const std::string info = outputOf("pdfinfo FILE", drawn(style, study::PlotFormat::Pdf));
    EXPECT_NE(info.find("Page size:       519 x 700 pts"), std::string::npos) << info;
}

// A refused figure has no bytes and a message naming the options to change. The height needed is
// matched as any number, as it depends on how the text is laid out.
TEST(FigureSizes, AFigureTooLowForItsPanelsIsRefused) {
    FigureStyle style;
    style.heightMm = 100;
    const DrawnFigure figure = drawFigure(madeUpStudy().content(), style, study::PlotFormat::Pdf);
    EXPECT_EQ(figure.bytes, "");
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("^--size 183x100 is too low for the figure of 7 panels in 3 rows, "
                           "which needs [0-9.]+ mm at 183 mm wide and --font-size 7; give a "
                           "taller --size or a smaller --font-size$"))
            .match(QString::fromStdString(figure.refusal))
            .hasMatch())
        << figure.refusal;
}

// 500 mm at 1200 dots per inch is 23622 pixels across, so a hundred million pixels are reached at
// a height of about 90 mm. The PDF of the same style must still be drawn, since the limit concerns
// pixels.
TEST(FigureSizes, AWideFigureBeyondAHundredMillionPixelsIsRefusedAsAPngOnly) {
    FigureStyle style;
    style.widthMm = 500;
    style.dotsPerInch = 1200;
    const DrawnFigure png = drawFigure(madeUpStudy().content(), style, study::PlotFormat::Png);
    EXPECT_EQ(png.bytes, "");
    EXPECT_EQ(png.refusal.rfind("--dpi 1200 makes the PNG of 500 x ", 0), 0U) << png.refusal;
    EXPECT_NE(drawFigure(madeUpStudy().content(), style, study::PlotFormat::Pdf).bytes, "");
}

TEST(FigureLayout, PanelsFillTheirRowsWithNoRowHalfEmpty) {
    struct Case {
        std::size_t panels;
        std::size_t mostColumns;
        std::vector<std::size_t> rows;
    };
    // The expected rows are as few as the limit allows, with the panels spread evenly and the
    // larger rows first: 4 panels at most 3 a row give 2 and 2, not 3 and 1, and 7 give 3, 2 and
    // 2. No panels give no rows.
    const std::vector<Case> cases{
        {0, 3, {}},     {1, 3, {1}},          {2, 3, {2}},       {3, 3, {3}},
        {4, 3, {2, 2}}, {5, 3, {3, 2}},       {6, 3, {3, 3}},    {7, 3, {3, 2, 2}},
        {4, 2, {2, 2}}, {7, 2, {2, 2, 2, 1}}, {3, 1, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(panelsPerRow(c.panels, c.mostColumns), c.rows)
            << c.panels << " panels, at most " << c.mostColumns << " a row";
    }
    EXPECT_EQ(panelLetter(0), QStringLiteral("a"));
    EXPECT_EQ(panelLetter(6), QStringLiteral("g"));
}

TEST(FigureMarks, NoTwoOfTheTenSettingsShareMoreThanOneOfColourLineAndMarker) {
    for (std::size_t i = 0; i < MOST_SHOWN; ++i) {
        for (std::size_t j = i + 1; j < MOST_SHOWN; ++j) {
            const Mark a = settingMark(i);
            const Mark b = settingMark(j);
            // Adds up the three comparisons as 0 or 1. Shape and filling count together as one
            // marker, so a hollow and a filled circle are different markers.
            const int shared = (a.colour == b.colour) + (a.dashes == b.dashes) +
                               (a.shape == b.shape && a.hollow == b.hollow);
            EXPECT_LE(shared, 1) << i << " and " << j;
        }
    }
    // The series of the exponent panel are black, never a setting's colour but the black one.
    EXPECT_EQ(seriesMark(3).colour, QColor(Qt::black));
}

TEST(FigureText, AMeanIsGivenToItsSpreadsSecondDigit) {
    struct Case {
        double mean;
        double spread;
        const char* text;
    };
    // The spread sets the decimals for both numbers: 0.289 gives two, 0.0342 three, 1.2 one and 23
    // none. A spread of 0 has no leading digit and gets two decimals, and a tiny one stops at
    // four, so 0.00001 reads 0.0000.
    const std::vector<Case> cases{
        {1.9049, 0.289, "1.90 \u00b1 0.29"}, {1.9049, 0.0342, "1.905 \u00b1 0.034"},
        {12.34, 1.2, "12.3 \u00b1 1.2"},     {150.4, 23, "150 \u00b1 23"},
        {2, 0, "2.00 \u00b1 0.00"},          {0.5, 0.00001, "0.5000 \u00b1 0.0000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(meanAndSpread(c.mean, c.spread).toStdString(), c.text);
    }
}
