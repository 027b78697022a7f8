#include "lobby/update/zip_entry_name.h"

#include <vector>

#include "common/gbk_text.h"

namespace vanto {

namespace {
// Splits at separators outside two-byte characters; marks whether each byte is a separator. A
// lead byte pairs only with a byte that can end a character ("\x81/" is no character, and
// its '/' separates as the system will see it).
std::vector<bool> SeparatorMap(const std::string& name) {
  std::vector<bool> separator(name.size(), false);
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (IsGbkLeadByte(c) && i + 1 < name.size() && IsGbkTrailByte(static_cast<unsigned char>(name[i + 1]))) {
      ++i;
      continue;
    }
    separator[i] = c == '/' || c == '\\';
  }
  return separator;
}
}  // namespace

bool IsEntryNameInside(const std::string& name) {
  if (name.empty()) return false;
  std::vector<bool> separator = SeparatorMap(name);
  if (separator[0]) return false;
  if (name.find(':') != std::string::npos) return false;  // ':' is never a trail byte
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !separator[i]) continue;
    std::string piece = name.substr(start, i - start);
    // Windows drops trailing dots and blanks, so "..." and ".. " name the parent too.
    size_t end = piece.find_last_not_of(". ");
    if (!piece.empty() && end == std::string::npos && piece != ".") return false;
    start = i + 1;
  }
  return true;
}

bool IsFolderEntry(const std::string& name) {
  if (name.empty()) return false;
  return SeparatorMap(name).back();
}

std::string EntryTargetPath(const std::string& folder, const std::string& name) {
  std::vector<bool> separator = SeparatorMap(name);
  std::string target = folder + "\\";
  for (size_t i = 0; i < name.size(); ++i) target += separator[i] ? '\\' : name[i];
  return target;
}

bool PackageFitsLimits(std::uint64_t entryCount, const std::vector<std::uint64_t>& entrySizes,
                       std::uint64_t freeBytes, const PackageLimits& limits) {
  // Room for the folder entries and the file system's own records.
  const std::uint64_t kMargin = 64 * 1024;
  if (entryCount > limits.maxEntries) return false;
  std::uint64_t total = 0;
  for (std::uint64_t size : entrySizes) {
    if (size > limits.maxEntryBytes) return false;
    total += size;  // at most maxEntries * maxEntryBytes: no overflow
    if (total > limits.maxTotalBytes) return false;
  }
  return freeBytes >= kMargin && total <= freeBytes - kMargin;
}

}  // namespace vanto
