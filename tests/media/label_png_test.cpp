// The label PNG read back by libspng and by ImageMagick, an independent decoder: an image of the
// field's width x height 16-bit grey samples, each the crystal number of its cell, 0 where the
// cell is free.

#include "fixtures.h"
#include "media/label_png.h"
#include "reading_tool.h"
#include "simulation/play.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <spng.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace kristall::media {
namespace {

constexpr std::uint8_t BIT_DEPTH = 16;
// The largest crystal number a 16-bit sample holds.
constexpr CrystalNumber MAX_LABEL = 0xFFFF;

// Samples row by row from the top, each row from the left, as decoders give them.
using Labels = std::vector<std::uint16_t>;

std::size_t pixelsOf(const SimulationState& state) {
    return static_cast<std::size_t>(state.KFELD.width()) *
           static_cast<std::size_t>(state.KFELD.height());
}

Labels expectedLabels(const SimulationState& state) {
    Labels labels;
    for (std::int32_t y = 0; y < state.KFELD.height(); ++y) {
        for (std::int32_t x = 0; x < state.KFELD.width(); ++x) {
            const CrystalNumber number = cellAt(state, x, y).NR;
            EXPECT_LE(number, MAX_LABEL) << "a case for 16-bit labels";
            labels.push_back(static_cast<std::uint16_t>(number));
        }
    }
    return labels;
}

struct SpngDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

struct Decoded {
    spng_ihdr header{};
    Labels samples; // in the machine's own byte order
};

Decoded decodeWithSpng(const std::vector<std::uint8_t>& png, std::size_t pixels) {
    Decoded decoded;
    const std::unique_ptr<spng_ctx, SpngDeleter> context(spng_ctx_new(0));
    EXPECT_NE(context, nullptr);
    EXPECT_EQ(spng_set_png_buffer(context.get(), png.data(), png.size()), 0);
    EXPECT_EQ(spng_get_ihdr(context.get(), &decoded.header), 0);
    std::size_t bytes = 0;
    EXPECT_EQ(spng_decoded_image_size(context.get(), SPNG_FMT_PNG, &bytes), 0);
    EXPECT_EQ(bytes, pixels * sizeof(std::uint16_t));
    decoded.samples.resize(pixels);
    EXPECT_EQ(spng_decode_image(context.get(), decoded.samples.data(),
                                decoded.samples.size() * sizeof(std::uint16_t), SPNG_FMT_PNG, 0),
              0);
    return decoded;
}

struct ReadByImageMagick {
    // Width and height, the file's bit depth and colour type, the colour space and sample depth
    // that ImageMagick reads it in.
    QString format;
    Labels samples;
};

ReadByImageMagick readWithImageMagick(const std::vector<std::uint8_t>& png, std::size_t pixels) {
    QTemporaryDir folder;
    EXPECT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("labels.png")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(
        file.write(reinterpret_cast<const char*>(png.data()), static_cast<qint64>(png.size())),
        static_cast<qint64>(png.size()));
    file.close();

    ReadByImageMagick read;
    read.format = QString::fromUtf8(runReadingTool(
        KRISTALL_IDENTIFY, folder,
        {QStringLiteral("-format"),
         QStringLiteral("%w %h %[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig] "
                        "%[colorspace] %z"),
         QStringLiteral("labels.png")}));
    // The samples as ImageMagick holds them, written out raw, two bytes each, high byte first.
    const QByteArray raw = runReadingTool(KRISTALL_CONVERT, folder,
                                          {QStringLiteral("labels.png"), QStringLiteral("-depth"),
                                           QStringLiteral("16"), QStringLiteral("-endian"),
                                           QStringLiteral("MSB"), QStringLiteral("gray:-")});
    EXPECT_EQ(static_cast<std::size_t>(raw.size()), pixels * 2);
    for (qsizetype i = 0; i + 1 < raw.size(); i += 2) {
        read.samples.push_back(static_cast<std::uint16_t>(static_cast<std::uint8_t>(raw[i]) << 8 |
                                                          static_cast<std::uint8_t>(raw[i + 1])));
    }
    return read;
}

// The first sample where two label images of width columns differ, as "column x, row y: a
// against b".
std::string firstDifference(const Labels& decoded, const Labels& expected, std::int32_t width) {
    if (decoded.size() != expected.size()) {
        return "sizes " + std::to_string(decoded.size()) + " and " +
               std::to_string(expected.size());
    }
    const auto columns = static_cast<std::size_t>(width);
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] != expected[i]) {
            return "column " + std::to_string(i % columns) + ", row " +
                   std::to_string(i / columns) + ": " + std::to_string(decoded[i]) + " against " +
                   std::to_string(expected[i]);
        }
    }
    return {};
}

