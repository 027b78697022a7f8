// The skinned scroll bar on a real window: codes sent to the parent, auto-repeat timing and
// thumb dragging.
#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "lobby/skin/skin_scroll_bar.h"
#include "common/testing/win_test_support.h"

namespace vanto {
namespace {

using testing_support::PumpMessages;

// Stands in as the bar's parent: records every WM_VSCROLL and WM_HSCROLL with its scroll code,
// position word and arrival tick, and keeps the sending window taken from lParam.
class CScrollRecorder : public ui::CWindowImpl<CScrollRecorder> {
 public:
  static const char* GetWndClassName() { return "VantoScrollRecorder"; }
  struct Event {
    UINT msg;
    int code;
    int position;
    DWORD time;
  };
  BEGIN_MSG_MAP(CScrollRecorder)
    MESSAGE_HANDLER_EX(WM_VSCROLL, OnScroll)
    MESSAGE_HANDLER_EX(WM_HSCROLL, OnScroll)
  END_MSG_MAP()
  LRESULT OnScroll(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The position is the high word of wParam read as a signed 16-bit value; the tick count is
    // what the timing checks subtract.
    events.push_back({msg, LOWORD(wParam), static_cast<short>(HIWORD(wParam)), ::GetTickCount()});
    source = reinterpret_cast<HWND>(lParam);
    return 0;
  }
  std::vector<Event> events;
  HWND source = nullptr;
};

class SkinScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.Create(nullptr, RECT{100, 100, 300, 400}, "scroll", WS_POPUP | WS_VISIBLE);
    // A 15 x 230 vertical bar with id 7 at the parent's top-left corner.
    ASSERT_TRUE(bar.Create(parent.m_hWnd, RECT{0, 0, 15, 230}, 7, SBS_VERT | WS_VISIBLE));
    // Maximum 99 with a page of 20 lets the thumb stand at 0 .. 80; the numbers below fit a 40 px
    // thumb on the 200 px track between two 15 px arrows.
    ScrollValues values;
    values.maximum = 99;
    values.page = 20;
    bar.SetScrollValues(values);
  }
  void TearDown() override { ::DestroyWindow(parent.m_hWnd); }
  // Moves the real cursor onto a point given in the bar's client coordinates; whether a held press
  // repeats depends on where the cursor actually is, as the track test shows.
  void CursorTo(int x, int y) {
    POINT screen{x, y};
    ::ClientToScreen(bar.m_hWnd, &screen);
    ::SetCursorPos(screen.x, screen.y);
  }
  CScrollRecorder parent;
  CSkinScrollBar bar;
};

TEST_F(SkinScrollBarTest, HoldingAnArrowRepeatsAfterHalfASecondThenQuickly) {
  // (7, 5) is on the top arrow; the cursor is put there too so the repeat keeps firing.
  CursorTo(7, 5);
  const DWORD start = ::GetTickCount();
  ::SendMessageA(bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 5));
  ASSERT_EQ(parent.events.size(), 1u);  // at once
  EXPECT_EQ(parent.events[0].msg, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(parent.events[0].code, SB_LINEUP);
  EXPECT_EQ(parent.source, bar.m_hWnd);
  // Timers only fire while messages are pumped, so every wait is a pump; 400 ms stays short of the
  // first repeat.
  PumpMessages(400);
  EXPECT_EQ(parent.events.size(), 1u);  // nothing more before 500 ms
  PumpMessages(400);
  ::SendMessageA(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(7, 5));
  ASSERT_GE(parent.events.size(), 5u);
  // Measured from just before the press: about 500 ms, with room for the tick count's coarse
  // resolution.
  const DWORD second = parent.events[1].time - start;
  EXPECT_GE(second, 450u);
  EXPECT_LE(second, 700u);
  for (std::size_t i = 2; i < parent.events.size(); ++i) {
    EXPECT_EQ(parent.events[i].code, SB_LINEUP);
    // After the first repeat each further one follows within 80 ms.
    EXPECT_LE(parent.events[i].time - parent.events[i - 1].time, 80u);
  }
  const std::size_t count = parent.events.size();
  PumpMessages(100);
  EXPECT_EQ(parent.events.size(), count);  // released: stops
}

TEST_F(SkinScrollBarTest, TrackAndArrowCodesAndNoRepeatOffThePart) {
  // Thumb at 15 .. 55; track after it below.
  ::PostMessageA(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(7, 150));
  ::SendMessageA(bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 150));
  // The up posted before the press stays queued until this pump, so the track press at 150 ends
  // after a single page.
  PumpMessages(10);
  ::SendMessageA(bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 225));
  ::SendMessageA(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(7, 225));
  // y = 150 is on the track below the thumb (page down), y = 225 on the bottom arrow (line down);
  // neither press repeated.
  ASSERT_EQ(parent.events.size(), 2u);
  EXPECT_EQ(parent.events[0].code, SB_PAGEDOWN);
  EXPECT_EQ(parent.events[1].code, SB_LINEDOWN);
  // The cursor is elsewhere: holding does not repeat.
  CursorTo(200, 200);
  ::SendMessageA(bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 225));
  // Longer than the 500 ms first delay, yet only the immediate line-down of this press arrives.
  PumpMessages(650);
  ::SendMessageA(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(7, 225));
  EXPECT_EQ(parent.events.size(), 3u);
}

