/*
 * Checks where fittedClientPosition puts a window's client area for a given screen area and frame,
 * while the wished position and size stay the same for all cases. Each table row runs through one
 * test body, which compares x and y separately. By the expected values, the client area plus its
 * frame must lie inside the available area, moving from the wished position only as far as needed
 * along each axis; where it cannot fit, the top left corner wins.
 */
#include "client_placement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The form's client area and where it wants it.
constexpr QPoint FORM_POSITION(813, 144);
// At its wished position the client area ends at 813 + 636 = 1449 and 144 + 556 = 700; the cases
// around 1449 x 700, and 1450 x 705 with the frame, follow from this.
constexpr QSize FORM_SIZE(636, 556);
// The frame openbox draws with its default theme: a border of 1 and a title bar of 19 pixels
// above, a handle of 4 below.
constexpr QMargins OPENBOX_FRAME(1, 20, 1, 5);
constexpr QMargins NO_FRAME;

// available is given as x, y, width and height and need not start at 0, 0; expected is the corner
// of the client area, not of the frame.
struct PlacementCase {
    std::string name;
    QRect available;
    QMargins frame;
    QPoint expected;
};

std::string caseName(const ::testing::TestParamInfo<PlacementCase>& info) {
    return info.param.name;
}

class FormOnScreen : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(FormOnScreen, ClientAreaGoesWhereTheWholeWindowFitsNearestTheFormsPosition) {
    const PlacementCase& row = GetParam();
    const QPoint placed = fittedClientPosition(row.available, row.frame, FORM_POSITION, FORM_SIZE);
    EXPECT_EQ(placed.x(), row.expected.x());
    EXPECT_EQ(placed.y(), row.expected.y());
}

// At 1366 wide the frame leaves 1366 - 1 - 636 = 729 for x. A top edge at 200 gives y = 200 + 20 =
// 220. At 600 wide without a frame, 600 - 636 = -36 would lie left of the screen, so x is 0.
INSTANTIATE_TEST_SUITE_P(
    Table, FormOnScreen,
    ::testing::Values(
        PlacementCase{"fullHdStaysAtTheFormsPosition", {0, 0, 1920, 1080}, NO_FRAME, {813, 144}},
        PlacementCase{"fullHdWithAFrameStaysAtTheFormsPosition",
                      {0, 0, 1920, 1080},
                      OPENBOX_FRAME,
                      {813, 144}},
        PlacementCase{"clientAreaEndingAtTheRightAndBottomEdgesStays",
                      {0, 0, 1449, 700},
                      NO_FRAME,
                      {813, 144}},
        PlacementCase{"onePixelTooNarrowMovesOneLeft", {0, 0, 1448, 700}, NO_FRAME, {812, 144}},
        PlacementCase{"onePixelTooLowMovesOneUp", {0, 0, 1449, 699}, NO_FRAME, {813, 143}},
        PlacementCase{"frameEndingAtTheEdgesStays", {0, 0, 1450, 705}, OPENBOX_FRAME, {813, 144}},
        PlacementCase{
            "frameOnePixelTooWideMovesOneLeft", {0, 0, 1449, 705}, OPENBOX_FRAME, {812, 144}},
        PlacementCase{"laptop1366MovesLeftUntilItsRightEdgeMeetsTheScreens",
                      {0, 0, 1366, 768},
                      NO_FRAME,
                      {730, 144}},
        PlacementCase{"laptop1366WithAFrameMovesLeftUntilTheFramesRightEdgeMeetsTheScreens",
                      {0, 0, 1366, 768},
                      OPENBOX_FRAME,
                      {729, 144}},
        PlacementCase{"xga1024MovesLeft", {0, 0, 1024, 768}, NO_FRAME, {388, 144}},
        PlacementCase{"xga1024WithAFrameMovesLeft", {0, 0, 1024, 768}, OPENBOX_FRAME, {387, 144}},
        PlacementCase{"shortScreenMovesUpOnly", {0, 0, 1920, 600}, NO_FRAME, {813, 44}},
        PlacementCase{
            "shortScreenWithAFrameMovesUpOnly", {0, 0, 1920, 600}, OPENBOX_FRAME, {813, 39}},
        PlacementCase{
            "lowPanelOnTopLeavesItWhereItFits", {0, 30, 1366, 738}, OPENBOX_FRAME, {729, 144}},
        PlacementCase{"panelOnTopCoveringTheTitleBarMovesItDown",
                      {0, 200, 1920, 880},
                      OPENBOX_FRAME,
                      {813, 220}},
        PlacementCase{"panelOnTheLeftCoveringTheFrameMovesItRight",
                      {900, 0, 1020, 1080},
                      OPENBOX_FRAME,
                      {901, 144}},
        PlacementCase{
            "screenSmallerThanTheWindowTakesItsTopLeft", {0, 0, 600, 400}, NO_FRAME, {0, 0}},
        PlacementCase{
            "screenSmallerThanTheFrameTakesItsTopLeft", {0, 0, 600, 400}, OPENBOX_FRAME, {1, 20}},
        PlacementCase{"areaSmallerThanTheFrameAwayFromTheOriginTakesItsTopLeft",
                      {100, 50, 300, 200},
                      OPENBOX_FRAME,
                      {101, 70}},
        PlacementCase{"onlyTooNarrowMovesAlongXAlone", {0, 0, 600, 1080}, NO_FRAME, {0, 144}}),
    caseName);

} // namespace
