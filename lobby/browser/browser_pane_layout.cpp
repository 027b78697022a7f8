/*
 * Computes a scrolled pane's geometry without Win32. LayOutBrowserPane decides which scroll bars
 * the page needs, and gives the visible area, scroll maxima and bar boxes. BrowserPaneState keeps
 * the sizes and positions; every size or thickness change redoes the layout and resets both
 * positions to zero. Scroll and ScrollVerticallyBy keep a position within 0 and the layout's
 * maximum, and report whether it moved.
 */
#include "lobby/browser/browser_pane_layout.h"

#include <algorithm>

namespace vanto {

namespace {
int NonNegative(int value) { return value < 0 ? 0 : value; }
// Negative extents become 0 and large ones are capped at kLargestPageExtent, keeping the later
// subtractions in range.
int PageExtent(int value) { return std::min(NonNegative(value), kLargestPageExtent); }
int Difference(int a, int b) {
  // Both lie within 0 .. kLargestPageExtent, so the difference cannot overflow.
  return a - b;
}
}  // namespace

BrowserPaneLayout LayOutBrowserPane(int paneWidth, int paneHeight, int contentWidth,
                                    int contentHeight, int thickness) {
  const int W = PageExtent(paneWidth);
  const int H = PageExtent(paneHeight);
  const int CW = PageExtent(contentWidth);
  const int CH = PageExtent(contentHeight);
  const int t = std::min(NonNegative(thickness), kLargestPageExtent);

  BrowserPaneLayout out;
  int w = W;
  int h = H;
  // A horizontal bar is needed first when the page is wider than the pane, and it takes t from the
  // height.
  if (W < CW) {
    out.horizontalNeeded = true;
    h = H - t;
  }
  // Compared with the height left beside a horizontal bar: against the whole pane, a page
  // up to one bar taller than that height would lose its bottom edge with nothing to scroll.
  if (h < CH) {
    out.verticalNeeded = true;
    w = W - t;
    // The vertical bar narrows the width, so a page that fitted can become too wide: W=100, CW=95,
    // t=10 gives w=90 < 95, and a horizontal bar is added too.
    if (w < CW) {
      out.horizontalNeeded = true;
      h = H - t;
    }
  }
  // A pane thinner than a bar leaves no room for the page rather than a negative one.
  w = NonNegative(w);
  h = NonNegative(h);
  out.visibleWidth = w;
  out.visibleHeight = h;
  out.page = PaneBox{0, 0, w, h};
  // The maximum is content minus visible and goes negative for small content: CW=50, w=100 gives
  // -50, which the clamping helpers turn into 0.
  out.maximumX = Difference(CW, w);
  out.maximumY = Difference(CH, h);
  const bool both = out.horizontalNeeded && out.verticalNeeded;
  if (out.horizontalNeeded) {
    // With both bars present, the horizontal one stops short of the vertical bar's column, leaving
    // the corner square uncovered.
    out.horizontalBar = PaneBox{0, H - t, both ? NonNegative(W - t) : W, t};
  }
  if (out.verticalNeeded) {
    out.verticalBar = PaneBox{W - t, 0, t, both ? NonNegative(H - t) : H};
  }
  return out;
}

int ClampPaneScroll(int position, int maximum) {
  // max is applied last, so a negative maximum yields 0.
  return std::max(0, std::min(position, maximum));
}

int NextPaneScrollPosition(PaneAxis axis, int code, int reportedPosition, int current,
                           int maximum) {
  const bool vertical = axis == PaneAxis::kVertical;
  // Steps stay small and positions within 0 .. kLargestPageExtent, so no sum overflows.
  long long next = current;
  switch (code) {
    case kPaneLineUp: next -= 3; break;
    case kPaneLineDown: next += 3; break;
    // Page steps are fixed at 50 vertically and 10 horizontally, whatever the visible size.
    case kPanePageUp: next -= vertical ? 50 : 10; break;
    case kPanePageDown: next += vertical ? 50 : 10; break;
    case kPaneThumbPosition:
    case kPaneThumbTrack: next = reportedPosition; break;
    case kPaneTop: next = 0; break;
    case kPaneBottom: next = maximum; break;
    // Unknown codes leave the position unchanged without clamping it.
    default: return current;
  }
  next = std::max<long long>(0, std::min<long long>(next, maximum));
  return static_cast<int>(next);
}

int PaneWheelStep(int wheelDelta) {
  // Only the sign counts: a negative delta moves 10 toward larger positions.
  if (wheelDelta < 0) return 10;
  if (wheelDelta > 0) return -10;
  return 0;
}

int ForwardedWheelStep(int wheelDelta) {
  // Same direction as PaneWheelStep, but five times larger.
  if (wheelDelta > 0) return -50;
  if (wheelDelta < 0) return 50;
  return 0;
}

void BrowserPaneState::LayOut() {
  layout = LayOutBrowserPane(paneWidth, paneHeight, contentWidth, contentHeight, barThickness);
  // Every relayout goes back to the top-left, since old positions may exceed the new maxima.
  scrollX = 0;
  scrollY = 0;
}

void BrowserPaneState::Resize(int width, int height) {
  paneWidth = PageExtent(width);
  paneHeight = PageExtent(height);
  LayOut();
}

void BrowserPaneState::SetContentSize(int width, int height) {
  contentWidth = PageExtent(width);
  contentHeight = PageExtent(height);
  LayOut();
}

void BrowserPaneState::SetBarThickness(int thickness) {
  // Stored unclamped; LayOutBrowserPane clamps it to 0 .. kLargestPageExtent.
  barThickness = thickness;
  LayOut();
}

void BrowserPaneState::ForgetContentSize() {
  contentWidth = 0;
  contentHeight = 0;
  LayOut();
}

bool BrowserPaneState::Scroll(PaneAxis axis, int code, int reportedPosition) {
  int& position = axis == PaneAxis::kVertical ? scrollY : scrollX;
  const int maximum = axis == PaneAxis::kVertical ? layout.maximumY : layout.maximumX;
  const int next = NextPaneScrollPosition(axis, code, reportedPosition, position, maximum);
  // Returning false tells the caller that nothing moved.
  if (next == position) return false;
  position = next;
  return true;
}

bool BrowserPaneState::ScrollVerticallyBy(int step) {
  // The sum is taken in long long, so a large step cannot overflow int before clamping.
  const long long target = static_cast<long long>(scrollY) + step;
  const int next = static_cast<int>(
      std::max<long long>(0, std::min<long long>(target, layout.maximumY)));
  if (next == scrollY) return false;
  scrollY = next;
  return true;
}

PaneMessageLines LayOutPaneMessage(int paneWidth, int paneHeight) {
  constexpr int kLineHeight = 18, kGap = 6, kMargin = 10;
  const int blockHeight = 3 * kLineHeight + 2 * kGap;
  // The 66-pixel block sits a third of the way into the free height, but never nearer than 10 to
  // the top: paneHeight 300 gives (300-66)/3 = 78.
  const int top = std::max(kMargin, (paneHeight - blockHeight) / 3);
  PaneMessageLines lines;
  for (int i = 0; i < 3; ++i)
    lines.line[i] = PaneBox{kMargin, top + i * (kLineHeight + kGap), std::max(0, paneWidth - 2 * kMargin),
                            kLineHeight};
  return lines;
}

}  // namespace vanto
