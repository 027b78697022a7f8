#include "common/profile_file_read.h"

#include <windows.h>

#include <vector>

#include "common/atomic_file.h"

namespace vanto {

namespace {

std::wstring Widen(UINT codePage, const char* bytes, int length) {
  if (length <= 0) return std::wstring();
  const int units = ::MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  if (units > 0) ::MultiByteToWideChar(codePage, 0, bytes, length, &wide[0], units);
  return wide;
}

std::string ToSystemCodePage(const wchar_t* units, int count) {
  if (count <= 0) return std::string();
  const int bytes = ::WideCharToMultiByte(CP_ACP, 0, units, count, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(bytes), '\0');
  if (bytes > 0) ::WideCharToMultiByte(CP_ACP, 0, units, count, &text[0], bytes, nullptr, nullptr);
  return text;
}

// Which characters of the system code page come back unchanged from its wide form: the two-
// byte ones (lead byte, then a trail byte of the usual trail range) and the single bytes from
// 0x80 up. Found once per process by converting them all at once.
class CRoundTripTable {
 public:
  CRoundTripTable() : m_pairs(256 * 256, false), m_singles(256, false) {
    std::string pairs;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int trail = 0x40; trail <= 0xFE; ++trail)
        if (trail != 0x7F) {
          pairs += static_cast<char>(lead);
          pairs += static_cast<char>(trail);
        }
    const std::wstring wide = Widen(CP_ACP, pairs.data(), static_cast<int>(pairs.size()));
    if (wide.size() == pairs.size() / 2) {  // one wide character a pair, as a double-byte code page gives
      const std::string back = ToSystemCodePage(wide.data(), static_cast<int>(wide.size()));
      std::size_t at = 0;
      for (std::size_t i = 0; i < wide.size() && at < back.size(); ++i) {
        const unsigned char first = static_cast<unsigned char>(back[at]);
        const std::size_t width = first >= 0x81 && first <= 0xFE && at + 1 < back.size() ? 2 : 1;
        if (width == 2 && back.compare(at, 2, pairs, 2 * i, 2) == 0)
          m_pairs[static_cast<unsigned char>(pairs[2 * i]) << 8 | static_cast<unsigned char>(pairs[2 * i + 1])] = true;
        at += width;
      }
    }
    for (int single : {0x80, 0xFF}) {
      const char byte = static_cast<char>(single);
      const std::wstring one = Widen(CP_ACP, &byte, 1);
      m_singles[single] = one.size() == 1 && ToSystemCodePage(one.data(), 1) == std::string(1, byte);
    }
  }

  // Whether every character of `bytes` comes back unchanged.
  bool RoundTrips(const std::string& bytes) const {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c < 0x80) continue;
      if (c >= 0x81 && c <= 0xFE) {
        if (i + 1 >= bytes.size() || !m_pairs[c << 8 | static_cast<unsigned char>(bytes[i + 1])]) return false;
        ++i;
      } else if (!m_singles[c]) {
        return false;
      }
    }
    return true;
  }

 private:
  std::vector<bool> m_pairs;
  std::vector<bool> m_singles;
};

}  // namespace

std::string ProfileTextFromFileBytes(const std::string& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    const std::wstring wide = Widen(CP_UTF8, bytes.data() + 3, static_cast<int>(size - 3));
    return ToSystemCodePage(wide.data(), static_cast<int>(wide.size()));
  }
  if (size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF))) {
    const bool bigEndian = data[0] == 0xFE;
    std::wstring wide((size - 2) / 2, L'\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
      const unsigned first = data[2 + 2 * i], second = data[3 + 2 * i];
      wide[i] = static_cast<wchar_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    return ToSystemCodePage(wide.data(), static_cast<int>(wide.size()));
  }
  // Text the code page knows is taken as it is; anything else takes the platform's round trip,
  // so that a byte sequence the code page does not know reads as the profile functions read it.
  static const CRoundTripTable table;
  if (table.RoundTrips(bytes)) return bytes;
  const std::wstring wide = Widen(CP_ACP, bytes.data(), static_cast<int>(size));
  return ToSystemCodePage(wide.data(), static_cast<int>(wide.size()));
}

CProfileFile ReadProfileFile(const std::string& path, std::size_t* fileSize) {
  if (fileSize) *fileSize = 0;
  std::string bytes;
  if (!ReadFileContents(path, static_cast<std::size_t>(-1), &bytes)) return CProfileFile();
  if (fileSize) *fileSize = bytes.size();
  return CProfileFile(ProfileTextFromFileBytes(bytes));
}

}  // namespace vanto
