/*
 * Win32 side of the four-state picture button. Mouse messages go to ButtonMouseRules, and Apply
 * turns the Effects it returns into capture, repaint and WM_COMMAND calls. Paint cuts the image
 * chosen by ShownImage out of the picture strip. The tooltip is made on the first mouse move and
 * from then on watches the button through TTF_SUBCLASS. Calls that touch the window are skipped
 * while m_hWnd is null.
 */
#include "lobby/skin/button_ex.h"

#include <commctrl.h>

#include "lobby/skin/skin_draw.h"

namespace vanto {

HWND CButtonEx::Create(HWND parent, const RECT& rect, UINT id) {
  return ui::CWindowImpl<CButtonEx>::Create(parent, rect, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                            0, id);
}

void CButtonEx::SetUp(HBITMAP picture, const RECT& strip, const char* tooltip) {
  m_picture = picture;
  m_strip = strip;
  if (m_hWnd) {
    const int width = strip.right - strip.left;
    // Each image is a quarter of the strip, so a strip 80 high gives a button 20 high; integer
    // division drops any remainder.
    const int height = (strip.bottom - strip.top) / 4;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, width > 0 ? width : 0, height > 0 ? height : 0,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate();
  }
  if (tooltip && *tooltip) SetTooltipText(tooltip);
}

void CButtonEx::SetTooltipText(const char* text) {
  m_tooltipText = text;
  // Before the tooltip exists only the text is kept; MakeTooltip registers it later through
  // ToolInfo.
  if (m_tooltip) {
    TOOLINFOA tool = ToolInfo();
    ::SendMessageA(m_tooltip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

TOOLINFOA CButtonEx::ToolInfo() {
  TOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = GetParent();
  // With TTF_IDISHWND, uId is the button's own window, and TTF_SUBCLASS lets the tooltip see that
  // window's mouse messages by itself.
  tool.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
  tool.lpszText = const_cast<char*>(m_tooltipText.c_str());
  return tool;
}

// The tooltip is made when the mouse first comes over the button: a tooltip is a top-level
// window, and making the lobby's eight at start-up held its first paint back.
bool CButtonEx::MakeTooltip() {
  // Returns true only on the call that creates the tooltip, so EnsureTooltip relays the very first
  // move and no later one.
  if (m_tooltip || m_tooltipText.empty() || !m_hWnd) return false;
  m_tooltip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                                ::GetModuleHandleA(nullptr), nullptr);
  if (!m_tooltip) return false;
  TOOLINFOA tool = ToolInfo();
  ::SendMessageA(m_tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  return true;
}

void CButtonEx::EnsureTooltip(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!MakeTooltip()) return;
  // From now on the tooltip watches the button itself; this first move it is told of.
  MSG first{m_hWnd, msg, wParam, lParam, ::GetMessageTime(), {}};
  ::GetCursorPos(&first.pt);
  ::SendMessageA(m_tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&first));
}

void CButtonEx::MoveTo(int x, int y) {
  if (m_hWnd) ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CButtonEx::Enable(bool enabled) {
  Apply(m_rules.SetEnabled(enabled));
  if (m_hWnd) EnableWindow(enabled);
}

void CButtonEx::SetLatched(bool latched) {
  m_rules.SetLatched(latched);
  if (m_hWnd) Invalidate();
}

void CButtonEx::Paint(HDC dc) {
  const RECT client = GetClientRect();
  CMemDC memory(dc, client);
  if (!m_picture) {
    ::FillRect(memory, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    return;
  }
  // With images 20 high, ShownImage 2 (pressed) reads strip rows top + 40 to top + 60.
  const int height = (m_strip.bottom - m_strip.top) / 4;
  const int offset = height * static_cast<int>(m_rules.ShownImage());
  CPictureDC picture(m_picture);
  const RECT source{m_strip.left, m_strip.top + offset, m_strip.right, m_strip.top + offset + height};
  DrawPieceCopy(memory, client, picture, source);
}

void CButtonEx::Apply(const ButtonMouseRules::Effects& effects) {
  if (!m_hWnd) return;
  if (effects.capture) {
    ::SetCapture(m_hWnd);
    m_captured = true;
  }
  if (effects.release) {
    m_captured = false;
    // The capture is released only while this button holds it, so a capture held by another window
    // is left alone.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  }
  if (effects.repaint) Invalidate();
  if (effects.command) {
    const int id = ::GetDlgCtrlID(m_hWnd);
    ::SendMessageA(GetParent(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(m_hWnd));
  }
}

void CButtonEx::OnLeftButtonDown(UINT, POINT) { Apply(m_rules.LeftButtonDown()); }

void CButtonEx::OnMouseMove(UINT flags, POINT point) {
  EnsureTooltip(WM_MOUSEMOVE, flags, MAKELPARAM(point.x, point.y));
  const RECT client = GetClientRect();
  // m_captured can be stale if another window took the capture, so GetCapture is checked as well;
  // the rules then ask to take it again.
  const bool captured = m_captured && ::GetCapture() == m_hWnd;
  Apply(m_rules.MouseMove(::PtInRect(&client, point) != FALSE, captured));
}

void CButtonEx::OnLeftButtonUp(UINT, POINT) { Apply(m_rules.LeftButtonUp()); }

LRESULT CButtonEx::OnShowWindow(UINT, WPARAM show, LPARAM) {
  // A button hidden in the middle of a press drops the capture instead of keeping the mouse
  // captured by a hidden window; SetMsgHandled(false) lets default handling run.
  if (!show && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (!show) m_captured = false;
  SetMsgHandled(false);
  return 0;
}

void CButtonEx::OnDestroy() {
  // The tooltip is its own top-level window, so it is destroyed together with the button.
  if (m_tooltip) ::DestroyWindow(m_tooltip);
  m_tooltip = nullptr;
  SetMsgHandled(false);
}

}  // namespace vanto
