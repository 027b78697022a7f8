// Loading and saving the game store: files are read once each through the in-memory profile
// reader, written through the profile functions; the registry values.
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "common/gbk_text.h"
#include "common/profile_file_read.h"
#include "common/version.h"
#include "common/win_handles.h"
#include "lobby/store/game_store.h"

namespace vanto {

namespace {

bool FileExists(const std::string& path) { return !path.empty() && ::PathFileExistsA(path.c_str()); }

// Keys of one section (the first occurrence of a key wins) and their values, each read as
// with a 260-byte buffer. The section is read as into a buffer of the file's size.
void ReadSection(const CProfileFile& file, const std::string& section, std::size_t fileSize,
                 std::vector<std::string>* keys, std::map<std::string, std::string>* values) {
  keys->clear();
  values->clear();
  if (fileSize == 0) return;
  const std::string buffer = file.SectionBuffer(section, fileSize);
  *keys = ParseSectionKeyNames(buffer.data(), std::min(buffer.size(), fileSize));
  for (const std::string& key : *keys) (*values)[key] = file.GetString(section, key, kMaxProfileValueBytes + 1);
}

// Reads sections "Game1" ... "Game<LocalGameCount>" of a local list; calls `accept` for each
// entry that has exactly the four keys.
template <class Accept>
void ReadLocalSections(const CProfileFile& file, std::size_t fileSize, Accept accept) {
  const int count = static_cast<int>(file.GetInt("PARAM", "LocalGameCount", 0));
  std::vector<std::string> keys;
  std::map<std::string, std::string> values;
  // Sections that do not exist read as empty ones and are skipped.
  for (int i : NumberedNames(file.SectionNames(), "Game", count)) {
    ReadSection(file, "Game" + std::to_string(i), fileSize, &keys, &values);
    LocalGame game;
    if (MakeLocalGame(keys, values, &game)) accept(game);
  }
}

bool WriteString(const std::string& file, const char* section, const char* key,
                 const std::string& value) {
  return ::WritePrivateProfileStringA(section, key, value.c_str(), file.c_str()) != FALSE;
}

// An empty list file holding only the default skin.
bool CreateEmptyList(const std::string& path) {
  UniqueFile file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  file.Reset();
  return WriteString(path, "PARAM", "DefSkin", kDefaultSkinName);
}

}  // namespace

bool CGameStore::EnsureLocalGameList() {
  const std::string path = LocalListPath();
  if (FileExists(path)) return true;
  return CreateEmptyList(path);
}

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
  std::size_t size = 0;
  const CProfileFile file = ReadProfileFile(LocalListPath(), &size);
  HasLastGame = false;
  DefSkin = file.GetString("PARAM", "DefSkin", 260);
  if (size != 0) {
    LastGame = file.GetString("PARAM", "LastGame", size);
    HasLastGame = LastGame.size() > 4;
    std::unordered_set<std::string> paths;
    for (const LocalGame& game : LocalGames) paths.insert(PathKey(game.Path));
    ReadLocalSections(file, size, [&](const LocalGame& game) {
      if (paths.insert(PathKey(game.Path)).second) LocalGames.push_back(game);
    });
  }
  FirstLaunchRename();
}

void CGameStore::FirstLaunchRename() {
  UniqueRegKey key;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_registryKey.c_str(), 0, KEY_ALL_ACCESS,
                      key.Receive()) != ERROR_SUCCESS)
    return;
  if (::RegQueryValueExA(key.Get(), "FirstLaunch", nullptr, nullptr, nullptr, nullptr) ==
      ERROR_SUCCESS)
    return;
  for (LocalGame& game : LocalGames) {
    if (game.Type == kFlagshipType) {
      game.Name = "Orvanta之Tessaly";
      break;
    }
  }
  const char* version = VANTO_FIRST_LAUNCH_VERSION_TEXT;
  ::RegSetValueExA(key.Get(), "FirstLaunch", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                   static_cast<DWORD>(strlen(version) + 1));
}

bool CGameStore::CheckConfigPath() {
  const std::string current = LocalListPath();
  const BYTE* currentBytes = reinterpret_cast<const BYTE*>(current.c_str());
  const DWORD currentSize = static_cast<DWORD>(current.size() + 1);
  UniqueRegKey key;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_registryKey.c_str(), 0, KEY_ALL_ACCESS,
                      key.Receive()) != ERROR_SUCCESS) {
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, m_registryKey.c_str(), 0, nullptr, 0, KEY_WRITE,
                          nullptr, key.Receive(), nullptr) == ERROR_SUCCESS)
      ::RegSetValueExA(key.Get(), "ConfigPath", 0, REG_SZ, currentBytes, currentSize);
    return false;
  }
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
  if (SamePath(PreviousConfigPath, current)) return false;
  ::RegDeleteValueA(key.Get(), "ConfigPath");
  ::RegSetValueExA(key.Get(), "ConfigPath", 0, REG_SZ, currentBytes, currentSize);
  return FileExists(PreviousConfigPath);
}

