/*
 * Converts between the system ANSI code page and UTF-16 with two calls each: the first, with no
 * buffer, asks for the length, and the second fills a buffer of exactly that size. Any failed
 * conversion gives an empty string.
 */
#include "common/ansi_text.h"

#include <windows.h>

namespace vanto {

std::wstring WidenAnsi(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

std::string NarrowToAnsi(const wchar_t* text) {
  if (!text || !*text) return std::string();
  // With -1 as the length, the count includes the closing NUL, so 1 means an empty text and the
  // string is shortened by one after the copy.
  const int length = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return std::string();
  std::string narrow(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text, -1, &narrow[0], length, nullptr, nullptr);
  narrow.resize(static_cast<std::size_t>(length - 1));
  return narrow;
}

}  // namespace vanto
