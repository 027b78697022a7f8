// The rules of the browser pane, apart from its windows: which skinned scroll bars a page
// needs, where the page and the bars lie, and how the scroll position moves. No Win32.
#pragma once

namespace vanto {

// Thickness of both skinned bars of the pane (pixels).
constexpr int kBrowserBarThickness = 15;

// Messages between the page host and the pane (WM_USER + 1004, + 1100, + 1200, + 1201).
constexpr unsigned kPageWheelMessage = 2028;
constexpr unsigned kPageSizeMessage = 2124;
constexpr unsigned kPageNavigatedMessage = 2224;
// The page cannot be shown on this machine (no HTML engine): the pane says so instead.
constexpr unsigned kPageUnavailableMessage = 2225;

// Largest page extent the pane takes at face value; a page reporting more is treated as this
// tall (or wide), so that no arithmetic on it can overflow.
constexpr int kLargestPageExtent = 0x3FFFFFFF;

struct PaneBox {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PaneBox& a, const PaneBox& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
  }
};

// Where the pane's three lines go when the page cannot be shown (the message, the address, the
// link to the default browser): full-width lines, a little above the middle of the pane.
struct PaneMessageLines {
  PaneBox line[3];
};
PaneMessageLines LayOutPaneMessage(int paneWidth, int paneHeight);

struct BrowserPaneLayout {
  int visibleWidth = 0;
  int visibleHeight = 0;
  bool horizontalNeeded = false;
  bool verticalNeeded = false;
  int maximumX = 0;  // content width - visible width (may be negative)
  int maximumY = 0;
  PaneBox page;           // where the page host goes
  PaneBox horizontalBar;  // meaningful only when needed
  PaneBox verticalBar;
};

// Lays out a pane of paneWidth x paneHeight showing content of contentWidth x contentHeight
// (0 x 0: size unknown, no bars). Negative sizes count as 0.
BrowserPaneLayout LayOutBrowserPane(int paneWidth, int paneHeight, int contentWidth,
                                    int contentHeight, int thickness = kBrowserBarThickness);

// Standard scroll codes (the values of SB_LINEUP ... SB_BOTTOM).
enum PaneScrollCode {
  kPaneLineUp = 0,
  kPaneLineDown = 1,
  kPanePageUp = 2,
  kPanePageDown = 3,
  kPaneThumbPosition = 4,
  kPaneThumbTrack = 5,
  kPaneTop = 6,
  kPaneBottom = 7,
  kPaneEndScroll = 8,
};

enum class PaneAxis { kHorizontal, kVertical };

// The position after a scroll-bar event with `code` (reportedPosition is the thumb's
// position for the two thumb codes), clamped to 0 .. maximum. Returns `current` for codes
// that do not move (end of scrolling, unknown codes).
int NextPaneScrollPosition(PaneAxis axis, int code, int reportedPosition, int current,
                           int maximum);

// Clamps a position to 0 .. maximum (0 when maximum is negative).
int ClampPaneScroll(int position, int maximum);

// Vertical step of a wheel turn over the pane itself: towards the player (negative delta)
// +10, away -10, no turn 0.
int PaneWheelStep(int wheelDelta);
// Vertical step of a wheel turn forwarded by the page (message 2028): up 50 for a turn away
// from the player, down 50 for a turn towards the player, no turn 0.
int ForwardedWheelStep(int wheelDelta);

// What the pane keeps between messages.
struct BrowserPaneState {
  int paneWidth = 0;
  int paneHeight = 0;
  int contentWidth = 0;
  int contentHeight = 0;
  int scrollX = 0;
  int scrollY = 0;
  // 0 while the page shows its own bars: it then takes the whole pane.
  int barThickness = kBrowserBarThickness;
  BrowserPaneLayout layout;

  // Each lays out again and puts the scroll position back to (0, 0).
  void Resize(int width, int height);
  void SetContentSize(int width, int height);  // message 2124
  void ForgetContentSize();                    // message 2224
  void SetBarThickness(int thickness);
  // Each returns whether the position changed.
  bool Scroll(PaneAxis axis, int code, int reportedPosition);
  bool ScrollVerticallyBy(int step);

 private:
  void LayOut();
};

}  // namespace vanto
