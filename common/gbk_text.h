// Text rules for 8-bit GBK texts (code page 936) that need no Win32.
#pragma once

#include <cstddef>
#include <string>

namespace vanto {

// A byte from 0x81 to 0xFE starts a two-byte GBK character.
inline bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// A byte that can end a two-byte GBK character (0x40 to 0xFE but 0x7F). A lead byte followed by
// anything else is no character: the system converts the two bytes one by one, so a '/' or '.'
// after a lead byte is a separator or a dot of the path. Rules that guard paths use this.
inline bool IsGbkTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Length in bytes of the longest prefix of `text` that is at most `maxBytes` long and does not
// end inside a two-byte character.
std::size_t GbkSafePrefixLength(const std::string& text, std::size_t maxBytes);

// `text` cut to at most `maxBytes` bytes, never splitting a two-byte character.
std::string GbkCut(const std::string& text, std::size_t maxBytes);

// Comparison form of paths and game codes: ASCII capitals lowered, '\' turned into '/',
// two-byte characters copied unchanged.
std::string PathKey(const std::string& text);

inline bool SamePath(const std::string& a, const std::string& b) { return PathKey(a) == PathKey(b); }

// ASCII-only case-insensitive equality (what lstrcmpiA does for the names we compare).
bool EqualsIgnoreAsciiCase(const std::string& a, const std::string& b);

}  // namespace vanto
