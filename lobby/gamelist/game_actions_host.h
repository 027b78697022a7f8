// The game entry actions' dialogs and system calls on Windows: the file-open dialog, the
// skinned notices, the current folder, the shell's favourites helper, the launcher and the
// statistics thread.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "lobby/gamelist/game_actions.h"

namespace vanto {

class CGameStore;

class CWin32GameActionsHost : public IGameActionsHost {
 public:
  // How long the start statistics may take, from their start, before the lobby ends anyway.
  static constexpr DWORD kStatisticsGraceMs = 2000;

  // `owner` owns the dialogs (the game list window).
  CWin32GameActionsHost(CGameStore& store, HWND owner);
  ~CWin32GameActionsHost() override;
  CWin32GameActionsHost(const CWin32GameActionsHost&) = delete;
  CWin32GameActionsHost& operator=(const CWin32GameActionsHost&) = delete;

  void SetOwner(HWND owner) { m_owner = owner; }
  // The lobby's main window, ended (IDOK) half a second after a game was started.
  void SetMainWindow(HWND mainWindow) { m_mainWindow = mainWindow; }
  void SetBrowserPaneRepaint(std::function<void()> repaint) { m_repaintBrowser = std::move(repaint); }
  HANDLE StatisticsThread() const { return m_statisticsThread; }

  bool ChooseLauncherFile(const std::string& title, const std::string& launchName,
                          const std::string& initialFile, std::string* chosen) override;
  bool AskGameName(const std::string& initial, const std::string& path, std::string* name) override;
  void ShowSamePathNotice() override;
  void ShowChangePathFailNotice() override;
  int ShowDeleteNotice() override;
  int ShowNoGameNotice() override;
  void SetCurrentFolder(const std::string& folder) override;
  std::string ProgramFolder() override;
  bool PathExists(const std::string& path) override;
  void AddFavourite(const std::string& url, const std::string& title) override;
  std::string LaunchTokenInput() override;
  void OpenLauncher(const std::string& path, const std::string& parameters) override;
  void SetStartButton(int button) override;
  void StartStatistics() override;
  void RepaintBrowserPane() override;
  void EndLobby() override;

 private:
  CGameStore& m_store;
  HWND m_owner;
  HWND m_mainWindow = nullptr;
  std::function<void()> m_repaintBrowser;
  HANDLE m_statisticsThread = nullptr;
  DWORD m_statisticsStart = 0;
};

}  // namespace vanto
