// Loading and saving the game store through the profile and registry functions.
#include <windows.h>
#include <shlwapi.h>

#include <vector>

#include "common/atomic_file.h"
#include "common/gbk_text.h"
#include "common/version.h"
#include "common/win_handles.h"
#include "lobby/store/game_store.h"
#include "lobby/store/local_list_text.h"

namespace vanto {

namespace {

// Size of a file in bytes; 0 when it cannot be opened.
DWORD FileSizeOf(const std::string& path) {
  UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return 0;
  DWORD high = 0;
  DWORD size = ::GetFileSize(file.Get(), &high);
  if (size == INVALID_FILE_SIZE || high != 0) return 0;
  return size;
}

bool FileExists(const std::string& path) { return !path.empty() && ::PathFileExistsA(path.c_str()); }

std::string ReadString(const std::string& file, const char* section, const char* key,
                       std::size_t bufferSize) {
  if (bufferSize == 0) return std::string();
  std::vector<char> value(bufferSize + 1, '\0');
  ::GetPrivateProfileStringA(section, key, "", value.data(), static_cast<DWORD>(bufferSize),
                             file.c_str());
  return value.data();
}

// Keys of one section (the first occurrence of a key wins) and their values, each read again
// with a 260-byte buffer. `fileSize` bounds the section buffer.
void ReadSection(const std::string& file, const std::string& section, DWORD fileSize,
                 std::vector<std::string>* keys, std::map<std::string, std::string>* values) {
  keys->clear();
  values->clear();
  if (fileSize == 0) return;
  std::vector<char> buffer(fileSize + 32, '\0');
  ::GetPrivateProfileSectionA(section.c_str(), buffer.data(), fileSize, file.c_str());
  if (fileSize >= 2) buffer[fileSize - 2] = buffer[fileSize - 1] = '\0';
  *keys = ParseSectionKeyNames(buffer.data(), fileSize);
  for (const std::string& key : *keys)
    (*values)[key] = ReadString(file, section.c_str(), key.c_str(), kMaxProfileValueBytes + 1);
}

// Reads sections "Game1" ... "Game<LocalGameCount>" of a local list; calls `accept` for each
// entry that has exactly the four keys.
template <class Accept>
void ReadLocalSections(const std::string& file, DWORD fileSize, Accept accept) {
  int count = static_cast<int>(
      ::GetPrivateProfileIntA("PARAM", "LocalGameCount", 0, file.c_str()));
  std::vector<std::string> keys;
  std::map<std::string, std::string> values;
  for (int i = 1; i <= count; ++i) {
    ReadSection(file, "Game" + std::to_string(i), fileSize, &keys, &values);
    LocalGame game;
    if (MakeLocalGame(keys, values, &game)) accept(game);
  }
}

// An empty list file holding only the default skin.
bool CreateEmptyList(const std::string& path) {
  return ReplaceFileContents(path, "[PARAM]\r\nDefSkin=" + std::string(kDefaultSkinName) + "\r\n").ok;
}

// Whether an existing file can be read. A file held open by another program (a backup or a
// virus scanner) usually frees up within moments, so it is asked a few times.
bool CanReadExistingFile(const std::string& path) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    ::Sleep(100);
  }
  return false;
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
  const std::string file = LocalListPath();
  m_listUnreadable = !CanReadExistingFile(file);
  HasLastGame = false;
  DefSkin = ReadString(file, "PARAM", "DefSkin", 260);
  DWORD size = FileSizeOf(file);
  if (size != 0) {
    LastGame = ReadString(file, "PARAM", "LastGame", size);
    HasLastGame = LastGame.size() > 4;
    ReadLocalSections(file, size, [this](const LocalGame& game) {
      if (!FindLocalGame(game.Path)) LocalGames.push_back(game);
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
      m_changedWhileLoading = true;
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
  const std::string file = PreviousConfigPath;
  DWORD size = FileSizeOf(file);
  if (size == 0) return;
  if (!HasLastGame) {
    LastGame = ReadString(file, "PARAM", "LastGame", size);
    HasLastGame = LastGame.size() > 4;
  }
  ReadLocalSections(file, size, [this](const LocalGame& game) {
    if (!FindLocalGame(game.Path)) PreviousGames.push_back(game);
  });
}

void CGameStore::ImportPreviousGames() {
  for (const LocalGame& game : PreviousGames) {
    if (FileExists(game.Path) && !FindLocalGame(game.Path)) {
      LocalGames.push_back(game);
      m_changedWhileLoading = true;
    }
  }
}

void CGameStore::LoadCatalogue() {
  const std::string file = CataloguePath();
  DWORD size = FileSizeOf(file);
  if (size == 0) return;
  int count = static_cast<int>(::GetPrivateProfileIntA("PARAM", "GameCount", 0, file.c_str()));
  std::vector<std::string> keys;
  std::map<std::string, std::string> values;
  for (int i = 1; i <= count; ++i) {
    std::string section =
        ReadString(file, "PARAM", ("Game" + std::to_string(i)).c_str(), 512);
    if (section.empty()) continue;
    ReadSection(file, section, size, &keys, &values);
    CatalogueGame game;
    if (MakeCatalogueGame(keys, values, &game) && !FindCatalogueGame(game.Type))
      Catalogue.push_back(game);
  }
  for (const SiteUrlName& url : kSiteUrlNames) {
    std::string value = ReadString(file, "URL", url.name, size);
    if (value.size() > 4) SiteURLs[url.key] = value;
  }
}

void CGameStore::RegisterInstalledGame() {
  NewGameRegistered = false;
  const std::string marker = InstallerMarkerPath();
  if (!FileExists(marker)) return;
  const std::string code = ReadString(marker, "Param", "GameType", 260);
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
  // Saved before the marker goes: a crash in between must not lose the game.
  NotifyChanged();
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
  if (m_listUnreadable) {
    m_lastSaveError = ERROR_READ_FAULT;
    return false;
  }
  if (DefSkin.empty()) DefSkin = kDefaultSkinName;
  const FileWriteResult result =
      ReplaceFileContents(LocalListPath(), FormatLocalGameList(DefSkin, LastGame, LocalGames));
  m_lastSaveError = result.error;
  return result.ok;
}

}  // namespace vanto
