// The label PNG read back by libspng and by ImageMagick, an independent decoder: a 500 x 500
// image of 16-bit grey samples, each the crystal number of its cell, 0 where the cell is free.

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

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace kristall::media {
namespace {

constexpr std::size_t PIXELS = static_cast<std::size_t>(CELL_COUNT);
constexpr std::uint8_t BIT_DEPTH = 16;

// Samples row by row from the top, each row from the left, as decoders give them.
using Labels = std::vector<std::uint16_t>;

std::size_t sampleIndex(std::int32_t x, std::int32_t y) {
    return static_cast<std::size_t>(y) * GROESSE + static_cast<std::size_t>(x);
}

Labels expectedLabels(const SimulationState& state) {
    Labels labels(PIXELS);
    for (std::int32_t y = 0; y < GROESSE; ++y) {
        for (std::int32_t x = 0; x < GROESSE; ++x) {
            const TFELD& cell = cellAt(state, x, y);
            labels[sampleIndex(x, y)] = cell.KRISTALL ? cell.NR : 0;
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

Decoded decodeWithSpng(const std::vector<std::uint8_t>& png) {
    Decoded decoded;
    const std::unique_ptr<spng_ctx, SpngDeleter> context(spng_ctx_new(0));
    EXPECT_NE(context, nullptr);
    EXPECT_EQ(spng_set_png_buffer(context.get(), png.data(), png.size()), 0);
    EXPECT_EQ(spng_get_ihdr(context.get(), &decoded.header), 0);
    std::size_t bytes = 0;
    EXPECT_EQ(spng_decoded_image_size(context.get(), SPNG_FMT_PNG, &bytes), 0);
    EXPECT_EQ(bytes, PIXELS * sizeof(std::uint16_t));
    decoded.samples.resize(PIXELS);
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

ReadByImageMagick readWithImageMagick(const std::vector<std::uint8_t>& png) {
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
    EXPECT_EQ(static_cast<std::size_t>(raw.size()), PIXELS * 2);
    for (qsizetype i = 0; i + 1 < raw.size(); i += 2) {
        read.samples.push_back(static_cast<std::uint16_t>(static_cast<std::uint8_t>(raw[i]) << 8 |
                                                          static_cast<std::uint8_t>(raw[i + 1])));
    }
    return read;
}

// The first sample where two label images differ, as "column x, row y: a against b".
std::string firstDifference(const Labels& decoded, const Labels& expected) {
    if (decoded.size() != expected.size()) {
        return "sizes " + std::to_string(decoded.size()) + " and " +
               std::to_string(expected.size());
    }
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] != expected[i]) {
            return "column " + std::to_string(i % GROESSE) + ", row " +
                   std::to_string(i / GROESSE) + ": " + std::to_string(decoded[i]) + " against " +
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

class LabelPngOfAField : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelPngOfAField, DecodesToEachCellsCrystalNumberOrZeroWithBothDecoders) {
    const std::unique_ptr<SimulationState> state = GetParam().field();
    const std::vector<std::uint8_t> png = encodeLabelPng(*state);
    ASSERT_FALSE(png.empty());
    const Labels expected = expectedLabels(*state);

    const Decoded decoded = decodeWithSpng(png);
    EXPECT_EQ(decoded.header.width, static_cast<std::uint32_t>(GROESSE));
    EXPECT_EQ(decoded.header.height, static_cast<std::uint32_t>(GROESSE));
    EXPECT_EQ(decoded.header.bit_depth, BIT_DEPTH);
    EXPECT_EQ(decoded.header.color_type, SPNG_COLOR_TYPE_GRAYSCALE);
    EXPECT_EQ(firstDifference(decoded.samples, expected), "") << "libspng";

    const ReadByImageMagick read = readWithImageMagick(png);
    EXPECT_EQ(read.format.toStdString(), "500 500 16 0 Gray 16") << "16-bit grey samples";
    EXPECT_EQ(firstDifference(read.samples, expected), "") << "ImageMagick";
}

constexpr Settings DEFAULT_SETTINGS{10, 100, 1};

INSTANTIATE_TEST_SUITE_P(
    Table, LabelPngOfAField,
    ::testing::Values(
        LabelCase{"defaultRunFinished", runEnd(DEFAULT_SETTINGS, 0, 0, NO_STEP_LIMIT)},
        LabelCase{"secondRunCutLeavesStaleNumbersInFreeCells", runEnd(DEFAULT_SETTINGS, 3, 1, 60)},
        LabelCase{"twoHundredCrystalsFinished", runEnd({20, 200, 1}, 1, 0, NO_STEP_LIMIT)},
        LabelCase{"twoHundredStripesUpToTheLargestNumber",
                  [] {
                      auto state = fixtures::freshState();
                      fixtures::paintField(*state, MAXSTART, [](std::int32_t, std::int32_t y) {
                          return static_cast<std::uint8_t>(1 + y * MAXSTART / GROESSE);
                      });
                      return state;
                  }},
        LabelCase{"beforeAnyRunEveryCellIsFree", [] { return fixtures::freshState(); }}),
    fixtures::caseName<LabelCase>);

// A cut run's free cells keep the numbers of the earlier run's crystals, so the case above
// tells a label image that ignores them from one that does not.
TEST(LabelPngCases, TheCutSecondRunHasFreeCellsWithStaleNumbers) {
    const auto state = runEnd(DEFAULT_SETTINGS, 3, 1, 60)();
    std::int32_t staleCells = 0;
    for (std::int32_t x = 0; x < GROESSE; ++x) {
        for (std::int32_t y = 0; y < GROESSE; ++y) {
            staleCells += !cellAt(*state, x, y).KRISTALL && cellAt(*state, x, y).NR != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(staleCells, CELL_COUNT / 10);
}

// Three one-cell crystals whose places tell rows from columns.
TEST(LabelPng, PutsColumnXOfRowYWhereThePictureHasIt) {
    auto state = fixtures::freshState();
    fixtures::paintField(*state, 3, [](std::int32_t x, std::int32_t y) {
        if (x == 5 && y == 2) {
            return std::uint8_t{1};
        }
        if (x == GROESSE - 1 && y == 0) {
            return std::uint8_t{2};
        }
        return static_cast<std::uint8_t>(x == 0 && y == GROESSE - 1 ? 3 : 0);
    });
    const Decoded decoded = decodeWithSpng(encodeLabelPng(*state));
    ASSERT_EQ(decoded.samples.size(), PIXELS);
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
