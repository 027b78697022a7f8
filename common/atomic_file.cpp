/*
 * Writes a whole file through a staging copy and reads a file back under a size limit.
 * ReplaceFileContents writes and flushes path plus ".new", then hands it to MoveFileOver, which
 * refuses a read-only target and otherwise renames over it. The staging file is deleted whenever a
 * step fails. ReadFileContents opens with every sharing flag, so a writer or mover working at the
 * same time does not block it.
 */
#include "common/atomic_file.h"

#include <algorithm>

#include "common/win_handles.h"

namespace vanto {

namespace {

// A step that failed without setting a last error still reports a nonzero code, so a result with
// ok false never carries ERROR_SUCCESS.
FileWriteResult Failed(DWORD error) { return FileWriteResult{false, error ? error : ERROR_GEN_FAILURE}; }

bool WriteAll(HANDLE file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // Chunks of at most 1 MiB keep each count within a DWORD. A write that moves zero bytes counts
    // as a failure, so the loop cannot spin.
    const DWORD step = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data() + done, step, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

}  // namespace

FileWriteResult ReplaceFileContents(const std::string& path, const std::string& bytes) {
  const std::string staging = path + ".new";
  {
    UniqueFile file(::CreateFileA(staging.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return Failed(::GetLastError());
    // A full disk shows here or at the flush; either way the old file is untouched.
    if (!WriteAll(file.Get(), bytes) || !::FlushFileBuffers(file.Get())) {
      // Taken before closing and deleting, since those calls may replace the last error.
      const DWORD error = ::GetLastError();
      // The handle is closed first: the staging file was opened with no sharing, so it could not
      // be deleted while still open.
      file.Reset();
      ::DeleteFileA(staging.c_str());
      return Failed(error);
    }
  }
  const FileWriteResult moved = MoveFileOver(staging, path);
  if (!moved.ok) ::DeleteFileA(staging.c_str());
  return moved;
}

FileWriteResult MoveFileOver(const std::string& from, const std::string& to) {
  // A read-only file is one the player wants kept as it is.
  const DWORD attributes = ::GetFileAttributesA(to.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return Failed(ERROR_ACCESS_DENIED);
  if (!::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return Failed(::GetLastError());
  return FileWriteResult{true, ERROR_SUCCESS};
}

bool ReadFileContents(const std::string& path, std::size_t maxBytes, std::string* bytes) {
  bytes->clear();
  UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD high = 0;
  const DWORD low = ::GetFileSize(file.Get(), &high);
  // INVALID_FILE_SIZE can also be the low word of a real size, so only a set last error marks a
  // failure.
  if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) return false;
  if (high != 0 || low > maxBytes) return false;
  bytes->resize(low);
  std::size_t done = 0;
  while (done < bytes->size()) {
    DWORD read = 0;
    if (!::ReadFile(file.Get(), &(*bytes)[done], static_cast<DWORD>(bytes->size() - done), &read, nullptr)) {
      bytes->clear();
      return false;
    }
    if (read == 0) break;  // shrunk meanwhile
    done += read;
  }
  bytes->resize(done);
  return true;
}

}  // namespace vanto