struct LabelCase {
    std::string name;
    std::function<std::unique_ptr<SimulationState>()> field;

    friend void PrintTo(const LabelCase& labelCase, std::ostream* out) { *out << labelCase.name; }
};

// The end of a run with settings on the sequence of seed, after earlierRuns finished ones.
std::function<std::unique_ptr<SimulationState>()> runEnd(Settings settings, std::uint32_t seed,
                                                         int earlierRuns, std::int32_t stepLimit) {
    return [=] {
        auto state = fixtures::freshState();
        state->random = Random(seed);
        auto surroundings = std::make_unique<HeadlessSurroundings>(settings);
        for (int run = 0; run < earlierRuns; ++run) {
            playRun(*state, *surroundings);
        }
        playRun(*state, *surroundings, stepLimit);
        return state;
    };
}

// A hand-made field of the shape's size whose cell (x, y) holds crystal crystalAt(x, y).
std::function<std::unique_ptr<SimulationState>()> painted(FieldShape shape, CrystalNumber crystals,
                                                          fixtures::CellNumbers crystalAt) {
    return [=] {
        auto state = fixtures::freshState();
        state->shape = shape;
        fixtures::paintField(*state, crystals, crystalAt);
        return state;
    };
}

// Crystal 1 + x + width * y in every cell: each pixel's number tells its column and row.
std::function<std::unique_ptr<SimulationState>()> numberedCells(std::int32_t width,
                                                                std::int32_t height) {
    return painted({width, height, Edges::Closed},
                   static_cast<CrystalNumber>(width) * static_cast<CrystalNumber>(height),
                   [width](std::int32_t x, std::int32_t y) {
                       return static_cast<CrystalNumber>(1 + x + width * y);
                   });
}

class LabelPngOfAField : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelPngOfAField, DecodesToEachCellsCrystalNumberOrZeroWithBothDecoders) {
    const std::unique_ptr<SimulationState> state = GetParam().field();
    const std::int32_t width = state->KFELD.width();
    const std::int32_t height = state->KFELD.height();
    const std::vector<std::uint8_t> png = encodeLabelPng(*state);
    ASSERT_FALSE(png.empty());
    const Labels expected = expectedLabels(*state);

    const Decoded decoded = decodeWithSpng(png, pixelsOf(*state));
    EXPECT_EQ(decoded.header.width, static_cast<std::uint32_t>(width));
    EXPECT_EQ(decoded.header.height, static_cast<std::uint32_t>(height));
    EXPECT_EQ(decoded.header.bit_depth, BIT_DEPTH);
    EXPECT_EQ(decoded.header.color_type, SPNG_COLOR_TYPE_GRAYSCALE);
    EXPECT_EQ(firstDifference(decoded.samples, expected, width), "") << "libspng";

    const ReadByImageMagick read = readWithImageMagick(png, pixelsOf(*state));
    EXPECT_EQ(read.format.toStdString(),
              std::to_string(width) + " " + std::to_string(height) + " 16 0 Gray 16")
        << "16-bit grey samples";
    EXPECT_EQ(firstDifference(read.samples, expected, width), "") << "ImageMagick";
}

