/*
 * Checks the scroll-bar geometry helpers against fixed cases, always with arrows of 15 pixels.
 * ComputeScrollBarLayout turns a bar length and the scroll values into arrow, track and thumb
 * sizes. HitTestScrollBar maps a coordinate along the bar to a part of that layout.
 * ScrollCodeOfPart maps each part to a scroll code, and PositionFromThumbOffset turns a thumb
 * offset back into a position. The last two helpers both need a layout, so each of their tests
 * first computes one from the same values.
 */
#include "lobby/skin/scroll_bar_geometry.h"

#include <climits>

#include <gtest/gtest.h>

namespace vanto {
namespace {

// One table row: the bar length and scroll values to feed in, then the four layout numbers
// expected back; the name labels failures through SCOPED_TRACE.
struct LayoutCase {
  const char* name;
  int length;
  ScrollValues values;
  int arrow, track, thumbLength, thumbOffset;
};

TEST(ScrollBarGeometry, LayoutTable) {
  // Worked case "middle": 230 minus two arrows of 15 leaves a track of 200. A page of 20 out of
  // 100 positions gives a thumb of 200 * 20 / 100 = 40. That leaves 160 free pixels for 80
  // scrollable positions, so position 40 sits at offset 80. The rows also expect that a track
  // position other than -1 replaces the position, a bar too short for two arrows is split into
  // halves, and the thumb is never under six pixels or shown on a track under six. The
  // INT_MIN..INT_MAX row spans 2^32 positions, more than an int holds.
  const LayoutCase cases[] = {
      // name, length, {min, max, page, pos, track}, arrow, track, thumb, offset
      {"plain", 230, {0, 99, 20, 0, -1}, 15, 200, 40, 0},
      {"middle", 230, {0, 99, 20, 40, -1}, 15, 200, 40, 80},
      {"end", 230, {0, 99, 20, 80, -1}, 15, 200, 40, 160},
      {"dragging uses track position", 230, {0, 99, 20, 0, 40}, 15, 200, 40, 80},
      {"shorter than two arrows", 20, {0, 99, 20, 50, -1}, 10, 0, 0, 0},
      {"exactly two arrows", 30, {0, 99, 20, 50, -1}, 15, 0, 0, 0},
      {"odd short bar", 7, {0, 99, 20, 50, -1}, 3, 0, 0, 0},
      {"empty bar", 0, {0, 99, 20, 50, -1}, 0, 0, 0, 0},
      {"track of five has no thumb", 35, {0, 99, 20, 0, -1}, 15, 5, 0, 0},
      {"track of six has a thumb of six", 36, {0, 99, 20, 0, -1}, 15, 6, 6, 0},
      {"huge range keeps six", 230, {0, INT_MAX - 1, 1, 0, -1}, 15, 200, 6, 0},
      {"huge range at the end", 230, {0, INT_MAX - 1, 1, INT_MAX - 1, -1}, 15, 200, 6, 194},
      {"page covers all: centred", 230, {0, 99, 100, 0, -1}, 15, 200, 200, 0},
      {"page bigger than range", 230, {0, 9, 50, 0, -1}, 15, 200, 200, 0},
      {"position beyond range stays on track", 230, {0, 99, 20, 500, -1}, 15, 200, 40, 160},
      {"negative position stays on track", 230, {0, 99, 20, -50, -1}, 15, 200, 40, 0},
      {"empty range", 230, {5, 4, 0, 0, -1}, 15, 200, 200, 0},
      {"most negative minimum", 230, {INT_MIN, INT_MAX, INT_MAX, 0, -1}, 15, 200, 99, 100},
  };
  // Every row is checked on all four fields, so a wrong arrow size also shows up as a wrong track.
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScrollBarLayout layout = ComputeScrollBarLayout(c.length, 15, c.values);
    EXPECT_EQ(layout.arrow, c.arrow);
    EXPECT_EQ(layout.track, c.track);
    EXPECT_EQ(layout.thumbLength, c.thumbLength);
    EXPECT_EQ(layout.thumbOffset, c.thumbOffset);
  }
}

TEST(ScrollBarGeometry, HitTestAlongTheBar) {
  // Arrows 0..14 and 215..229, thumb at 15+80 .. 15+120.
  const ScrollBarLayout layout = ComputeScrollBarLayout(230, 15, {0, 99, 20, 40, -1});
  // Each boundary pixel is tested on both sides. Coordinates before the bar or past its end are
  // expected to count as the nearest arrow.
  const struct { int b; ScrollPart part; } cases[] = {
      {0, ScrollPart::kFirstArrow},   {14, ScrollPart::kFirstArrow},
      {15, ScrollPart::kTrackBefore}, {94, ScrollPart::kTrackBefore},
      {95, ScrollPart::kThumb},       {134, ScrollPart::kThumb},
      {135, ScrollPart::kTrackAfter}, {214, ScrollPart::kTrackAfter},
      {215, ScrollPart::kSecondArrow}, {229, ScrollPart::kSecondArrow},
      {-3, ScrollPart::kFirstArrow},  {400, ScrollPart::kSecondArrow},
  };
  for (const auto& c : cases) EXPECT_EQ(HitTestScrollBar(layout, c.b), c.part) << c.b;

  // A short bar is two arrows, each half of it.
  const ScrollBarLayout shortBar = ComputeScrollBarLayout(20, 15, {0, 99, 20, 0, -1});
  // With 20 pixels each arrow gets 10, so 9 is the last pixel of the first arrow and 10 the first
  // of the second.
  EXPECT_EQ(HitTestScrollBar(shortBar, 9), ScrollPart::kFirstArrow);
  EXPECT_EQ(HitTestScrollBar(shortBar, 10), ScrollPart::kSecondArrow);
}

// The values match the Windows SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN and SB_THUMBTRACK
// codes; no part maps to 4.
TEST(ScrollBarGeometry, PartsSendTheStandardCodes) {
  EXPECT_EQ(ScrollCodeOfPart(ScrollPart::kFirstArrow), 0);
  EXPECT_EQ(ScrollCodeOfPart(ScrollPart::kSecondArrow), 1);
  EXPECT_EQ(ScrollCodeOfPart(ScrollPart::kTrackBefore), 2);
  EXPECT_EQ(ScrollCodeOfPart(ScrollPart::kTrackAfter), 3);
  EXPECT_EQ(ScrollCodeOfPart(ScrollPart::kThumb), 5);
}

// Round trip: each position is laid out on its own, and the resulting offset must give that
// position back. For example 40 gives offset 80, which gives 40 again.
TEST(ScrollBarGeometry, ThumbOffsetGivesPositionBack) {
  const ScrollValues values{0, 99, 20, 0, -1};
  const ScrollBarLayout layout = ComputeScrollBarLayout(230, 15, values);
  for (int position : {0, 10, 40, 79, 80}) {
    ScrollValues at = values;
    at.position = position;
    const int offset = ComputeScrollBarLayout(230, 15, at).thumbOffset;
    EXPECT_EQ(PositionFromThumbOffset(layout, values, offset), position);
  }
  // Offsets outside the track clamp to the first position (0) and the last one, 100 positions
  // minus a page of 20 = 80.
  EXPECT_EQ(PositionFromThumbOffset(layout, values, -100), 0);
  EXPECT_EQ(PositionFromThumbOffset(layout, values, 10000), 80);
  // No room to move the thumb: the minimum.
  const ScrollBarLayout full = ComputeScrollBarLayout(230, 15, {3, 9, 50, 3, -1});
  EXPECT_EQ(PositionFromThumbOffset(full, {3, 9, 50, 3, -1}, 20), 3);
  // Huge ranges do not overflow.
  const ScrollValues huge{0, INT_MAX - 1, 1, 0, -1};
  const ScrollBarLayout hugeLayout = ComputeScrollBarLayout(230, 15, huge);
  // Offset 194 is the track of 200 minus the six-pixel thumb, the far end, so it must give the
  // last position INT_MAX - 1 without overflowing.
  EXPECT_EQ(PositionFromThumbOffset(hugeLayout, huge, 194), INT_MAX - 1);
}

}  // namespace
}  // namespace vanto
