/*
 * Places skinned scroll bars over a child window that has native ones. A frame window takes the
 * child's place, border and control id, and a clip window inside the frame holds the child. The
 * child is made larger than the clip window by the native bars' size, so those bars fall outside
 * it and are cut off, while the skinned bars fill the freed strip. The child's window procedure is
 * replaced so that scrolling messages and frame changes bring the skinned bars in step, and a 500
 * ms timer does the same. Skinned-bar messages are sent on to the child, and the child's
 * notifications climb back to its former parent.
 */
#include "lobby/skin/skin_scroll_bar.h"

#include <algorithm>

namespace vanto {

namespace {
// Wrap registers this class the first time it is needed.
constexpr const char* kLimitClass = "VantoSkinScrollLimit";

// trackPosition is not compared, so a drag in progress on a skinned bar does not count as a
// change.
bool SameValues(const ScrollValues& a, const ScrollValues& b) {
  return a.minimum == b.minimum && a.maximum == b.maximum && a.page == b.page &&
         a.position == b.position;
}

// If GetScrollInfo fails, this returns false and leaves values as they were. A trackPosition of -1
// marks "no drag".
bool ReadNativeBar(HWND window, int bar, ScrollValues* values) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  if (!::GetScrollInfo(window, bar, &info)) return false;
  values->minimum = info.nMin;
  values->maximum = info.nMax;
  values->page = static_cast<int>(info.nPage);
  values->position = info.nPos;
  values->trackPosition = -1;
  return true;
}
}  // namespace

// Destroying the object hands the child its old window procedure back, if WrappedProc is still the
// one installed.
CSkinScrollWnd::~CSkinScrollWnd() { Unwrap(); }

bool CSkinScrollWnd::Wrap(HWND window, HBITMAP picture, const RECT horizontalPieces[kScrollPieceCount],
                          const RECT verticalPieces[kScrollPieceCount]) {
  // One object wraps at most one window.
  if (m_wrapped || !::IsWindow(window)) return false;
  HWND parent = ::GetParent(window);
  RECT place{};
  ::GetWindowRect(window, &place);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
  const LONG style = ::GetWindowLongA(window, GWL_STYLE);
  const LONG exStyle = ::GetWindowLongA(window, GWL_EXSTYLE);
  const UINT id = static_cast<UINT>(::GetDlgCtrlID(window));

  // The border moves to the frame, so the wrapped window's native bars can be cut off cleanly.
  DWORD frameStyle = WS_CHILD | WS_CLIPCHILDREN | (style & (WS_VISIBLE | WS_BORDER | WS_TABSTOP));
  // The frame gets the child's visibility, border, tab stop, client edge and control id. The child
  // then loses its border and client edge, and SWP_FRAMECHANGED makes it recompute its non-client
  // area.
  DWORD frameExStyle = exStyle & WS_EX_CLIENTEDGE;
  if (!Create(parent, place, "", frameStyle, frameExStyle, id)) return false;
  ::SetWindowLongA(window, GWL_STYLE, style & ~WS_BORDER);
  ::SetWindowLongA(window, GWL_EXSTYLE, exStyle & ~WS_EX_CLIENTEDGE);
  ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);

  WNDCLASSA limitClass{};
  // GetClassInfoA succeeding means an earlier Wrap already registered the class.
  if (!::GetClassInfoA(::GetModuleHandleA(nullptr), kLimitClass, &limitClass)) {
    limitClass.lpfnWndProc = LimitProc;
    limitClass.hInstance = ::GetModuleHandleA(nullptr);
    limitClass.lpszClassName = kLimitClass;
    limitClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    ::RegisterClassA(&limitClass);
  }
  m_limit = ::CreateWindowExA(0, kLimitClass, "LIMIT", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                              0, 0, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kLimitId)),
                              ::GetModuleHandleA(nullptr), nullptr);
  const RECT none{};
  // The bars start with no size and without WS_VISIBLE, and Layout places them and shows them.
  m_horizontal.Create(m_hWnd, none, kHorizontalId, SBS_HORZ);
  m_vertical.Create(m_hWnd, none, kVerticalId, SBS_VERT);
  SetPicture(picture, horizontalPieces, verticalPieces);

  m_wrapped = window;
  ::SetParent(window, m_limit);
  ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // The user data is stored before the procedure is swapped, so the first message through
  // WrappedProc already finds this object.
  m_previousProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WrappedProc)));
  Layout();
  SyncBars();
  // The timer catches scroll changes that reach the child without any message WrappedProc watches.
  SetTimer(kSyncTimer, 500);
  return true;
}

