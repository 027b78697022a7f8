// CTitleBarWnd: the main window's title bar, painted from the skin picture MainUI, with the
// close, maximise/restore, minimise and skin buttons. Mouse presses on its background fall
// through to the main window, which moves itself. The skin button opens the skin chooser; its
// right button opens the skin menu below the bar's left edge, whose entries reach the main
// window as commands 200 + index of the skin list.
#pragma once

#include <windows.h>

#include <functional>

#include "common/ui/window.h"
#include "lobby/skin/button_ex.h"

namespace vanto {

class CClientSkin;

class CTitleBarWnd : public ui::CWindowImpl<CTitleBarWnd> {
 public:
  enum : UINT { kCloseId = 1000, kMaximiseId = 1001, kMinimiseId = 1002, kSkinId = 1012 };
  // Posted to the parent.
  enum : UINT { kCloseMessage = 2024, kMaximiseMessage = 2025, kMinimiseMessage = 2026 };

  static const char* GetWndClassName() { return "VantoTitleBar"; }

  explicit CTitleBarWnd(CClientSkin& skin) : m_skin(skin) {}

  // Creates the bar as a child of `parent` at the skin's TitleBarInWnd and sets it up.
  HWND Create(HWND parent, UINT id);
  // Takes the skin's pictures and rectangles again (after a skin change or a resize).
  // False when the picture MainUI is missing.
  bool ApplySkin();
  // Moves the buttons to their rectangles (the skin has recalculated them) and repaints.
  void Relayout();

  // Called when the skin button is pressed (the owner runs the skin chooser).
  void SetSkinButtonHandler(std::function<void(const RECT& barOnScreen)> handler) {
    m_skinButtonHandler = std::move(handler);
  }

  bool IsMaximised() const { return m_maximised; }
  void SetMaximised(bool maximised);
  int TitleHeight() const { return m_titleHeight; }
  CButtonEx& Button(UINT id);

  void Paint(HDC dc);

  BEGIN_MSG_MAP(CTitleBarWnd)
    MSG_WM_PAINT_AND_PRINTCLIENT(Paint)
    MSG_WM_ERASEBKGND(OnEraseBackground)
    MSG_WM_NCHITTEST(OnNcHitTest)
    MSG_WM_SIZE(OnSize)
    MSG_WM_COMMAND(OnCommand)
    MSG_WM_CONTEXTMENU(OnContextMenu)
  END_MSG_MAP()

 private:
  BOOL OnEraseBackground(HDC) { return TRUE; }
  UINT OnNcHitTest(POINT) { return static_cast<UINT>(HTTRANSPARENT); }
  void OnSize(UINT, SIZE) { Relayout(); }
  void OnCommand(UINT code, int id, HWND control);
  void OnContextMenu(HWND window, POINT screen);
  void PlaceButton(CButtonEx& button, const char* rectName);

  CClientSkin& m_skin;
  CButtonEx m_close, m_maximise, m_minimise, m_skinButton;
  bool m_maximised = false;
  int m_titleHeight = 76;
  std::function<void(const RECT&)> m_skinButtonHandler;
};

}  // namespace vanto