TEST_F(SkinScrollBarTest, DraggingTheThumbTracksAndEndsWithItsPosition) {
  ::SendMessageA(bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 20));
  // A press inside the thumb (15 .. 55) sends nothing until the mouse moves.
  EXPECT_TRUE(parent.events.empty());
  ::SendMessageA(bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(7, 100));  // 80 px: 40 rows
  ASSERT_EQ(parent.events.size(), 1u);
  EXPECT_EQ(parent.events[0].code, SB_THUMBTRACK);
  // 80 px out of the 160 px the thumb can travel, times 80 positions, gives 40; the thumb itself
  // moves the full 80 px.
  EXPECT_EQ(parent.events[0].position, 40);
  EXPECT_EQ(bar.Layout().thumbOffset, 80);
  ::SendMessageA(bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(7, 400));  // beyond the end
  // Clamped to the last position, 99 - 20 + 1 = 80.
  EXPECT_EQ(parent.events.back().position, 80);
  ::SendMessageA(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(7, 400));
  EXPECT_EQ(parent.events.back().code, SB_THUMBPOSITION);
  EXPECT_EQ(parent.events.back().position, 80);
  // Release gives up the mouse capture and clears the pressed part (-1 for none).
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(bar.PressedPart(), -1);
}

// Laid over a window with native bars, the skinned bars take the native bars' sides: the
// vertical one on the left for a window whose bar is on the left (WS_EX_LEFTSCROLLBAR), and the
// native bars are cut off on whichever side they are.
TEST(SkinScrollWnd, BarsTakeTheSidesOfTheNativeBars) {
  // Each pass builds the whole setup anew, once with the native vertical bar on the right and once
  // on the left.
  for (bool left : {false, true}) {
    SCOPED_TRACE(left ? "left" : "right");
    CScrollRecorder parent;
    ASSERT_TRUE(parent.Create(nullptr, RECT{50, 50, 450, 350}, "host", WS_POPUP | WS_VISIBLE));
    // A static child carries both native bars; giving them a range makes them show before
    // wrapping.
    HWND wrapped = ::CreateWindowExA(left ? WS_EX_LEFTSCROLLBAR : 0, "STATIC", "",
                                     WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 10, 10, 300, 200,
                                     parent.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_TRUE(wrapped);
    ::SetScrollRange(wrapped, SB_VERT, 0, 100, TRUE);
    ::SetScrollRange(wrapped, SB_HORZ, 0, 100, TRUE);
    // Empty rectangles for both bars' pieces: only the geometry is under test.
    const RECT pieces[kScrollPieceCount]{};
    CSkinScrollWnd host;
    ASSERT_TRUE(host.Wrap(wrapped, nullptr, pieces, pieces));
    // Lets any queued layout messages run before measuring.
    PumpMessages(20);
    // Maps a window's screen rectangle into the host's client coordinates, both corners at once.
    auto inHost = [&](HWND window) {
      RECT r{};
      ::GetWindowRect(window, &r);
      ::MapWindowPoints(nullptr, host.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
      return r;
    };
    const RECT frame = host.GetClientRect();
    const RECT vertical = inHost(host.Vertical());
    const RECT horizontal = inHost(host.Horizontal());
    // The clip window that holds the wrapped one, found by its fixed id.
    const RECT limit = inHost(::GetDlgItem(host.m_hWnd, CSkinScrollWnd::kLimitId));
    const int t = CSkinScrollBar::kThickness;
    EXPECT_EQ(vertical.left, left ? 0 : frame.right - t);
    EXPECT_EQ(vertical.right - vertical.left, t);
    EXPECT_EQ(limit.left, left ? t : 0);
    EXPECT_EQ(limit.right, left ? frame.right : frame.right - t);
    EXPECT_EQ(horizontal.left, limit.left);
    EXPECT_EQ(horizontal.right, limit.right);
    EXPECT_EQ(horizontal.top, frame.bottom - t);
    // The wrapped window's client area begins where the clip window does: its native bar lies
    // outside, on its own side.
    POINT client{0, 0};
    ::ClientToScreen(wrapped, &client);
    ::ScreenToClient(host.m_hWnd, &client);
    // The wrapped window's client area, not its frame, starts at the clip's left edge, so a native
    // bar on the left lies outside the clip.
    EXPECT_EQ(client.x, limit.left);
    RECT wrappedClient{};
    ::GetClientRect(wrapped, &wrappedClient);
    // Its client width equals the clip width, so a native bar on the right lies beyond the clip as
    // well.
    EXPECT_EQ(wrappedClient.right, limit.right - limit.left);
    // Destroys the popup, and the wrapped child with it, before the next pass.
    parent.DestroyWindow();
  }
}

}  // namespace
}  // namespace vanto
