// The records of the game store and the rules over them that need no files: identity by path
// key, section acceptance, names, page variants.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vanto {

enum GameGroup { kGroupClient = 0, kGroupWeb = 1 };

// One entry of the player's own game list ("LocalConfig.ini").
struct LocalGame {
  std::string Name;   // at most kMaxLocalNameBytes bytes
  std::string Type;   // game code, links the entry to the catalogue
  int Group = kGroupClient;
  std::string Path;   // launcher file; identity of the entry (path key)
};

// One entry of the publisher's catalogue ("VTConfig.ini").
struct CatalogueGame {
  int Group = kGroupWeb;
  std::string Name;
  bool Testing = false;
  std::string Type;  // identity of the entry (path key)
  std::string DownloadPage;
  std::string DownloadPageMax;
  std::string HomePage;
  std::string HomePageMax;
  std::string LaunchName;
};

constexpr std::size_t kMaxLocalNameBytes = 20;
// Values read through the profile functions keep at most this many bytes (a 260-byte buffer).
constexpr std::size_t kMaxProfileValueBytes = 259;

extern const char* const kFlagshipType;       // "PLM"
extern const char* const kDefaultSkinName;    // "VoverezOdazor"

// Keys of the site address table (section [URL] of the catalogue); the "_MAX" variant of key k
// is always k + 1.
enum SiteUrlKey {
  kSiteGame = 0,
  kSiteHome = 2,
  kSiteCustomerService = 4,
  kSiteHall = 6,
  kSiteAccount = 8,
  kSiteHallDownload = 10,
};

struct SiteUrlName {
  int key;
  const char* name;
};
// The twelve [URL] keys in the order the catalogue is read.
extern const SiteUrlName kSiteUrlNames[12];

// Group text of the files: "MMORPG" for client games, "WEBGAME" for web games.
const char* GroupText(int group);
int GroupFromText(const std::string& text);  // "MMORPG" -> 0, anything else -> 1

// Key names of the NUL-separated lines of a profile section buffer (as filled by
// GetPrivateProfileSectionA), walked up to `size` bytes: the text before the first '=' of
// each line with every blank and '=' removed. Duplicates are kept out: the first one wins.
std::vector<std::string> ParseSectionKeyNames(const char* buffer, std::size_t size);

// The numbers i from 1 to `count` for which one of `names` is `prefix` followed by i in
// decimal (ASCII letters in either case, as profile names compare), in increasing order: the
// "Game%d" names a count asks for that can exist at all. Reading only those answers a count
// as large as a damaged file may hold in the time the file's own names take.
std::vector<int> NumberedNames(const std::vector<std::string_view>& names, std::string_view prefix, long long count);

// A local section is accepted only with exactly the four keys Name, Type, Group, Path (any
// fifth key drops it). `values` maps each key found to its value.
bool MakeLocalGame(const std::vector<std::string>& keys,
                   const std::map<std::string, std::string>& values, LocalGame* game);

// A catalogue section is accepted only with exactly nine keys that are the nine catalogue keys.
bool MakeCatalogueGame(const std::vector<std::string>& keys,
                       const std::map<std::string, std::string>& values, CatalogueGame* game);

// The nine catalogue keys in the order they are checked.
extern const char* const kCatalogueKeys[9];

// The built-in flagship entry, its pages on the publisher's web site `webSite`
// (scheme and host, no trailing slash).
CatalogueGame MakeFlagshipEntry(const std::string& webSite);

// Launcher path of a game installed around the lobby: the parent of `programFolder` (which ends
// with a backslash) plus `launchName`. Empty when the folder has no parent.
std::string InstalledLauncherPath(const std::string& programFolder, const std::string& launchName);

}  // namespace vanto
