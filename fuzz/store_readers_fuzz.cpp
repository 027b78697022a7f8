// The store's readers on any list or catalogue file: the game sections with any count, the
// catalogue's sections and site addresses; and a list written back reads as the same list.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "common/gbk_text.h"
#include "common/profile_file.h"
#include "lobby/store/local_list_text.h"
#include "lobby/store/store_readers.h"

namespace {
// Texts the platform hands the reader unchanged: every lead byte with a byte that can end a
// character. (A lone lead byte reaches the reader only as the platform's conversion made it.)
bool IsWholeGbk(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!vanto::IsGbkLeadByte(c)) continue;
    if (i + 1 >= text.size() || !vanto::IsGbkTrailByte(static_cast<unsigned char>(text[i + 1]))) return false;
    ++i;
  }
  return true;
}
std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\n\v\f\r\x1a";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const vanto::CProfileFile file(text);
  const bool whole = IsWholeGbk(text);
  std::vector<vanto::LocalGame> games = vanto::ReadLocalGameSections(file, size);
  vanto::ReadCatalogueSections(file, size);
  std::map<int, std::string> urls;
  vanto::ReadSiteUrls(file, size, &urls);

  // The games read, written as the lobby writes them and read again: the same games. Values
  // keep at most 259 bytes and lose their outer blanks and quotes on reading, so only the
  // games that went through a read already round-trip exactly.
  if (!whole) return 0;
  const std::string written = vanto::FormatLocalGameList("Skin", "", games);
  const std::vector<vanto::LocalGame> again = vanto::ReadLocalGameSections(vanto::CProfileFile(written), written.size());
  if (again.size() != games.size()) std::abort();
  for (std::size_t i = 0; i < games.size(); ++i) {
    if (again[i].Group != games[i].Group) std::abort();
    // A name read back may only differ by the blanks around it (a name cut at 20 bytes may end
    // in blanks, which the profile format drops) and by a two-byte character cut at 20 bytes.
    if (Trimmed(again[i].Name) != Trimmed(games[i].Name) &&
        Trimmed(again[i].Name) != Trimmed(vanto::GbkCut(games[i].Name, vanto::kMaxLocalNameBytes)))
      std::abort();
  }
  return 0;
}
