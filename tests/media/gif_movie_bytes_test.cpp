// GifMovie's bytes: the same, byte for byte, as giflib's own coder writes for the same frames,
// whether a frame is given its changed rectangle or its painted pixels; and, for a few small
// movies, the very bytes kristall-run wrote for them before frames were built from painted
// pixels (their SHA-256).

#include "fixtures.h"
#include "giflib_movie.h"
#include "media/gif_movie.h"
#include "simulation/play.h"
#include "simulation/simulation.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace kristall::media {
namespace {

using Bytes = std::vector<std::uint8_t>;

// kristall-run's default --frame-ms of 40.
constexpr int FRAME_CENTISECONDS = 4;

ByteSink appendingTo(Bytes& bytes) {
    return [&bytes](const void* data, std::size_t size) {
        const auto* first = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), first, first + size);
        return true;
    };
}

std::string sha256Of(const Bytes& bytes) {
    return QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// The same frames written three ways: GifMovie given each frame's changed rectangle, GifMovie
// given its painted pixels, and giflib's own coder; all of pictures of the shape's size.
class ThreeMovies {
public:
    ThreeMovies(Picture& picture, const FieldShape& shape)
        : picture_(picture)
        , byRectangle_(appendingTo(byRectangleBytes_), shape.width, shape.height,
                       FRAME_CENTISECONDS)
        , byPainted_(appendingTo(byPaintedBytes_), shape.width, shape.height, FRAME_CENTISECONDS)
        , giflib_(shape.width, shape.height, FRAME_CENTISECONDS) {
        picture_.notePaintedPixels(true);
    }

    void addFrame() {
        EXPECT_TRUE(byRectangle_.addFrame(picture_, picture_.takeChanged()))
            << byRectangle_.error();
        EXPECT_TRUE(byPainted_.addFrame(picture_, picture_.painted())) << byPainted_.error();
        giflib_.addFrame(picture_);
    }

    struct Files {
        Bytes byRectangle;
        Bytes byPainted;
        Bytes giflib;
    };
    Files finish() {
        EXPECT_TRUE(byRectangle_.finish()) << byRectangle_.error();
        EXPECT_TRUE(byPainted_.finish()) << byPainted_.error();
        return {std::move(byRectangleBytes_), std::move(byPaintedBytes_), giflib_.finish()};
    }

private:
    Picture& picture_;
    Bytes byRectangleBytes_;
    Bytes byPaintedBytes_;
    GifMovie byRectangle_;
    GifMovie byPainted_;
    GiflibMovie giflib_;
};

// The offset of the first byte where two files differ, or -1 when they are equal.
std::int64_t firstDifference(const Bytes& a, const Bytes& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) {
            return static_cast<std::int64_t>(i);
        }
    }
    return a.size() == b.size() ? -1 : static_cast<std::int64_t>(std::min(a.size(), b.size()));
}

// --- Movies of runs ----------------------------------------------------------------------------

struct RunsCase {
    std::string name;
    Settings settings;
    std::uint32_t seed;
    int runs;
    std::int32_t stopAfter;
    std::int32_t every;
    // SHA-256 of what kristall-run wrote for these options before frames were built from
    // painted pixels; empty when not pinned.
    std::string pinnedSha256;
    FieldShape shape = DEFAULT_SHAPE;

    friend void PrintTo(const RunsCase& runsCase, std::ostream* out) { *out << runsCase.name; }
};

// Plays the runs as kristall-run --gif does: a frame after each run start, after every every-th
// step and after each run's last step.
ThreeMovies::Files playRuns(const RunsCase& runsCase) {
    auto state = fixtures::freshState();
    state->random = Random(runsCase.seed);
    state->shape = runsCase.shape;
    auto surroundings = std::make_unique<HeadlessSurroundings>(runsCase.settings);
    ThreeMovies movies(surroundings->picture(), runsCase.shape);
    for (int run = 0; run < runsCase.runs; ++run) {
        startRun(*state, *surroundings);
        movies.addFrame();
        bool lastStepHasFrame = true;
        while (surroundings->timerEnabled && state->SCHRITT < runsCase.stopAfter) {
            growthStep(*state, *surroundings);
            lastStepHasFrame = state->SCHRITT % runsCase.every == 0;
            if (lastStepHasFrame) {
                movies.addFrame();
            }
        }
        if (!lastStepHasFrame) {
            movies.addFrame();
        }
    }
    return movies.finish();
}

class GifMovieOfRuns : public ::testing::TestWithParam<RunsCase> {};

TEST_P(GifMovieOfRuns, IsWhatGiflibWritesForTheSameFramesAndKeepsItsPinnedBytes) {
    const RunsCase& runsCase = GetParam();
    const ThreeMovies::Files files = playRuns(runsCase);
    EXPECT_EQ(firstDifference(files.byRectangle, files.giflib), -1);
    EXPECT_EQ(firstDifference(files.byPainted, files.giflib), -1);
    if (!runsCase.pinnedSha256.empty()) {
        EXPECT_EQ(sha256Of(files.byRectangle), runsCase.pinnedSha256);
        EXPECT_EQ(sha256Of(files.byPainted), runsCase.pinnedSha256);
    }
}

constexpr Settings WINDOW{10, 100, 1};