void CGameStore::ReadPreviousGameList() {
  std::size_t size = 0;
  const CProfileFile file = ReadProfileFile(PreviousConfigPath, &size);
  if (size == 0) return;
  if (!HasLastGame) {
    LastGame = file.GetString("PARAM", "LastGame", size);
    HasLastGame = LastGame.size() > 4;
  }
  std::unordered_set<std::string> local;
  for (const LocalGame& game : LocalGames) local.insert(PathKey(game.Path));
  ReadLocalSections(file, size, [&](const LocalGame& game) {
    if (!local.count(PathKey(game.Path))) PreviousGames.push_back(game);
  });
}

void CGameStore::ImportPreviousGames() {
  std::unordered_set<std::string> local;
  for (const LocalGame& game : LocalGames) local.insert(PathKey(game.Path));
  for (const LocalGame& game : PreviousGames)
    if (FileExists(game.Path) && local.insert(PathKey(game.Path)).second) LocalGames.push_back(game);
}

void CGameStore::LoadCatalogue() {
  std::size_t size = 0;
  const CProfileFile file = ReadProfileFile(CataloguePath(), &size);
  if (size == 0) return;
  const int count = static_cast<int>(file.GetInt("PARAM", "GameCount", 0));
  std::vector<std::string> keys;
  std::map<std::string, std::string> values;
  std::unordered_set<std::string> types;
  for (const CatalogueGame& game : Catalogue) types.insert(PathKey(game.Type));
  // Names "Game%d" that are missing read as empty and are skipped.
  for (int i : NumberedNames(file.KeyNames("PARAM"), "Game", count)) {
    const std::string section = file.GetString("PARAM", "Game" + std::to_string(i), 512);
    if (section.empty()) continue;
    ReadSection(file, section, size, &keys, &values);
    CatalogueGame game;
    if (MakeCatalogueGame(keys, values, &game) && types.insert(PathKey(game.Type)).second)
      Catalogue.push_back(std::move(game));
  }
  for (const SiteUrlName& url : kSiteUrlNames) {
    std::string value = file.GetString("URL", url.name, size);
    if (value.size() > 4) SiteURLs[url.key] = value;
  }
}

void CGameStore::RegisterInstalledGame() {
  NewGameRegistered = false;
  const std::string marker = InstallerMarkerPath();
  if (!FileExists(marker)) return;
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
  if (FindLocalGame(launcher)) return;
  NewGameRegistered = true;
  NewGamePath = launcher;
  LocalGame game;
  game.Name = ChooseFreeName(entry->Name, launcher);
  game.Type = code;
  game.Group = entry->Group;
  game.Path = launcher;
  LocalGames.push_back(game);
}

void CGameStore::DeleteInstallerMarker() {
  const std::string marker = InstallerMarkerPath();
  if (FileExists(marker)) ::DeleteFileA(marker.c_str());
}

bool CGameStore::TakeLastGame() {
  if (!HasLastGame || !FileExists(LastGame)) return false;
  HasLastGame = false;
  return true;
}

bool CGameStore::SaveLocalGameList() {
  ::SetCurrentDirectoryA(m_programFolder.c_str());
  const std::string target = LocalListPath();
  const std::string staging = target + ".new";
  ::DeleteFileA(staging.c_str());
  if (DefSkin.empty()) DefSkin = kDefaultSkinName;
  // Same key order as a list rebuilt from an empty one: DefSkin first.
  bool ok = CreateEmptyList(staging);
  ok = ok && WriteString(staging, "PARAM", "LocalGameCount", std::to_string(LocalGames.size()));
  ok = ok && WriteString(staging, "PARAM", "LastGame", LastGame);
  ok = ok && WriteString(staging, "PARAM", "DefSkin", DefSkin);
  int index = 1;
  for (const LocalGame& game : LocalGames) {
    if (!ok) break;
    const std::string section = "Game" + std::to_string(index++);
    ok = WriteString(staging, section.c_str(), "Name", game.Name) &&
         WriteString(staging, section.c_str(), "Type", game.Type) &&
         WriteString(staging, section.c_str(), "Group", GroupText(game.Group)) &&
         WriteString(staging, section.c_str(), "Path", game.Path);
  }
  // Wine and Windows cache profile files; make sure every line is on disk before the swap.
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, staging.c_str());
  if (ok) {
    ok = ::MoveFileExA(staging.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  }
  if (!ok) ::DeleteFileA(staging.c_str());
  return ok;
}

}  // namespace vanto