void CSkinScrollWnd::SetPicture(HBITMAP picture, const RECT horizontalPieces[kScrollPieceCount],
                                const RECT verticalPieces[kScrollPieceCount]) {
  m_horizontal.SetPicture(picture, horizontalPieces);
  m_vertical.SetPicture(picture, verticalPieces);
}

void CSkinScrollWnd::Unwrap() {
  if (!m_wrapped) return;
  // The old procedure is restored only while WrappedProc is still installed, because restoring it
  // over a later replacement would cut that replacement out.
  if (::IsWindow(m_wrapped) &&
      ::GetWindowLongPtrA(m_wrapped, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(WrappedProc)) {
    ::SetWindowLongPtrA(m_wrapped, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
    ::SetWindowLongPtrA(m_wrapped, GWLP_USERDATA, 0);
  }
  // m_wrapped is cleared in every case, so later calls to Layout, SyncBars and Forward do nothing.
  m_wrapped = nullptr;
}

// The clip window cuts the wrapped window's native bars off; the skinned bars sit beside it, on
// the side where the native bars are (the vertical one on the left for WS_EX_LEFTSCROLLBAR).
void CSkinScrollWnd::Layout() {
  // m_inLayout stops reentry while the moves below send their own messages.
  if (!m_hWnd || !m_wrapped || m_inLayout) return;
  m_inLayout = true;
  const LONG style = ::GetWindowLongA(m_wrapped, GWL_STYLE);
  m_hasVertical = (style & WS_VSCROLL) != 0;
  m_hasHorizontal = (style & WS_HSCROLL) != 0;
  m_verticalOnLeft = (::GetWindowLongA(m_wrapped, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
  const bool left = m_hasVertical && m_verticalOnLeft;
  const RECT client = GetClientRect();
  const int t = CSkinScrollBar::kThickness;
  const int limitLeft = left ? t : 0;
  // For a 200 by 100 client with both bars on the right, the clip window is 185 by 85. The
  // vertical bar sits at x = 185 and the horizontal bar at y = 85.
  const int limitWidth = std::max(0, static_cast<int>(client.right) - (m_hasVertical ? t : 0));
  const int limitHeight = std::max(0, static_cast<int>(client.bottom) - (m_hasHorizontal ? t : 0));
  ::MoveWindow(m_limit, limitLeft, 0, limitWidth, limitHeight, TRUE);
  const int nativeWidth = m_hasVertical ? ::GetSystemMetrics(SM_CXVSCROLL) : 0;
  const int wrappedWidth = limitWidth + nativeWidth;
  const int wrappedHeight = limitHeight + (m_hasHorizontal ? ::GetSystemMetrics(SM_CYHSCROLL) : 0);
  ::SetWindowPos(m_wrapped, nullptr, left ? -nativeWidth : 0, 0, wrappedWidth, wrappedHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_hasVertical) {
    ::MoveWindow(m_vertical, left ? 0 : limitWidth, 0, t, limitHeight, TRUE);
    // SW_SHOWNA shows the bar without activating it.
    m_vertical.ShowWindow(SW_SHOWNA);
  } else {
    m_vertical.ShowWindow(SW_HIDE);
  }
  if (m_hasHorizontal) {
    ::MoveWindow(m_horizontal, limitLeft, limitHeight, limitWidth, t, TRUE);
    m_horizontal.ShowWindow(SW_SHOWNA);
  } else {
    m_horizontal.ShowWindow(SW_HIDE);
  }
  m_inLayout = false;
}

void CSkinScrollWnd::SyncBars() {
  if (!m_wrapped) return;
  const LONG style = ::GetWindowLongA(m_wrapped, GWL_STYLE);
  const bool onLeft = (::GetWindowLongA(m_wrapped, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
  // If the child gained or lost a bar or moved it to the other side since the last Layout, the
  // bars are placed again before the values are read.
  if (((style & WS_VSCROLL) != 0) != m_hasVertical ||
      ((style & WS_HSCROLL) != 0) != m_hasHorizontal || onLeft != m_verticalOnLeft)
    Layout();
  const struct {
    bool present;
    int bar;
    CSkinScrollBar* skinned;
  } bars[] = {{m_hasVertical, SB_VERT, &m_vertical}, {m_hasHorizontal, SB_HORZ, &m_horizontal}};
  for (const auto& bar : bars) {
    ScrollValues values;
    if (!bar.present || !ReadNativeBar(m_wrapped, bar.bar, &values)) continue;
    // Only changed values are copied in, so timer ticks with nothing new redraw nothing.
    if (!SameValues(values, bar.skinned->Values())) {
      bar.skinned->SetScrollValues(values);
      // The bar is enabled while maximum >= page. With maximum 99 and page 100 it is disabled,
      // which also hides its thumb. With maximum 150 and page 100 it is enabled.
      bar.skinned->EnableWindow(values.maximum >= values.page);
    }
  }
}

void CSkinScrollWnd::OnTimer(UINT_PTR id) {
  if (id == kSyncTimer) SyncBars();
}

void CSkinScrollWnd::Forward(UINT msg, int code, int position) {
  if (!m_wrapped) return;
  ::SendMessageA(m_wrapped, msg, MAKEWPARAM(code, position), 0);
  SyncBars();
}

// Notifications of the wrapped control reach the window that owned it before.
LRESULT CSkinScrollWnd::OnForward(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The frame's parent is the window that was the child's parent before Wrap.
  return ::SendMessageA(GetParent(), msg, wParam, lParam);
}

void CSkinScrollWnd::OnDestroy() {
  KillTimer(kSyncTimer);
  // Leaving the message unhandled lets the default destruction go on.
  SetMsgHandled(false);
}

LRESULT CALLBACK CSkinScrollWnd::LimitProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The child's notifications reach its parent, the clip window. They go from here to the frame
  // and then through OnForward.
  if (msg == WM_NOTIFY || msg == WM_COMMAND)
    return ::SendMessageA(::GetParent(hwnd), msg, wParam, lParam);
  if (msg == WM_ERASEBKGND) return TRUE;
  return ::DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK CSkinScrollWnd::WrappedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CSkinScrollWnd*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // After Unwrap the user data is 0, so any stray message gets default handling.
  if (!self || !self->m_previousProc) return ::DefWindowProcA(hwnd, msg, wParam, lParam);
  WNDPROC previous = self->m_previousProc;
  // previous is copied first because Unwrap puts the old procedure back before the child handles
  // its WM_DESTROY.
  if (msg == WM_DESTROY) {
    self->Unwrap();
    return ::CallWindowProcA(previous, hwnd, msg, wParam, lParam);
  }
  // The refresh message is consumed here, and the child's own procedure never sees it.
  if (msg == kRefreshMessage) {
    self->SyncBars();
    return 0;
  }
  // The child's procedure runs first so that SyncBars reads the state the message left behind.
  const LRESULT result = ::CallWindowProcA(previous, hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCCALCSIZE: {
      // A native bar came, went or changed sides: the layout follows once the frame change
      // is done.
      const LONG style = ::GetWindowLongA(hwnd, GWL_STYLE);
      const bool onLeft = (::GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
      if (((style & WS_VSCROLL) != 0) != self->m_hasVertical ||
          ((style & WS_HSCROLL) != 0) != self->m_hasHorizontal || onLeft != self->m_verticalOnLeft)
        ::PostMessageA(self->m_hWnd, WM_TIMER, kSyncTimer, 0);
      break;
    }
    case WM_ERASEBKGND:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
      self->SyncBars();
      break;
    default:
      break;
  }
  return result;
}

}  // namespace vanto
