/*
 * Runs the game list dialog. It subclasses the tree control, may wrap it in a skinned scroll
 * window, and fills it from the store through PlanGameRows, keeping a map from tree items to local
 * paths or web codes. Selection notifications make the host show a row's page. Clicks,
 * double-clicks, right-clicks, quick buttons, commands and list messages are forwarded through the
 * m_actions hooks, which stay empty until another object installs them. OnInitDialog must run
 * before RebuildList, because every fill sends messages to the tree window.
 */
#include "lobby/gamelist/game_list_wnd.h"

#include <cstring>

#include "common/gbk_text.h"
#include "lobby/launch/default_browser.h"
#include "lobby/skin/piece_blit.h"
#include "lobby/launch/start_statistics.h"
#include "lobby/skin/client_skin.h"
#include "lobby/store/game_store.h"

namespace vanto {

namespace {
// Whether anything, a file or a folder, exists at the path: the fill keeps an entry that names
// an existing folder.
bool PathExists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The rect is reset to empty on failure, so nothing FindRect may have written is kept.
RECT SkinRectOrEmpty(const CClientSkin& skin, const char* name) {
  RECT rect{};
  if (!skin.FindRect(name, rect)) rect = RECT{};
  return rect;
}

// Both arrays hold kScrollPieceCount rects, and a missing skin name gives an empty rect.
void ReadScrollPieces(const CClientSkin& skin, const char* const names[kScrollPieceCount],
                      RECT pieces[kScrollPieceCount]) {
  for (int i = 0; i < kScrollPieceCount; ++i) pieces[i] = SkinRectOrEmpty(skin, names[i]);
}
}  // namespace

// openInBrowser is the only hook set here.
CGameListWnd::CGameListWnd(CGameStore& store, CClientSkin& skin, IGameListHost& host)
    : m_store(store), m_skin(skin), m_host(host) {
  m_actions.openInBrowser = [](const std::string& url) { return OpenInDefaultBrowser(url); };
}

// Closes the statistics handle if OnDestroy has not already closed it.
CGameListWnd::~CGameListWnd() {
  if (m_statisticsThread) ::CloseHandle(m_statisticsThread);
}

// The tree is placed once before the scroll host exists and once after it, since the host, when
// present, is what gets moved. Returning FALSE tells the dialog manager not to set the default
// focus.
BOOL CGameListWnd::OnInitDialog(HWND, LPARAM) {
  m_tree.SubclassTree(GetDlgItem(IDC_GAMETREE));
  m_tree.SetSwallowKeys(true);
  m_tree.SetQuickButtonTarget(m_hWnd);
  m_tree.SetShowMenuHandler([this](POINT point) { ShowMenuAt(point); });
  PlaceTree();
  if (HBITMAP buttons = m_skin.FindPicture("ButtonUI")) {
    RECT horizontal[kScrollPieceCount], vertical[kScrollPieceCount];
    ReadScrollPieces(m_skin, kHorizontalScrollPieces, horizontal);
    ReadScrollPieces(m_skin, kVerticalScrollPieces, vertical);
    m_scrollHost = std::make_unique<CSkinScrollWnd>();
    // If wrapping fails, the host is dropped and PlaceTree then moves the bare tree.
    if (!m_scrollHost->Wrap(m_tree.m_hWnd, buttons, horizontal, vertical)) m_scrollHost.reset();
  }
  ApplySkinPieces();
  // The loading row is the only row until the first RebuildList replaces it.
  Insert(TVI_ROOT, kLoadingRowText, kItemLoading);
  m_tree.SetItemColor(reinterpret_cast<HTREEITEM>(::SendMessageA(TreeHandle(), TVM_GETNEXTITEM, TVGN_ROOT, 0)),
                      RGB(0, 0, 0));
  ::SendMessageA(TreeHandle(), CSkinScrollWnd::kRefreshMessage, 0, 0);
  m_tree.SetSkinName(m_store.DefSkin);
  m_tree.SetPlaceholderMode(true);
  PlaceTree();
  return FALSE;
}

// Initialisation steps 3 to 5, also run after a skin change.
void CGameListWnd::ApplySkinPieces() {
  m_tree.SetItemHeight(32);
  // With the background picture, the tree gets that picture, its top and bottom parts, and mode 3.
  // Without it, the tree gets no picture and mode 2.
  if (HBITMAP background = m_skin.FindPicture("DlgBkgUI")) {
    m_tree.SetBackgroundPicture(background);
    m_tree.SetTopPart(SkinRectOrEmpty(m_skin, "TreeTopPart"));
    m_tree.SetBottomPart(SkinRectOrEmpty(m_skin, "TreeBottomPart"));
    m_tree.SetBackgroundMode(3);
  } else {
    m_tree.SetBackgroundPicture(nullptr);
    m_tree.SetBackgroundMode(2);
  }
  if (HBITMAP buttons = m_skin.FindPicture("ButtonUI")) {
    // The tree owns its row picture, so it gets a copy of the skin's.
    m_tree.SetRowPicture(static_cast<HBITMAP>(
        ::CopyImage(buttons, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    m_tree.SetSelectedRect(SkinRectOrEmpty(m_skin, "TreeItemSelectedBkg"));
    m_tree.SetHoverRect(SkinRectOrEmpty(m_skin, "TreeItemHoverBkg"));
    m_tree.SetRootRect(SkinRectOrEmpty(m_skin, "TreeRootBkg"));
    m_tree.SetQuickStartRect(SkinRectOrEmpty(m_skin, "TreeQuickStartBkg"));
    m_tree.SetQuickDownloadRect(SkinRectOrEmpty(m_skin, "TreeQuickDownloadBkg"));
  }
}

// Falls back to the client rect when the skin has no rect for the tree. Does nothing before the
// window exists.
void CGameListWnd::PlaceTree() {
  if (!m_hWnd) return;
  RECT place{};
  if (!m_skin.FindRect("TreeInGameList", place)) place = GetClientRect();
  HWND target = m_scrollHost ? m_scrollHost->m_hWnd : TreeHandle();
  if (!target) return;
  ::MoveWindow(target, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
  ::InvalidateRect(target, nullptr, FALSE);
}

// The kind is stored as the item's lParam, which KindOf reads back.
HTREEITEM CGameListWnd::Insert(HTREEITEM parent, const std::string& text, GameItemKind kind) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<char*>(text.c_str());
  insert.item.lParam = kind;
  return reinterpret_cast<HTREEITEM>(
      ::SendMessageA(TreeHandle(), TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Returns 0 for a null item or a failed query. No GameItemKind is 0, so the result matches none of
// the kinds.
GameItemKind CGameListWnd::KindOf(HTREEITEM item) const {
  TVITEMA tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  if (!item || !::SendMessageA(TreeHandle(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv)))
    return static_cast<GameItemKind>(0);
  return static_cast<GameItemKind>(tv.lParam);
}

// The text is read into a 260-byte buffer, and a null item gives an empty string.
std::string CGameListWnd::TextOf(HTREEITEM item) const {
  char text[260] = "";
  TVITEMA tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = text;
  tv.cchTextMax = sizeof(text);
  if (!item || !::SendMessageA(TreeHandle(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv)))
    return std::string();
  return text;
}

// Leaves *value untouched when the item has no entry.
bool CGameListWnd::HasValue(HTREEITEM item, std::string* value) const {
  auto found = m_itemValues.find(item);
  if (found == m_itemValues.end()) return false;
  *value = found->second;
  return true;
}

// When the window has no font or it cannot be read, returns a zeroed font with the GB2312 charset.
LOGFONTA CGameListWnd::BaseFont() const {
  LOGFONTA font{};
  HFONT windowFont = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
  if (!windowFont || !::GetObjectA(windowFont, sizeof(font), &font)) {
    font = LOGFONTA{};
    font.lfCharSet = GB2312_CHARSET;
  }
  return font;
}

// Clears the tree and inserts two roots with a running and a testing group each. It then adds the
// planned game rows, removes empty groups and roots, scrolls to the top and applies the selection
// rules.
void CGameListWnd::RebuildList() {
  HWND tree = TreeHandle();
  m_tree.SetPlaceholderMode(false);
  // The platform tree paints at once each time expanding a group scrolls it; the whole list
  // is painted once when it is complete instead.
  ::SendMessageA(tree, WM_SETREDRAW, FALSE, 0);
  ::SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  m_tree.ClearAttributes();
  // The handle in m_currentItem died with the delete above.
  m_currentItem = nullptr;

  LOGFONTA rootFont = BaseFont();
  std::strcpy(rootFont.lfFaceName, "宋体");
  rootFont.lfHeight = 13;
  rootFont.lfWeight = FW_BOLD;
  rootFont.lfQuality = 4;
  // Group rows use the root font at normal weight. Game rows use the window's font at height 14.
  LOGFONTA groupFont = rootFont;
  groupFont.lfWeight = FW_NORMAL;
  LOGFONTA gameFont = BaseFont();
  gameFont.lfHeight = 14;
  gameFont.lfWeight = FW_NORMAL;

  const COLORREF rootColor = m_skin.FindColor("GameListROOTColor", RGB(0, 0, 0));
  const COLORREF runColor = m_skin.FindColor("GameListRunItemColor", RGB(0, 0, 0));
  const COLORREF testColor = m_skin.FindColor("GameListTestItemColor", RGB(0, 0, 0));
  m_tree.SetSelectedRootColor(m_skin.FindColor("GameListROOTSELECTEDColor", RGB(0, 0, 0)));

  HTREEITEM roots[2];
  // Groups are indexed by the plan's webRoot and testing flags. For example, a web game under test
  // goes to groups[1][1].
  HTREEITEM groups[2][2];  // [web root][testing]
  const char* const rootTexts[2] = {kClientRootText, kWebRootText};
  for (int r = 0; r < 2; ++r) {
    roots[r] = Insert(TVI_ROOT, rootTexts[r], kItemRoot);
    m_tree.SetItemColor(roots[r], rootColor);
    m_tree.SetItemFont(roots[r], rootFont);
  }
  for (int r = 0; r < 2; ++r) {
    for (int t = 0; t < 2; ++t) {
      groups[r][t] = Insert(roots[r], t ? kTestingGroupText : kRunningGroupText, kItemGroup);
      m_tree.SetItemFont(groups[r][t], groupFont);
      m_tree.SetItemGroup(groups[r][t]);
      m_tree.SetItemColor(groups[r][t], t ? testColor : runColor);
    }
  }
  // The map is cleared only after the old items are deleted, because its keys were their handles.
  m_itemValues.clear();

  // PlanGameRows may erase entries from m_store.LocalGames, so a fill can change the store.
  const std::vector<GameRowPlan> rows = PlanGameRows(m_store.Catalogue, m_store.LocalGames, PathExists);
  for (const GameRowPlan& row : rows) {
    HTREEITEM item = Insert(groups[row.webRoot][row.testing], row.text, row.kind);
    m_tree.SetItemFont(item, gameFont);
    m_tree.SetItemColor(item, row.greyText ? RGB(94, 94, 94) : RGB(0, 0, 0));
    if (row.icon) m_tree.SetItemIcon(item, static_cast<WORD>(row.icon));
    m_tree.SetItemInstalled(item, row.installed);
    // Available rows get no map entry, so SelectMatching can never select them.
    if (row.hasValue) m_itemValues[item] = row.value;
  }

  // Empty groups and roots are removed rather than shown.
  for (int r = 0; r < 2; ++r) {
    ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(roots[r]));
    for (int t = 0; t < 2; ++t) {
      if (::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(groups[r][t])))
        ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(groups[r][t]));
      else
        ::SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(groups[r][t]));
    }
    // A root is removed once both of its groups have been removed.
    if (!::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(roots[r])))
      ::SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(roots[r]));
  }

  ::SendMessageA(tree, WM_SETREDRAW, TRUE, 0);
  // The platform tree scrolls along while rows are added; a new list starts at its top.
  if (HTREEITEM first = reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)))
    ::SendMessageA(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(first));

  SelectionState state;
  // TakeNewGameRegistered is called on every fill, whatever the other flags are.
  state.requestPending = m_store.TakeNewGameRegistered();
  state.requestValue = m_store.NewGamePath;
  state.lastGamePending = m_store.HasLastGame;
  state.lastGame = m_store.GetLastGame();
  state.lastGameExists = !state.lastGame.empty() && PathExists(state.lastGame);
  state.ownPending = m_pendingSelection;
  state.ownValue = m_pendingValue;
  const SelectionRule rule =
      ApplySelectionRules(state, [this](const std::string& value) { return SelectMatching(value); });
  // The store's last game is taken only when HasLastGame was set and the rules cleared the flag.
  // This makes the last game apply on at most one fill.
  if (state.lastGamePending != m_store.HasLastGame) m_store.TakeLastGame();
  // The own pending selection survives only when no rule consumed it, for example when a request
  // matched first.
  m_pendingSelection = state.ownPending;
  // The hall page is shown here only when no rule applied.
  if (rule == SelectionRule::kLobbyPage) m_host.ShowPage(m_store.GetSiteURL(kSiteHall));
  ::SendMessageA(tree, CSkinScrollWnd::kRefreshMessage, 0, 0);
  ::InvalidateRect(tree, nullptr, FALSE);
}

