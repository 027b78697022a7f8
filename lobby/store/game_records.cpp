/*
 * Holds the store rules that need no files: the site-address and catalogue key tables, the group
 * text mapping, key-name parsing of a profile section buffer, filtering of numbered section names,
 * acceptance of local and catalogue sections into records, the built-in flagship entry and the
 * launcher path next to the program folder. The functions take what the profile functions return
 * as plain buffers, maps and name lists, so they can be run on any input without touching a file.
 * GBK double-byte text is taken into account where bytes matter, in name cutting and in the path
 * scan.
 */
#include "lobby/store/game_records.h"

#include <algorithm>

#include "common/gbk_text.h"

namespace vanto {

const char* const kFlagshipType = "PLM";
const char* const kDefaultSkinName = "VoverezOdazor";

// Listed in read order, which is not key order, so a lookup has to match the key and not the
// index.
const SiteUrlName kSiteUrlNames[12] = {
    {2, "VTHOME"},     {3, "VTHOME_MAX"},     {0, "VTGAME"},          {1, "VTGAME_MAX"},
    {8, "VTACCOUNT"},  {9, "VTACCOUNT_MAX"},  {4, "VTCS"},            {5, "VTCS_MAX"},
    {6, "VTHALL"},     {7, "VTHALL_MAX"},     {10, "VTHALLDOWNLOAD"}, {11, "VTHALLDOWNLOAD_MAX"},
};

const char* const kCatalogueKeys[9] = {
    "GameGroup",   "GameName",        "GameGrade",      "GameType",      "GameURLDownLoad",
    "GameURLDownLoad_MAX", "GameURLHome", "GameURLHome_MAX", "GameLaunchName",
};

// Any group other than the client group maps to WEBGAME.
const char* GroupText(int group) { return group == kGroupClient ? "MMORPG" : "WEBGAME"; }

int GroupFromText(const std::string& text) { return text == "MMORPG" ? kGroupClient : kGroupWeb; }

std::vector<std::string> ParseSectionKeyNames(const char* buffer, std::size_t size) {
  std::vector<std::string> keys;
  std::size_t pos = 0;
  // Stops at the empty line that ends the list or at `size`, whichever comes first, so a buffer
  // with no terminator within `size` still ends.
  while (pos < size && buffer[pos] != '\0') {
    std::size_t end = pos;
    while (end < size && buffer[end] != '\0') ++end;
    std::string line(buffer + pos, end - pos);
    // A line with no '=' keeps all its text as the key; for example " Game 1 = x" gives "Game1".
    std::string key = line.substr(0, line.find('='));
    key.erase(std::remove_if(key.begin(), key.end(), [](char c) { return c == ' ' || c == '='; }),
              key.end());
    // Keeps the first occurrence; the check is a linear search per key.
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    pos = end + 1;
  }
  return keys;
}

std::vector<int> NumberedNames(const std::vector<std::string_view>& names, std::string_view prefix,
                               long long count) {
  std::vector<int> numbers;
  for (std::string_view name : names) {
    // Skips names with no characters after the prefix or more than ten, which also keeps the
    // number within a long long.
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 10) continue;
    bool samePrefix = true;
    for (std::size_t i = 0; i < prefix.size() && samePrefix; ++i) {
      char a = name[i], b = prefix[i];
      // Case is folded for ASCII letters only; other bytes must match exactly.
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
      samePrefix = a == b;
    }
    const std::string_view digits = name.substr(prefix.size());
    if (!samePrefix || digits[0] < '1' || digits[0] > '9') continue;  // "%d" writes no leading zero
    long long number = 0;
    bool allDigits = true;
    for (char c : digits) {
      if (c < '0' || c > '9') allDigits = false;
      else number = number * 10 + (c - '0');
    }
    // For example prefix "Game" and count 3: "game2", "GAME3", "Game03" and "Game4" give {2, 3},
    // the leading zero and the number above the count being dropped.
    if (allDigits && number <= count) numbers.push_back(static_cast<int>(number));
  }
  std::sort(numbers.begin(), numbers.end());
  // Names that differ only in case give a single number.
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

namespace {
std::string ValueOf(const std::map<std::string, std::string>& values, const char* key) {
  auto it = values.find(key);
  return it == values.end() ? std::string() : it->second;
}
bool HasKey(const std::vector<std::string>& keys, const char* key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}
}  // namespace

bool MakeLocalGame(const std::vector<std::string>& keys,
                   const std::map<std::string, std::string>& values, LocalGame* game) {
  if (keys.size() != 4) return false;
  LocalGame g;
  // The name is cut by GbkCut to at most 20 bytes; a missing value reads as empty.
  g.Name = GbkCut(ValueOf(values, "Name"), kMaxLocalNameBytes);
  g.Type = ValueOf(values, "Type");
  g.Group = GroupFromText(ValueOf(values, "Group"));
  g.Path = ValueOf(values, "Path");
  *game = g;
  return true;
}

bool MakeCatalogueGame(const std::vector<std::string>& keys,
                       const std::map<std::string, std::string>& values, CatalogueGame* game) {
  // With exactly nine names each matching a catalogue key, no other key can be present as long as
  // the names are distinct, as ParseSectionKeyNames gives them.
  if (keys.size() != 9) return false;
  for (const char* key : kCatalogueKeys)
    if (!HasKey(keys, key)) return false;
  CatalogueGame g;
  g.Group = ValueOf(values, "GameGroup") == "MMORPG" ? kGroupClient : kGroupWeb;
  g.Name = ValueOf(values, "GameName");
  // Only the exact text TESTING marks a test game.
  g.Testing = ValueOf(values, "GameGrade") == "TESTING";
  g.Type = ValueOf(values, "GameType");
  g.DownloadPage = ValueOf(values, "GameURLDownLoad");
  g.DownloadPageMax = ValueOf(values, "GameURLDownLoad_MAX");
  g.HomePage = ValueOf(values, "GameURLHome");
  g.HomePageMax = ValueOf(values, "GameURLHome_MAX");
  g.LaunchName = ValueOf(values, "GameLaunchName");
  *game = g;
  return true;
}

CatalogueGame MakeFlagshipEntry(const std::string& webSite) {
  CatalogueGame g;
  g.Group = kGroupClient;
  g.Name = "Orvanta";
  g.Testing = false;
  g.Type = kFlagshipType;
  g.DownloadPage = webSite + "/razedozo/plm/download_plm.shtml";
  g.DownloadPageMax = webSite + "/razedozo/plm/download_plm_large.shtml";
  g.HomePage = webSite + "/razedozo/plm/plm.shtml";
  g.HomePageMax = webSite + "/razedozo/plm/plm_large.shtml";
  g.LaunchName = "Launch.exe";
  return g;
}

std::string InstalledLauncherPath(const std::string& programFolder, const std::string& launchName) {
  std::string folder = programFolder;
  // Drops one trailing backslash so that the cut lands on the separator before the folder's own
  // name.
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  // The last backslash that is not the trail byte of a two-byte character.
  std::size_t cut = std::string::npos;
  for (std::size_t i = 0; i < folder.size(); ++i) {
    // A GBK lead byte and the byte after it are skipped together, so a trail byte equal to a
    // backslash is never taken as a separator.
    if (IsGbkLeadByte(static_cast<unsigned char>(folder[i]))) { ++i; continue; }
    if (folder[i] == '\\' || folder[i] == '/') cut = i;
  }
  if (cut == std::string::npos) return std::string();
  return folder.substr(0, cut + 1) + launchName;
}

}  // namespace vanto
