#include "common/profile_file_read.h"

#include <windows.h>

#include "common/win_handles.h"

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

bool IsPlainAscii(const std::string& bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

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
  // Plain ASCII is the same in every code page; anything else takes the platform's round trip,
  // so that a byte sequence the code page does not know reads as the profile functions read it.
  if (IsPlainAscii(bytes)) return bytes;
  const std::wstring wide = Widen(CP_ACP, bytes.data(), static_cast<int>(size));
  return ToSystemCodePage(wide.data(), static_cast<int>(wide.size()));
}

CProfileFile ReadProfileFile(const std::string& path, std::size_t* fileSize) {
  if (fileSize) *fileSize = 0;
  UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return CProfileFile();
  DWORD high = 0;
  const DWORD size = ::GetFileSize(file.Get(), &high);
  if (size == INVALID_FILE_SIZE || high != 0) return CProfileFile();
  std::string bytes(size, '\0');
  DWORD done = 0;
  while (done < size) {
    DWORD read = 0;
    if (!::ReadFile(file.Get(), &bytes[done], size - done, &read, nullptr) || read == 0) return CProfileFile();
    done += read;
  }
  if (fileSize) *fileSize = size;
  return CProfileFile(ProfileTextFromFileBytes(bytes));
}

}  // namespace vanto