// Selects the first entry, in map iteration order, that SamePath accepts. An empty value never
// matches.
bool CGameListWnd::SelectMatching(const std::string& value) {
  if (value.empty()) return false;
  for (const auto& entry : m_itemValues) {
    if (SamePath(entry.second, value)) {
      ::SendMessageA(TreeHandle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(entry.first));
      return true;
    }
  }
  return false;
}

// A selected row that has a value is brought back through the own pending selection, rule (c).
// When the rebuild leaves nothing selected, the row is found again by kind and text. For example,
// a selected group has no value, so it is re-found as kItemGroup with its text.
void CGameListWnd::RebuildKeepingSelection() {
  const HTREEITEM selected = SelectedItem();
  const GameItemKind kind = KindOf(selected);
  const std::string text = TextOf(selected);
  std::string value;
  if (HasValue(selected, &value) && !value.empty()) SetPendingSelection(value);
  RebuildList();
  if (selected && !SelectedItem()) SelectByKindAndText(nullptr, kind, text);
}

// Searches depth first, checking each item before its children, and selects the first match.
bool CGameListWnd::SelectByKindAndText(HTREEITEM parent, GameItemKind kind, const std::string& text) {
  const HWND tree = TreeHandle();
  for (HTREEITEM item = reinterpret_cast<HTREEITEM>(::SendMessageA(
           tree, TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT, reinterpret_cast<LPARAM>(parent)));
       item; item = reinterpret_cast<HTREEITEM>(
                 ::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    if (KindOf(item) == kind && TextOf(item) == text) {
      ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      return true;
    }
    if (SelectByKindAndText(item, kind, text)) return true;
  }
  return false;
}

void CGameListWnd::SelectByValue(const std::string& value) { SelectMatching(value); }

HTREEITEM CGameListWnd::SelectedItem() const {
  return reinterpret_cast<HTREEITEM>(::SendMessageA(TreeHandle(), TVM_GETNEXTITEM, TVGN_CARET, 0));
}

void CGameListWnd::SetItemText(HTREEITEM item, const std::string& text) {
  if (!item) return;
  TVITEMA tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = const_cast<char*>(text.c_str());
  ::SendMessageA(TreeHandle(), TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
}

// Does nothing for a row without a map entry.
void CGameListWnd::SetItemValue(HTREEITEM item, const std::string& value) {
  auto found = m_itemValues.find(item);
  if (found != m_itemValues.end()) found->second = value;
}

std::string CGameListWnd::SelectedValue() const {
  HTREEITEM selected =
      reinterpret_cast<HTREEITEM>(::SendMessageA(TreeHandle(), TVM_GETNEXTITEM, TVGN_CARET, 0));
  std::string value;
  HasValue(selected, &value);
  return value;
}

// An empty page leaves the pane as it is.
void CGameListWnd::ShowPageOf(HTREEITEM item) {
  std::string value;
  const bool hasValue = HasValue(item, &value);
  const std::string page = PageOfRow(m_store, KindOf(item), TextOf(item), hasValue, value);
  if (!page.empty()) m_host.ShowPage(page);
}

// Every change clears the highlight and m_pageElsewhere. Deselection and group rows then stop
// here, leaving m_currentItem and the page unchanged.
void CGameListWnd::OnSelectionChanged() {
  m_host.ClearNavigationHighlight();
  m_pageElsewhere = false;
  HTREEITEM selected =
      reinterpret_cast<HTREEITEM>(::SendMessageA(TreeHandle(), TVM_GETNEXTITEM, TVGN_CARET, 0));
  if (!selected || KindOf(selected) == kItemGroup) return;
  m_currentItem = selected;
  ShowPageOf(selected);
}

POINT CGameListWnd::CursorInTree() const {
  POINT point{};
  ::GetCursorPos(&point);
  ::ScreenToClient(TreeHandle(), &point);
  return point;
}

HTREEITEM CGameListWnd::HitTree(POINT treePoint) const {
  TVHITTESTINFO info{};
  info.pt = treePoint;
  return reinterpret_cast<HTREEITEM>(
      ::SendMessageA(TreeHandle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}

// Reloads the current row's page only after a quick button has sent the pane elsewhere.
void CGameListWnd::ReloadOnClick(POINT treePoint) {
  HTREEITEM hit = HitTree(treePoint);
  if (hit && hit == m_currentItem && m_pageElsewhere) ShowPageOf(m_currentItem);
}

// The menu opens at the bottom-left corner of the item's text. TVM_GETITEMRECT reads the item
// handle from the start of the RECT, so the handle is written there first. Web and root rows get
// nothing on a double-click.
void CGameListWnd::OnDoubleClick(POINT treePoint) {
  ReloadOnClick(treePoint);
  HTREEITEM hit = HitTree(treePoint);
  if (!hit) return;
  ::SendMessageA(TreeHandle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hit));
  RECT text{};
  *reinterpret_cast<HTREEITEM*>(&text) = hit;
  ::SendMessageA(TreeHandle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text));
  POINT corner{text.left, text.bottom};
  ::ClientToScreen(TreeHandle(), &corner);
  switch (KindOf(hit)) {
    case kItemInstalled:
      if (m_actions.showMenu) m_actions.showMenu(GameMenu::kInstalled, corner);
      break;
    case kItemAvailable:
      if (m_actions.showMenu) m_actions.showMenu(GameMenu::kAvailable, corner);
      break;
    case kItemGroup:
      ::SendMessageA(TreeHandle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(hit));
      break;
    default:
      break;
  }
}

// Menu requests from the tree take the double-click path, so a group expands instead of showing a
// menu.
void CGameListWnd::ShowMenuAt(POINT treePoint) { OnDoubleClick(treePoint); }

// A right-click selects the row. Inside the row's quick button area, whose size is the skin's
// quick-start rect at the row's right edge, no menu follows. Group, root and loading rows get no
// menu.
void CGameListWnd::OnRightClick(POINT treePoint) {
  ReloadOnClick(treePoint);
  HTREEITEM hit = HitTree(treePoint);
  if (!hit) return;
  ::SendMessageA(TreeHandle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hit));
  RECT row{};
  *reinterpret_cast<HTREEITEM*>(&row) = hit;
  ::SendMessageA(TreeHandle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row));
  RECT client{};
  ::GetClientRect(TreeHandle(), &client);
  RECT quickStart{};
  if (!m_skin.FindRect("TreeQuickStartBkg", quickStart)) quickStart = RECT{};
  const TreeRect quick = QuickButtonArea(client.right, row.top, row.bottom, RectWidth(quickStart),
                                         RectHeight(quickStart));
  if (quick.Contains(treePoint.x, treePoint.y)) return;
  POINT screen = treePoint;
  ::ClientToScreen(TreeHandle(), &screen);
  GameMenu menu;
  switch (KindOf(hit)) {
    case kItemInstalled: menu = GameMenu::kInstalled; break;
    case kItemAvailable: menu = GameMenu::kAvailable; break;
    case kItemWeb: menu = GameMenu::kWeb; break;
    default: return;
  }
  if (m_actions.showMenu) m_actions.showMenu(menu, screen);
}

