/*
 * Builds the whole list file text in memory for a single write, with the [PARAM] keys first and
 * then one section per entry.
 */
#include "lobby/store/local_list_text.h"

namespace vanto {

namespace {

// Writes one key=value line. CR, LF and NUL in the value become spaces, so a value can never split
// into extra lines or keys.
void AppendLine(std::string* text, const char* key, const std::string& value) {
  *text += key;
  *text += '=';
  for (char c : value) *text += (c == '\r' || c == '\n' || c == '\0') ? ' ' : c;
  *text += "\r\n";
}

}  // namespace

std::string FormatLocalGameList(const std::string& defSkin, const std::string& lastGame,
                                const std::vector<LocalGame>& games) {
  std::string text = "[PARAM]\r\n";
  AppendLine(&text, "DefSkin", defSkin);
  // The count always equals the number of sections written, and sections are numbered 1 to n with
  // no gaps. Deleted entries therefore leave no holes for the reader to skip.
  AppendLine(&text, "LocalGameCount", std::to_string(games.size()));
  AppendLine(&text, "LastGame", lastGame);
  int index = 1;
  for (const LocalGame& game : games) {
    text += "[Game" + std::to_string(index++) + "]\r\n";
    AppendLine(&text, "Name", game.Name);
    AppendLine(&text, "Type", game.Type);
    AppendLine(&text, "Group", GroupText(game.Group));
    AppendLine(&text, "Path", game.Path);
  }
  return text;
}

}  // namespace vanto
