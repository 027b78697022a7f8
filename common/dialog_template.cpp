#include "common/dialog_template.h"

#include <cstddef>

namespace vanto {

namespace {
constexpr uint32_t kSetFont = 0x40;       // DS_SETFONT (DS_SHELLFONT includes it)
constexpr size_t kExtendedHeader = 26;    // DLGTEMPLATEEX up to the menu
constexpr size_t kClassicHeader = 18;     // DLGTEMPLATE up to the menu

uint16_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint32_t Dword(const std::vector<uint8_t>& bytes, size_t at) {
  return Word(bytes, at) | (static_cast<uint32_t>(Word(bytes, at + 2)) << 16);
}

// Skips a menu or class field (none, an ordinal, or a zero-terminated UTF-16 name) or, with
// `textOnly`, the title. False when the template ends first.
bool SkipField(const std::vector<uint8_t>& bytes, size_t* at, bool textOnly) {
  if (*at + 2 > bytes.size()) return false;
  if (!textOnly && Word(bytes, *at) == 0xFFFF) {
    *at += 4;
    return *at <= bytes.size();
  }
  for (;;) {
    if (*at + 2 > bytes.size()) return false;
    const uint16_t c = Word(bytes, *at);
    *at += 2;
    if (c == 0) return true;
  }
}
}  // namespace

int ScreenPointSize(int pointSize, int dpi) {
  if (dpi <= 0 || pointSize <= 0) return pointSize;
  // Windows makes a point size into -MulDiv(points, dpi, 72) pixels.
  const int pixels = (pointSize * 96 + 36) / 72;
  const int points = (pixels * 72 + dpi / 2) / dpi;
  return points < 1 ? 1 : points;
}

bool FitTemplateFontToScreen(std::vector<uint8_t>* bytes, int dpi) {
  const std::vector<uint8_t>& t = *bytes;
  if (t.size() < kClassicHeader) return false;
  const bool extended = Word(t, 0) == 1 && Word(t, 2) == 0xFFFF;
  if (extended && t.size() < kExtendedHeader) return false;
  const uint32_t style = extended ? Dword(t, 12) : Dword(t, 0);
  if (!(style & kSetFont)) return false;
  size_t at = extended ? kExtendedHeader : kClassicHeader;
  if (!SkipField(t, &at, false) || !SkipField(t, &at, false) || !SkipField(t, &at, true))
    return false;
  if (at + 2 > t.size()) return false;
  const int size = ScreenPointSize(Word(t, at), dpi);
  (*bytes)[at] = static_cast<uint8_t>(size & 0xFF);
  (*bytes)[at + 1] = static_cast<uint8_t>(size >> 8);
  return true;
}

}  // namespace vanto
