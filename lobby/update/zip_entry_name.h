// Where a package entry goes when it is unpacked (no Win32).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vanto {

// True when the entry `name` stays inside the extraction folder: not empty, no leading '/' or
// '\', no ':' (drive letters and alternate streams), no ".." piece. Names are GBK: a trail byte
// equal to '\' belongs to its character and is not a separator.
bool IsEntryNameInside(const std::string& name);

// True when the entry is a folder (its name ends in '/' or '\').
bool IsFolderEntry(const std::string& name);

// folder + "\" + name with every separator written as '\'.
std::string EntryTargetPath(const std::string& folder, const std::string& name);

// What an update package may unpack to: two programs and the skins, with room to grow. A
// package past these (a "zip bomb" of a few kilobytes that inflates to gigabytes) is refused
// before anything is written.
struct PackageLimits {
  std::uint64_t maxEntries = 4096;
  std::uint64_t maxEntryBytes = 128ull * 1024 * 1024;
  std::uint64_t maxTotalBytes = 512ull * 1024 * 1024;
};

// True when `entryCount` entries of the given unpacked sizes stay within `limits` and within
// `freeBytes` (the free space where they go, less a margin).
bool PackageFitsLimits(std::uint64_t entryCount, const std::vector<std::uint64_t>& entrySizes,
                       std::uint64_t freeBytes, const PackageLimits& limits = PackageLimits());

}  // namespace vanto