// Notifications from other controls are left unhandled. Returning FALSE for expanding lets the
// item expand, and returning TRUE for a right-click stops the control's default handling.
LRESULT CGameListWnd::OnNotify(LPNMHDR header) {
  if (!header || header->idFrom != IDC_GAMETREE) {
    SetMsgHandled(false);
    return 0;
  }
  switch (header->code) {
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW:
      OnSelectionChanged();
      break;
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDINGW:
      // Both forms are read as NMTREEVIEWA. Only itemNew.hItem is used, and it lies at the same
      // place in both.
      m_tree.OnItemExpanding(reinterpret_cast<NMTREEVIEWA*>(header)->itemNew.hItem);
      return FALSE;
    case NM_CLICK:
      m_host.ClearNavigationHighlight();
      ReloadOnClick(CursorInTree());
      break;
    case NM_DBLCLK:
      OnDoubleClick(CursorInTree());
      break;
    case NM_RCLICK:
      OnRightClick(CursorInTree());
      return TRUE;
    default:
      SetMsgHandled(false);
      break;
  }
  return 0;
}

void CGameListWnd::OnCommand(UINT, int id, HWND control) {
  // Enter and Esc must never close the child dialog.
  if ((id == IDOK || id == IDCANCEL) && !control) return;
  // Only ids from kCmdRename to kCmdFavourite are forwarded. A start command sets StatButtonParam
  // to 3 before it runs, while the quick button uses 2.
  if (id < kCmdRename || id > kCmdFavourite) {
    SetMsgHandled(false);
    return;
  }
  if (id == kCmdStart) StatButtonParam = 3;
  if (m_actions.command) m_actions.command(id);
}

