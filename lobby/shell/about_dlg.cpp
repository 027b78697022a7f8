/*
 * Shows the skinned about box. OnInitDialog sizes and centres it from the skin, builds its OK and
 * close buttons and shapes the window. Paint draws the frame, caption, icon and version line into
 * a memory DC. OnCommand closes the box only when one of those two buttons is used.
 */
#include "lobby/shell/about_dlg.h"

#include "lobby/shell/lobby_app.h"
#include "lobby/shell/resource.h"
#include "lobby/skin/client_skin.h"

namespace vanto {

BOOL CAboutDlg::OnInitDialog(HWND, LPARAM) {
  RECT size{};
  // Without a usable AboutBoxWnd rectangle, the dialog keeps its template size and place.
  if (m_skin.FindRect("AboutBoxWnd", size) && size.right > size.left && size.bottom > size.top) {
    RECT owner{};
    ::GetWindowRect(GetParent() ? GetParent() : ::GetDesktopWindow(), &owner);
    // The box is centred on the owner's window rectangle: an owner spanning 0 to 1000 and a box
    // 400 wide give a left edge of (0+1000-400)/2 = 300.
    const int width = size.right - size.left, height = size.bottom - size.top;
    ::MoveWindow(m_hWnd, (owner.left + owner.right - width) / 2, (owner.top + owner.bottom - height) / 2,
                 width, height, FALSE);
  }
  SetWindowText("关于 Halvex游戏大厅");
  m_frame = NinePieceFrame(m_skin, "AboutBox");
  HBITMAP buttons = m_skin.FindPicture("ButtonUI");
  const struct {
    CButtonEx* button;
    UINT id;
    const char* place;
    const char* strip;
    const char* tip;
  } setups[] = {{&m_ok, kOkId, "AboutBoxOKBtn", "MsgBoxOKInPic", "确定"},
                {&m_close, kCloseId, "AboutBoxCloseBtn", "CloseBtnInPic", "关闭"}};
  // Each button takes its position and its picture strip from the skin, and a tooltip from the
  // table.
  for (const auto& setup : setups) {
    RECT place{}, strip{};
    m_skin.FindRect(setup.place, place);
    m_skin.FindRect(setup.strip, strip);
    setup.button->Create(m_hWnd, place, setup.id);
    setup.button->SetUp(buttons, strip, setup.tip);
    setup.button->MoveTo(place.left, place.top);
  }
  ApplyWindowShape(m_hWnd, m_skin.FindPicture("DlgBkgUI"), TopCornerPieces(m_skin, "AboutBox"));
  return TRUE;
}

void CAboutDlg::Paint(HDC target) {
  {
    const RECT client = GetClientRect();
    CMemDC memory(target, client);
    ::FillRect(memory, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    DrawSkinPieces(memory, m_skin.FindPicture("DlgBkgUI"), m_frame);
    // Both fonts are created on every paint and deleted at the end, after the previous font is
    // selected back, since a font still selected into a DC should not be deleted.
    HFONT bold = CreateWindowFont(m_hWnd, FW_BOLD);
    HFONT normal = CreateWindowFont(m_hWnd, FW_NORMAL);
    ::SetBkMode(memory, TRANSPARENT);
    HGDIOBJ previous = ::SelectObject(memory, bold);
    RECT caption{10, 8, 200, 26};
    ::DrawTextA(memory, "提示", -1, &caption, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(memory, normal);
    // The icon is loaded at 32 by 32 on each paint and destroyed right after drawing.
    HICON icon = static_cast<HICON>(::LoadImageA(ui::ResourceInstance(), MAKEINTRESOURCEA(IDI_LOBBY),
                                                 IMAGE_ICON, 32, 32, LR_VGACOLOR));
    if (icon) {
      ::DrawIconEx(memory, 20, 50, icon, 32, 32, 0, nullptr, DI_NORMAL);
      ::DestroyIcon(icon);
    }
    std::string line = std::string("Halvex游戏大厅 ") + kLobbyVersion;
    RECT text{57, 53, client.right - 10, 69};
    ::DrawTextA(memory, line.c_str(), -1, &text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(memory, previous);
    ::DeleteObject(bold);
    ::DeleteObject(normal);
  }
}

// Only its two buttons close it: Enter and Esc arrive as IDOK and IDCANCEL without a control,
// and the box has no such buttons.
void CAboutDlg::OnCommand(UINT, int id, HWND control) {
  if (control && (id == kOkId || id == kCloseId)) EndDialog(id == kOkId ? IDOK : IDCANCEL);
}

}  // namespace vanto
