// CButtonEx: the four-state picture button. Its picture is a strip of four images of equal
// height stacked top to bottom (normal, hover, pressed, disabled); a latched button shows the
// pressed image for good. Clicks reach the parent as WM_COMMAND with the control id.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "common/ui/window.h"
#include "lobby/skin/button_rules.h"

namespace vanto {

class CButtonEx : public ui::CWindowImpl<CButtonEx> {
 public:
  static const char* GetWndClassName() { return "VantoButtonEx"; }

  // A visible child button with control id `id` at `rect`.
  HWND Create(HWND parent, const RECT& rect, UINT id);

  // Takes the picture (owned by the skin) and the strip's rectangle inside it; sizes the
  // button to the strip's width and a quarter of its height without moving it, and gives it
  // a tooltip when `tooltip` is not empty (once: later calls keep the first tooltip's text
  // unless another is given). The tooltip window itself is made when the mouse first comes
  // over the button.
  void SetUp(HBITMAP picture, const RECT& strip, const char* tooltip = nullptr);
  // Moves the button's top-left corner to (x, y), keeping its size.
  void MoveTo(int x, int y);
  void Enable(bool enabled);
  void SetLatched(bool latched);

  bool IsLatched() const { return m_rules.IsLatched(); }
  bool IsEnabled() const { return m_rules.IsEnabled(); }
  int State() const { return m_rules.State(); }
  // The tooltip window, made now if the mouse has not come over the button yet.
  HWND Tooltip() {
    MakeTooltip();
    return m_tooltip;
  }
  const RECT& Strip() const { return m_strip; }

  // Paints the shown image into `dc` (used for WM_PAINT and WM_PRINTCLIENT).
  void Paint(HDC dc);

  BEGIN_MSG_MAP(CButtonEx)
    MSG_WM_PAINT_AND_PRINTCLIENT(Paint)
    MSG_WM_ERASEBKGND(OnEraseBackground)
    MSG_WM_LBUTTONDOWN(OnLeftButtonDown)
    MSG_WM_LBUTTONDBLCLK(OnLeftButtonDown)
    MSG_WM_MOUSEMOVE(OnMouseMove)
    MSG_WM_LBUTTONUP(OnLeftButtonUp)
    MESSAGE_HANDLER_EX(WM_SHOWWINDOW, OnShowWindow)
    MSG_WM_DESTROY(OnDestroy)
  END_MSG_MAP()

 private:
  BOOL OnEraseBackground(HDC) { return TRUE; }
  void OnLeftButtonDown(UINT flags, POINT point);
  void OnMouseMove(UINT flags, POINT point);
  void OnLeftButtonUp(UINT flags, POINT point);
  LRESULT OnShowWindow(UINT, WPARAM show, LPARAM);
  void OnDestroy();
  void Apply(const ButtonMouseRules::Effects& effects);
  void SetTooltipText(const char* text);
  TOOLINFOA ToolInfo();
  bool MakeTooltip();
  void EnsureTooltip(UINT msg, WPARAM wParam, LPARAM lParam);

  ButtonMouseRules m_rules;
  HBITMAP m_picture = nullptr;
  RECT m_strip{};
  bool m_captured = false;
  HWND m_tooltip = nullptr;
  std::string m_tooltipText;
};

}  // namespace vanto
