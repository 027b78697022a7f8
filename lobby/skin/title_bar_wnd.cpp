/*
 * Implements the title bar. Create places it at the skin's TitleBarInWnd rectangle and makes the
 * four buttons with empty rectangles; ApplySkin then gives each button its strip from the ButtonUI
 * picture and a text, and Relayout moves them to their title-bar rectangles. Paint draws the
 * MainUI left, middle and right pieces through a memory DC and records the title height on the
 * way. Button commands become messages posted to the parent, except the skin button, which calls
 * the owner's handler, and the maximise button also flips its own strip.
 */
#include "lobby/skin/title_bar_wnd.h"

#include "lobby/skin/client_skin.h"
#include "lobby/skin/menu_xp.h"
#include "lobby/skin/skin_draw.h"

namespace vanto {

namespace {
// The buttons' strips live in the button picture with every other button of the lobby; the
// bar's own pieces in MainUI.
constexpr const char* kButtonPicture = "ButtonUI";
}  // namespace

HWND CTitleBarWnd::Create(HWND parent, UINT id) {
  RECT rect{};
  m_skin.FindRect("TitleBarInWnd", rect);
  if (!ui::CWindowImpl<CTitleBarWnd>::Create(parent, rect, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                             0, id))
    return nullptr;
  const RECT none{};
  // The buttons start with empty rectangles; Relayout, reached through ApplySkin, moves them into
  // place.
  m_close.Create(m_hWnd, none, kCloseId);
  m_maximise.Create(m_hWnd, none, kMaximiseId);
  m_minimise.Create(m_hWnd, none, kMinimiseId);
  m_skinButton.Create(m_hWnd, none, kSkinId);
  ApplySkin();
  return m_hWnd;
}

// Any id other than close, maximise or minimise gives the skin button.
CButtonEx& CTitleBarWnd::Button(UINT id) {
  switch (id) {
    case kCloseId: return m_close;
    case kMaximiseId: return m_maximise;
    case kMinimiseId: return m_minimise;
    default: return m_skinButton;
  }
}

bool CTitleBarWnd::ApplySkin() {
  // Without MainUI nothing is changed and the buttons keep their previous strips.
  if (!m_skin.FindPicture("MainUI")) return false;
  HBITMAP buttons = m_skin.FindPicture(kButtonPicture);
  RECT strip{};
  m_skin.FindRect("CloseBtnInPic", strip);
  m_close.SetUp(buttons, strip, "关闭");
  // Reset before each lookup so a lookup that leaves it untouched cannot pass on the previous
  // button's strip.
  strip = RECT{};
  // While maximised the maximise button shows the restore strip.
  m_skin.FindRect(m_maximised ? "NormalBtnInPic" : "MaxBtnInPic", strip);
  m_maximise.SetUp(buttons, strip, "最大化/还原");
  strip = RECT{};
  m_skin.FindRect("MinBtnInPic", strip);
  m_minimise.SetUp(buttons, strip, "最小化");
  strip = RECT{};
  m_skin.FindRect("SkinBtnInPic", strip);
  m_skinButton.SetUp(buttons, strip, "更换皮肤");
  Relayout();
  return true;
}

void CTitleBarWnd::PlaceButton(CButtonEx& button, const char* rectName) {
  RECT rect{};
  m_skin.FindRect(rectName, rect);
  button.MoveTo(rect.left, rect.top);
}

void CTitleBarWnd::Relayout() {
  // Does nothing before the window exists.
  if (!m_hWnd) return;
  PlaceButton(m_close, "CloseBtnInTitle");
  PlaceButton(m_maximise, "MaxBtnInTitle");
  PlaceButton(m_minimise, "MinBtnInTitle");
  PlaceButton(m_skinButton, "SkinBtnInTitle");
  Invalidate();
}

void CTitleBarWnd::SetMaximised(bool maximised) {
  m_maximised = maximised;
  RECT strip{};
  m_skin.FindRect(maximised ? "NormalBtnInPic" : "MaxBtnInPic", strip);
  m_maximise.SetUp(m_skin.FindPicture(kButtonPicture), strip);
}

void CTitleBarWnd::Paint(HDC dc) {
  const RECT client = GetClientRect();
  CMemDC memory(dc, client);
  HBITMAP picture = m_skin.FindPicture("MainUI");
  if (!picture) return;
  SkinPieceList pieces;
  AddSkinPiece(pieces, m_skin, "TitleBarLeftInWnd", "TitleBarLeftInPic", false);
  AddSkinPiece(pieces, m_skin, "TitleBarMidInWnd", "TitleBarMidInPic", true);
  AddSkinPiece(pieces, m_skin, "TitleBarRightInWnd", "TitleBarRightInPic", false);
  RECT left{};
  // m_titleHeight keeps its last value, 76 at start, when the skin has no TitleBarLeftInWnd.
  if (m_skin.FindRect("TitleBarLeftInWnd", left)) m_titleHeight = left.bottom - left.top;
  DrawSkinPieces(memory, picture, pieces);
}

void CTitleBarWnd::OnCommand(UINT, int id, HWND) {
  HWND parent = GetParent();
  switch (id) {
    case kCloseId:
      ::PostMessageA(parent, kCloseMessage, 0, 0);
      break;
    case kMaximiseId:
      ::PostMessageA(parent, kMaximiseMessage, 0, 0);
      // The strip is flipped here, right after posting, without asking the parent for its actual
      // state.
      SetMaximised(!m_maximised);
      break;
    case kMinimiseId:
      ::PostMessageA(parent, kMinimiseMessage, 0, 0);
      break;
    case kSkinId:
      if (m_skinButtonHandler) m_skinButtonHandler(GetWindowRect());
      break;
    default:
      // Other ids are left for default handling.
      SetMsgHandled(false);
  }
}

// The right button on the skin button: the skin menu, its choice posted to the main window.
void CTitleBarWnd::OnContextMenu(HWND window, POINT) {
  // Only right clicks on the skin button are taken; the others go on to default handling.
  if (window != m_skinButton.m_hWnd) {
    SetMsgHandled(false);
    return;
  }
  ShowSkinMenu(m_skin, GetParent(), GetWindowRect());
}

}  // namespace vanto
