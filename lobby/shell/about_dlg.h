// CAboutDlg: the skinned "about" box opened from the main window's system menu; it only closes.
#pragma once

#include "common/ui/dialog.h"
#include "lobby/shell/main_window_resource.h"
#include "lobby/skin/button_ex.h"
#include "lobby/skin/skin_draw.h"

namespace vanto {

class CClientSkin;

class CAboutDlg : public ui::CDialogImpl<CAboutDlg> {
 public:
  enum { IDD = IDD_ABOUTBOX };
  enum : UINT { kOkId = 1001, kCloseId = 1002 };

  explicit CAboutDlg(CClientSkin& skin) : m_skin(skin) {}
  // The whole client area as painted (for WM_PAINT and WM_PRINTCLIENT).
  void Paint(HDC dc);

  BEGIN_MSG_MAP(CAboutDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_PAINT_AND_PRINTCLIENT(Paint)
    MSG_WM_ERASEBKGND(OnEraseBackground)
    MSG_WM_NCHITTEST(OnNcHitTest)
    MSG_WM_COMMAND(OnCommand)
    MSG_WM_CLOSE(OnClose)
  END_MSG_MAP()

 private:
  BOOL OnInitDialog(HWND, LPARAM);
  BOOL OnEraseBackground(HDC) { return TRUE; }
  UINT OnNcHitTest(POINT) { return HTCAPTION; }
  void OnCommand(UINT, int id, HWND control);
  // Closing the window (Alt+F4, or its owner closing) is its close button.
  void OnClose() { EndDialog(IDCANCEL); }

  CClientSkin& m_skin;
  CButtonEx m_ok, m_close;
  SkinPieceList m_frame;
};

}  // namespace vanto
