// The label TIFF read back by libtiff, by Debian's python3 with tifffile, scikit-image and PIL,
// and by ImageMagick: an image of the field's width x height 32-bit unsigned samples, each the
// crystal number of its cell, 0 where the cell is free. Fields are made by hand, cell by cell.

#include "media/label_tiff.h"
#include "media/tiff_in_memory.h"
#include "reading_tool.h"
#include "simulation/settings.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <tiffio.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace kristall::media {
namespace {

constexpr const char* LABELS_FILE = "labels.tif";

// Labels row by row from the top, each row from the left, as readers give them.
using Labels = std::vector<std::uint32_t>;

// The crystal number of cell (x, y) in a hand-made field, 0 for a free cell.
using CellLabels = std::function<CrystalNumber(std::int32_t x, std::int32_t y)>;

struct Field {
    std::unique_ptr<SimulationState> state;
    Labels expected;
};

Field fieldOf(std::int32_t width, std::int32_t height, const CellLabels& labelAt) {
    Field field{std::make_unique<SimulationState>(), Labels{}};
    field.state->shape = FieldShape{width, height, Edges::Closed};
    field.state->KFELD.reshape(field.state->shape);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const CrystalNumber label = labelAt(x, y);
            cellAt(*field.state, x, y) = TFELD{label, 0, 0, 0, 0};
            field.expected.push_back(label);
        }
    }
    return field;
}

// The first label where two images of width columns differ, as "column x, row y: a against b".
std::string firstDifference(const Labels& read, const Labels& expected, std::int32_t width) {
    if (read.size() != expected.size()) {
        return "sizes " + std::to_string(read.size()) + " and " + std::to_string(expected.size());
    }
    const auto columns = static_cast<std::size_t>(width);
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (read[i] != expected[i]) {
            return "column " + std::to_string(i % columns) + ", row " +
                   std::to_string(i / columns) + ": " + std::to_string(read[i]) + " against " +
                   std::to_string(expected[i]);
        }
    }
    return {};
}

// The file's bytes in a folder of their own, for the readers that take a file.
class WrittenFile {
public:
    explicit WrittenFile(const std::vector<std::uint8_t>& bytes) {
        EXPECT_TRUE(folder_.isValid());
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qint64>(bytes.size())),
                  static_cast<qint64>(bytes.size()));
    }
    QString path() const { return folder_.filePath(QString::fromUtf8(LABELS_FILE)); }
    const QTemporaryDir& folder() const { return folder_; }

private:
    QTemporaryDir folder_;
};

struct TiffDeleter {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

struct ReadByLibtiff {
    // Width x height, then the tags that say what a sample is, in words.
    std::string layout;
    std::uint32_t rowsPerStrip = 0;
    std::uint32_t strips = 0;
    Labels labels;
};

template <class Value> Value tagOf(TIFF* tiff, ttag_t tag) {
    Value value{};
    EXPECT_EQ(TIFFGetFieldDefaulted(tiff, tag, &value), 1) << "tag " << tag;
    return value;
}

ReadByLibtiff readWithLibtiff(const WrittenFile& file) {
    ReadByLibtiff read;
    const std::unique_ptr<TIFF, TiffDeleter> tiff(TIFFOpen(file.path().toUtf8().constData(), "r"));
    if (!tiff) {
        ADD_FAILURE() << "libtiff cannot open the file";
        return read;
    }
    const auto width = tagOf<std::uint32_t>(tiff.get(), TIFFTAG_IMAGEWIDTH);
    const auto height = tagOf<std::uint32_t>(tiff.get(), TIFFTAG_IMAGELENGTH);
    const bool unsignedSamples =
        tagOf<std::uint16_t>(tiff.get(), TIFFTAG_SAMPLEFORMAT) == SAMPLEFORMAT_UINT;
    const bool minIsBlack =
        tagOf<std::uint16_t>(tiff.get(), TIFFTAG_PHOTOMETRIC) == PHOTOMETRIC_MINISBLACK;
    const bool deflate =
        tagOf<std::uint16_t>(tiff.get(), TIFFTAG_COMPRESSION) == COMPRESSION_ADOBE_DEFLATE;
    read.layout = std::to_string(width) + "x" + std::to_string(height) + ", " +
                  std::to_string(tagOf<std::uint16_t>(tiff.get(), TIFFTAG_BITSPERSAMPLE)) +
                  " bits x " +
                  std::to_string(tagOf<std::uint16_t>(tiff.get(), TIFFTAG_SAMPLESPERPIXEL)) +
                  (unsignedSamples ? ", unsigned" : ", not unsigned") +
                  (minIsBlack ? ", 0 is black" : ", 0 is not black") +
                  (deflate ? ", deflate" : ", not deflate") +
                  (TIFFIsBigTIFF(tiff.get()) != 0 ? ", BigTIFF" : ", classic TIFF");
    read.rowsPerStrip = tagOf<std::uint32_t>(tiff.get(), TIFFTAG_ROWSPERSTRIP);
    read.strips = TIFFNumberOfStrips(tiff.get());
    if (TIFFScanlineSize64(tiff.get()) != std::uint64_t{width} * sizeof(std::uint32_t)) {
        ADD_FAILURE() << "a row is not 4 bytes per pixel";
        return read;
    }
    read.labels.resize(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff.get(), read.labels.data() + std::size_t{y} * width, y) != 1) {
            ADD_FAILURE() << "libtiff cannot read row " << y;
            break;
        }
    }
    return read;
}

