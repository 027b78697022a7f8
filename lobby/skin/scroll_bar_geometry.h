// Geometry of the skinned scroll bar: where the arrows, the track and the thumb lie along the
// bar, which part a point hits, and the position a dragged thumb stands for. No Win32.
#pragma once

namespace vanto {

// The scroll values of a bar (as in SCROLLINFO). trackPosition is -1 unless the thumb is
// being dragged.
struct ScrollValues {
  int minimum = 0;
  int maximum = 0;
  int page = 0;
  int position = 0;
  int trackPosition = -1;
};

// The parts along the bar, numbered like the scroll codes they send.
enum class ScrollPart {
  kFirstArrow,   // SB_LINEUP / SB_LINELEFT
  kTrackBefore,  // SB_PAGEUP
  kThumb,        // SB_THUMBTRACK
  kTrackAfter,   // SB_PAGEDOWN
  kSecondArrow,  // SB_LINEDOWN
};

// Standard scroll codes (the values of SB_LINEUP ... SB_THUMBTRACK).
enum ScrollCode {
  kScrollLineUp = 0,
  kScrollLineDown = 1,
  kScrollPageUp = 2,
  kScrollPageDown = 3,
  kScrollThumbPosition = 4,
  kScrollThumbTrack = 5,
};

struct ScrollBarLayout {
  int length = 0;       // whole bar
  int arrow = 0;        // length of each arrow
  int track = 0;        // between the arrows
  int thumbLength = 0;  // 0: no thumb
  int thumbOffset = 0;  // from the track's start
};

// Lays out a bar of `length` pixels and `thickness` (also the arrows' length).
ScrollBarLayout ComputeScrollBarLayout(int length, int thickness, const ScrollValues& values);

// The part under coordinate `b` along the bar.
ScrollPart HitTestScrollBar(const ScrollBarLayout& layout, int b);

int ScrollCodeOfPart(ScrollPart part);

// The position a thumb moved to `thumbOffset` (from the track's start) stands for, kept
// within minimum .. maximum - page + 1.
int PositionFromThumbOffset(const ScrollBarLayout& layout, const ScrollValues& values,
                            int thumbOffset);

}  // namespace vanto
