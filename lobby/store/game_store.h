// The lobby's game store: the player's game list, the publisher's catalogue, the site address
// table, the last game and the chosen skin. Owned by the application object and used only on
// the window thread (no locking).
//
// The queries and changes (game_store.cpp) need no Win32; loading and saving
// (game_store_files.cpp) go through the profile and registry functions.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lobby/store/game_records.h"

namespace vanto {

class CGameStore {
 public:
  // --- The data (application data, read by every window) ---
  std::vector<LocalGame> LocalGames;
  std::vector<LocalGame> PreviousGames;  // staging for the merge of a moved program folder
  std::vector<CatalogueGame> Catalogue;
  std::map<int, std::string> SiteURLs;
  std::string LastGame;
  bool HasLastGame = false;
  std::string DefSkin;
  std::string PreviousConfigPath;
  bool NewGameRegistered = false;
  std::string NewGamePath;
  std::string CurrentPage;
  std::string CurrentPageMax;

  // --- Environment ---
  // Program folder with trailing backslash; every file of the store lives there.
  void SetProgramFolder(const std::string& folder) { m_programFolder = folder; }
  const std::string& ProgramFolder() const { return m_programFolder; }
  // Scheme and host of the publisher's web site (pages of the built-in flagship entry).
  void SetWebSite(const std::string& base) { m_webSite = base; }
  // Whether the main window is maximised (page queries pick the "_MAX" variants then).
  void SetMaximisedQuery(std::function<bool()> query) { m_isMaximised = std::move(query); }
  // Shown by ChangeLocalGamePath when another entry already has the new path.
  void SetPathTakenNotice(std::function<void()> notice) { m_pathTakenNotice = std::move(notice); }
  // Called after every change of what the list file holds (an entry added, renamed, re-pointed
  // or removed, the last game, the skin choice), so the owner can write the file at once.
  void SetChangeListener(std::function<void()> listener) { m_changeListener = std::move(listener); }
  // Registry key under HKEY_LOCAL_MACHINE (tests point it elsewhere).
  void SetRegistryKey(const std::string& key) { m_registryKey = key; }
  const std::string& RegistryKey() const { return m_registryKey; }

  std::string LocalListPath() const { return m_programFolder + "LocalConfig.ini"; }
  std::string CataloguePath() const { return m_programFolder + "VTConfig.ini"; }
  std::string InstallerMarkerPath() const { return m_programFolder + "GameName"; }

  // --- Loading, catalogue completion, saving (files and registry) ---
  // EnsureLocalGameList, LoadLocalGameList, CheckConfigPath and the merge of a previous list.
  // Returns the skin folder name to use (DefSkin, or the default skin when empty).
  std::string LoadGameStore();
  bool EnsureLocalGameList();
  void LoadLocalGameList();
  void FirstLaunchRename();
  bool CheckConfigPath();
  void ReadPreviousGameList();
  void ImportPreviousGames();
  void LoadCatalogue();
  void EnsureFlagshipEntry();
  void RegisterInstalledGame();
  void DeleteInstallerMarker();
  // Writes the whole list anew. The new file is completed and flushed beside the old one and
  // only then replaces it, so a failure or a crash on the way leaves the previous list intact.
  // A list file that exists but could not be read at start is never replaced (it would lose
  // the entries that were not read): the save then fails with ERROR_READ_FAULT.
  bool SaveLocalGameList();
  // GetLastError of the last failed save (ERROR_SUCCESS after a good one).
  unsigned long LastSaveError() const { return m_lastSaveError; }
  // True when loading changed the list (a merged previous list, the first-launch name): the
  // file does not hold it yet.
  bool ChangedWhileLoading() const { return m_changedWhileLoading; }

  // --- Queries and changes (all compare paths and codes by path key) ---
  const LocalGame* FindLocalGame(const std::string& path) const;
  const CatalogueGame* FindCatalogueGame(const std::string& gameCode) const;
  std::string GetLocalGameType(const std::string& path) const;
  void RenameLocalGame(const std::string& path, const std::string& newName);
  bool ChangeLocalGamePath(const std::string& oldPath, const std::string& newPath);
  bool IsNameTakenByOther(const std::string& name, const std::string& path) const;
  void AddLocalGame(const LocalGame& game);
  bool DeleteLocalGame(const std::string& path);
  std::string GetTypeByGameName(const std::string& name) const;
  std::string GetLaunchName(const std::string& gameCode) const;
  std::string GetGameName(const std::string& gameCode) const;
  std::string GetDownloadPage(const std::string& gameCode);
  std::string GetHomePage(const std::string& gameCode);
  std::string GetSiteURL(int key);
  bool TakeNewGameRegistered();
  bool TakeLastGame();
  const std::string& GetLastGame() const { return LastGame; }
  void SetLastGame(const std::string& path);
  // The player's skin choice (DefSkin).
  void SetDefSkin(const std::string& folder);
  // The entry's name, or name(1), name(2) ... until no other entry (other path) has it.
  std::string ChooseFreeName(const std::string& name, const std::string& path) const;

  bool IsMaximised() const { return m_isMaximised && m_isMaximised(); }

 private:
  std::string PageVariant(const std::string& plain, const std::string& max);
  void NotifyChanged() {
    if (m_changeListener) m_changeListener();
  }

  std::string m_programFolder;
  std::string m_webSite;
  std::string m_registryKey = "Software\\Halvex\\VantoLobby\\";
  std::function<bool()> m_isMaximised;
  std::function<void()> m_pathTakenNotice;
  std::function<void()> m_changeListener;
  bool m_listUnreadable = false;
  bool m_changedWhileLoading = false;
  unsigned long m_lastSaveError = 0;
};

}  // namespace vanto