// Debian's python3, never another on the PATH, with the readers a user of the labels takes.
constexpr const char* PYTHON = "/usr/bin/python3";

struct ReadByPython {
    std::string reader;
    // The array's type and shape, as "uint32 3 7" (rows before columns); "missing" when the
    // reader is not installed.
    std::string array;
    Labels labels;
};

std::vector<ReadByPython> readWithPython(const WrittenFile& file) {
    const QString out = file.folder().filePath(QStringLiteral("read"));
    const QStringList lines =
        QString::fromUtf8(
            runReadingTool(PYTHON, file.folder(),
                           {QStringLiteral(KRISTALL_READ_LABEL_TIFF), file.path(), out}))
            .split('\n', Qt::SkipEmptyParts);
    std::vector<ReadByPython> reads;
    for (const QString& line : lines) {
        const qsizetype space = line.indexOf(' ');
        ReadByPython read{line.left(space).toStdString(), line.mid(space + 1).toStdString(), {}};
        QFile values(out + "." + line.left(space));
        if (read.array != "missing" && values.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = values.readAll();
            read.labels.resize(static_cast<std::size_t>(bytes.size()) / sizeof(std::uint32_t));
            // Little-endian, as this machine keeps them.
            std::memcpy(read.labels.data(), bytes.constData(),
                        read.labels.size() * sizeof(std::uint32_t));
        }
        reads.push_back(std::move(read));
    }
    return reads;
}

struct TiffCase {
    std::string name;
    std::int32_t width;
    std::int32_t height;
    CellLabels labelAt;

    friend void PrintTo(const TiffCase& tiffCase, std::ostream* out) { *out << tiffCase.name; }
};

class LabelTiffOfAField : public ::testing::TestWithParam<TiffCase> {};

TEST_P(LabelTiffOfAField, ReadsBackAsEachCellsCrystalNumberOrZeroWithEveryReader) {
    const TiffCase& tiffCase = GetParam();
    const Field field = fieldOf(tiffCase.width, tiffCase.height, tiffCase.labelAt);
    const std::vector<std::uint8_t> tiff = encodeLabelTiff(*field.state);
    ASSERT_FALSE(tiff.empty());
    const WrittenFile file(tiff);

    const ReadByLibtiff read = readWithLibtiff(file);
    EXPECT_EQ(read.layout, std::to_string(tiffCase.width) + "x" + std::to_string(tiffCase.height) +
                               ", 32 bits x 1, unsigned, 0 is black, deflate, classic TIFF");
    EXPECT_EQ(firstDifference(read.labels, field.expected, tiffCase.width), "") << "libtiff";

    const std::string shape =
        " " + std::to_string(tiffCase.height) + " " + std::to_string(tiffCase.width);
    for (const ReadByPython& python : readWithPython(file)) {
        if (python.array == "missing") {
            std::cout << python.reader << " is not installed: not read with it\n";
            continue;
        }
        // PIL keeps 32-bit grey samples as signed numbers, which hold every crystal number.
        EXPECT_EQ(python.array, (python.reader == "pil" ? "int32" : "uint32") + shape)
            << python.reader;
        EXPECT_EQ(firstDifference(python.labels, field.expected, tiffCase.width), "")
            << python.reader;
    }
}

// Labels that tell every column and row apart: 1 + x + width * y.
CellLabels numberedCells(std::int32_t width) {
    return [width](std::int32_t x, std::int32_t y) {
        return static_cast<CrystalNumber>(1 + x + width * y);
    };
}

// A pseudo-random label or 0 for each cell, up to the largest crystal number, as a field of many
// small crystals: the deflate coder finds little to repeat.
CrystalNumber scatteredLabel(std::int32_t x, std::int32_t y) {
    std::uint32_t hash =
        static_cast<std::uint32_t>(x) * 2654435761U ^ static_cast<std::uint32_t>(y) * 2246822519U;
    hash ^= hash >> 15;
    hash *= 2654435761U;
    hash ^= hash >> 13;
    return hash % 4 == 0 ? 0 : hash % (MAX_CRYSTALS + 1U);
}

// Bands of crystals whose numbers use all four bytes, up to the largest a run may seed, with
// free cells between them.
CrystalNumber largeNumbers(std::int32_t x, std::int32_t y) {
    if ((x + y) % 5 == 0) {
        return 0;
    }
    return static_cast<CrystalNumber>(MAX_CRYSTALS) - static_cast<CrystalNumber>(y) * 65'537U -
           static_cast<CrystalNumber>(x / 4) * 256U;
}

