// A listing of a folder with the SHA-256 of every file, to show that something left a program
// folder byte for byte as it was.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "lobby/update/sha256.h"
#include "lobby/update/tests/publisher_env.h"

namespace vanto {
namespace test {

// Relative path -> SHA-256 of each file ("<folder>" for each folder), below `folder` (which
// ends with a backslash).
inline std::map<std::string, std::string> HashedListing(const std::string& folder,
                                                        const std::string& relative = "") {
  std::map<std::string, std::string> listing;
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA((folder + relative + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return listing;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      listing[relative + name] = "<folder>";
      for (const auto& entry : HashedListing(folder, relative + name + "\\")) listing.insert(entry);
    } else {
      std::string bytes = ReadWholeFile(folder + relative + name);
      listing[relative + name] = Sha256::HexOf(bytes.data(), bytes.size());
    }
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  return listing;
}

}  // namespace test
}  // namespace vanto
