// Loading and saving the game store: files are read once each through the in-memory profile
// reader; the player's list is written whole and replaces the old one at once; the registry
// values.
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "common/atomic_file.h"
#include "common/gbk_text.h"
#include "common/profile_file_read.h"
#include "common/version.h"
#include "common/win_handles.h"
#include "lobby/store/game_store.h"
#include "lobby/store/local_list_text.h"
#include "lobby/store/store_readers.h"

namespace vanto {

namespace {

// An empty path counts as missing without asking the file system.
bool FileExists(const std::string& path) { return !path.empty() && ::PathFileExistsA(path.c_str()); }

// An empty list file holding only the default skin.
bool CreateEmptyList(const std::string& path) {
  // Written through the same whole-file replacement as a normal save. Only the success flag is
  // kept.
  return ReplaceFileContents(path, "[PARAM]\r\nDefSkin=" + std::string(kDefaultSkinName) + "\r\n").ok;
}

// Whether an existing file can be read. A file held open by another program (a backup or a
// virus scanner) usually frees up within moments, so it is asked a few times.
bool CanReadExistingFile(const std::string& path) {
  // Ten attempts with 100 ms pauses bound the wait at about one second before the list is marked
  // unreadable.
  for (int attempt = 0; attempt < 10; ++attempt) {
    UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return true;
    const DWORD error = ::GetLastError();
    // A list that does not exist has nothing that could be lost, so it counts as readable and may
    // be written later.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    ::Sleep(100);
  }
  return false;
}

}  // namespace

bool CGameStore::EnsureLocalGameList() {
  const std::string path = LocalListPath();
  // An existing file is never rewritten here, even an empty one. Only a missing list is created.
  if (FileExists(path)) return true;
  return CreateEmptyList(path);
}

// The order matters. The current list is read first, so entries from a previous folder are added
// after it and lose to it on duplicate paths. CheckConfigPath must run before the merge, because
// it fills PreviousConfigPath. The return value of EnsureLocalGameList is ignored: a list that
// could not be created simply reads as empty.
std::string CGameStore::LoadGameStore() {
  EnsureLocalGameList();
  LoadLocalGameList();
  if (CheckConfigPath()) {
    ReadPreviousGameList();
    ImportPreviousGames();
  }
  return DefSkin.empty() ? std::string(kDefaultSkinName) : DefSkin;
}

void CGameStore::LoadLocalGameList() {
  // Tested before reading. If the file is locked, the read below gets nothing, and this flag stops
  // a later save from overwriting the real list with an empty one.
  m_listUnreadable = !CanReadExistingFile(LocalListPath());
  std::size_t size = 0;
  const CProfileFile file = ReadProfileFile(LocalListPath(), &size);
  // Cleared first, so an empty file leaves no stale last game from an earlier load.
  HasLastGame = false;
  DefSkin = file.GetString("PARAM", "DefSkin", 260);
  // A size of zero means an empty or unreadable file. Then only DefSkin, already read above, is
  // taken.
  if (size != 0) {
    LastGame = file.GetString("PARAM", "LastGame", size);
    // Values of four bytes or less do not count as a last game. The test with "abcd" relies on
    // this.
    HasLastGame = LastGame.size() > 4;
    std::unordered_set<std::string> paths;
    // Entries already in memory win: a file section whose path key is already present is dropped,
    // and so is a later section of the file that repeats an earlier one's path.
    for (const LocalGame& game : LocalGames) paths.insert(PathKey(game.Path));
    for (LocalGame& game : ReadLocalGameSections(file, size))
      if (paths.insert(PathKey(game.Path)).second) LocalGames.push_back(std::move(game));
  }
  FirstLaunchRename();
}

// The rename happens only when the registry key exists but has no FirstLaunch value. On the very
// first start the key is missing, so this returns at once, and CheckConfigPath creates the key
// afterwards. The second start renames the flagship entry and records the value, so later starts
// leave names alone.
void CGameStore::FirstLaunchRename() {
  UniqueRegKey key;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_registryKey.c_str(), 0, KEY_ALL_ACCESS,
                      key.Receive()) != ERROR_SUCCESS)
    return;
  if (::RegQueryValueExA(key.Get(), "FirstLaunch", nullptr, nullptr, nullptr, nullptr) ==
      ERROR_SUCCESS)
    return;
  // Only the first flagship entry is renamed. m_changedWhileLoading tells the owner that the file
  // does not yet hold the new name.
  for (LocalGame& game : LocalGames) {
    if (game.Type == kFlagshipType) {
      game.Name = "Orvanta之Tessaly";
      m_changedWhileLoading = true;
      break;
    }
  }
  // The FirstLaunch value is written even when no flagship entry was found, so the rename is tried
  // only once.
  const char* version = VANTO_FIRST_LAUNCH_VERSION_TEXT;
  ::RegSetValueExA(key.Get(), "FirstLaunch", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                   static_cast<DWORD>(strlen(version) + 1));
}

