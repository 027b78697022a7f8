// Unpacking the update package into the extraction folder.
#pragma once

#include <string>

namespace vanto {

// Writes every entry of the zip archive `package` below `folder` (no trailing backslash), in
// archive order: names ending in a separator become folders, the others files copied in
// 4096-byte blocks. Fails on an archive or entry that cannot be read, a file that cannot be
// written, and on any entry whose name would leave `folder` (then nothing of that entry is
// written). An archive without entries counts as success. A package past PackageLimits, or
// larger unpacked than the free space where it goes, fails before anything is written.
bool UnpackPackage(const std::string& package, const std::string& folder);

// Writes the entry `name` of the archive (matched ignoring case) to the file `target`, checked
// as UnpackPackage checks it. False when there is no such entry or it cannot be written whole.
bool ExtractPackageEntry(const std::string& package, const std::string& name,
                         const std::string& target);

}  // namespace vanto
