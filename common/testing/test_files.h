// Whole-file reads and writes for tests (byte for byte, no text-mode translation).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vanto {
namespace test_files {

// The file's bytes; empty when it cannot be read.
inline std::string ReadAll(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[8192];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

// Replaces the file with `bytes`; false when it cannot be written.
inline bool WriteAll(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

// A folder named by an environment variable (a Linux path, as the build sets them), as Wine
// sees it: drive Z: is the root, with a trailing backslash.
inline std::string WindowsFolderFromEnv(const char* name) {
  const char* value = std::getenv(name);
  std::string path = value ? value : "";
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path;
}

#ifdef _WIN32
// The folder `name` in the temporary folder, made when missing, with a trailing backslash.
inline std::string TempFolder(const std::string& name) {
  char temp[MAX_PATH] = "";
  ::GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + name + "\\";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// Names of the files (not folders) of `folder` (with its trailing backslash) matching `pattern`.
inline std::vector<std::string> FileNamesIn(const std::string& folder, const char* pattern = "*") {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = ::FindFirstFileA((folder + pattern).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
  } while (::FindNextFileA(find, &data));
  ::FindClose(find);
  return names;
}
#endif

}  // namespace test_files
}  // namespace vanto
