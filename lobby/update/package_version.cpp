/*
 * Formats the fixed file version of an executable. For a package, it reads that version from a
 * temporary copy of the lobby executable taken out with ExtractPackageEntry.
 */
#include "lobby/update/package_version.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "lobby/update/package_unpack.h"

namespace vanto {

std::string ReadFileVersion(const std::string& path) {
  DWORD ignored = 0;
  DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return std::string();
  std::vector<char> data(size);
  if (!::GetFileVersionInfoA(path.c_str(), 0, size, data.data())) return std::string();
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  // The root block "\\" yields VS_FIXEDFILEINFO; its length and signature are checked before its
  // fields are read.
  if (!::VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info ||
      length < sizeof(VS_FIXEDFILEINFO) || info->dwSignature != VS_FFI_SIGNATURE)
    return std::string();
  char text[64];
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", unsigned(HIWORD(info->dwFileVersionMS)),
                unsigned(LOWORD(info->dwFileVersionMS)), unsigned(HIWORD(info->dwFileVersionLS)),
                unsigned(LOWORD(info->dwFileVersionLS)));
  return text;
}

std::string PackageLobbyVersion(const std::string& package) {
  char folder[MAX_PATH] = "", copy[MAX_PATH] = "";
  // GetTempFileNameA with 0 creates the empty file itself; it is deleted whether or not the
  // extraction or the version read succeeded.
  if (!::GetTempPathA(MAX_PATH, folder) || !::GetTempFileNameA(folder, "vtv", 0, copy))
    return std::string();
  std::string version;
  if (ExtractPackageEntry(package, "VantoGame.exe", copy)) version = ReadFileVersion(copy);
  ::DeleteFileA(copy);
  return version;
}

}  // namespace vanto