INSTANTIATE_TEST_SUITE_P(
    Runs, GifMovieOfRuns,
    ::testing::Values(
        // kristall-run --runs 2 --stop-after 60: the second start turns a few crystals white.
        RunsCase{"TwoRunsCutAfter60StepsEveryStep", WINDOW, 0, 2, 60, 1,
                 "1f48a771e79167b8e28c6515dcec8bc916bc0f67a144e9d1f41736c1d99d635d"},
        // kristall-run --every 10 --stop-after 150 --seed 3
        RunsCase{"EveryTenthStepOfSeed3CutAfter150", WINDOW, 3, 1, 150, 10,
                 "42566cd0b64842f7532433bdeb4ef6370e4475f3a01f5ad246078e1e2abb4024"},
        // kristall-run --speed 1 --crystals 1 --stop-after 40 --every 3: whole rows per step.
        RunsCase{"OneCrystalWithoutDelaysEveryThirdStep",
                 {1, 1, 1},
                 0,
                 1,
                 40,
                 3,
                 "9cb680ced3f0a605fbd375fdf3da8c9451b98190005e17ecc1296356479b3d30"},
        RunsCase{"WholeDefaultRunEveryStep", WINDOW, 0, 1, NO_STEP_LIMIT, 1, ""},
        RunsCase{"WholeDefaultRunEveryTenthStep", WINDOW, 0, 1, NO_STEP_LIMIT, 10, ""},
        // A finished field turns all back to white at the next start.
        RunsCase{"TwoWholeRunsEvery25thStep", WINDOW, 7, 2, NO_STEP_LIMIT, 25, ""},
        // Fields wider than high and higher than wide, closed and periodic.
        RunsCase{"WholeRunOfAWideFieldEveryFifthStep",
                 WINDOW,
                 5,
                 1,
                 NO_STEP_LIMIT,
                 5,
                 "",
                 {320, 110, Edges::Closed}},
        RunsCase{"TwoWholeRunsOfAHighPeriodicFieldEveryThirdStep",
                 WINDOW,
                 9,
                 2,
                 NO_STEP_LIMIT,
                 3,
                 "",
                 {110, 320, Edges::Periodic}}),
    fixtures::caseName<RunsCase>);

// --- Frames made by hand -----------------------------------------------------------------------

// A square of 16 x 16 pixels holding the greys 0 to 254 once each and one more 0; with a black
// frame pixel turned white, the changed pixels take all 256 indices and leave none transparent.
void paintAllGreys(Picture& picture) {
    constexpr std::int32_t SQUARE = 16;
    constexpr std::int32_t LEFT = 120;
    constexpr std::int32_t TOP = 200;
    constexpr std::uint8_t WHITE_GREY = 255;
    for (std::int32_t i = 0; i < SQUARE * SQUARE; ++i) {
        const auto grey = static_cast<std::uint8_t>(i == WHITE_GREY ? 0 : i);
        picture.set(LEFT + i % SQUARE, TOP + i / SQUARE, greyPixel(grey));
    }
    picture.set(0, 300, greyPixel(WHITE_GREY));
}

struct HandMadeCase {
    std::string name;
    // Changes the picture before the frame at the same position; the first frame comes after a
    // reset.
    std::vector<void (*)(Picture&)> beforeFrames;
    FieldShape shape = DEFAULT_SHAPE;

    friend void PrintTo(const HandMadeCase& handMade, std::ostream* out) { *out << handMade.name; }
};

class GifMovieOfHandMadeFrames : public ::testing::TestWithParam<HandMadeCase> {};

TEST_P(GifMovieOfHandMadeFrames, IsWhatGiflibWritesForTheSameFrames) {
    const FieldShape& shape = GetParam().shape;
    auto picture = std::make_unique<Picture>();
    ThreeMovies movies(*picture, shape);
    picture->reset(shape.width, shape.height);
    movies.addFrame();
    for (void (*change)(Picture&) : GetParam().beforeFrames) {
        change(*picture);
        movies.addFrame();
    }
    const ThreeMovies::Files files = movies.finish();
    EXPECT_EQ(firstDifference(files.byRectangle, files.giflib), -1);
    EXPECT_EQ(firstDifference(files.byPainted, files.giflib), -1);
}

void nothing(Picture&) {}
// Greys 1 and 0 changed: the transparent index is the lowest free one, 2.
void greysZeroAndOne(Picture& picture) {
    picture.set(50, 60, greyPixel(1));
    picture.set(70, 80, greyPixel(0));
}
// Painted again in the colour it has: painted, yet unchanged.
void sameColourAgain(Picture& picture) { picture.set(250, 250, picture.at(250, 250)); }
void reset(Picture& picture) { picture.reset(); }
// The far corners of the first and the last row, and the middle pixel.
void cornersAndMiddle(Picture& picture) {
    picture.set(picture.width() - 1, 0, greyPixel(60));
    picture.set(0, picture.height() - 1, greyPixel(70));
    picture.set(picture.width() - 1, picture.height() - 1, greyPixel(80));
    picture.set(picture.width() / 2, picture.height() / 2, greyPixel(90));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, GifMovieOfHandMadeFrames,
    ::testing::Values(
        HandMadeCase{"NothingChanged", {nothing, sameColourAgain}},
        HandMadeCase{"AllGreysLeaveNoIndexTransparent", {paintAllGreys, nothing}},
        HandMadeCase{"AllGreysAfterOtherChanges", {greysZeroAndOne, paintAllGreys, reset}},
        HandMadeCase{"LowestFreeIndexWhenOneIsTaken", {greysZeroAndOne, sameColourAgain}},
        HandMadeCase{"CornersOfTheWidestPicture",
                     {cornersAndMiddle, nothing, reset},
                     {MAX_SIDE, 3, Edges::Closed}},
        HandMadeCase{"CornersOfTheHighestPicture",
                     {cornersAndMiddle, nothing, reset},
                     {3, MAX_SIDE, Edges::Closed}}),
    fixtures::caseName<HandMadeCase>);

} // namespace
} // namespace kristall::media
