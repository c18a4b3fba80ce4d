/*
 * Checks the arithmetic that keeps windows reachable, using plain rectangles and no real screen.
 * TitleBarOffScreens decides whether enough of a title bar shows on some screen, PlacedPosition
 * keeps a saved position or falls back to the design one by the same measure, and FittedToScreen
 * shrinks and moves a frame that is too large.
 */
#include "WindowPlacement.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

namespace parvex {
namespace {

// Rectangles are left, top, width, height. The right monitor starts where this one ends, at 1920,
// and the left one ends at -1280 + 1280 = 0, so the three touch without overlapping.
const ScreenRect kLaptop{0, 0, 1920, 1080};
const ScreenRect kRightMonitor{1920, 0, 2560, 1440};
const ScreenRect kLeftMonitor{-1280, 200, 1280, 1024};
constexpr int kBar = 30;

struct PlacementCase {
    const char* label;
    ScreenRect frame;
    std::vector<ScreenRect> screens;
    // True when the title bar counts as lost.
    bool off;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.label;
}

class TitleBarTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(TitleBarTest, TellsAReachableTitleBarFromALostOne) {
    const PlacementCase& c = GetParam();
    // FarOutValues has a left edge and a width of INT_MAX each, so their sum overflows an int
    // unless it is formed in a wider type.
    EXPECT_EQ(TitleBarOffScreens(c.frame, kBar, c.screens), c.off);
}

// The pairs close to an edge bracket the limits. At left -480, 54 of 534 pixels show and suffice;
// at -500 only 34 do not. At top -20, 10 of the bar's 30 rows show and suffice; at -25 only 5 do
// not. A 20-pixel window shown in full still counts as reachable, so the width needed cannot
// exceed the window's own.
INSTANTIATE_TEST_SUITE_P(
    Table, TitleBarTest,
    ::testing::Values(
        PlacementCase{"OnTheOnlyScreen", {100, 100, 534, 514}, {kLaptop}, false},
        PlacementCase{"OnTheSecondScreen", {2500, 300, 534, 514}, {kLaptop, kRightMonitor}, false},
        PlacementCase{"SecondScreenUnplugged", {2500, 300, 534, 514}, {kLaptop}, true},
        PlacementCase{"LeftScreenUnplugged", {-900, 400, 534, 514}, {kLaptop}, true},
        PlacementCase{"OnTheLeftScreen", {-900, 400, 534, 514}, {kLaptop, kLeftMonitor}, false},
        PlacementCase{"AcrossTwoScreens", {1700, 50, 534, 514}, {kLaptop, kRightMonitor}, false},
        PlacementCase{"MostlyOffTheLeftEdge", {-480, 100, 534, 514}, {kLaptop}, false},
        PlacementCase{"OnlyACornerOnTheLeft", {-500, 100, 534, 514}, {kLaptop}, true},
        PlacementCase{"BarPartlyAboveTheTop", {100, -20, 534, 514}, {kLaptop}, false},
        PlacementCase{"BarAboveTheTop", {100, -25, 534, 514}, {kLaptop}, true},
        PlacementCase{"BarBelowTheBottom", {100, 1075, 534, 514}, {kLaptop}, true},
        PlacementCase{
            "BelowTheShorterScreen", {200, 1200, 534, 514}, {kLaptop, kRightMonitor}, true},
        PlacementCase{"NarrowWindowWhollyShown", {1900, 10, 20, 100}, {kLaptop}, false},
        PlacementCase{"NoScreens", {0, 0, 534, 514}, {}, true},
        PlacementCase{"FarOutValues", {INT_MAX, INT_MIN, INT_MAX, INT_MAX}, {kLaptop}, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PlacedPositionTest, KeepsAReachablePositionAndReplacesALostOne) {
    const WindowPosition design{200, 150};
    WindowPosition kept =
        PlacedPosition({1950, 40, 600, 500}, kBar, {kLaptop, kRightMonitor}, design);
    EXPECT_EQ(kept.left, 1950);
    EXPECT_EQ(kept.top, 40);
    // The same frame lies beyond the laptop's right edge at 1920 once the other monitor is gone,
    // so the design position replaces both coordinates.
    WindowPosition moved = PlacedPosition({1950, 40, 600, 500}, kBar, {kLaptop}, design);
    EXPECT_EQ(moved.left, 200);
    EXPECT_EQ(moved.top, 150);
}

TEST(PlacedPositionTest, AFrameWithoutTitleBarStillNeedsItsTopEdgeOnAScreen) {
    EXPECT_FALSE(TitleBarOffScreens({10, 10, 534, 514}, 0, {kLaptop}));
    // The laptop's rows run from 0 to 1079, so a top edge at 1080 is just outside.
    EXPECT_TRUE(TitleBarOffScreens({10, 1080, 534, 514}, 0, {kLaptop}));
}

struct FitCase {
    const char* label;
    ScreenRect frame;
    ScreenRect fitted;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.label;
}

class FittedToScreenTest : public ::testing::TestWithParam<FitCase> {};

// The screen of a 1280 x 1024 monitor with a 24-pixel panel at its top.
constexpr ScreenRect kPanelled{0, 24, 1280, 1000};

TEST_P(FittedToScreenTest, ShrinksAndMovesOnlyWhatDoesNotFit) {
    const ScreenRect got = FittedToScreen(GetParam().frame, kPanelled);
    const ScreenRect& want = GetParam().fitted;
    // Compared as vectors so that a failure prints all four numbers together.
    EXPECT_EQ(std::vector<int>({got.left, got.top, got.width, got.height}),
              std::vector<int>({want.left, want.top, want.width, want.height}));
}

// Width and height are treated separately. DoubleScaleDesign is 1102 high for 1000 rows, so it
// shrinks and moves up to 24, while its width of 1066 fits and its left edge stays at 200.
// WiderThanTheScreen likewise keeps its top at 100.
INSTANTIATE_TEST_SUITE_P(
    Table, FittedToScreenTest,
    ::testing::Values(FitCase{"FitsAndStays", {200, 200, 534, 514}, {200, 200, 534, 514}},
                      // A window that fits but overhangs an edge is the user's to move.
                      FitCase{"OverhangingStays", {900, 700, 534, 514}, {900, 700, 534, 514}},
                      FitCase{"DoubleScaleDesign", {200, 200, 1066, 1102}, {200, 24, 1066, 1000}},
                      FitCase{"WiderThanTheScreen", {-50, 100, 1500, 600}, {0, 100, 1280, 600}},
                      FitCase{"BothAndFarRight", {900, 900, 1400, 1200}, {0, 24, 1280, 1000}}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace parvex
