#include "lobby/shell/main_window.h"

#include "lobby/shell/lobby_app.h"

namespace vanto {

BOOL CVANTOLobbyShellDlg::OnInitDialog(HWND, LPARAM) {
  m_app.SetMainWindow(m_hWnd);
  SetWindowText(CVANTOLobbyShellApp::kWindowTitle);
  HICON icon = ::LoadIconA(ui::ResourceInstance(), MAKEINTRESOURCEA(IDI_LOBBY));
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  return TRUE;
}

// A second lobby asks this one to come to the front.
BOOL CVANTOLobbyShellDlg::OnCopyData(HWND, PCOPYDATASTRUCT) {
  SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  ShowWindow(SW_SHOWNORMAL);
  ::SetForegroundWindow(m_hWnd);
  return TRUE;
}

void CVANTOLobbyShellDlg::OnClose() { EndDialog(IDCANCEL); }

void CVANTOLobbyShellDlg::OnCancel(UINT, int, HWND) { EndDialog(IDCANCEL); }

}  // namespace vanto
