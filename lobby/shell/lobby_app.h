// The application object: runs the lobby from process start to exit and owns the game store
// (and, once loaded, the skin) for the whole run.
#pragma once

#include <windows.h>

#include <string>

#include "lobby/shell/kept_report_sender.h"
#include "lobby/skin/client_skin.h"
#include "lobby/store/game_store.h"

namespace vanto {

class CVANTOLobbyShellApp {
 public:
  static constexpr const char* kWindowTitle = "Halvex大厅";
  static constexpr const char* kInstanceMutexName = "VTHALL_8109E841_AE1D_4610_BD78_56E9178A546D";
  static constexpr ULONG_PTR kWakeUpDataWord = 0xC0DD;

  CVANTOLobbyShellApp();
  ~CVANTOLobbyShellApp();
  CVANTOLobbyShellApp(const CVANTOLobbyShellApp&) = delete;
  CVANTOLobbyShellApp& operator=(const CVANTOLobbyShellApp&) = delete;

  // The one instance, reachable from every window.
  static CVANTOLobbyShellApp& Instance();

  // Process-wide settings made first at process entry: looking at a path on a drive without its
  // disc (a launcher imported from a CD, a card that is gone) fails quietly instead of showing
  // the system's "no disk" box.
  static void PrepareProcess();

  // Start-up, the main window and the save at exit. Returns the process exit code.
  int Run();

  CGameStore& Store() { return m_store; }
  CClientSkin& Skin() { return m_skin; }
  const std::string& ProgramFolder() const { return m_programFolder; }
  bool Direct() const { return m_direct; }
  bool RunningOnVistaOrLater() const { return m_runningOnVistaOrLater; }
  HWND MainWindow() const { return m_mainWindow; }
  void SetMainWindow(HWND hwnd) { m_mainWindow = hwnd; }

  // Writes the player's game list now (every change of it calls this). A save that fails is
  // told once per run: through the main window (posted, so the change that caused it ends
  // first) or, without one, at once.
  bool SaveGameList();
  // Shows the notice that the list could not be saved, unless it was shown already.
  void ShowListNotSavedNotice(HWND owner);
  // Starts sending the crash reports kept from earlier runs (after the catalogue step).
  void StartKeptReportSender() { m_keptReports.Start(m_programFolder); }
  CKeptReportSender& KeptReports() { return m_keptReports; }

 private:
  // Each step returns false when the start-up ends there (no window, nothing saved).
  // The first: waits for a lobby this one replaces after an update, then wakes a running
  // lobby, or asks for administrator rights (never twice).
  bool RunFirstStep();
  void SetUpProgramFolder();
  bool EnsureSingleInstance();
  bool RelaunchFromCopy();
  bool LoadSkin(const std::string& skinName);
  void RunMainWindow();

  CGameStore m_store;
  CClientSkin m_skin;
  std::string m_programFolder;
  std::string m_executablePath;
  bool m_direct = false;
  bool m_runningOnVistaOrLater = false;
  HANDLE m_instanceMutex = nullptr;
  HWND m_mainWindow = nullptr;
  CKeptReportSender m_keptReports;
  bool m_listNoticeShown = false;
  bool m_listNoticePending = false;
};

// Lobby version handed to the version check, the update backups and the crash capture.
extern const char* const kLobbyVersion;

}  // namespace vanto
