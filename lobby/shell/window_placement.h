// Size and place of the main window: the first size, the maximised rectangle and the restored
// one, from the desktop rectangle enlarged by the window's frame. No Win32.
#pragma once

namespace vanto {

struct PlacementRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

constexpr int kMainMinWidth = 960;
constexpr int kMainMinHeight = 600;
constexpr int kMainMaxWidth = 1280;
constexpr int kMainMaxHeight = 800;

struct InitialSize {
  int width = 0;
  int height = 0;
  bool maximised = false;
};

// Larger than 1280 x 800 both ways: 1280 x 800, counted as maximised; else the normal size cut
// to the desktop.
InitialSize ComputeInitialSize(const PlacementRect& desktop);

// The desktop, cut to at most 1280 x 800 and then centred.
PlacementRect ComputeMaximisedRect(const PlacementRect& desktop);

// Back to the saved normal rectangle, or (none saved yet: its left equals its right) a normal
// size window centred on the desktop.
PlacementRect ComputeRestoredRect(const PlacementRect& desktop, const PlacementRect& normal);

}  // namespace vanto
