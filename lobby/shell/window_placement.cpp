/*
 * Arithmetic on PlacementRect for the main window's first, maximised and restored rectangles,
 * computed from the desktop rectangle (and the saved normal one) with no side effects.
 */
#include "lobby/shell/window_placement.h"

#include <algorithm>

namespace vanto {

InitialSize ComputeInitialSize(const PlacementRect& desktop) {
  InitialSize size;
  // Both sides must exceed the maximum: a 1920 x 1080 desktop gives 1280 x 800 maximised, while
  // 1920 x 768 gives min(960, 1920) x min(600, 768) = 960 x 600, not maximised.
  if (desktop.Width() > kMainMaxWidth && desktop.Height() > kMainMaxHeight) {
    size.width = kMainMaxWidth;
    size.height = kMainMaxHeight;
    size.maximised = true;
    return size;
  }
  size.width = std::min(kMainMinWidth, desktop.Width());
  size.height = std::min(kMainMinHeight, desktop.Height());
  return size;
}

PlacementRect ComputeMaximisedRect(const PlacementRect& desktop) {
  PlacementRect target = desktop;
  if (desktop.Width() > kMainMaxWidth) {
    // A desktop from 0 to 1920 gives left 320 and right 1600; a narrower desktop keeps its own
    // edges.
    target.left = desktop.left + (desktop.Width() - kMainMaxWidth) / 2;
    target.right = target.left + kMainMaxWidth;
  }
  if (desktop.Height() > kMainMaxHeight) {
    target.top = desktop.top + (desktop.Height() - kMainMaxHeight) / 2;
    target.bottom = target.top + kMainMaxHeight;
  }
  return target;
}

PlacementRect ComputeRestoredRect(const PlacementRect& desktop, const PlacementRect& normal) {
  if (normal.left != normal.right) return normal;
  const int width = std::min(kMainMinWidth, desktop.Width());
  const int height = std::min(kMainMinHeight, desktop.Height());
  PlacementRect rect;
  rect.left = desktop.left + (desktop.Width() - width) / 2;
  rect.top = desktop.top + (desktop.Height() - height) / 2;
  rect.right = rect.left + width;
  rect.bottom = rect.top + height;
  return rect;
}

}  // namespace vanto
