#include "lobby/store/store_readers.h"

#include <algorithm>

namespace vanto {

namespace {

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

}  // namespace

std::vector<LocalGame> ReadLocalGameSections(const CProfileFile& file, std::size_t fileSize) {
  std::vector<LocalGame> games;
  const int count = static_cast<int>(file.GetInt("PARAM", "LocalGameCount", 0));
  std::vector<std::string> keys;
  std::map<std::string, std::string> values;
  // Sections that do not exist read as empty ones and are skipped.
  for (int i : NumberedNames(file.SectionNames(), "Game", count)) {
    ReadSection(file, "Game" + std::to_string(i), fileSize, &keys, &values);
    LocalGame game;
    if (MakeLocalGame(keys, values, &game)) games.push_back(std::move(game));
  }
  return games;
}

std::vector<CatalogueGame> ReadCatalogueSections(const CProfileFile& file, std::size_t fileSize) {
  std::vector<CatalogueGame> games;
  if (fileSize == 0) return games;
  const int count = static_cast<int>(file.GetInt("PARAM", "GameCount", 0));
  std::vector<std::string> keys;
  std::map<std::string, std::string> values;
  // Names "Game%d" that are missing read as empty and are skipped.
  for (int i : NumberedNames(file.KeyNames("PARAM"), "Game", count)) {
    const std::string section = file.GetString("PARAM", "Game" + std::to_string(i), 512);
    if (section.empty()) continue;
    ReadSection(file, section, fileSize, &keys, &values);
    CatalogueGame game;
    if (MakeCatalogueGame(keys, values, &game)) games.push_back(std::move(game));
  }
  return games;
}

void ReadSiteUrls(const CProfileFile& file, std::size_t fileSize, std::map<int, std::string>* urls) {
  for (const SiteUrlName& url : kSiteUrlNames) {
    std::string value = file.GetString("URL", url.name, fileSize);
    if (value.size() > 4) (*urls)[url.key] = std::move(value);
  }
}

}  // namespace vanto
