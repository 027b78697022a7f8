#include "lobby/browser/web_browse_wnd.h"

#include "lobby/skin/client_skin.h"
#include "lobby/skin/skin_draw.h"

namespace vanto {

namespace {
RECT BoxRect(const PaneBox& box) {
  return RECT{box.left, box.top, box.left + box.width, box.top + box.height};
}

// Scroll values of a bar over content of `content` pixels with `visible` shown at a time.
ScrollValues BarValues(int content, int visible, int position) {
  ScrollValues values;
  values.minimum = 0;
  values.maximum = content;
  values.page = visible;
  values.position = position;
  return values;
}

// Codes that move the thumb report a 16-bit position; taken unsigned, a page up to 65535
// pixels long scrolls to its end by dragging.
int ReportedPosition(short position) { return static_cast<unsigned short>(position); }
}  // namespace

HWND CWebBrowseWnd::Create(HWND parent, const RECT& rect, UINT id, CBrowserPageHost& page,
                           CClientSkin* skin) {
  m_pageHost = &page;
  m_skin = skin;
  return ui::CWindowImpl<CWebBrowseWnd>::Create(parent, rect, "", WS_CHILD | WS_VISIBLE |
                                                WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, id);
}

int CWebBrowseWnd::OnCreate(LPCREATESTRUCT create) {
  const RECT none{0, 0, 0, 0};
  m_horizontal.Create(m_hWnd, none, kHorizontalBarId, SBS_HORZ);
  m_vertical.Create(m_hWnd, none, kVerticalBarId, SBS_VERT);
  m_state.Resize(create->cx, create->cy);
  if (m_pageHost) {
    m_page = m_pageHost->CreatePage(m_hWnd);
    if (m_page) m_pageHost->SetPageOwner(m_hWnd);
  }
  SkinBars();
  ApplyLayout();
  return 0;
}

void CWebBrowseWnd::Navigate(const std::string& url) {
  if (url.empty()) return;
  m_url = url;
  ++m_navigations;
  // The pane's text is the page it shows, so that screen readers and outside tools can tell
  // (the text itself is never drawn).
  if (m_hWnd) ::SetWindowTextA(m_hWnd, url.c_str());
  if (m_page && m_pageHost) m_pageHost->NavigatePage(url);
}

void CWebBrowseWnd::RefreshSkin() {
  SkinBars();
  ApplyLayout();
  Invalidate();
}

void CWebBrowseWnd::SkinBars() {
  HBITMAP picture = m_skin ? m_skin->FindPicture("ButtonUI") : nullptr;
  m_barsSkinned = picture != nullptr;
  if (m_pageHost && m_page) m_pageHost->SetPaneScrollBars(m_barsSkinned);
  // With the page's own bars the page takes the whole pane; wheel turns still scroll it.
  m_state.SetBarThickness(m_barsSkinned ? kBrowserBarThickness : 0);
  if (!m_barsSkinned) return;
  RECT horizontal[kScrollPieceCount]{};
  RECT vertical[kScrollPieceCount]{};
  for (int i = 0; i < kScrollPieceCount; ++i) {
    m_skin->FindRect(kHorizontalScrollPieces[i], horizontal[i]);
    m_skin->FindRect(kVerticalScrollPieces[i], vertical[i]);
  }
  m_horizontal.SetPicture(picture, horizontal);
  m_vertical.SetPicture(picture, vertical);
}

void CWebBrowseWnd::ApplyLayout() {
  if (!m_hWnd) return;
  const BrowserPaneLayout& layout = m_state.layout;
  if (m_page) ::MoveWindow(m_page, 0, 0, layout.page.width, layout.page.height, TRUE);
  // Without the skin's pictures the page keeps its own bars and the pane shows none.
  const bool showHorizontal = m_barsSkinned && layout.horizontalNeeded;
  const bool showVertical = m_barsSkinned && layout.verticalNeeded;
  if (showHorizontal) {
    m_horizontal.SetScrollValues(BarValues(m_state.contentWidth, layout.visibleWidth, 0));
    m_horizontal.MoveWindow(BoxRect(layout.horizontalBar));
    m_horizontal.EnableWindow(layout.maximumX > 0);
  }
  if (showVertical) {
    m_vertical.SetScrollValues(BarValues(m_state.contentHeight, layout.visibleHeight, 0));
    m_vertical.MoveWindow(BoxRect(layout.verticalBar));
    m_vertical.EnableWindow(layout.maximumY > 0);
  }
  m_horizontal.ShowWindow(showHorizontal ? SW_SHOWNA : SW_HIDE);
  m_vertical.ShowWindow(showVertical ? SW_SHOWNA : SW_HIDE);
  if (m_page && m_pageHost) m_pageHost->ScrollPageTo(0, 0);
  // The corner between two bars shows the pane's own background.
  Invalidate();
}

void CWebBrowseWnd::ApplyScroll() {
  const BrowserPaneLayout& layout = m_state.layout;
  if (layout.horizontalNeeded)
    m_horizontal.SetScrollValues(
        BarValues(m_state.contentWidth, layout.visibleWidth, m_state.scrollX));
  if (layout.verticalNeeded)
    m_vertical.SetScrollValues(
        BarValues(m_state.contentHeight, layout.visibleHeight, m_state.scrollY));
  if (m_page && m_pageHost) m_pageHost->ScrollPageTo(m_state.scrollX, m_state.scrollY);
}

void CWebBrowseWnd::OnSize(UINT type, SIZE size) {
  if (type == SIZE_MINIMIZED) return;
  m_state.Resize(size.cx, size.cy);
  ApplyLayout();
}

void CWebBrowseWnd::OnHScroll(int code, short position, HWND) {
  if (m_state.Scroll(PaneAxis::kHorizontal, code, ReportedPosition(position))) ApplyScroll();
}

void CWebBrowseWnd::OnVScroll(int code, short position, HWND) {
  if (m_state.Scroll(PaneAxis::kVertical, code, ReportedPosition(position))) ApplyScroll();
}

BOOL CWebBrowseWnd::OnMouseWheel(short delta, UINT, POINT) {
  if (m_state.ScrollVerticallyBy(PaneWheelStep(delta))) ApplyScroll();
  return TRUE;
}

LRESULT CWebBrowseWnd::OnPageSize(UINT, WPARAM wParam, LPARAM lParam) {
  // The page reports its extents as signed values; anything odd is clamped by the rules.
  m_state.SetContentSize(static_cast<int>(wParam), static_cast<int>(lParam));
  ApplyLayout();
  return 0;
}

LRESULT CWebBrowseWnd::OnPageNavigated(UINT, WPARAM, LPARAM) {
  m_state.ForgetContentSize();
  ApplyLayout();
  return 0;
}

LRESULT CWebBrowseWnd::OnPageWheel(UINT, WPARAM wParam, LPARAM) {
  if (m_state.ScrollVerticallyBy(ForwardedWheelStep(GET_WHEEL_DELTA_WPARAM(wParam)))) ApplyScroll();
  return 0;
}

void CWebBrowseWnd::OnCommand(UINT notifyCode, int id, HWND control) {
  // Enter and Escape inside the page arrive as IDOK / IDCANCEL; the pane never closes.
  if (!control && (id == IDOK || id == IDCANCEL)) return;
  (void)notifyCode;
  SetMsgHandled(false);
}

void CWebBrowseWnd::Paint(HDC dc) {
  const RECT client = GetClientRect();
  CMemDC memory(dc, client);
  HBITMAP picture = m_skin ? m_skin->FindPicture("DlgBkgUI") : nullptr;
  RECT piece{};
  if (picture && m_skin->FindRect("BrowseEdgeMidMidInPic", piece) && piece.right > piece.left &&
      piece.bottom > piece.top) {
    CPictureDC source(picture);
    DrawPieceTiled(memory, client, source, piece);
  } else {
    ::FillRect(memory, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  }
}

}  // namespace vanto
