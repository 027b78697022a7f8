/*
 * Checks a catalogue's [Version] entries before signing, and rewrites one INI entry without
 * disturbing the rest of the file. SigningProblems reads each value through CatalogueVersionValue
 * and collects one message per broken rule. SetProfileValue drives SectionWalk::Run, which scans
 * the text line by line. The walk reports the first matching section's header, its entries and its
 * end to a visitor that can stop it. The visitor either rewrites a matching entry in place or, at
 * the section's end, inserts the new one.
 */
#include "publisher/catalogue_signing.h"

#include "common/gbk_text.h"
#include "lobby/update/sha256.h"
#include "lobby/update/update_paths.h"

namespace vanto {

std::vector<std::string> SigningProblems(const std::string& catalogue, const CatalogueDate& today) {
  std::vector<std::string> problems;
  auto value = [&](const char* key) { return CatalogueVersionValue(catalogue, key); };
  if (value("NewVTZoru").empty())
    problems.push_back("[Version] NewVTZoru is missing: the lobby takes no file without it for a catalogue");
  const std::string serial = value("CatalogueSerial");
  if (serial.empty())
    problems.push_back("[Version] CatalogueSerial is missing: raise it with every catalogue");
  else if (!ParseCatalogueSerial(serial, nullptr))
    problems.push_back("[Version] CatalogueSerial \"" + serial + "\" is not a decimal number of 1 to 19 digits");
  const std::string expires = value("CatalogueExpires");
  CatalogueDate date;
  // The else keeps an unreadable date from also being compared with today. A missing
  // CatalogueExpires passes both checks.
  if (!expires.empty() && !ParseCatalogueDate(expires, &date))
    problems.push_back("[Version] CatalogueExpires \"" + expires + "\" is not a date YYYY-MM-DD");
  else if (!expires.empty() && date < today)
    problems.push_back("[Version] CatalogueExpires " + expires + " has passed (today is " +
                       FormatCatalogueDate(today) + " UTC)");
  const std::string digest = value("NewVTZoruSha256");
  bool hasMirrors = false;
  // A mirror counts only when IsUsableMirrorUrl accepts it, so an empty or short NewVTZoruUrlN
  // does not demand a digest.
  for (const char* key : {"NewVTZoruUrl1", "NewVTZoruUrl2", "NewVTZoruUrl3"})
    hasMirrors = hasMirrors || IsUsableMirrorUrl(value(key));
  if (!digest.empty() && !IsSha256Hex(digest))
    problems.push_back("[Version] NewVTZoruSha256 is not 64 hexadecimal digits");
  else if (hasMirrors && digest.empty())
    problems.push_back("package mirrors (NewVTZoruUrl1 to 3) but no NewVTZoruSha256: give the "
                       "package with --package");
  return problems;
}

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Trimmed(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Walks the lines of the first section named `section`.
struct SectionWalk {
  enum Kind { kOtherLine, kSectionStart, kEntry, kSectionEnd };
  // Calls `visit(kind, line, lineStart, contentEnd, next)` for the section's header, each of
  // its entries and its end; `visit` returns false to stop. Returns whether the section exists.
  template <typename Visit>
  static bool Run(const std::string& file, const std::string& section, Visit visit) {
    bool inSection = false, seen = false;
    size_t start = file.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // a UTF-8 mark
    while (start < file.size()) {
      size_t end = file.find('\n', start);
      size_t next = end == std::string::npos ? file.size() : end + 1;
      size_t contentEnd = end == std::string::npos ? file.size() : end;
      std::string line = Trimmed(file.substr(start, contentEnd - start));
      if (!line.empty() && line[0] == '[') {
        // Any header after the wanted section ends it, even one with the same name, so only the
        // first matching section is walked. Its end is reported at the start of that header.
        if (seen) {
          visit(kSectionEnd, line, start, start, start);
          return true;
        }
        size_t close = line.find(']');
        // A header without ']' takes the rest of its line as the name.
        std::string name = Trimmed(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        inSection = seen = EqualsIgnoreAsciiCase(name, section);
        if (inSection && !visit(kSectionStart, line, start, contentEnd, next)) return true;
      } else if (inSection && !line.empty() &&
                 !visit(line[0] == ';' ? kOtherLine : kEntry, line, start, contentEnd, next)) {
        return true;
      }
      start = next;
    }
    if (seen) visit(kSectionEnd, std::string(), file.size(), file.size(), file.size());
    return seen;
  }
};

bool EntryHasKey(const std::string& line, const std::string& key) {
  size_t equals = line.find('=');
  return equals != std::string::npos && EqualsIgnoreAsciiCase(Trimmed(line.substr(0, equals)), key);
}
}  // namespace

std::string SetProfileValue(const std::string& file, const std::string& section,
                            const std::string& key, const std::string& value) {
  const std::string lineEnd = file.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  const std::string entry = key + "=" + value;
  std::string result;
  size_t insertAt = std::string::npos;  // after the section's last line with text
  bool exists = SectionWalk::Run(file, section, [&](SectionWalk::Kind kind, const std::string& line,
                                                     size_t start, size_t contentEnd, size_t next) {
    if (kind == SectionWalk::kSectionEnd) {
      std::string before = file.substr(0, insertAt);
      // The last entry may be the file's last line, without a line end.
      if (!before.empty() && before.back() != '\n') before += lineEnd;
      result = before + entry + lineEnd + file.substr(insertAt);
      return false;
    }
    if (kind == SectionWalk::kEntry && EntryHasKey(line, key)) {
      // Rewrite what follows the "=", keeping the line's own key text and line end.
      size_t valueAt = file.find('=', start) + 1;
      // Stopping before a closing '\r' keeps the line's CR LF, while the old value and any
      // trailing blanks are replaced.
      size_t valueEnd = contentEnd > start && file[contentEnd - 1] == '\r' ? contentEnd - 1 : contentEnd;
      result = file.substr(0, valueAt) + value + file.substr(valueEnd);
      return false;
    }
    // Header, entry and comment lines each move the insertion point past themselves, but skipped
    // blank lines do not. For example, in "[Version]\r\nA=1\r\n\r\n[X]\r\n" a new K=V lands right
    // after "A=1\r\n", before the blank line.
    insertAt = next;
    return true;
  });
  if (exists) return result;
  result = file;
  if (!result.empty() && result.back() != '\n') result += lineEnd;
  // The extra line end leaves a blank line between the old text and the new section. An empty file
  // starts directly with the header.
  if (!result.empty()) result += lineEnd;
  return result + "[" + section + "]" + lineEnd + entry + lineEnd;
}

}  // namespace vanto
