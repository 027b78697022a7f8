// Binds the entry actions to the real game list window: the rows the actions work on are the
// list's tree rows, their dialogs and system calls go through CWin32GameActionsHost, and the
// three context menus are the skin's owner-drawn menus, whose commands come back to the list.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "lobby/gamelist/game_actions.h"
#include "lobby/gamelist/game_actions_host.h"
#include "lobby/gamelist/game_list_wnd.h"

namespace vanto {

class CClientSkin;
class CMenuXP;
class CGameStore;

// The list's selected row as the actions see it.
class CGameListRows : public IGameRows {
 public:
  explicit CGameListRows(CGameListWnd& list) : m_list(list) {}
  SelectedRow Selected() override;
  void SetSelectedText(const std::string& text) override;
  void SetSelectedValue(const std::string& value) override;
  void SetPendingSelection(const std::string& value) override;
  void RebuildList() override;

 private:
  CGameListWnd& m_list;
};

// Fills `menu` with the items of a row kind's context menu in the skin's look.
void BuildGameMenu(CMenuXP& menu, GameMenu kind, const CClientSkin& skin);
// The skin's menu that a row kind uses (installed 0, available 1, web 2).
CMenuXP& GameMenuFor(GameMenu kind);

class CGameListActions {
 public:
  // `list` must have its window; `mainWindow` is ended half a second after a game started.
  CGameListActions(CGameStore& store, CClientSkin& skin, CGameListWnd& list, HWND mainWindow);
  ~CGameListActions();
  CGameListActions(const CGameListActions&) = delete;
  CGameListActions& operator=(const CGameListActions&) = delete;

  CWin32GameActionsHost& Host() { return m_host; }
  CGameActions& Actions() { return m_actions; }
  // Opens a row kind's menu at a screen point (the list's hook; tests call it too).
  void ShowMenu(GameMenu kind, POINT screen);

 private:
  CClientSkin& m_skin;
  CGameListWnd& m_list;
  CGameListRows m_rows;
  CWin32GameActionsHost m_host;
  CGameActions m_actions;
};

}  // namespace vanto
