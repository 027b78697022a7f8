// The text of the player's game list file "LocalConfig.ini", made whole in memory so that it
// can be written in one piece (and replace the old file at once) rather than key by key.
#pragma once

#include <string>
#include <vector>

#include "lobby/store/game_records.h"

namespace vanto {

// The file as the profile functions would leave it when the list is written into an empty file
// in this order: [PARAM] DefSkin, LocalGameCount, LastGame, then [Game1] ... with Name, Type,
// Group and Path; lines end in CR LF. A line break or NUL inside a value would start a new line
// of the file, so each becomes a blank.
std::string FormatLocalGameList(const std::string& defSkin, const std::string& lastGame,
                                const std::vector<LocalGame>& games);

}  // namespace vanto
