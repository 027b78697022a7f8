// CSkinScrollBar: a scroll bar drawn from eight skin pieces that behaves like a standard one
// towards its parent (WM_HSCROLL / WM_VSCROLL with the standard codes, the bar as source).
// CSkinScrollWnd: puts two such bars over a window that has native scroll bars, without
// changing that window's code.
#pragma once

#include <windows.h>

#include "common/ui/window.h"
#include "lobby/skin/scroll_bar_geometry.h"

namespace vanto {

// Source pieces of a bar, in this order: first arrow, second arrow, track start, middle, end,
// thumb start, middle, end.
enum { kScrollPieceCount = 8 };
// Skin names of the pieces of a horizontal and a vertical bar.
extern const char* const kHorizontalScrollPieces[kScrollPieceCount];
extern const char* const kVerticalScrollPieces[kScrollPieceCount];

class CSkinScrollBar : public ui::CWindowImpl<CSkinScrollBar> {
 public:
  static const char* GetWndClassName() { return "VantoSkinScrollBar"; }
  enum : UINT_PTR { kRepeatTimer = 100, kDelayTimer = 200 };
  static constexpr UINT kDelayMs = 500;
  static constexpr UINT kRepeatMs = 20;
  static constexpr int kThickness = 15;

  // `style` takes SBS_VERT for a vertical bar.
  HWND Create(HWND parent, const RECT& rect, UINT id, DWORD style);

  // The picture is not owned; each piece is a source rectangle inside it.
  void SetPicture(HBITMAP picture, const RECT pieces[kScrollPieceCount]);
  void SetScrollValues(const ScrollValues& values, bool redraw = true);
  const ScrollValues& Values() const { return m_values; }
  bool IsVertical() const { return m_vertical; }
  // The part held down, or -1.
  int PressedPart() const { return m_pressed; }
  ScrollBarLayout Layout() const;

  void Paint(HDC dc);

  BEGIN_MSG_MAP(CSkinScrollBar)
    MSG_WM_PAINT_AND_PRINTCLIENT(Paint)
    MSG_WM_ERASEBKGND(OnEraseBackground)
    MSG_WM_LBUTTONDOWN(OnLeftButtonDown)
    MSG_WM_LBUTTONDBLCLK(OnLeftButtonDown)
    MSG_WM_MOUSEMOVE(OnMouseMove)
    MSG_WM_LBUTTONUP(OnLeftButtonUp)
    MSG_WM_TIMER(OnTimer)
    MSG_WM_CAPTURECHANGED_VOID(OnCaptureChanged)
  END_MSG_MAP()

 private:
  BOOL OnEraseBackground(HDC) { return TRUE; }
  void OnLeftButtonDown(UINT flags, POINT point);
  void OnMouseMove(UINT flags, POINT point);
  void OnLeftButtonUp(UINT flags, POINT point);
  void OnTimer(UINT_PTR id);
  void OnCaptureChanged();
  int Along(POINT point) const { return m_vertical ? point.y : point.x; }
  int Length() const;
  void Send(int code, int position = 0);
  void Stop();

  bool m_vertical = false;
  HBITMAP m_picture = nullptr;
  RECT m_pieces[kScrollPieceCount]{};
  ScrollValues m_values;
  int m_pressed = -1;
  int m_grabOffset = 0;  // cursor position inside the thumb while dragging
  bool m_stopping = false;
};

class CSkinScrollWnd : public ui::CWindowImpl<CSkinScrollWnd> {
 public:
  static const char* GetWndClassName() { return "SkinScrollBarFrame"; }
  enum : UINT { kLimitId = 200, kHorizontalId = 100, kVerticalId = 101 };
  enum : UINT_PTR { kSyncTimer = 100 };
  // Sent to the wrapped window: bring the skinned bars in step now.
  static constexpr UINT kRefreshMessage = 2029;

  ~CSkinScrollWnd() override;

  // Wraps `window` (a child with native scroll bars) and draws its bars from `picture`.
  bool Wrap(HWND window, HBITMAP picture, const RECT horizontalPieces[kScrollPieceCount],
            const RECT verticalPieces[kScrollPieceCount]);
  void SetPicture(HBITMAP picture, const RECT horizontalPieces[kScrollPieceCount],
                  const RECT verticalPieces[kScrollPieceCount]);
  HWND Wrapped() const { return m_wrapped; }
  CSkinScrollBar& Horizontal() { return m_horizontal; }
  CSkinScrollBar& Vertical() { return m_vertical; }
  // Copies the wrapped window's scroll information into the bars and places them.
  void SyncBars();

  BEGIN_MSG_MAP(CSkinScrollWnd)
    MSG_WM_SIZE(OnSize)
    MSG_WM_TIMER(OnTimer)
    MSG_WM_VSCROLL(OnVScroll)
    MSG_WM_HSCROLL(OnHScroll)
    MSG_WM_ERASEBKGND(OnEraseBackground)
    MESSAGE_HANDLER_EX(WM_NOTIFY, OnForward)
    MESSAGE_HANDLER_EX(WM_COMMAND, OnForward)
    MSG_WM_DESTROY(OnDestroy)
  END_MSG_MAP()

 private:
  static LRESULT CALLBACK WrappedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK LimitProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void OnSize(UINT, SIZE) { Layout(); }
  void OnTimer(UINT_PTR id);
  void OnVScroll(int code, short position, HWND bar) { Forward(WM_VSCROLL, code, position); }
  void OnHScroll(int code, short position, HWND bar) { Forward(WM_HSCROLL, code, position); }
  BOOL OnEraseBackground(HDC) { return TRUE; }
  LRESULT OnForward(UINT msg, WPARAM wParam, LPARAM lParam);
  void OnDestroy();
  void Forward(UINT msg, int code, int position);
  void Layout();
  void Unwrap();

  HWND m_wrapped = nullptr;
  HWND m_limit = nullptr;
  WNDPROC m_previousProc = nullptr;
  CSkinScrollBar m_horizontal;
  CSkinScrollBar m_vertical;
  bool m_hasVertical = false;
  bool m_hasHorizontal = false;
  bool m_verticalOnLeft = false;
  bool m_inLayout = false;
};

}  // namespace vanto
