/*
 * Connects the entry actions to the real game list window. CGameListRows reads and writes the
 * selected tree row through the window, and CGameListActions owns those rows, the Win32 host and
 * the CGameActions built on both. It installs lambdas into the list's action hooks, so menu
 * requests, menu commands and the rename, import and start messages all reach CGameActions. Each
 * context menu is refilled from a fixed table for its row kind just before it is shown.
 */
#include "lobby/gamelist/game_list_actions.h"

#include "lobby/skin/client_skin.h"
#include "lobby/skin/menu_xp.h"

namespace vanto {

// Returns a default row, with exists false, when nothing is selected. hasValue is set only when
// the item has an entry in the list's value map, so root and group rows come back without a value.
SelectedRow CGameListRows::Selected() {
  SelectedRow row;
  HTREEITEM item = m_list.SelectedItem();
  if (!item) return row;
  row.exists = true;
  row.kind = m_list.KindOf(item);
  row.text = m_list.TextOf(item);
  const auto& values = m_list.ItemValueMap();
  auto found = values.find(item);
  if (found != values.end()) {
    row.hasValue = true;
    row.value = found->second;
  }
  return row;
}

void CGameListRows::SetSelectedText(const std::string& text) {
  m_list.SetItemText(m_list.SelectedItem(), text);
}

// The list's SetItemValue replaces only an existing map entry, so a row that had no value still
// has none afterwards.
void CGameListRows::SetSelectedValue(const std::string& value) {
  m_list.SetItemValue(m_list.SelectedItem(), value);
}

void CGameListRows::SetPendingSelection(const std::string& value) { m_list.SetPendingSelection(value); }

void CGameListRows::RebuildList() { m_list.RebuildList(); }

namespace {
struct MenuItemSpec {
  int id;
  const char* text;
};
// Items are appended in array order, so this order is the order shown in the menu.
constexpr MenuItemSpec kInstalledItems[] = {{kCommandRename, "重新命名"},
                                            {kCommandImport, "导入游戏"},
                                            {kCommandStart, "开始游戏"},
                                            {kCommandChangePath, "修改路径"},
                                            {kCommandDelete, "删除游戏"}};
constexpr MenuItemSpec kAvailableItems[] = {{kCommandImport, "导入游戏"}};
constexpr MenuItemSpec kWebItems[] = {{kCommandAddFavourite, "加入收藏"}};

// Every kind other than installed and available, web included, maps to skin menu 2.
int MenuIndex(GameMenu kind) {
  switch (kind) {
    case GameMenu::kInstalled: return 0;
    case GameMenu::kAvailable: return 1;
    default: return 2;
  }
}
}  // namespace

CMenuXP& GameMenuFor(GameMenu kind) { return SkinMenu(MenuIndex(kind)); }

// The skin's look is set on the menu before any item is appended.
void BuildGameMenu(CMenuXP& menu, GameMenu kind, const CClientSkin& skin) {
  menu.SetUpFromSkin(skin);
  auto append = [&menu](const auto& items) {
    for (const MenuItemSpec& item : items) menu.AppendText(static_cast<UINT>(item.id), item.text);
  };
  switch (kind) {
    case GameMenu::kInstalled: append(kInstalledItems); break;
    case GameMenu::kAvailable: append(kAvailableItems); break;
    case GameMenu::kWeb: append(kWebItems); break;
  }
}

// m_rows and m_host are declared before m_actions, so both are built before CGameActions receives
// references to them. m_host takes the list's window handle, so the list window must already
// exist.
CGameListActions::CGameListActions(CGameStore& store, CClientSkin& skin, CGameListWnd& list,
                                   HWND mainWindow)
    : m_skin(skin),
      m_list(list),
      m_rows(list),
      m_host(store, list.m_hWnd),
      m_actions(store, m_rows, m_host) {
  m_host.SetMainWindow(mainWindow);
  // Each hook captures this, so the hooks are valid only while this object lives.
  CGameListWnd::Actions& hooks = list.GetActions();
  hooks.showMenu = [this](GameMenu kind, POINT screen) { ShowMenu(kind, screen); };
  hooks.command = [this](int id) { m_actions.RunCommand(id); };
  hooks.rename = [this] { m_actions.RenameGame(); };
  hooks.import = [this] { m_actions.ImportGame(); };
  hooks.start = [this] { m_actions.StartSelectedGame(); };
}

// Empties every hook, so the list cannot call into this object after it is gone.
CGameListActions::~CGameListActions() {
  CGameListWnd::Actions& hooks = m_list.GetActions();
  hooks.showMenu = nullptr;
  hooks.command = nullptr;
  hooks.rename = hooks.import = hooks.start = nullptr;
}

void CGameListActions::ShowMenu(GameMenu kind, POINT screen) {
  CMenuXP& menu = GameMenuFor(kind);
  BuildGameMenu(menu, kind, m_skin);
  // The chosen command comes back to the list as WM_COMMAND.
  menu.Track(m_list.m_hWnd, screen);
}

}  // namespace vanto
