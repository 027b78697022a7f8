// The browser pane's place in the main window until the embedded browser takes it: a plain
// child window that remembers the last address it was asked to show.
#pragma once

#include <string>

#include "common/ui/window.h"

namespace vanto {

class CBrowserStandIn : public ui::CWindowImpl<CBrowserStandIn> {
 public:
  static const char* GetWndClassName() { return "VantoBrowserPane"; }

  HWND Create(HWND parent, const RECT& rect, UINT id) {
    return ui::CWindowImpl<CBrowserStandIn>::Create(parent, rect, "", WS_CHILD | WS_VISIBLE, 0, id);
  }
  // An empty address is ignored and leaves the count unchanged. Repeating the same address still
  // raises the count, so callers can tell that a navigation happened. Before Create there is no
  // window, so the address is only recorded.
  void Navigate(const std::string& url) {
    if (url.empty()) return;
    m_url = url;
    ++m_navigations;
    if (m_hWnd) Invalidate();
  }
  const std::string& Url() const { return m_url; }
  int Navigations() const { return m_navigations; }

  BEGIN_MSG_MAP(CBrowserStandIn)
    MSG_WM_PAINT(OnPaint)
    MSG_WM_PRINTCLIENT(OnPrintClient)
    MSG_WM_ERASEBKGND(OnEraseBackground)
  END_MSG_MAP()

 private:
  // Draws the remembered address in grey on white, word-wrapped inside a 12-pixel margin.
  // DT_NOPREFIX keeps '&' as written.
  void Paint(HDC dc) {
    RECT client = GetClientRect();
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(128, 128, 128));
    ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::InflateRect(&client, -12, -12);
    ::DrawTextA(dc, m_url.c_str(), -1, &client, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
  }
  void OnPaint(HDC dc) {
    // A DC passed with the message is painted as given; otherwise BeginPaint/EndPaint supply one
    // and validate the update region.
    if (dc) return Paint(dc);
    PAINTSTRUCT paint;
    HDC target = ::BeginPaint(m_hWnd, &paint);
    Paint(target);
    ::EndPaint(m_hWnd, &paint);
  }
  void OnPrintClient(HDC dc, UINT) { Paint(dc); }
  // Paint fills the whole client area, so erasing first would only flicker.
  BOOL OnEraseBackground(HDC) { return TRUE; }

  std::string m_url;
  int m_navigations = 0;
};

}  // namespace vanto