// The rename and import messages run their hooks, and any other message routed here runs start.
LRESULT CGameListWnd::OnListMessage(UINT msg, WPARAM, LPARAM) {
  const std::function<void()>* action = msg == WM_GAMELIST_RENAME   ? &m_actions.rename
                                        : msg == WM_GAMELIST_IMPORT ? &m_actions.import
                                                                    : &m_actions.start;
  if (*action) (*action)();
  return 1;
}

// Acts on the selected row's kind. Available shows the download page in the pane, web opens it in
// the default browser, and root shows the hall. Any other selected kind, installed or group, sends
// the start message, and the loading row does nothing.
LRESULT CGameListWnd::OnQuickButton(UINT, WPARAM, LPARAM) {
  HTREEITEM selected =
      reinterpret_cast<HTREEITEM>(::SendMessageA(TreeHandle(), TVM_GETNEXTITEM, TVGN_CARET, 0));
  switch (KindOf(selected)) {
    case kItemLoading:
      break;
    case kItemAvailable: {
      const std::string url = m_store.GetDownloadPage(m_store.GetTypeByGameName(TextOf(selected)));
      m_host.ShowPage(url);
      m_pageElsewhere = true;
      break;
    }
    case kItemWeb: {
      const std::string url = m_store.GetDownloadPage(m_store.GetTypeByGameName(TextOf(selected)));
      if (!url.empty() && m_actions.openInBrowser) m_actions.openInBrowser(url);
      m_pageElsewhere = true;
      m_store.GetDownloadPage(std::string());  // forgets the remembered pages
      break;
    }
    case kItemRoot:
      m_host.ShowPage(m_store.GetSiteURL(kSiteHall));
      break;
    default:
      if (!selected) break;
      StatButtonParam = 2;
      ::SendMessageA(m_hWnd, WM_GAMELIST_START, 0, 0);
      break;
  }
  return 0;
}

