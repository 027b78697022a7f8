/*
 * Reads a whole file into a string, refusing files larger than the caller's limit.
 */
#include "lobby/update/file_bytes.h"

#include <windows.h>

#include "common/win_handles.h"

namespace vanto {

bool ReadFileBytes(const std::string& path, size_t limit, std::string* bytes) {
  UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return false;
  DWORD high = 0;
  DWORD size = ::GetFileSize(file.Get(), &high);
  // A nonzero high word means 4 GiB or more; the limit is checked before the buffer is allocated.
  if (size == INVALID_FILE_SIZE || high || size > limit) return false;
  std::string data(size, '\0');
  DWORD read = 0;
  if (size && (!::ReadFile(file.Get(), &data[0], size, &read, nullptr) || read != size)) return false;
  // `bytes` changes only on success; an empty file gives true and an empty string.
  bytes->swap(data);
  return true;
}

}  // namespace vanto
