// The pixels the picture notes as painted: while noting is on they are exactly the pixels that
// changed, whole runs long, taken after every step or after every few steps; while it is off
// nothing is noted.

#include "fixtures.h"
#include "simulation/play.h"
#include "simulation/simulation.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace kristall {
namespace {

using fixtures::freshState;

using Pixels = std::vector<Pixel>;

Pixels pixelsOf(const Picture& picture) {
    return {picture.data(),
            picture.data() + static_cast<std::ptrdiff_t>(picture.width()) * picture.height()};
}

// The offsets of the pixels that differ, in storage order.
std::vector<std::size_t> differing(const Pixels& before, const Pixels& after) {
    std::vector<std::size_t> offsets;
    for (std::size_t offset = 0; offset < before.size(); ++offset) {
        if (before[offset] != after[offset]) {
            offsets.push_back(offset);
        }
    }
    return offsets;
}

// The offsets of the painted pixels in the order they are taken; empties the set.
std::vector<std::size_t> takePainted(Picture& picture) {
    std::vector<std::size_t> offsets;
    picture.painted().takeEach(
        [&](std::int32_t x, std::int32_t y) { offsets.push_back(picture.offset(x, y)); });
    return offsets;
}

struct NotingCase {
    std::string name;
    Settings settings;
    std::int32_t stepsPerTake;      // the painted pixels are taken after every this many steps
    std::vector<std::int32_t> runs; // one entry per run: the step after which it is cut
    FieldShape shape = DEFAULT_SHAPE;

    friend void PrintTo(const NotingCase& notingCase, std::ostream* out) {
        *out << notingCase.name;
    }
};

class PaintedPixelsWhileNoting : public ::testing::TestWithParam<NotingCase> {};

// A run start paints every pixel. Every claim and every seed paints a free, white cell in a
// crystal's grey, so after the start the pixels painted are the pixels that changed, each taken
// once, in storage order.
TEST_P(PaintedPixelsWhileNoting, AreExactlyThePixelsThatChangedInStorageOrder) {
    const NotingCase& notingCase = GetParam();
    auto state = freshState();
    state->shape = notingCase.shape;
    HeadlessSurroundings surroundings(notingCase.settings);
    Picture& picture = surroundings.picture();
    picture.notePaintedPixels(true);
    EXPECT_TRUE(picture.painted().all()) << "what came before noting is not known";
    picture.painted().clear();

    for (std::size_t run = 0; run < notingCase.runs.size(); ++run) {
        SCOPED_TRACE(::testing::Message() << "run " << run + 1);
        startRun(*state, surroundings);
        ASSERT_TRUE(picture.painted().all());
        picture.painted().clear();
        Pixels taken = pixelsOf(picture);
        while (surroundings.timerEnabled && state->SCHRITT < notingCase.runs[run]) {
            growthStep(*state, surroundings);
            if (state->SCHRITT % notingCase.stepsPerTake != 0 && surroundings.timerEnabled) {
                continue;
            }
            SCOPED_TRACE(::testing::Message() << "step " << state->SCHRITT);
            ASSERT_FALSE(picture.painted().all());
            Pixels now = pixelsOf(picture);
            ASSERT_TRUE(takePainted(picture) == differing(taken, now));
            ASSERT_TRUE(takePainted(picture).empty()) << "taking empties the set";
            taken = std::move(now);
        }
    }
}

constexpr std::int32_t FULL = NO_STEP_LIMIT;

INSTANTIATE_TEST_SUITE_P(
    Runs, PaintedPixelsWhileNoting,
    ::testing::Values(
        NotingCase{"TheWindowsSettingsEveryStep", {10, 100, 1}, 1, {FULL, 40}},
        NotingCase{"TheWindowsSettingsEverySeventhStep", {10, 100, 1}, 7, {FULL, 40}},
        NotingCase{"OneCrystalWithoutDelaysFillsWholeRowsInAStep", {1, 1, 1}, 1, {FULL}},
        NotingCase{"SlowCrystalsSeededEveryTwentiethStep", {20, 200, 20}, 3, {300, 120}},
        NotingCase{"AWidePeriodicField", {5, 300, 1}, 2, {FULL}, {300, 120, Edges::Periodic}}),
    fixtures::caseName<NotingCase>);

TEST(PaintedPixels, AreNotNotedWhileNotingIsOff) {
    auto state = freshState();
    HeadlessSurroundings surroundings(Settings{10, 100, 1});
    Picture& picture = surroundings.picture();
    picture.notePaintedPixels(true);
    picture.notePaintedPixels(false);
    startRun(*state, surroundings);
    fixtures::stepUntilFinished(*state, surroundings, FULL);
    EXPECT_FALSE(picture.painted().all());
    EXPECT_TRUE(takePainted(picture).empty());
}

} // namespace
} // namespace kristall
