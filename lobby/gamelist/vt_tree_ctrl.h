// CVTTreeCtrl: the game tree. The platform tree control keeps structure, selection, expansion,
// hit testing and scrolling; every pixel is painted here from skin pictures (background, strips
// behind root, hovered and selected rows, game icons, glyphs, shadowed texts, quick button).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <map>
#include <string>

#include "common/ui/window.h"
#include "lobby/gamelist/tree_geometry.h"

namespace vanto {

struct TreeItemAttr {
  COLORREF textColor = 0;
  LOGFONTA font{};
  WORD iconId = 134;
  bool group = false;
  int hoverState = 0;  // 0 none, 1 cursor over the row, 2 quick button pressed
  bool installed = false;
  bool quickHover = false;
};

class CVTTreeCtrl : public ui::CWindowImplRoot {
 public:
  static constexpr UINT kQuickButtonMessage = 2027;  // WM_GAMELIST_QUICK
  static constexpr UINT kHoverTimeMs = 10;

  CVTTreeCtrl();
  ~CVTTreeCtrl() override;

  // Takes over a platform tree control (from a dialog template).
  bool SubclassTree(HWND tree);

  // Row look, set by the game list.
  void SetItemColor(HTREEITEM item, COLORREF color) { Attr(item).textColor = color; }
  void SetItemFont(HTREEITEM item, const LOGFONTA& font) { Attr(item).font = font; }
  bool GetItemFont(HTREEITEM item, LOGFONTA& font) const;
  void SetItemIcon(HTREEITEM item, WORD iconId) { Attr(item).iconId = iconId; }
  void SetItemGroup(HTREEITEM item) { Attr(item).group = true; }
  void SetItemInstalled(HTREEITEM item, bool installed) { Attr(item).installed = installed; }
  void ClearAttributes() { m_attrs.clear(); m_hoverItem = nullptr; }
  const TreeItemAttr* FindAttr(HTREEITEM item) const;

  void SetBackgroundPicture(HBITMAP picture) { m_background = picture; }
  void SetTopPart(const RECT& rect) { m_topPart = rect; }
  void SetBottomPart(const RECT& rect) { m_bottomPart = rect; }
  // The row picture is owned from here on (a copy made by the caller).
  void SetRowPicture(HBITMAP picture);
  void SetRootRect(const RECT& rect) { m_rootRect = rect; }
  void SetSelectedRect(const RECT& rect) { m_selectedRect = rect; }
  void SetHoverRect(const RECT& rect) { m_hoverRect = rect; }
  void SetQuickStartRect(const RECT& rect) { m_quickStartRect = rect; }
  void SetQuickDownloadRect(const RECT& rect) { m_quickDownloadRect = rect; }
  void SetBackgroundMode(int mode) { m_backgroundMode = mode; }
  void SetItemHeight(int height);
  void SetSelectedRootColor(COLORREF color) { m_selectedRootColor = color; }
  void SetPlaceholderMode(bool on) { m_placeholder = on; }
  // The game list is worked by mouse only: key messages never reach the platform tree.
  void SetSwallowKeys(bool on) { m_swallowKeys = on; }
  void SetInactiveLook(bool on) { m_inactive = on; }
  bool InactiveLook() const { return m_inactive; }
  void SetSkinName(const std::string& name);

  // Where the quick button's 2027 goes, and who opens the menu for a double click on a game
  // icon (the game list's ShowMenuAt, in tree client coordinates).
  void SetQuickButtonTarget(HWND target) { m_quickTarget = target; }
  void SetShowMenuHandler(std::function<void(POINT)> handler) { m_showMenu = std::move(handler); }

  // The game list hands on the platform's expanding notification.
  void OnItemExpanding(HTREEITEM item);

  // The quick button of a row in client coordinates (empty for an unknown row).
  TreeRect QuickButtonRect(HTREEITEM item) const;
  HTREEITEM HoverItem() const { return m_hoverItem; }
  int BackgroundMode() const { return m_backgroundMode; }
  HBITMAP RowPicture() const { return m_rowPicture; }
  // Icon loads from the resources during the last paint (a figure for the benchmark).
  int IconLoadsInLastPaint() const { return m_iconLoads; }

  // Paints the whole client area into `dc` (WM_PAINT and WM_PRINTCLIENT).
  void Paint(HDC dc);

  BEGIN_MSG_MAP(CVTTreeCtrl)
    MESSAGE_RANGE_HANDLER_EX(WM_KEYFIRST, WM_KEYLAST, OnKeyMessage)
    MSG_WM_GETDLGCODE(OnGetDialogCode)
    MSG_WM_PAINT_AND_PRINTCLIENT(Paint)
    MSG_WM_ERASEBKGND(OnEraseBackground)
    MSG_WM_MOUSEMOVE(OnMouseMove)
    MSG_WM_MOUSELEAVE(OnMouseLeave)
    MESSAGE_HANDLER_EX(WM_MOUSEHOVER, OnMouseHover)
    MSG_WM_LBUTTONDOWN(OnLeftButtonDown)
    MSG_WM_LBUTTONDBLCLK(OnLeftButtonDoubleClick)
    MESSAGE_HANDLER_EX(WM_VSCROLL, OnScroll)
    MESSAGE_HANDLER_EX(WM_HSCROLL, OnScroll)
    MESSAGE_HANDLER_EX(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER_EX(WM_MOUSEWHEEL, OnMouseWheel)
  END_MSG_MAP()

 private:
  TreeItemAttr& Attr(HTREEITEM item);
  // Enter and Esc stay with the tree (which drops them) instead of closing a dialog.
  UINT OnGetDialogCode(LPMSG) {
    SetMsgHandled(m_swallowKeys);
    return DLGC_WANTALLKEYS;
  }
  BOOL OnEraseBackground(HDC) { return TRUE; }
  void OnMouseMove(UINT flags, POINT point);
  void OnMouseLeave();
  LRESULT OnMouseHover(UINT, WPARAM, LPARAM) { return 0; }
  void OnLeftButtonDown(UINT flags, POINT point);
  void OnLeftButtonDoubleClick(UINT flags, POINT point);
  LRESULT OnScroll(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnKeyDown(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnKeyMessage(UINT, WPARAM, LPARAM) {
    SetMsgHandled(m_swallowKeys);
    return 0;
  }
  LRESULT OnMouseWheel(UINT msg, WPARAM wParam, LPARAM lParam);
  void ClearHover();
  bool AnyScrollRange() const;
  HTREEITEM HitTest(POINT point, UINT* flags = nullptr) const;
  bool IsGroupRow(HTREEITEM item) const;
  void DestroyGlyphs();

  std::map<HTREEITEM, TreeItemAttr> m_attrs;
  int m_itemHeight = 32;
  int m_backgroundMode = 2;
  HBITMAP m_background = nullptr;
  RECT m_topPart{}, m_bottomPart{};
  HBITMAP m_rowPicture = nullptr;
  RECT m_rootRect{}, m_selectedRect{}, m_hoverRect{}, m_quickStartRect{}, m_quickDownloadRect{};
  HICON m_expandedGlyph = nullptr;
  HICON m_collapsedGlyph = nullptr;
  COLORREF m_selectedRootColor = 0;
  bool m_inactive = false;
  bool m_placeholder = false;
  HTREEITEM m_hoverItem = nullptr;
  bool m_trackingArmed = true;
  HWND m_quickTarget = nullptr;
  std::function<void(POINT)> m_showMenu;
  int m_iconLoads = 0;
  bool m_swallowKeys = false;
};

}  // namespace vanto