// A field whose labels take several strips, the last one shorter than the others.
constexpr std::int32_t STRIPED_WIDTH = 1000;
constexpr std::int32_t STRIPED_HEIGHT = 333;

std::string caseName(const ::testing::TestParamInfo<TiffCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Table, LabelTiffOfAField,
    ::testing::Values(
        TiffCase{"SevenWideThreeHigh", 7, 3, numberedCells(7)},
        TiffCase{"ThreeWideSevenHigh", 3, 7, numberedCells(3)},
        TiffCase{"OneColumn", 1, 300, numberedCells(1)},
        TiffCase{"OneRow", 300, 1, numberedCells(300)}, TiffCase{"OneCell", 1, 1, numberedCells(1)},
        TiffCase{"EveryCellFree", 40, 30, [](std::int32_t, std::int32_t) { return 0U; }},
        TiffCase{"NumbersAbove65535UpToTheLargest", 90, 70, largeNumbers},
        TiffCase{"ScatteredNumbersInSeveralStrips", STRIPED_WIDTH, STRIPED_HEIGHT, scatteredLabel},
        TiffCase{"AsWideAsAFieldMayBe", MAX_SIDE, 9, numberedCells(MAX_SIDE)},
        TiffCase{"AsHighAsAFieldMayBe", 5, MAX_SIDE, numberedCells(5)}),
    caseName);

TEST(LabelTiffStrips, TheStripedCaseHasSeveralStripsTheLastOneShorter) {
    const Field field = fieldOf(STRIPED_WIDTH, STRIPED_HEIGHT, scatteredLabel);
    const WrittenFile file(encodeLabelTiff(*field.state));
    const ReadByLibtiff read = readWithLibtiff(file);
    EXPECT_GT(read.strips, 2U);
    ASSERT_GT(read.rowsPerStrip, 0U);
    EXPECT_NE(static_cast<std::uint32_t>(STRIPED_HEIGHT) % read.rowsPerStrip, 0U);
}

// ImageMagick of 16-bit samples (Debian's) takes a 32-bit sample v as v / 65537, exactly for a
// multiple of 65537: such labels show where each pixel lands.
TEST(LabelTiffByImageMagick, ReadsSevenColumnsOfThreeRowsOf32BitGrey) {
    constexpr std::uint32_t SCALE = 65'537;
    const Field field = fieldOf(7, 3, [](std::int32_t x, std::int32_t y) {
        return x == 6 && y == 0 ? 0U : static_cast<CrystalNumber>(1 + x + 7 * y) * SCALE;
    });
    const WrittenFile file(encodeLabelTiff(*field.state));
    const QString format = QString::fromUtf8(
        runReadingTool(KRISTALL_IDENTIFY, file.folder(),
                       {QStringLiteral("-format"), QStringLiteral("%w %h %z %[colorspace]"),
                        QString::fromUtf8(LABELS_FILE)}));
    EXPECT_EQ(format.toStdString(), "7 3 32 Gray");
    const QByteArray raw = runReadingTool(KRISTALL_CONVERT, file.folder(),
                                          {QString::fromUtf8(LABELS_FILE), QStringLiteral("-depth"),
                                           QStringLiteral("16"), QStringLiteral("-endian"),
                                           QStringLiteral("MSB"), QStringLiteral("gray:-")});
    Labels read;
    for (qsizetype i = 0; i + 1 < raw.size(); i += 2) {
        read.push_back(static_cast<std::uint32_t>(static_cast<std::uint8_t>(raw[i]) << 8 |
                                                  static_cast<std::uint8_t>(raw[i + 1])) *
                       SCALE);
    }
    EXPECT_EQ(firstDifference(read, field.expected, 7), "");
}

// A field never shaped has no image to write.
TEST(LabelTiffRefusal, AFieldOfNoCellsGivesNoBytes) {
    const auto state = std::make_unique<SimulationState>();
    EXPECT_TRUE(encodeLabelTiff(*state).empty());
}

// libtiff's complaint about a strip written before the image's size goes to the file's own
// handler: nothing reaches the standard error, and the file gives no bytes.
TEST(TiffInMemoryFailure, GivesNoBytesAndPrintsNothing) {
    ::testing::internal::CaptureStderr();
    std::vector<std::uint8_t> bytes;
    tmsize_t written = 0;
    {
        TiffInMemory file;
        std::uint32_t sample = 1;
        written = file.tiff() == nullptr
                      ? 0
                      : TIFFWriteEncodedStrip(file.tiff(), 0, &sample, sizeof(sample));
        bytes = file.finish();
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(written, -1);
    EXPECT_TRUE(bytes.empty());
}

} // namespace
} // namespace kristall::media
