// CSkinChangeDlg: the skin chooser. It shows the loaded skin's preview and the first other
// installed skin's preview as two picture buttons, the chosen one drawn pressed; "确定" ends it
// with OK and the caller reads the chosen folder, the close button cancels.
#pragma once

#include <windows.h>

#include <string>

#include "common/ui/dialog.h"
#include "lobby/skin/button_ex.h"
#include "lobby/skin/skin_change_dlg_resource.h"
#include "lobby/skin/skin_draw.h"

namespace vanto {

class CClientSkin;

class CSkinChangeDlg : public ui::CDialogImpl<CSkinChangeDlg> {
 public:
  enum { IDD = IDD_SKIN_CHANGE };
  enum : UINT { kConfirmId = 1001, kCurrentSkinId = 1028, kCloseId = 1032, kOtherSkinId = 1040 };

  // `configured` is the configured skin (DefSkin).
  CSkinChangeDlg(CClientSkin& skin, std::string configured);

  const std::string& ConfiguredName() const { return m_configured; }
  const std::string& OtherName() const { return m_other; }
  const std::string& ChosenName() const { return m_chosen; }
  CButtonEx& Button(UINT id);
  void Paint(HDC dc);

  BEGIN_MSG_MAP(CSkinChangeDlg)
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
  UINT OnNcHitTest(POINT screen);
  void OnCommand(UINT, int id, HWND control);
  // Closing the window (Alt+F4, or its owner closing) is its close button.
  void OnClose() { EndDialog(IDCANCEL); }
  void Choose(bool current);

  CClientSkin& m_skin;
  std::string m_configured;
  std::string m_other;
  std::string m_chosen;
  CButtonEx m_close, m_confirm, m_current, m_otherButton;
  SkinPieceList m_frame;
};

// Runs the chooser over `owner`; returns 2 when cancelled, else 1 with the chosen folder.
INT_PTR RunSkinChooser(CClientSkin& skin, const std::string& configured, HWND owner, std::string* chosen);

}  // namespace vanto
