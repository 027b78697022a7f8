/*
 * Answers queries and in-memory changes on the game store: the player's list, looked up by path,
 * and the publisher's catalogue, looked up by game code. Lookups compare through PathKey, so the
 * tests can reach an entry stored as C:\B.exe with "c:/b.exe". Each change that alters what the
 * list file holds ends in NotifyChanged, and that call is skipped when nothing changed. The page
 * getters record the plain and "_MAX" addresses in CurrentPage and CurrentPageMax and return the
 * one that fits the window state.
 */
#include "lobby/store/game_store.h"

#include "common/gbk_text.h"

namespace vanto {

// A linear scan that returns the first entry whose path key matches, or nullptr. The pointer stays
// valid only until LocalGames next grows or loses an entry.
const LocalGame* CGameStore::FindLocalGame(const std::string& path) const {
  const std::string key = PathKey(path);
  for (const LocalGame& game : LocalGames)
    if (PathKey(game.Path) == key) return &game;
  return nullptr;
}

// Game codes go through the same key as paths, so a code matches its catalogue entry in any letter
// case.
const CatalogueGame* CGameStore::FindCatalogueGame(const std::string& gameCode) const {
  const std::string key = PathKey(gameCode);
  for (const CatalogueGame& game : Catalogue)
    if (PathKey(game.Type) == key) return &game;
  return nullptr;
}

std::string CGameStore::GetLocalGameType(const std::string& path) const {
  const LocalGame* game = FindLocalGame(path);
  return game ? game->Type : std::string();
}

void CGameStore::RenameLocalGame(const std::string& path, const std::string& newName) {
  // FindLocalGame returns a pointer into the non-const LocalGames, so casting away const here only
  // restores the store's own access.
  auto* game = const_cast<LocalGame*>(FindLocalGame(path));
  // An unknown path, or a name equal to the current one, returns without notifying, so no needless
  // save is triggered.
  if (!game || game->Name == newName) return;
  game->Name = newName;
  NotifyChanged();
}

bool CGameStore::ChangeLocalGamePath(const std::string& oldPath, const std::string& newPath) {
  // Returns false without a notice when both paths are the same. If another entry already holds
  // newPath, the owner is told and the list stays unchanged, which keeps every path key unique in
  // the list.
  if (SamePath(oldPath, newPath)) return false;
  if (FindLocalGame(newPath)) {
    if (m_pathTakenNotice) m_pathTakenNotice();
    return false;
  }
  auto* game = const_cast<LocalGame*>(FindLocalGame(oldPath));
  if (game) {
    game->Path = newPath;
    NotifyChanged();
  }
  return true;
}

// Checks whether another entry (one with a different path key) uses this name. An entry never
// blocks its own name, so renaming an entry to its current name is not a clash.
bool CGameStore::IsNameTakenByOther(const std::string& name, const std::string& path) const {
  const std::string key = PathKey(path);
  for (const LocalGame& game : LocalGames)
    if (game.Name == name && PathKey(game.Path) != key) return true;
  return false;
}

void CGameStore::AddLocalGame(const LocalGame& game) {
  // No duplicate check here. A caller that needs unique paths must check with FindLocalGame first.
  LocalGames.push_back(game);
  NotifyChanged();
}

bool CGameStore::DeleteLocalGame(const std::string& path) {
  const std::string key = PathKey(path);
  // Only the first matching entry is erased. Loading keeps path keys unique, so at most one
  // matches.
  for (auto it = LocalGames.begin(); it != LocalGames.end(); ++it) {
    if (PathKey(it->Path) == key) {
      LocalGames.erase(it);
      NotifyChanged();
      return true;
    }
  }
  return false;
}

std::string CGameStore::GetTypeByGameName(const std::string& name) const {
  // Catalogue names are compared exactly, with no path key, so a case difference gives no match.
  for (const CatalogueGame& game : Catalogue)
    if (game.Name == name) return game.Type;
  return std::string();
}

std::string CGameStore::GetLaunchName(const std::string& gameCode) const {
  const CatalogueGame* game = FindCatalogueGame(gameCode);
  return game ? game->LaunchName : std::string();
}

std::string CGameStore::GetGameName(const std::string& gameCode) const {
  const CatalogueGame* game = FindCatalogueGame(gameCode);
  return game ? game->Name : std::string();
}

// Both variants are recorded, whichever one is returned, so that a later change of window state
// can pick the other. With no query set, IsMaximised is false and the plain page is returned.
std::string CGameStore::PageVariant(const std::string& plain, const std::string& max) {
  CurrentPage = plain;
  CurrentPageMax = max;
  return IsMaximised() ? max : plain;
}

std::string CGameStore::GetDownloadPage(const std::string& gameCode) {
  const CatalogueGame* game = FindCatalogueGame(gameCode);
  // An unknown code still resets CurrentPage and CurrentPageMax to empty, so a stale page from the
  // previous game is not left behind.
  if (!game) return PageVariant(std::string(), std::string());
  return PageVariant(game->DownloadPage, game->DownloadPageMax);
}

std::string CGameStore::GetHomePage(const std::string& gameCode) {
  const CatalogueGame* game = FindCatalogueGame(gameCode);
  if (!game) return PageVariant(std::string(), std::string());
  return PageVariant(game->HomePage, game->HomePageMax);
}

// The maximised variant sits at key+1. For key 2, the plain address is SiteURLs[2] and the
// maximised one is SiteURLs[3]; if 3 is absent, a maximised window gets an empty string. A missing
// plain key returns empty and leaves CurrentPage untouched.
std::string CGameStore::GetSiteURL(int key) {
  auto plain = SiteURLs.find(key);
  if (plain == SiteURLs.end()) return std::string();
  auto max = SiteURLs.find(key + 1);
  return PageVariant(plain->second, max == SiteURLs.end() ? std::string() : max->second);
}

void CGameStore::SetLastGame(const std::string& path) {
  if (LastGame == path) return;
  LastGame = path;
  NotifyChanged();
}

void CGameStore::SetDefSkin(const std::string& folder) {
  if (DefSkin == folder) return;
  DefSkin = folder;
  NotifyChanged();
}

// A one-shot flag: it reports a registration once and clears the flag, so a second call returns
// false until RegisterInstalledGame sets it again.
bool CGameStore::TakeNewGameRegistered() {
  bool registered = NewGameRegistered;
  NewGameRegistered = false;
  return registered;
}

// Adds the built-in entry only when no catalogue game has its code. The entry goes in front, so it
// comes first. Its pages are built from m_webSite, so SetWebSite must come before this call.
void CGameStore::EnsureFlagshipEntry() {
  for (const CatalogueGame& game : Catalogue)
    if (game.Type == kFlagshipType) return;
  Catalogue.insert(Catalogue.begin(), MakeFlagshipEntry(m_webSite));
}

// Tries name, then name(1), name(2) and so on. In the installer test, "Orvanta" is held by
// C:\Other\Launch.exe, so the new launcher gets "Orvanta(1)".
std::string CGameStore::ChooseFreeName(const std::string& name, const std::string& path) const {
  std::string candidate = name;
  for (int k = 1; IsNameTakenByOther(candidate, path); ++k)
    candidate = name + "(" + std::to_string(k) + ")";
  return candidate;
}

}  // namespace vanto
