#include "lobby/browser/web_browse_wnd.h"

#include "lobby/browser/web_address.h"
#include "lobby/launch/default_browser.h"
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

// What the pane says when the page cannot be shown on this machine.
constexpr const char kUnavailableText[] = "无法显示网页";
constexpr const char kOpenInBrowserText[] = "在浏览器中打开";
constexpr COLORREF kMessageColor = RGB(0, 0, 0);
constexpr COLORREF kLinkColor = RGB(0, 0, 255);
constexpr UINT kLineFormat = DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX;

HFONT CreateLinkFont() {
  HFONT plain = CreateSkinFont(FW_NORMAL);
  LOGFONTA font{};
  ::GetObjectA(plain, sizeof(font), &font);
  ::DeleteObject(plain);
  font.lfUnderline = TRUE;
  return ::CreateFontIndirectA(&font);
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
  const std::string address = WebAddressForPage(url);
  if (address.empty()) return;
  m_url = address;
  ++m_navigations;
  // The pane's text is the page it shows, so that screen readers and outside tools can tell.
  if (m_hWnd) ::SetWindowTextA(m_hWnd, address.c_str());
  if (m_page && m_pageHost) m_pageHost->NavigatePage(address);
  // Without a page the address shown in the message changes.
  if (m_pageUnavailable && m_hWnd) Invalidate();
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

LRESULT CWebBrowseWnd::OnPageUnavailable(UINT, WPARAM, LPARAM) {
  m_pageUnavailable = true;
  if (m_page) ::ShowWindow(m_page, SW_HIDE);
  m_state.ForgetContentSize();
  ApplyLayout();
  return 0;
}

RECT CWebBrowseWnd::MessageRect(int line) const {
  if (line < 0 || line > 2 || !m_hWnd) return RECT{};
  const RECT client = GetClientRect();
  return BoxRect(LayOutPaneMessage(client.right, client.bottom).line[line]);
}

RECT CWebBrowseWnd::LinkTextRect() const {
  const RECT line = MessageRect(2);
  HDC dc = ::GetDC(m_hWnd);
  HFONT font = CreateLinkFont();
  HGDIOBJ previous = ::SelectObject(dc, font);
  RECT text = line;
  ::DrawTextA(dc, kOpenInBrowserText, -1, &text, kLineFormat | DT_CALCRECT);
  ::SelectObject(dc, previous);
  ::DeleteObject(font);
  ::ReleaseDC(m_hWnd, dc);
  // DT_CALCRECT keeps the left edge; the line is drawn centred.
  const int width = text.right - text.left;
  const int left = line.left + ((line.right - line.left) - width) / 2;
  return RECT{left, line.top, left + width, line.bottom};
}

void CWebBrowseWnd::OnLeftButtonUp(UINT, POINT point) {
  if (!m_pageUnavailable || m_url.empty()) return;
  const RECT link = LinkTextRect();
  if (::PtInRect(&link, point)) OpenInDefaultBrowser(m_url);
}

BOOL CWebBrowseWnd::OnSetCursor(HWND window, UINT hitTest, UINT) {
  if (m_pageUnavailable && window == m_hWnd && hitTest == HTCLIENT) {
    POINT point{};
    ::GetCursorPos(&point);
    ::ScreenToClient(m_hWnd, &point);
    const RECT link = LinkTextRect();
    if (::PtInRect(&link, point)) {
      ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
      return TRUE;
    }
  }
  SetMsgHandled(false);
  return FALSE;
}

void CWebBrowseWnd::PaintUnavailablePage(HDC dc) {
  HFONT bold = CreateSkinFont(FW_BOLD);
  HFONT normal = CreateSkinFont(FW_NORMAL);
  HFONT link = CreateLinkFont();
  ::SetBkMode(dc, TRANSPARENT);
  struct Line {
    const std::string text;
    HFONT font;
    COLORREF color;
  } lines[] = {{kUnavailableText, bold, kMessageColor},
               {m_url, normal, kMessageColor},
               {kOpenInBrowserText, link, kLinkColor}};
  HGDIOBJ previous = ::SelectObject(dc, bold);
  for (int i = 0; i < 3; ++i) {
    RECT place = MessageRect(i);
    ::SelectObject(dc, lines[i].font);
    ::SetTextColor(dc, lines[i].color);
    // A long address is cut in its middle part, so that its host and its end stay visible.
    ::DrawTextA(dc, lines[i].text.c_str(), -1, &place, kLineFormat | (i == 1 ? DT_PATH_ELLIPSIS : 0));
  }
  ::SelectObject(dc, previous);
  ::DeleteObject(bold);
  ::DeleteObject(normal);
  ::DeleteObject(link);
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
  if (m_pageUnavailable) PaintUnavailablePage(memory);
}

}  // namespace vanto
