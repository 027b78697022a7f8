// CWEProgressCtrl: a progress bar drawn from seven pieces of one skin picture (the geometry is
// progress_geometry.h). The owner hands it the picture and the pieces; it loads nothing itself.
#pragma once

#include <windows.h>

#include "common/ui/window.h"
#include "lobby/update/progress_geometry.h"

namespace vanto {

class CWEProgressCtrl : public ui::CWindowImpl<CWEProgressCtrl> {
 public:
  static const char* GetWndClassName() { return "VantoWEProgressCtrl"; }
  static constexpr COLORREF kFrameColor = RGB(185, 185, 185);

  // A visible child with a 1-pixel frame around its client area.
  HWND Create(HWND parent, const RECT& rect, UINT id);

  void SetRange(int minimum, int maximum) { m_minimum = minimum; m_maximum = maximum; }
  void SetPicture(HBITMAP picture) { m_picture = picture; }  // owned by the skin
  void SetPieces(const ProgressPieces& pieces) { m_pieces = pieces; }
  // Stores the position and repaints.
  void SetPos(int position);
  int GetPos() const { return m_position; }

  // Paints the client area into `dc` (WM_PAINT and WM_PRINTCLIENT).
  void Paint(HDC dc);

  BEGIN_MSG_MAP(CWEProgressCtrl)
    MSG_WM_PAINT_AND_PRINTCLIENT(Paint)
    MSG_WM_ERASEBKGND(OnEraseBackground)
    MESSAGE_HANDLER_EX(WM_NCPAINT, OnNcPaint)
  END_MSG_MAP()

 private:
  BOOL OnEraseBackground(HDC) { return TRUE; }
  LRESULT OnNcPaint(UINT, WPARAM, LPARAM);

  int m_minimum = 0, m_maximum = 100, m_position = 0;
  HBITMAP m_picture = nullptr;
  ProgressPieces m_pieces;
};

}  // namespace vanto
