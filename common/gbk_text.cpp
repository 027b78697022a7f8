/*
 * Byte-level helpers for GBK text. They cut a text without splitting a two-byte character, and
 * they fold paths or names for comparison so that only ASCII letters change case. The byte after a
 * lead byte is copied or compared unchanged, so it is never taken for a capital or a backslash.
 */
#include "gbk_text.h"

namespace vanto {

std::size_t GbkSafePrefixLength(const std::string& text, std::size_t maxBytes) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t width = IsGbkLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    // A lead byte at the very end counts as one byte. For "abc" plus a lead byte and maxBytes 4,
    // the width drops from 2 to 1 and all four bytes are kept.
    if (i + width > text.size()) width = text.size() - i;  // a lone lead byte at the end
    if (i + width > maxBytes) break;
    i += width;
  }
  return i;
}

std::string GbkCut(const std::string& text, std::size_t maxBytes) {
  return text.substr(0, GbkSafePrefixLength(text, maxBytes));
}

std::string PathKey(const std::string& text) {
  std::string key;
  key.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsGbkLeadByte(c)) {
      key += text[i];
      if (i + 1 < text.size()) key += text[++i];  // the trail byte stays as it is
    } else if (c >= 'A' && c <= 'Z') {
      key += static_cast<char>(c - 'A' + 'a');
    } else if (c == '\\') {
      key += '/';
    } else {
      key += text[i];
    }
  }
  return key;
}

bool EqualsIgnoreAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace vanto
