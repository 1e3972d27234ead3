// GifMovie against an independent decoder: ImageMagick reads the movies of real runs back, and
// every frame it composes must be the picture that was added.

#include "fixtures.h"
#include "media/gif_movie.h"
#include "reading_tool.h"
#include "simulation/simulation.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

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

constexpr Settings DEFAULT_SETTINGS{10, 100, 1};
// More steps than any default run makes.
constexpr int NO_STEP_LIMIT = 100'000;

// A picture as the grey level of each pixel, row by row: ImageMagick's "gray:" layout.
using Greys = std::vector<std::uint8_t>;

std::size_t pixelsOf(std::int32_t width, std::int32_t height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

Greys greysOf(const Picture& picture) {
    Greys greys(pixelsOf(picture.width(), picture.height()));
    for (std::size_t i = 0; i < greys.size(); ++i) {
        greys[i] = static_cast<std::uint8_t>(picture.data()[i] & 0xFFU);
    }
    return greys;
}

ByteSink appendingTo(QByteArray& bytes) {
    return [&bytes](const void* data, std::size_t size) {
        bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
        return true;
    };
}

// Which rectangle each frame is given.
enum class Rectangles {
    Changed, // what the picture reports as changed
    WholePicture,
    Oversized, // more than the picture on every side, to be clipped
    Empty,     // nothing, although pixels changed: only the first frame shows them
};

PixelRect rectangleFor(Rectangles rectangles, Picture& picture) {
    const PixelRect changed = picture.takeChanged();
    switch (rectangles) {
    case Rectangles::Changed:
        return changed;
    case Rectangles::WholePicture:
        return {0, 0, picture.width(), picture.height()};
    case Rectangles::Oversized:
        return {-7, -3, picture.width() + 9, picture.height() + 1};
    case Rectangles::Empty:
        return {};
    }
    return changed;
}

struct Recording {
    QByteArray gif;
    std::vector<Greys> pictures; // the picture of each frame, as added
    std::vector<PixelRect> rectangles;
};

// Plays `runs` runs with the default settings on the sequence of seed 0 on a field of shape,
// adding a frame after each run start and after each of a run's first `steps` steps.
Recording recordRuns(int runs, int steps, int centiseconds, Rectangles rectangles,
                     const FieldShape& shape = DEFAULT_SHAPE) {
    auto state = fixtures::freshState();
    state->shape = shape;
    auto surroundings = std::make_unique<HeadlessSurroundings>(DEFAULT_SETTINGS);
    Picture& picture = surroundings->picture();
    Recording recording;
    GifMovie movie(appendingTo(recording.gif), shape.width, shape.height, centiseconds);
    const auto addFrame = [&] {
        const PixelRect rectangle = rectangleFor(rectangles, picture);
        recording.rectangles.push_back(rectangle);
        recording.pictures.push_back(greysOf(picture));
        EXPECT_TRUE(movie.addFrame(picture, rectangle)) << movie.error();
    };

    for (int run = 0; run < runs; ++run) {
        startRun(*state, *surroundings);
        addFrame();
        for (int step = 0; step < steps && surroundings->timerEnabled; ++step) {
            growthStep(*state, *surroundings);
            addFrame();
        }
    }
    EXPECT_TRUE(movie.finish()) << movie.error();
    EXPECT_EQ(movie.frameCount(), static_cast<int>(recording.pictures.size()));
    return recording;
}

struct DecodedMovie {
    std::vector<Greys> frames; // composed, as a viewer shows them
    QStringList delays;        // centiseconds, one per frame
    QStringList geometries;    // each frame's own rectangle: "WxH+X+Y"
    QStringList disposals;     // what becomes of each frame's rectangle after it is shown
    QStringList alphas;        // "True" for a frame with a transparent index
};

// The movie's frames as a viewer composes them, each of pixels greys.
DecodedMovie decode(const QByteArray& gif, std::size_t pixels) {
    QTemporaryDir folder;
    EXPECT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("movie.gif")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(gif), gif.size());
    file.close();

    DecodedMovie movie;
    runReadingTool(KRISTALL_CONVERT, folder,
                   {QStringLiteral("movie.gif"), QStringLiteral("-coalesce"),
                    QStringLiteral("-depth"), QStringLiteral("8"),
                    QStringLiteral("gray:frames.gray")});
    QFile frames(folder.filePath(QStringLiteral("frames.gray")));
    if (frames.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = frames.readAll();
        EXPECT_EQ(static_cast<std::size_t>(bytes.size()) % pixels, 0U);
        for (qsizetype start = 0; start + static_cast<qsizetype>(pixels) <= bytes.size();
             start += static_cast<qsizetype>(pixels)) {
            const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.constData() + start);
            movie.frames.emplace_back(first, first + pixels);
        }
    } else {
        ADD_FAILURE() << "convert wrote no frames";
    }
    const auto lines = [&](const char* format) {
        return QString::fromUtf8(
                   runReadingTool(KRISTALL_IDENTIFY, folder,
                                  {QStringLiteral("-format"), QString::fromUtf8(format),
                                   QStringLiteral("movie.gif")}))
            .split('\n', Qt::SkipEmptyParts);
    };
    movie.delays = lines("%T\n");
    movie.geometries = lines("%wx%h%X%Y\n");
    movie.disposals = lines("%D\n");
    movie.alphas = lines("%A\n");
    return movie;
}