// Returns true only when the registry recorded a list path different from the current one and that
// old file still exists. In every case the current path is stored before returning.
bool CGameStore::CheckConfigPath() {
  const std::string current = LocalListPath();
  const BYTE* currentBytes = reinterpret_cast<const BYTE*>(current.c_str());
  const DWORD currentSize = static_cast<DWORD>(current.size() + 1);
  UniqueRegKey key;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_registryKey.c_str(), 0, KEY_ALL_ACCESS,
                      key.Receive()) != ERROR_SUCCESS) {
    // A missing key is created with the current path. There is no previous list to merge, so the
    // result is false.
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, m_registryKey.c_str(), 0, nullptr, 0, KEY_WRITE,
                          nullptr, key.Receive(), nullptr) == ERROR_SUCCESS)
      ::RegSetValueExA(key.Get(), "ConfigPath", 0, REG_SZ, currentBytes, currentSize);
    return false;
  }
  // Reading at most MAX_PATH bytes into a buffer one larger and then terminating it by hand keeps
  // the string bounded even if the stored value has no NUL.
  char stored[MAX_PATH + 1] = "";
  DWORD storedSize = MAX_PATH;
  DWORD type = 0;
  if (::RegQueryValueExA(key.Get(), "ConfigPath", nullptr, &type,
                         reinterpret_cast<BYTE*>(stored), &storedSize) != ERROR_SUCCESS) {
    ::RegSetValueExA(key.Get(), "ConfigPath", 0, REG_SZ, currentBytes, currentSize);
    return false;
  }
  stored[MAX_PATH] = '\0';
  PreviousConfigPath = stored;
  // The same path (compared as SamePath does) means the program folder did not move, so the
  // registry value is left as it is.
  if (SamePath(PreviousConfigPath, current)) return false;
  ::RegDeleteValueA(key.Get(), "ConfigPath");
  ::RegSetValueExA(key.Get(), "ConfigPath", 0, REG_SZ, currentBytes, currentSize);
  return FileExists(PreviousConfigPath);
}

// Runs only after CheckConfigPath has set PreviousConfigPath. An empty or unreadable old file adds
// nothing.
void CGameStore::ReadPreviousGameList() {
  std::size_t size = 0;
  const CProfileFile file = ReadProfileFile(PreviousConfigPath, &size);
  if (size == 0) return;
  // The last game from the old list is used only when the current list had none.
  if (!HasLastGame) {
    LastGame = file.GetString("PARAM", "LastGame", size);
    HasLastGame = LastGame.size() > 4;
  }
  std::unordered_set<std::string> local;
  for (const LocalGame& game : LocalGames) local.insert(PathKey(game.Path));
  // Old entries whose path the current list already holds are skipped, so PreviousGames holds only
  // candidates to add.
  for (LocalGame& game : ReadLocalGameSections(file, size))
    if (!local.count(PathKey(game.Path))) PreviousGames.push_back(std::move(game));
}

