// Where a package entry goes when it is unpacked (no Win32).
#pragma once

#include <string>

namespace vanto {

// True when the entry `name` stays inside the extraction folder: not empty, no leading '/' or
// '\', no ':' (drive letters and alternate streams), no ".." piece. Names are GBK: a trail byte
// equal to '\' belongs to its character and is not a separator.
bool IsEntryNameInside(const std::string& name);

// True when the entry is a folder (its name ends in '/' or '\').
bool IsFolderEntry(const std::string& name);

// folder + "\" + name with every separator written as '\'.
std::string EntryTargetPath(const std::string& folder, const std::string& name);

}  // namespace vanto