constexpr Settings DEFAULT_SETTINGS{10, 100, 1};
constexpr CrystalNumber STRIPES = 200;

INSTANTIATE_TEST_SUITE_P(
    Table, LabelPngOfAField,
    ::testing::Values(
        LabelCase{"defaultRunFinished", runEnd(DEFAULT_SETTINGS, 0, 0, NO_STEP_LIMIT)},
        LabelCase{"secondRunCutFreesCellsTheFirstRunFilled", runEnd(DEFAULT_SETTINGS, 3, 1, 60)},
        LabelCase{"twoHundredCrystalsFinished", runEnd({20, 200, 1}, 1, 0, NO_STEP_LIMIT)},
        LabelCase{"twoHundredStripes", painted(DEFAULT_SHAPE, STRIPES,
                                               [](std::int32_t, std::int32_t y) {
                                                   return static_cast<CrystalNumber>(
                                                       1 + y * static_cast<std::int32_t>(STRIPES) /
                                                               DEFAULT_SHAPE.height);
                                               })},
        // Numbers of a high byte besides the low one, up to the largest a sample holds.
        LabelCase{"numbersUpTo65535", painted({300, 220, Edges::Periodic}, MAX_LABEL,
                                              [](std::int32_t x, std::int32_t y) {
                                                  return MAX_LABEL -
                                                         static_cast<CrystalNumber>(x * 211 + y);
                                              })},
        LabelCase{"sevenWideThreeHigh", numberedCells(7, 3)},
        LabelCase{"threeWideSevenHigh", numberedCells(3, 7)},
        LabelCase{"oneColumn", numberedCells(1, 300)}, LabelCase{"oneRow", numberedCells(300, 1)},
        LabelCase{"everyCellFree",
                  painted(DEFAULT_SHAPE, 0, [](std::int32_t, std::int32_t) { return 0U; })}),
    fixtures::caseName<LabelCase>);

// The first run ends with the field full, so every free cell of the cut second run belonged to a
// crystal of the first: the case above tells a label image that shows them from one that does
// not.
TEST(LabelPngCases, TheCutSecondRunHasManyFreeCellsThatTheFirstRunFilled) {
    const auto state = runEnd(DEFAULT_SETTINGS, 3, 1, 60)();
    const auto freeCells = std::count_if(state->KFELD.begin(), state->KFELD.end(),
                                         [](const TFELD& cell) { return !isCrystallised(cell); });
    EXPECT_GT(freeCells, CELL_COUNT / 10);
}

// A field never shaped has no image to write.
TEST(LabelPng, OfAFieldOfNoCellsIsNoBytes) {
    EXPECT_TRUE(encodeLabelPng(*fixtures::freshState()).empty());
}

// Three one-cell crystals whose places tell rows from columns.
TEST(LabelPng, PutsColumnXOfRowYWhereThePictureHasIt) {
    auto state = fixtures::freshState();
    fixtures::paintField(*state, 3, [](std::int32_t x, std::int32_t y) {
        if (x == 5 && y == 2) {
            return CrystalNumber{1};
        }
        if (x == GROESSE - 1 && y == 0) {
            return CrystalNumber{2};
        }
        return x == 0 && y == GROESSE - 1 ? CrystalNumber{3} : NO_CRYSTAL;
    });
    const Decoded decoded = decodeWithSpng(encodeLabelPng(*state), pixelsOf(*state));
    ASSERT_EQ(decoded.samples.size(), static_cast<std::size_t>(CELL_COUNT));
    EXPECT_EQ(decoded.samples[2 * GROESSE + 5], 1);
    EXPECT_EQ(decoded.samples[GROESSE - 1], 2);
    EXPECT_EQ(decoded.samples[(GROESSE - 1) * GROESSE], 3);
    std::size_t labelled = 0;
    for (const std::uint16_t sample : decoded.samples) {
        labelled += sample != 0 ? 1 : 0;
    }
    EXPECT_EQ(labelled, 3U);
}

} // namespace
} // namespace kristall::media