void CGameStore::ImportPreviousGames() {
  std::unordered_set<std::string> local;
  for (const LocalGame& game : LocalGames) local.insert(PathKey(game.Path));
  for (const LocalGame& game : PreviousGames) {
    // Only entries whose launcher exists on disk are added, so stale paths from the old folder are
    // not carried over. Inserting into local also drops repeats inside PreviousGames.
    if (FileExists(game.Path) && local.insert(PathKey(game.Path)).second) {
      LocalGames.push_back(game);
      m_changedWhileLoading = true;
    }
  }
}

void CGameStore::LoadCatalogue() {
  std::size_t size = 0;
  const CProfileFile file = ReadProfileFile(CataloguePath(), &size);
  // An empty or missing catalogue leaves Catalogue and SiteURLs unchanged.
  if (size == 0) return;
  std::unordered_set<std::string> types;
  for (const CatalogueGame& game : Catalogue) types.insert(PathKey(game.Type));
  for (CatalogueGame& game : ReadCatalogueSections(file, size))
    if (types.insert(PathKey(game.Type)).second) Catalogue.push_back(std::move(game));
  ReadSiteUrls(file, size, &SiteURLs);
}

// Expects the catalogue to be loaded first; otherwise no entry matches the marker's code.
// NewGameRegistered is reset at the start, so every early return reports that nothing was
// registered.
void CGameStore::RegisterInstalledGame() {
  NewGameRegistered = false;
  const std::string marker = InstallerMarkerPath();
  if (!FileExists(marker)) return;
  // The marker file uses the section "Param", as the test writes it, and the code is matched with
  // SamePath, so "plm" finds the catalogue's "PLM".
  const std::string code = ReadProfileFile(marker).GetString("Param", "GameType", 260);
  const CatalogueGame* entry = nullptr;
  for (const CatalogueGame& game : Catalogue) {
    if (SamePath(game.Type, code)) {
      entry = &game;
      break;
    }
  }
  if (!entry) return;
  const std::string launcher = InstalledLauncherPath(m_programFolder, entry->LaunchName);
  if (launcher.empty() || !FileExists(launcher)) return;
  // A launcher that is already listed is not added again. Calling this twice with the same marker
  // therefore registers the game once.
  if (FindLocalGame(launcher)) return;
  NewGameRegistered = true;
  NewGamePath = launcher;
  LocalGame game;
  game.Name = ChooseFreeName(entry->Name, launcher);
  // The code is stored as the marker spells it, not as the catalogue does.
  game.Type = code;
  game.Group = entry->Group;
  game.Path = launcher;
  LocalGames.push_back(game);
  // Saved before the marker goes: a crash in between must not lose the game.
  NotifyChanged();
}

void CGameStore::DeleteInstallerMarker() {
  const std::string marker = InstallerMarkerPath();
  // Kept apart from RegisterInstalledGame so that the owner deletes the marker only after the list
  // holding the new game has been saved.
  if (FileExists(marker)) ::DeleteFileA(marker.c_str());
}

bool CGameStore::TakeLastGame() {
  // A one-shot check: true only for a recorded last game whose launcher is on disk. It then clears
  // HasLastGame, so later calls return false.
  if (!HasLastGame || !FileExists(LastGame)) return false;
  HasLastGame = false;
  return true;
}

bool CGameStore::SaveLocalGameList() {
  ::SetCurrentDirectoryA(m_programFolder.c_str());
  // The list was locked at load time, so memory may lack its entries. Writing now could erase
  // them, so the save is refused.
  if (m_listUnreadable) {
    m_lastSaveError = ERROR_READ_FAULT;
    return false;
  }
  // An empty skin is filled in before writing, so the file always names a skin, and memory keeps
  // the filled value.
  if (DefSkin.empty()) DefSkin = kDefaultSkinName;
  const FileWriteResult result =
      ReplaceFileContents(LocalListPath(), FormatLocalGameList(DefSkin, LastGame, LocalGames));
  // The error is stored on success as well, so LastSaveError reflects only the most recent save.
  m_lastSaveError = result.error;
  return result.ok;
}

}  // namespace vanto
