// CWebBrowseWnd: the pane beside the game list that shows web pages. It hosts a page (the
// HTML page dialog) and replaces the page's own scroll bars with two skinned bars: the page
// is sized to the visible area and scrolled by the pane.
#pragma once

#include <windows.h>

#include <string>

#include "common/ui/window.h"
#include "lobby/skin/skin_scroll_bar.h"
#include "lobby/browser/browser_pane_layout.h"

namespace vanto {

class CClientSkin;

// What the pane needs from the page it hosts. The page reports to its parent window with
// kPageSizeMessage (wParam = content width, lParam = content height) and
// kPageNavigatedMessage, and forwards wheel turns to its owner with kPageWheelMessage.
class CBrowserPageHost {
 public:
  virtual ~CBrowserPageHost() = default;
  // Creates the page as a child of `parent`; null when it cannot be created.
  virtual HWND CreatePage(HWND parent) = 0;
  virtual void SetPageOwner(HWND owner) = 0;
  virtual void NavigatePage(const std::string& url) = 0;
  virtual void ScrollPageTo(int x, int y) = 0;
  // True: the pane draws the bars, the page shows none. False: the page shows its own.
  virtual void SetPaneScrollBars(bool paneDrawsBars) = 0;
};

class CWebBrowseWnd : public ui::CWindowImpl<CWebBrowseWnd> {
 public:
  static const char* GetWndClassName() { return "VantoWebBrowseWnd"; }
  enum : UINT { kHorizontalBarId = 1033, kVerticalBarId = 1034 };

  // `page` and `skin` (may be null) must outlive the pane.
  HWND Create(HWND parent, const RECT& rect, UINT id, CBrowserPageHost& page, CClientSkin* skin);

  // Shows `url` (an empty address leaves the page where it is).
  void Navigate(const std::string& url);
  // Takes the bar pictures again from the (changed) skin.
  void RefreshSkin();

  // The address last handed to the page, and how many were handed over.
  const std::string& Url() const { return m_url; }
  int Navigations() const { return m_navigations; }
  const BrowserPaneState& State() const { return m_state; }
  HWND Page() const { return m_page; }
  CSkinScrollBar& HorizontalBar() { return m_horizontal; }
  CSkinScrollBar& VerticalBar() { return m_vertical; }
  bool BarsSkinned() const { return m_barsSkinned; }
  // The page cannot be shown: the pane shows a message, the address and a link instead.
  bool PageUnavailable() const { return m_pageUnavailable; }
  // Where the message's lines are drawn: 0 the message, 1 the address, 2 the link.
  RECT MessageRect(int line) const;

  // The whole client area as painted (for WM_PAINT and WM_PRINTCLIENT).
  void Paint(HDC dc);

  BEGIN_MSG_MAP(CWebBrowseWnd)
    MSG_WM_CREATE(OnCreate)
    MSG_WM_SIZE(OnSize)
    MSG_WM_PAINT_AND_PRINTCLIENT(Paint)
    MSG_WM_ERASEBKGND(OnEraseBackground)
    MSG_WM_HSCROLL(OnHScroll)
    MSG_WM_VSCROLL(OnVScroll)
    MSG_WM_MOUSEWHEEL(OnMouseWheel)
    MESSAGE_HANDLER_EX(kPageSizeMessage, OnPageSize)
    MESSAGE_HANDLER_EX(kPageNavigatedMessage, OnPageNavigated)
    MESSAGE_HANDLER_EX(kPageWheelMessage, OnPageWheel)
    MESSAGE_HANDLER_EX(kPageUnavailableMessage, OnPageUnavailable)
    MSG_WM_LBUTTONUP(OnLeftButtonUp)
    MSG_WM_SETCURSOR(OnSetCursor)
    MSG_WM_COMMAND(OnCommand)
  END_MSG_MAP()

 private:
  int OnCreate(LPCREATESTRUCT create);
  void OnSize(UINT type, SIZE size);
  BOOL OnEraseBackground(HDC) { return TRUE; }
  void OnHScroll(int code, short position, HWND bar);
  void OnVScroll(int code, short position, HWND bar);
  BOOL OnMouseWheel(short delta, UINT keyFlags, POINT screenPoint);
  LRESULT OnPageSize(UINT, WPARAM wParam, LPARAM lParam);
  LRESULT OnPageNavigated(UINT, WPARAM, LPARAM);
  LRESULT OnPageWheel(UINT, WPARAM wParam, LPARAM);
  LRESULT OnPageUnavailable(UINT, WPARAM, LPARAM);
  void OnLeftButtonUp(UINT flags, POINT point);
  BOOL OnSetCursor(HWND window, UINT hitTest, UINT message);
  // The message, the address and the link, when the page cannot be shown.
  void PaintUnavailablePage(HDC dc);
  // Where the link's own text lies (the part a click opens).
  RECT LinkTextRect() const;
  void OnCommand(UINT notifyCode, int id, HWND control);

  void SkinBars();
  // Places the page and the bars after the state was laid out again.
  void ApplyLayout();
  // Puts the bars' positions and the page in step with the scroll position.
  void ApplyScroll();

  CBrowserPageHost* m_pageHost = nullptr;
  CClientSkin* m_skin = nullptr;
  HWND m_page = nullptr;
  CSkinScrollBar m_horizontal;
  CSkinScrollBar m_vertical;
  bool m_barsSkinned = false;
  BrowserPaneState m_state;
  std::string m_url;
  int m_navigations = 0;
  bool m_pageUnavailable = false;
};

}  // namespace vanto