// Without the ButtonUI picture, a skin change changes nothing.
void CGameListWnd::OnSkinChanged() {
  HBITMAP buttons = m_skin.FindPicture("ButtonUI");
  if (!buttons) return;
  if (m_scrollHost) {
    RECT horizontal[kScrollPieceCount], vertical[kScrollPieceCount];
    ReadScrollPieces(m_skin, kHorizontalScrollPieces, horizontal);
    ReadScrollPieces(m_skin, kVerticalScrollPieces, vertical);
    m_scrollHost->SetPicture(buttons, horizontal, vertical);
  }
  ApplySkinPieces();
  ::SendMessageA(TreeHandle(), CSkinScrollWnd::kRefreshMessage, 0, 0);
  m_tree.SetSkinName(m_store.DefSkin);
  PlaceTree();
}

// When the matching background is missing, the tree keeps its current picture.
void CGameListWnd::OnMainActivated(bool lost) {
  m_tree.SetInactiveLook(lost);
  if (HBITMAP background = m_skin.FindPicture(lost ? "DlgBkgUILost" : "DlgBkgUI"))
    m_tree.SetBackgroundPicture(background);
  m_tree.Invalidate();
  Invalidate();
}

// Around the tree the list shows the tree's own top background, so the two read as one.
void CGameListWnd::OnPaint(HDC dc) {
  // A null dc means a WM_PAINT, painted between BeginPaint and EndPaint, while a given dc is
  // painted directly. The client area is filled white, then the skin's tree top part is tiled over
  // it.
  PAINTSTRUCT paint{};
  HDC target = dc ? dc : ::BeginPaint(m_hWnd, &paint);
  const RECT client = GetClientRect();
  HBRUSH fill = ::CreateSolidBrush(RGB(255, 255, 255));
  ::FillRect(target, &client, fill);
  ::DeleteObject(fill);
  RECT top{};
  HBITMAP background = m_skin.FindPicture(m_tree.InactiveLook() ? "DlgBkgUILost" : "DlgBkgUI");
  if (background && m_skin.FindRect("TreeTopPart", top)) {
    CSelectedPicture picture(background);
    BlitPieceTiled(target, client, picture.Get(), top);
  }
  if (!dc) ::EndPaint(m_hWnd, &paint);
}

// The handle is nulled so the destructor does not close it again. SetMsgHandled(false) lets the
// default destroy handling run too.
void CGameListWnd::OnDestroy() {
  if (m_statisticsThread) {
    ::CloseHandle(m_statisticsThread);
    m_statisticsThread = nullptr;
  }
  SetMsgHandled(false);
}

}  // namespace vanto
