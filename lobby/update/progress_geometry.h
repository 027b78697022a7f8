// Where the skinned progress bar puts its seven pieces (no Win32).
#pragma once

#include <vector>

namespace vanto {

struct PieceRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// Source rectangles inside the bar's picture.
struct ProgressPieces {
  PieceRect backgroundLeft, backgroundMid, backgroundRight;
  PieceRect foregroundLeft, foregroundMid;
  PieceRect foregroundRightInMid;  // right cap while the bar is not full
  PieceRect foregroundRight;       // right cap of a full bar
};

// One copy from the picture: `source` drawn at (x, y) in width × height (stretched when the
// size differs from the source's).
struct ProgressBlit {
  PieceRect source;
  int x, y, width, height;
};

// Filled width of a bar `width` pixels wide. The range's ratio is taken in floating point and
// the product truncated; an empty range (minimum = maximum) gives 0 and positions outside the
// range are held to it.
int ProgressFillWidth(int width, int position, int minimum, int maximum);

// The copies that paint a bar of width × height, background first. Without a picture only the
// background is listed (the caller skips it too when there is no picture to copy from).
std::vector<ProgressBlit> LayoutProgressBar(int width, int height, int position, int minimum,
                                            int maximum, const ProgressPieces& pieces,
                                            bool hasPicture);

}  // namespace vanto
