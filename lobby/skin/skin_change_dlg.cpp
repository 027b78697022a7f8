/*
 * Implements the skin chooser dialog. OnInitDialog lists the preview folders and picks the skin to
 * offer through OtherSkinFolder. It then sizes and centres the window from skin rectangles,
 * resolves the frame pieces, creates the four buttons and cuts the window shape. Clicks on the two
 * preview buttons go through Choose, which presses one and records m_chosen, while the confirm and
 * close buttons end the dialog. RunSkinChooser wraps DoModal and hands back ChosenName only after
 * IDOK, and that name is still empty when OK came before any preview was clicked.
 */
#include "lobby/skin/skin_change_dlg.h"

#include <vector>

#include "lobby/skin/client_skin.h"
#include "lobby/skin/skin_choice.h"

namespace vanto {

CSkinChangeDlg::CSkinChangeDlg(CClientSkin& skin, std::string configured)
    : m_skin(skin), m_configured(std::move(configured)) {}

// Any id that is not one of the three listed, including kCloseId, maps to the close button, so a
// reference is always returned.
CButtonEx& CSkinChangeDlg::Button(UINT id) {
  switch (id) {
    case kConfirmId: return m_confirm;
    case kCurrentSkinId: return m_current;
    case kOtherSkinId: return m_otherButton;
    default: return m_close;
  }
}

BOOL CSkinChangeDlg::OnInitDialog(HWND, LPARAM) {
  std::vector<std::string> folders;
  for (const SkinPreview& preview : m_skin.Previews()) folders.push_back(preview.folderName);
  // The skin in use, not the one the lobby started with: after a change the chooser offers
  // the way back.
  m_other = OtherSkinFolder(folders, m_skin.LoadedSkinName());

  // Without the button picture the dialog stays up unsized, unframed and with no buttons, and only
  // the template's own controls remain.
  HBITMAP buttons = m_skin.FindPicture("ButtonUI");
  if (!buttons) return TRUE;
  RECT size{};
  // The skin rectangle only gives the size, and the window is centred on its owner or the desktop.
  // For example, 300 x 200 over an owner at (100,100)-(900,700) moves to (350,300).
  if (m_skin.FindRect("SkinChangeDlg", size) && size.right > size.left && size.bottom > size.top) {
    RECT owner{};
    ::GetWindowRect(GetParent() ? GetParent() : ::GetDesktopWindow(), &owner);
    const int width = size.right - size.left, height = size.bottom - size.top;
    ::MoveWindow(m_hWnd, (owner.left + owner.right - width) / 2, (owner.top + owner.bottom - height) / 2,
                 width, height, FALSE);
  }
  SetWindowText("换肤");
  // The frame is resolved once here and drawn by every Paint.
  m_frame = NinePieceFrame(m_skin, "SkinChangeDlg");

  // `at` is zeroed first, so the rectangle holds known values before FindRect is asked for it.
  auto place = [this](CButtonEx& button, UINT id, const char* where, HBITMAP picture, const RECT& strip,
                      const char* tip) {
    RECT at{};
    m_skin.FindRect(where, at);
    button.Create(m_hWnd, at, id);
    button.SetUp(picture, strip, tip);
    button.MoveTo(at.left, at.top);
  };
  RECT strip{};
  m_skin.FindRect("CloseBtnInPic", strip);
  place(m_close, kCloseId, "SkinChangeDlgCloseBtn", buttons, strip, "关闭");
  // Reset so that the confirm button cannot pick up the close button's strip when its own name is
  // missing.
  strip = RECT{};
  m_skin.FindRect("MsgBoxOKInPic", strip);
  place(m_confirm, kConfirmId, "SkinChangeDlgTxtCloseBtn", buttons, strip, "确定");

  // The left button shows the loaded skin and the right one the first other previewed skin, and
  // each needs a decoded picture.
  const SkinPreview* current = m_skin.FindPreview(m_skin.LoadedSkinName());
  const SkinPreview* other = m_other.empty() ? nullptr : m_skin.FindPreview(m_other);
  // Ending here makes DoModal return IDCANCEL, which RunSkinChooser passes on.
  if (!current || !current->picture || !other || !other->picture) {
    // Nothing to choose between.
    EndDialog(IDCANCEL);
    return TRUE;
  }
  place(m_current, kCurrentSkinId, "SkinChangeDlgDefSkinBtn", current->picture,
        RECT{0, 0, current->width, current->height}, nullptr);
  place(m_otherButton, kOtherSkinId, "SkinChangeDlgExtraSkinBtn", other->picture,
        RECT{0, 0, other->width, other->height}, nullptr);
  // The loaded skin starts pressed, but m_chosen stays empty until a preview button is clicked.
  m_current.SetLatched(true);
  m_otherButton.SetLatched(false);
  ApplyWindowShape(m_hWnd, m_skin.FindPicture("DlgBkgUI"), TopCornerPieces(m_skin, "SkinChangeDlg"));
  return TRUE;
}

// Exactly one button stays pressed. The current side records the configured name, not the loaded
// one.
void CSkinChangeDlg::Choose(bool current) {
  m_current.SetLatched(current);
  m_otherButton.SetLatched(!current);
  m_chosen = current ? m_configured : m_other;
}

void CSkinChangeDlg::OnCommand(UINT, int id, HWND control) {
  switch (id) {
    case kCurrentSkinId: Choose(true); return;
    case kOtherSkinId: Choose(false); return;
    case kConfirmId: EndDialog(IDOK); return;
    case kCloseId: EndDialog(IDCANCEL); return;
    default:
      // Enter and Esc alone close nothing.
      if ((id == IDOK || id == IDCANCEL) && !control) return;
      SetMsgHandled(false);
  }
}

// Every point of the dialog's own area reports caption, so the borderless window can be dragged
// from anywhere.
UINT CSkinChangeDlg::OnNcHitTest(POINT) { return HTCAPTION; }

// OnEraseBackground does no erasing, so this white fill is the only background under the frame.
void CSkinChangeDlg::Paint(HDC dc) {
  const RECT client = GetClientRect();
  CMemDC memory(dc, client);
  ::FillRect(memory, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  DrawSkinPieces(memory, m_skin.FindPicture("DlgBkgUI"), m_frame);
  // The bold font is made and deleted on each paint, and the previous font is selected back before
  // the deletion.
  HFONT bold = CreateWindowFont(m_hWnd, FW_BOLD);
  ::SetBkMode(memory, TRANSPARENT);
  ::SetTextColor(memory, RGB(0, 0, 0));
  HGDIOBJ previous = ::SelectObject(memory, bold);
  RECT caption{10, 8, 150, 26};
  ::DrawTextA(memory, "换肤", -1, &caption, DT_LEFT | DT_TOP | DT_NOPREFIX);
  ::SelectObject(memory, previous);
  ::DeleteObject(bold);
}

// Any result other than IDOK, including a failed DoModal, becomes IDCANCEL, and *chosen is written
// only on IDOK.
INT_PTR RunSkinChooser(CClientSkin& skin, const std::string& configured, HWND owner, std::string* chosen) {
  CSkinChangeDlg dialog(skin, configured);
  const INT_PTR result = dialog.DoModal(owner);
  if (result != IDOK) return IDCANCEL;
  if (chosen) *chosen = dialog.ChosenName();
  return IDOK;
}

}  // namespace vanto