QString geometryOf(const PixelRect& rect) {
    return QStringLiteral("%1x%2+%3+%4")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.left)
        .arg(rect.top);
}

// The first frame whose decoded pixels differ from the picture added, or -1.
int firstMismatch(const std::vector<Greys>& decoded, const std::vector<Greys>& added) {
    for (std::size_t i = 0; i < decoded.size() && i < added.size(); ++i) {
        if (decoded[i] != added[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

struct MovieCase {
    std::string name;
    int runs;
    int steps; // of each run at most
    int centiseconds;
    Rectangles rectangles;
    FieldShape shape = DEFAULT_SHAPE;

    friend void PrintTo(const MovieCase& movieCase, std::ostream* out) { *out << movieCase.name; }
};

class GifMovieOfARun : public ::testing::TestWithParam<MovieCase> {};

TEST_P(GifMovieOfARun, ShowsEveryAddedPictureWithItsDelayInAnEndlessLoop) {
    const MovieCase& movieCase = GetParam();
    const Recording recording = recordRuns(movieCase.runs, movieCase.steps, movieCase.centiseconds,
                                           movieCase.rectangles, movieCase.shape);
    const DecodedMovie decoded =
        decode(recording.gif, pixelsOf(movieCase.shape.width, movieCase.shape.height));

    const std::size_t frames = recording.pictures.size();
    ASSERT_GE(frames, static_cast<std::size_t>(movieCase.runs) * 2);
    ASSERT_EQ(decoded.frames.size(), frames);
    EXPECT_EQ(firstMismatch(decoded.frames, recording.pictures), -1);
    ASSERT_FALSE(decoded.geometries.empty());
    EXPECT_EQ(decoded.geometries.front(),
              QStringLiteral("%1x%2+0+0").arg(movieCase.shape.width).arg(movieCase.shape.height))
        << "the first frame is the whole picture";

    // Only the first frame is opaque: later ones let the unchanged pixels show through.
    ASSERT_EQ(static_cast<std::size_t>(decoded.alphas.size()), frames);
    EXPECT_EQ(decoded.alphas.front(), QStringLiteral("False"));
    EXPECT_EQ(decoded.alphas.count(QStringLiteral("True")), static_cast<qsizetype>(frames - 1));

    ASSERT_EQ(static_cast<std::size_t>(decoded.delays.size()), frames);
    for (const QString& delay : decoded.delays) {
        EXPECT_EQ(delay.toInt(), movieCase.centiseconds);
    }
    // Each frame stays on the screen under the next one.
    EXPECT_EQ(decoded.disposals,
              QStringList(static_cast<qsizetype>(frames), QStringLiteral("None")));

    const auto loop = recording.gif.indexOf("NETSCAPE2.0");
    ASSERT_GE(loop, 0);
    EXPECT_EQ(recording.gif.mid(loop + 11, 5), QByteArray("\x03\x01\x00\x00\x00", 5))
        << "a loop count of 0 (forever)";
}

// Steps 1 to 30 of the default run seed crystals and grow them; 60 steps reach the stage where
// crystals meet, and after 150 about half the field is taken: the second run's start frame then
// turns all those pixels back to white. (ImageMagick's default resource limits hold about 400
// composed frames.)
INSTANTIATE_TEST_SUITE_P(
    Runs, GifMovieOfARun,
    ::testing::Values(MovieCase{"ChangedRectangles", 1, 30, 4, Rectangles::Changed},
                      MovieCase{"ChangedRectanglesLonger", 1, 60, 1, Rectangles::Changed},
                      MovieCase{"WholePictureEachTime", 1, 12, 100, Rectangles::WholePicture},
                      MovieCase{"OversizedRectanglesClipped", 1, 12, 0, Rectangles::Oversized},
                      MovieCase{"TwoRunsInOneMovie", 2, 150, 4, Rectangles::Changed},
                      MovieCase{"WideFieldChangedRectangles", 1, 40, 4, Rectangles::Changed,
                                FieldShape{260, 90, Edges::Closed}},
                      MovieCase{"HighPeriodicFieldOversizedRectanglesClipped", 1, 40, 4,
                                Rectangles::Oversized, FieldShape{90, 260, Edges::Periodic}}),
    fixtures::caseName<MovieCase>);

// The transparent pixels are what keeps a movie of every step small: a whole default run is a
// few hundred kilobytes, where opaque rectangles took 3.7 MB.
TEST(GifMovieBytes, OfAWholeDefaultRunWithAFrameEveryStepStayUnderAMegabyte) {
    constexpr qsizetype MAX_BYTES = 1'000'000;
    const Recording recording = recordRuns(1, NO_STEP_LIMIT, 4, Rectangles::Changed);
    EXPECT_GT(recording.pictures.size(), 300U);
    EXPECT_LT(recording.gif.size(), MAX_BYTES);
}

// The smallest rectangle holding every pixel that differs between two pictures of the default
// field's size; empty if none.
PixelRect differingPixels(const Greys& before, const Greys& after) {
    PixelRect bounds;
    for (std::int32_t y = 0; y < DEFAULT_SHAPE.height; ++y) {
        for (std::int32_t x = 0; x < DEFAULT_SHAPE.width; ++x) {
            const std::size_t i = pixelsOf(DEFAULT_SHAPE.width, y) + static_cast<std::size_t>(x);
            if (before[i] != after[i]) {
                bounds = bounds.united({x, y, x + 1, y + 1});
            }
        }
    }
    return bounds;
}

// The first frame is the whole picture whatever it is given; every later one stores exactly the
// smallest rectangle around what changes on the screen, or pixel (0, 0) when nothing does,
// however large the rectangle it was given.
TEST(GifMovieFrames, StoreTheSmallestRectangleOfTheChangeOrOnePixelWhenNothingChanged) {
    for (const Rectangles rectangles : {Rectangles::Changed, Rectangles::WholePicture,
                                        Rectangles::Oversized, Rectangles::Empty}) {
        SCOPED_TRACE(static_cast<int>(rectangles));
        const Recording recording = recordRuns(1, 5, 2, rectangles);
        const DecodedMovie decoded = decode(recording.gif, static_cast<std::size_t>(CELL_COUNT));
        ASSERT_EQ(decoded.frames.size(), recording.pictures.size());
        QStringList expected{geometryOf({0, 0, DEFAULT_SHAPE.width, DEFAULT_SHAPE.height})};
        for (std::size_t i = 1; i < decoded.frames.size(); ++i) {
            const PixelRect changed = differingPixels(decoded.frames[i - 1], decoded.frames[i]);
            expected.append(geometryOf(changed.empty() ? PixelRect{0, 0, 1, 1} : changed));
        }
        EXPECT_EQ(decoded.geometries, expected);
        if (rectangles == Rectangles::Empty) {
            // Only the first frame shows pixels: the later pictures are not what a viewer sees.
            for (const Greys& frame : decoded.frames) {
                EXPECT_EQ(frame, recording.pictures.front());
            }
        }
    }
}

constexpr int GIF_HEADER_BYTES = 6;
constexpr int GIF_SCREEN_BYTES = 7;

// The size of a GIF's logical screen, as "WxH": two 16-bit numbers, low byte first, after the
// header.
QString screenOf(const QByteArray& gif) {
    if (gif.size() < GIF_HEADER_BYTES + GIF_SCREEN_BYTES) {
        return QStringLiteral("no screen");
    }
    const auto* screen = reinterpret_cast<const std::uint8_t*>(gif.constData()) + GIF_HEADER_BYTES;
    return QStringLiteral("%1x%2").arg(screen[0] | screen[1] << 8).arg(screen[2] | screen[3] << 8);
}

TEST(GifMovieBytes, StartWithAScreenOf500x500AndTheGlobalTableOfTheGreys) {
    const Recording recording = recordRuns(1, 0, 3, Rectangles::Changed);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(recording.gif.constData());
    constexpr int HEADER = GIF_HEADER_BYTES;
    constexpr int SCREEN = GIF_SCREEN_BYTES;
    constexpr int TABLE = 3 * 256;
    ASSERT_GT(recording.gif.size(), HEADER + SCREEN + TABLE);
    EXPECT_EQ(recording.gif.left(HEADER), QByteArray("GIF89a"));
    EXPECT_EQ(screenOf(recording.gif), QStringLiteral("500x500"));
    EXPECT_EQ(bytes[10], 0xF7) << "a global table of 256 entries, 8 bits per primary colour";
    for (int grey = 0; grey < 256; ++grey) {
        const std::uint8_t* entry = bytes + HEADER + SCREEN + 3 * grey;
        ASSERT_TRUE(entry[0] == grey && entry[1] == grey && entry[2] == grey) << "entry " << grey;
    }
    EXPECT_EQ(recording.gif.back(), ';') << "the GIF trailer";
}

// --- Pictures of any size --------------------------------------------------------------------

struct SizeCase {
    std::string name;
    std::int32_t width;
    std::int32_t height;

    friend void PrintTo(const SizeCase& sizeCase, std::ostream* out) { *out << sizeCase.name; }
};

// Paints one pixel in each row, on the diagonal from the top left to the bottom right, each in a
// grey that tells its column and row apart from the others'.
void paintDiagonal(Picture& picture) {
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        const auto x =
            static_cast<std::int32_t>(std::int64_t{y} * picture.width() / picture.height());
        picture.set(x, y, greyPixel(static_cast<std::uint8_t>(25 + (x + 3 * y) % 200)));
    }
}

// The longest side Debian's ImageMagick reads: its policy limits width and height to 16KP, 16000
// pixels. Movies of longer sides, up to MAX_SIDE, are held to giflib's own coder instead
// (gif_movie_bytes_test.cpp).
constexpr std::int32_t IMAGEMAGICK_MAX_SIDE = 16'000;

class GifMovieOfAnySize : public ::testing::TestWithParam<SizeCase> {};

// Three frames: the reset picture, a diagonal painted over it, and one pixel of the top right
// corner changed; each as the picture added, the screen of the pictures' size, not turned.
TEST_P(GifMovieOfAnySize, ShowsEveryPictureOnAScreenOfItsSize) {
    const SizeCase& sizeCase = GetParam();
    auto picture = std::make_unique<Picture>();
    QByteArray gif;
    GifMovie movie(appendingTo(gif), sizeCase.width, sizeCase.height, 1);
    std::vector<Greys> added;
    const auto addFrame = [&] {
        added.push_back(greysOf(*picture));
        EXPECT_TRUE(movie.addFrame(*picture, picture->takeChanged())) << movie.error();
    };
    picture->reset(sizeCase.width, sizeCase.height);
    addFrame();
    paintDiagonal(*picture);
    addFrame();
    const PixelRect corner{sizeCase.width - 1, 0, sizeCase.width, 1};
    picture->set(corner.left, corner.top, greyPixel(100));
    addFrame();
    ASSERT_TRUE(movie.finish()) << movie.error();

    EXPECT_EQ(screenOf(gif), QStringLiteral("%1x%2").arg(sizeCase.width).arg(sizeCase.height));
    const DecodedMovie decoded = decode(gif, pixelsOf(sizeCase.width, sizeCase.height));
    ASSERT_EQ(decoded.frames.size(), added.size());
    EXPECT_EQ(firstMismatch(decoded.frames, added), -1);
    ASSERT_EQ(decoded.geometries.size(), 3);
    EXPECT_EQ(decoded.geometries.front(), geometryOf({0, 0, sizeCase.width, sizeCase.height}));
    EXPECT_EQ(decoded.geometries.back(), geometryOf(corner));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, GifMovieOfAnySize,
    ::testing::Values(SizeCase{"SevenWideThreeHigh", 7, 3}, SizeCase{"ThreeWideSevenHigh", 3, 7},
                      SizeCase{"OneColumn", 1, 300}, SizeCase{"OneRow", 300, 1},
                      SizeCase{"OnePixel", 1, 1},
                      SizeCase{"AsWideAsImageMagickReads", IMAGEMAGICK_MAX_SIDE, 2},
                      SizeCase{"AsHighAsImageMagickReads", 2, IMAGEMAGICK_MAX_SIDE}),
    fixtures::caseName<SizeCase>);

// A movie takes pictures of its own size only: one of another size fails it, in either form of
// addFrame.
TEST(GifMovieOfAnySize, FailsAtAPictureOfAnotherSize) {
    for (const bool byPaintedPixels : {false, true}) {
        SCOPED_TRACE(byPaintedPixels ? "painted pixels" : "changed rectangle");
        QByteArray gif;
        GifMovie movie(appendingTo(gif), 7, 3, 1);
        auto picture = std::make_unique<Picture>();
        picture->notePaintedPixels(byPaintedPixels);
        const auto addFrame = [&] {
            return byPaintedPixels ? movie.addFrame(*picture, picture->painted())
                                   : movie.addFrame(*picture, picture->takeChanged());
        };
        picture->reset(7, 3);
        EXPECT_TRUE(addFrame()) << movie.error();
        picture->reset(3, 7);
        EXPECT_FALSE(addFrame());
        EXPECT_FALSE(movie.error().empty());
        picture->reset(7, 3);
        EXPECT_FALSE(addFrame()) << "the movie has failed";
    }
}

// --- A sink that refuses ---------------------------------------------------------------------

struct RefusalCase {
    std::string name;
    int refusedCall; // the sink's first call that returns false, counted from 1

    friend void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.name; }
};

class GifMovieWithRefusingSink : public ::testing::TestWithParam<RefusalCase> {};

// Once the sink refuses, the movie stops: the call that met the refusal and every later one
// return false, the sink hears nothing more, and error() tells why.
TEST_P(GifMovieWithRefusingSink, FailsFromTheRefusalOnAndStopsWriting) {
    int calls = 0;
    int callsAfterRefusal = 0;
    const int refusedCall = GetParam().refusedCall;
    GifMovie movie(
        [&](const void*, std::size_t) {
            ++calls;
            if (calls > refusedCall) {
                ++callsAfterRefusal;
            }
            return calls < refusedCall;
        },
        DEFAULT_SHAPE.width, DEFAULT_SHAPE.height, 1);

    auto state = fixtures::freshState();
    auto surroundings = std::make_unique<HeadlessSurroundings>(DEFAULT_SETTINGS);
    Picture& picture = surroundings->picture();
    std::vector<bool> results;
    startRun(*state, *surroundings);
    results.push_back(movie.addFrame(picture, picture.takeChanged()));
    while (surroundings->timerEnabled) {
        growthStep(*state, *surroundings);
        results.push_back(movie.addFrame(picture, picture.takeChanged()));
    }
    results.push_back(movie.finish());
    results.push_back(movie.addFrame(picture, picture.takeChanged()));
    results.push_back(movie.finish());

    ASSERT_GE(calls, refusedCall) << "the whole run's movie reaches the sink in several blocks";
    EXPECT_EQ(callsAfterRefusal, 0);
    const auto firstFailure = std::find(results.begin(), results.end(), false);
    EXPECT_TRUE(std::all_of(firstFailure, results.end(), [](bool result) { return !result; }));
    EXPECT_FALSE(movie.error().empty());
}

INSTANTIATE_TEST_SUITE_P(Calls, GifMovieWithRefusingSink,
                         ::testing::Values(RefusalCase{"FirstCall", 1},
                                           RefusalCase{"SecondCall", 2},
                                           RefusalCase{"ThirdCall", 3}),
                         fixtures::caseName<RefusalCase>);

TEST(GifMovieWithRefusingSink, FinishFailsWhenTheLastBytesAreRefused) {
    GifMovie movie([](const void*, std::size_t) { return false; }, GROESSE, GROESSE, 1);
    auto picture = std::make_unique<Picture>();
    picture->reset();
    EXPECT_TRUE(movie.addFrame(*picture, picture->takeChanged())) << "one frame fits in the buffer";
    EXPECT_FALSE(movie.finish());
    EXPECT_FALSE(movie.error().empty());
}

} // namespace
} // namespace kristall::media
