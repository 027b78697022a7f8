/*
 * Checks, by table and by sweep, how the pane's layout follows from its own size and its page's
 * reported size: which bars show, how much of the page is visible, how far it can scroll, and
 * where the bars sit. It also checks how scroll codes and wheel notches move a position within
 * those limits, and how BrowserPaneState keeps a layout and scroll position together across
 * resizes and new content sizes.
 */
#include "lobby/browser/browser_pane_layout.h"

#include <climits>

#include <gtest/gtest.h>

namespace vanto {
namespace {

// One row of the layout table: the pane and content sizes go in; the bar flags, visible size,
// scroll maxima and the two bar boxes are expected out.
struct LayoutCase {
  const char* name;
  int paneWidth, paneHeight, contentWidth, contentHeight;
  bool horizontal, vertical;
  int visibleWidth, visibleHeight, maximumX, maximumY;
  PaneBox horizontalBar, verticalBar;
};

// Worked row: with an 800 x 600 pane and an 800 x 2000 page, the vertical bar takes 15, leaving
// 785 < 800, so the horizontal bar shows too. That gives 800 - 785 = 15 and 2000 - 585 = 1415 as
// the maxima. A smaller page gets a negative maximum, such as 700 - 785 = -85.
TEST(BrowserPaneLayoutTest, BarsPageAndMaximaFollowTheContent) {
  const LayoutCase cases[] = {
      // The vertical bar narrows the page below the content width, so both bars show.
      {"tall page 800 wide", 800, 600, 800, 2000, true, true, 785, 585, 15, 1415,
       {0, 585, 785, 15}, {785, 0, 15, 585}},
      {"tall narrow page", 800, 600, 700, 2000, false, true, 785, 600, -85, 1400,
       {}, {785, 0, 15, 600}},
      {"wide short page", 800, 600, 1200, 300, true, false, 800, 585, 400, -285,
       {0, 585, 800, 15}, {}},
      // The horizontal bar takes 15 of the height, so a page as tall as the pane needs the
      // vertical bar too (its bottom edge would be out of reach otherwise).
      {"wide page exactly as tall", 800, 600, 1200, 600, true, true, 785, 585, 415, 15,
       {0, 585, 785, 15}, {785, 0, 15, 585}},
      {"wide page fitting beside the bar", 800, 600, 1200, 585, true, false, 800, 585, 400, 0,
       {0, 585, 800, 15}, {}},
      {"page as large as the pane", 800, 600, 800, 600, false, false, 800, 600, 0, 0, {}, {}},
      {"smaller page", 800, 600, 300, 200, false, false, 800, 600, -500, -400, {}, {}},
      {"size unknown", 800, 600, 0, 0, false, false, 800, 600, -800, -600, {}, {}},
      {"large in both", 800, 600, 3000, 4000, true, true, 785, 585, 2215, 3415,
       {0, 585, 785, 15}, {785, 0, 15, 585}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BrowserPaneLayout l =
        LayOutBrowserPane(c.paneWidth, c.paneHeight, c.contentWidth, c.contentHeight);
    EXPECT_EQ(l.horizontalNeeded, c.horizontal);
    EXPECT_EQ(l.verticalNeeded, c.vertical);
    EXPECT_EQ(l.visibleWidth, c.visibleWidth);
    EXPECT_EQ(l.visibleHeight, c.visibleHeight);
    // The page box always starts at the origin and covers exactly the visible area.
    EXPECT_EQ(l.page, (PaneBox{0, 0, c.visibleWidth, c.visibleHeight}));
    EXPECT_EQ(l.maximumX, c.maximumX);
    EXPECT_EQ(l.maximumY, c.maximumY);
    // The bar boxes are compared only when that bar is needed, so rows without the bar may leave
    // its box empty.
    if (c.horizontal) EXPECT_EQ(l.horizontalBar, c.horizontalBar);
    if (c.vertical) EXPECT_EQ(l.verticalBar, c.verticalBar);
  }
}

// Nine values for each of four arguments give 6561 layouts. The extremes must yield no negative
// size, and no maximum beyond kLargestPageExtent.
TEST(BrowserPaneLayoutTest, BadSizesNeverGoNegativeOrOverflow) {
  const int sizes[] = {INT_MIN, -1, 0, 1, 14, 15, 16, 600, INT_MAX};
  for (int pw : sizes) {
    for (int ph : sizes) {
      for (int cw : sizes) {
        for (int ch : sizes) {
          const BrowserPaneLayout l = LayOutBrowserPane(pw, ph, cw, ch);
          EXPECT_GE(l.visibleWidth, 0);
          EXPECT_GE(l.visibleHeight, 0);
          EXPECT_GE(l.horizontalBar.width, 0);
          EXPECT_GE(l.verticalBar.height, 0);
          EXPECT_LE(l.maximumX, kLargestPageExtent);
          EXPECT_LE(l.maximumY, kLargestPageExtent);
        }
      }
    }
  }
  // Negative reports count as no content.
  const BrowserPaneLayout negative = LayOutBrowserPane(800, 600, -5, -2000);
  EXPECT_FALSE(negative.horizontalNeeded);
  EXPECT_FALSE(negative.verticalNeeded);
}

// `reported` is the thumb position that comes with the track and position codes; the other codes
// go by `current`.
struct ScrollCase {
  PaneAxis axis;
  int code, reported, current, maximum, expected;
};

// The rows fix the steps: a line moves 3 (20 to 17 or 23). A page moves 10 horizontally and 50
// vertically. A maximum of zero or less leaves 0, and end-scroll or an unknown code such as 99
// keeps `current`.
TEST(BrowserPaneLayoutTest, ScrollTableClampsToTheMaximum) {
  const PaneAxis H = PaneAxis::kHorizontal;
  const PaneAxis V = PaneAxis::kVertical;
  const ScrollCase cases[] = {
      {H, kPaneLineUp, 0, 20, 100, 17},      {V, kPaneLineUp, 0, 20, 100, 17},
      {H, kPaneLineDown, 0, 20, 100, 23},    {V, kPaneLineDown, 0, 20, 100, 23},
      {H, kPanePageUp, 0, 20, 100, 10},      {V, kPanePageUp, 0, 70, 100, 20},
      {H, kPanePageDown, 0, 20, 100, 30},    {V, kPanePageDown, 0, 20, 100, 70},
      {H, kPaneThumbTrack, 42, 0, 100, 42},  {V, kPaneThumbPosition, 42, 0, 100, 42},
      {V, kPaneTop, 0, 60, 100, 0},          {V, kPaneBottom, 0, 0, 1415, 1415},
      {H, kPaneBottom, 0, 0, 15, 15},
      // Clamping at both ends, and nothing to scroll when the page fits.
      {V, kPaneLineUp, 0, 1, 100, 0},        {V, kPanePageDown, 0, 90, 100, 100},
      {V, kPaneThumbTrack, 500, 0, 100, 100}, {V, kPaneThumbTrack, -7, 50, 100, 0},
      {V, kPanePageDown, 0, 0, -400, 0},     {H, kPaneBottom, 0, 0, -500, 0},
      {V, kPaneLineDown, 0, 0, 0, 0},
      {V, kPaneEndScroll, 0, 33, 100, 33},   {V, 99, 0, 33, 100, 33},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " from " << c.current);
    EXPECT_EQ(NextPaneScrollPosition(c.axis, c.code, c.reported, c.current, c.maximum),
              c.expected);
  }
}

// The pane moves 10 per notch and the forwarded step is 50, both against the wheel's sign. These
// are the values pinned: -240 gives the same 50 as one notch.
TEST(BrowserPaneLayoutTest, WheelSteps) {
  EXPECT_EQ(PaneWheelStep(-120), 10);
  EXPECT_EQ(PaneWheelStep(120), -10);
  EXPECT_EQ(PaneWheelStep(0), 0);
  EXPECT_EQ(ForwardedWheelStep(120), -50);
  EXPECT_EQ(ForwardedWheelStep(-240), 50);
  EXPECT_EQ(ForwardedWheelStep(0), 0);
}

// Scroll and ScrollVerticallyBy report whether the position changed. Bottom here is 2000 - 585 =
// 1415, since the horizontal bar takes 15 of the height.
TEST(BrowserPaneLayoutTest, StateScrollsToTheEndAndStartsAgainOnNewSizes) {
  BrowserPaneState state;
  state.Resize(800, 600);
  state.SetContentSize(800, 2000);
  EXPECT_TRUE(state.Scroll(PaneAxis::kVertical, kPaneBottom, 0));
  EXPECT_EQ(state.scrollY, 2000 - 585);
  EXPECT_FALSE(state.ScrollVerticallyBy(50));  // already at the end
  EXPECT_TRUE(state.ScrollVerticallyBy(-50));
  EXPECT_EQ(state.scrollY, 2000 - 585 - 50);
  EXPECT_TRUE(state.Scroll(PaneAxis::kHorizontal, kPaneBottom, 0));
  EXPECT_EQ(state.scrollX, 15);

  // Forgetting the size drops both bars and returns both positions to 0, so no scroll can change
  // anything.
  state.ForgetContentSize();
  EXPECT_FALSE(state.layout.horizontalNeeded);
  EXPECT_FALSE(state.layout.verticalNeeded);
  EXPECT_EQ(state.scrollX, 0);
  EXPECT_EQ(state.scrollY, 0);
  EXPECT_FALSE(state.Scroll(PaneAxis::kVertical, kPaneBottom, 0));
  EXPECT_FALSE(state.ScrollVerticallyBy(10));

  // An INT_MAX content size is capped at kLargestPageExtent, and scrolling by INT_MAX or INT_MIN
  // clamps instead of overflowing.
  state.SetContentSize(INT_MAX, INT_MAX);
  EXPECT_TRUE(state.Scroll(PaneAxis::kVertical, kPaneBottom, 0));
  EXPECT_EQ(state.scrollY, kLargestPageExtent - 585);
  EXPECT_FALSE(state.ScrollVerticallyBy(INT_MAX));
  EXPECT_TRUE(state.ScrollVerticallyBy(INT_MIN));
  EXPECT_EQ(state.scrollY, 0);

  // Without bars of its own the page takes the whole pane and scrolls to its very end.
  state.SetBarThickness(0);
  // With no bar thickness, the page fills 800 x 600 and its bottom is 2000 - 600 = 1400.
  state.SetContentSize(800, 2000);
  EXPECT_EQ(state.layout.visibleWidth, 800);
  EXPECT_EQ(state.layout.visibleHeight, 600);
  EXPECT_TRUE(state.Scroll(PaneAxis::kVertical, kPaneBottom, 0));
  EXPECT_EQ(state.scrollY, 1400);
  state.SetBarThickness(kBrowserBarThickness);

  // A negative pane size leaves a visible area of zero, not a negative one.
  state.Resize(-10, -10);
  EXPECT_EQ(state.layout.visibleWidth, 0);
  EXPECT_EQ(state.layout.visibleHeight, 0);
}

}  // namespace
}  // namespace vanto
