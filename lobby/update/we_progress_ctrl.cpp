/*
 * Draws a skinned progress bar. SetPos stores the position and repaints at once. Paint fills the
 * client area white and, once a picture is set, copies in the pieces that LayoutProgressBar places
 * for the current range and position. OnNcPaint draws the one-pixel border in kFrameColor.
 */
#include "lobby/update/we_progress_ctrl.h"

#include "common/win_handles.h"
#include "lobby/skin/skin_draw.h"

namespace vanto {

HWND CWEProgressCtrl::Create(HWND parent, const RECT& rect, UINT id) {
  // WS_BORDER gives the window the non-client frame that OnNcPaint paints over.
  return ui::CWindowImpl<CWEProgressCtrl>::Create(parent, rect, "", WS_CHILD | WS_VISIBLE | WS_BORDER,
                                                  0, id);
}

void CWEProgressCtrl::SetPos(int position) {
  m_position = position;
  if (IsWindow()) {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    // UpdateWindow paints now instead of waiting for a later WM_PAINT.
    UpdateWindow();
  }
}

void CWEProgressCtrl::Paint(HDC dc) {
  const RECT client = GetClientRect();
  CMemDC memory(dc, client);
  ::FillRect(memory, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  if (!m_picture) return;  // every piece comes from the picture
  CPictureDC picture(m_picture);
  const auto blits = LayoutProgressBar(client.right, client.bottom, m_position, m_minimum,
                                       m_maximum, m_pieces, true);
  ::SetStretchBltMode(memory, COLORONCOLOR);
  for (const ProgressBlit& blit : blits) {
    const PieceRect& s = blit.source;
    // Pieces laid out at their own size are copied as they are. Only resized ones are stretched,
    // with COLORONCOLOR dropping pixels instead of blending them.
    if (blit.width == s.Width() && blit.height == s.Height())
      ::BitBlt(memory, blit.x, blit.y, blit.width, blit.height, picture, s.left, s.top, SRCCOPY);
    else
      ::StretchBlt(memory, blit.x, blit.y, blit.width, blit.height, picture, s.left, s.top,
                   s.Width(), s.Height(), SRCCOPY);
  }
}

LRESULT CWEProgressCtrl::OnNcPaint(UINT, WPARAM, LPARAM) {
  HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return 0;
  RECT window = GetWindowRect();
  // The window DC starts at the window's top-left corner, so the frame spans the whole window from
  // 0,0.
  RECT frame{0, 0, window.right - window.left, window.bottom - window.top};
  UniqueBrush brush(::CreateSolidBrush(kFrameColor));
  ::FrameRect(dc, &frame, brush.Get());
  ::ReleaseDC(m_hWnd, dc);
  return 0;
}

}  // namespace vanto
