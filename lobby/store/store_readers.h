// Reading the store's files once they are in memory (common/profile_file.h): the player's game
// sections and the catalogue's games and site addresses, each as a buffer of the file's size
// would give them. Needs no Win32, so the native build and its fuzzer run the very readers the
// lobby uses.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "lobby/store/game_records.h"

namespace vanto {

// Sections "Game1" ... "Game<LocalGameCount>" that exist, in that order, each that has exactly
// the four keys. Entries with the same path are all returned (the store keeps the first).
std::vector<LocalGame> ReadLocalGameSections(const CProfileFile& file, std::size_t fileSize);

// The sections named by [PARAM] "Game1" ... "Game<GameCount>" that exist, in that order, each
// that has exactly the nine catalogue keys. Entries with the same code are all returned.
std::vector<CatalogueGame> ReadCatalogueSections(const CProfileFile& file, std::size_t fileSize);

// The [URL] values longer than 4 bytes, by their keys.
void ReadSiteUrls(const CProfileFile& file, std::size_t fileSize, std::map<int, std::string>* urls);

}  // namespace vanto
