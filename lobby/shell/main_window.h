// The lobby's main window.
#pragma once

#include "common/ui/dialog.h"
#include "lobby/shell/resource.h"

namespace vanto {

class CVANTOLobbyShellApp;

class CVANTOLobbyShellDlg : public ui::CDialogImpl<CVANTOLobbyShellDlg> {
 public:
  enum { IDD = IDD_VANTOGAME_DIALOG };

  explicit CVANTOLobbyShellDlg(CVANTOLobbyShellApp& app) : m_app(app) {}

  BEGIN_MSG_MAP(CVANTOLobbyShellDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_COPYDATA(OnCopyData)
    MSG_WM_CLOSE(OnClose)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
  END_MSG_MAP()

 private:
  BOOL OnInitDialog(HWND focus, LPARAM initParam);
  BOOL OnCopyData(HWND sender, PCOPYDATASTRUCT data);
  void OnClose();
  void OnCancel(UINT, int, HWND);

  CVANTOLobbyShellApp& m_app;
};

}  // namespace vanto
