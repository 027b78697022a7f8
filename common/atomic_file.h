// Replacing a whole file so that a crash, a killed process or a power cut at any moment leaves
// either the old file or the new one, never a torn or empty file: the new bytes go to a file
// beside it, are flushed to the disk, and only then take the old one's place.
#pragma once

#include <windows.h>

#include <string>

namespace vanto {

struct FileWriteResult {
  bool ok = false;
  DWORD error = ERROR_SUCCESS;  // GetLastError of the step that failed
};

// Writes `bytes` to `path` + ".new", flushes it, and moves it over `path`
// (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). A file in the way that is read-only or
// held open by another program is not replaced; the staging file is removed on any failure.
FileWriteResult ReplaceFileContents(const std::string& path, const std::string& bytes);

// Moves `from` over `to` in one step (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH), so
// `to` is at every moment either the old file or the new one. A `to` that is read-only is
// kept (ERROR_ACCESS_DENIED): not every system refuses to replace it by itself.
FileWriteResult MoveFileOver(const std::string& from, const std::string& to);

// The whole file, at most `maxBytes` of it; false when it cannot be opened or read, or when it
// is larger than `maxBytes` (then `bytes` is left empty).
bool ReadFileContents(const std::string& path, std::size_t maxBytes, std::string* bytes);

}  // namespace vanto
