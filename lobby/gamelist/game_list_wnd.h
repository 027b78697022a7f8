// CGameListWnd: the child dialog on the left of the main window holding the game tree. Builds
// the rows from the game store, keeps the browser pane in step with the selected row and hands
// row clicks, menus and the quick button on.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "common/ui/dialog.h"
#include "lobby/gamelist/game_list_resource.h"
#include "lobby/gamelist/game_list_rules.h"
#include "lobby/skin/skin_scroll_bar.h"
#include "lobby/gamelist/vt_tree_ctrl.h"

namespace vanto {

class CGameStore;
class CClientSkin;

constexpr UINT WM_GAMELIST_RENAME = WM_USER + 1;
constexpr UINT WM_GAMELIST_IMPORT = WM_USER + 2;
constexpr UINT WM_GAMELIST_START = WM_USER + 3;
constexpr UINT WM_GAMELIST_QUICK = 2027;

// Context-menu commands.
enum GameListCommand : int {
  kCmdRename = 300,
  kCmdImport = 301,
  kCmdStart = 302,
  kCmdChangePath = 303,
  kCmdDelete = 304,
  kCmdFavourite = 305,
};

// Which menu a row asks for.
enum class GameMenu { kInstalled, kAvailable, kWeb };

// What the list needs from the main window.
class IGameListHost {
 public:
  virtual ~IGameListHost() = default;
  // Loads a page into the browser pane (an empty address is ignored).
  virtual void ShowPage(const std::string& url) = 0;
  // Clears the pressed look of the main window's site tabs.
  virtual void ClearNavigationHighlight() = 0;
};

class CGameListWnd : public ui::CDialogImpl<CGameListWnd> {
 public:
  enum { IDD = IDD_GAMELIST };

  CGameListWnd(CGameStore& store, CClientSkin& skin, IGameListHost& host);
  ~CGameListWnd() override;

  // Row actions and menus come from the entry actions; until they are set nothing happens.
  struct Actions {
    std::function<void(GameMenu, POINT screen)> showMenu;
    std::function<void(int command)> command;  // 300 .. 305 (302 with StatButtonParam 3)
    std::function<void()> rename, import, start;
    std::function<bool(const std::string& url)> openInBrowser;  // default browser
  };
  Actions& GetActions() { return m_actions; }

  void RebuildList();
  // Fills the list again (after a skin change) with the same row selected, also one without a
  // stored value (a game not installed, a root), found again by its kind and text.
  void RebuildKeepingSelection();
  void SelectByValue(const std::string& value);
  void SetPageElsewhere() { m_pageElsewhere = true; }
  void ShowMenuAt(POINT treePoint);
  std::string SelectedValue() const;
  void OnSkinChanged();
  void OnMainActivated(bool lost);
  // Places the tree (or its scroll host) at "TreeInGameList".
  void PlaceTree();

  // For the main window and tests.
  CVTTreeCtrl& Tree() { return m_tree; }
  CSkinScrollWnd* ScrollHost() { return m_scrollHost.get(); }
  const std::map<HTREEITEM, std::string>& ItemValueMap() const { return m_itemValues; }
  HTREEITEM CurrentItem() const { return m_currentItem; }
  bool PageElsewhere() const { return m_pageElsewhere; }
  void SetPendingSelection(const std::string& value) {
    m_pendingSelection = true;
    m_pendingValue = value;
  }
  GameItemKind KindOf(HTREEITEM item) const;
  std::string TextOf(HTREEITEM item) const;
  // The selected row, 0 when none.
  HTREEITEM SelectedItem() const;
  void SetItemText(HTREEITEM item, const std::string& text);
  // Replaces the stored value of a row that has one (a changed launcher path); rows without a
  // stored value keep none.
  void SetItemValue(HTREEITEM item, const std::string& value);

  BEGIN_MSG_MAP(CGameListWnd)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_SIZE(OnSize)
    MSG_WM_NOTIFY(OnNotify)
    MSG_WM_COMMAND(OnCommand)
    MESSAGE_HANDLER_EX(WM_GAMELIST_RENAME, OnListMessage)
    MESSAGE_HANDLER_EX(WM_GAMELIST_IMPORT, OnListMessage)
    MESSAGE_HANDLER_EX(WM_GAMELIST_START, OnListMessage)
    MESSAGE_HANDLER_EX(WM_GAMELIST_QUICK, OnQuickButton)
    MESSAGE_RANGE_HANDLER_EX(WM_KEYFIRST, WM_KEYLAST, OnKeyMessage)
    MSG_WM_ERASEBKGND(OnEraseBackground)
    MSG_WM_PAINT(OnPaint)
    MSG_WM_DESTROY(OnDestroy)
  END_MSG_MAP()

 private:
  BOOL OnInitDialog(HWND, LPARAM);
  void OnSize(UINT, SIZE) { PlaceTree(); }
  LRESULT OnNotify(LPNMHDR header);
  void OnCommand(UINT code, int id, HWND control);
  LRESULT OnListMessage(UINT msg, WPARAM, LPARAM);
  LRESULT OnQuickButton(UINT, WPARAM, LPARAM);
  LRESULT OnKeyMessage(UINT, WPARAM, LPARAM) { return 0; }
  BOOL OnEraseBackground(HDC) { return TRUE; }
  void OnPaint(HDC dc);
  void OnDestroy();

  void ApplySkinPieces();
  void OnSelectionChanged();
  void ReloadOnClick(POINT treePoint);
  void OnDoubleClick(POINT treePoint);
  void OnRightClick(POINT treePoint);
  void ShowPageOf(HTREEITEM item);
  HTREEITEM Insert(HTREEITEM parent, const std::string& text, GameItemKind kind);
  bool SelectMatching(const std::string& value);
  bool SelectByKindAndText(HTREEITEM first, GameItemKind kind, const std::string& text);
  LOGFONTA BaseFont() const;
  POINT CursorInTree() const;
  HTREEITEM HitTree(POINT treePoint) const;
  HWND TreeHandle() const { return m_tree.m_hWnd; }
  bool HasValue(HTREEITEM item, std::string* value) const;

  CGameStore& m_store;
  CClientSkin& m_skin;
  IGameListHost& m_host;
  Actions m_actions;
  CVTTreeCtrl m_tree;
  std::unique_ptr<CSkinScrollWnd> m_scrollHost;
  std::map<HTREEITEM, std::string> m_itemValues;
  HTREEITEM m_currentItem = nullptr;
  bool m_pageElsewhere = false;
  bool m_pendingSelection = false;
  std::string m_pendingValue;
  HANDLE m_statisticsThread = nullptr;
};

}  // namespace vanto
