/*
 * Holds the skin rules that need no window: the reserved folder names, picture kind and size
 * limits, BMP header parsing, folder-name checks, profile section key parsing, and the lookup of
 * the current skin's index. Each function works only on its arguments and keeps no state.
 */
#include "lobby/skin/skin_rules.h"

#include <cstdint>

#include "common/gbk_text.h"

namespace vanto {

const char* const kDefaultSkin = "VoverezOdazor";
const char* const kHiddenSkinFolder = "RodidOvur";

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

// For example, "a.BMP" is a Bitmap, while "x.jpeg" is None because its last three characters are
// "peg".
SkinPictureKind PictureKindOf(const std::string& path) {
  if (path.size() < 3) return SkinPictureKind::None;
  const std::string ending = path.substr(path.size() - 3);
  if (EqualsIgnoreAsciiCase(ending, "bmp")) return SkinPictureKind::Bitmap;
  if (EqualsIgnoreAsciiCase(ending, "jpg")) return SkinPictureKind::Jpeg;
  return SkinPictureKind::None;
}

// Both checks must pass. For example, 16384 x 1024 is exactly 16777216 pixels and is accepted,
// while 16384 x 1025 is rejected.
bool IsAcceptablePictureSize(long long width, long long height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

// Fields are little-endian. A 12-byte core header has 16-bit width and height at bytes 18 and 20,
// and larger headers have signed 32-bit values at 18 and 22. Only the height is made positive, so
// a negative width fails IsAcceptablePictureSize later.
bool ReadBitmapFileSize(const unsigned char* data, std::size_t size, long long* width, long long* height) {
  auto u16 = [data](std::size_t at) { return static_cast<unsigned>(data[at] | data[at + 1] << 8); };
  auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16); };
  if (!data || size < 26 || data[0] != 'B' || data[1] != 'M') return false;
  const std::uint32_t headerSize = u32(14);
  if (headerSize == 12) {
    *width = u16(18);
    *height = u16(20);
    return true;
  }
  if (headerSize < 40 || size < 26) return false;
  *width = static_cast<std::int32_t>(u32(18));
  const long long rows = static_cast<std::int32_t>(u32(22));
  *height = rows < 0 ? -rows : rows;
  return true;
}

// The hidden folder is matched in any letter case.
bool IsCandidateSkinFolder(const std::string& folderName) {
  if (folderName.empty() || folderName[0] == '.') return false;
  return !EqualsIgnoreAsciiCase(folderName, kHiddenSkinFolder);
}

// A lead byte followed by a valid trail byte is skipped as one character, so a trail byte equal to
// a separator is not taken as one. An unpaired byte is checked alone.
bool IsPlainSkinFolderName(const std::string& folderName) {
  if (folderName.empty() || folderName == "." || folderName == "..") return false;
  for (std::size_t i = 0; i < folderName.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(folderName[i]);
    // The trail byte of a two-byte character may be 0x5C; a lead byte before a byte that can
    // end no character is no character, and what follows it counts alone.
    if (IsGbkLeadByte(c) && i + 1 < folderName.size() &&
        IsGbkTrailByte(static_cast<unsigned char>(folderName[i + 1]))) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/' || c == ':' || c < 0x20) return false;
  }
  return true;
}

// A line without '=' counts whole as its key. For example, "a = 1\0 b=2\0\0" gives "a" and "b",
// and the walk stops at the empty line or at `size`.
std::vector<std::string> SectionKeys(const char* buffer, std::size_t size) {
  std::vector<std::string> keys;
  std::size_t pos = 0;
  while (pos < size && buffer[pos] != '\0') {
    std::size_t end = pos;
    while (end < size && buffer[end] != '\0') ++end;
    std::size_t keyEnd = pos;
    while (keyEnd < end && buffer[keyEnd] != '=') ++keyEnd;
    std::size_t first = pos, last = keyEnd;
    while (first < last && IsBlank(buffer[first])) ++first;
    while (last > first && IsBlank(buffer[last - 1])) --last;
    if (last > first) keys.emplace_back(buffer + first, last - first);
    pos = end + 1;
  }
  return keys;
}

// An empty list also returns 0, which is then no valid index.
std::size_t FindCurrentSkinIndex(const std::vector<std::string>& folders,
                                 const std::string& current) {
  for (std::size_t i = 0; i < folders.size(); ++i)
    if (SamePath(folders[i], current)) return i;
  return 0;
}

}  // namespace vanto
