/*
 * Implements ZipPlatform over Win32. Outputs write through file handles in chunks, and memory
 * archives without a caller block get an anonymous file mapping. Sources read from handles and
 * take their size, attributes and times from the file system when the handle is a disk file;
 * otherwise they use the current time. Win32ZipPlatform hands out one instance created on its
 * first call, and the CreateZip and ZipAdd overloads without a platform argument route through it.
 */
#include "reporter/zip_win32.h"

#include <windows.h>

#include "common/win_handles.h"

namespace vanto {

namespace {

// FILETIME counts 100 ns steps from 1601; Unix time seconds from 1970.
std::uint32_t UnixTimeOf(const FILETIME& time) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  // 11644473600 is the number of seconds from 1601 to 1970. Times before 1970 or after the clamp
  // limit are pinned by ClampUnixTime.
  long long seconds = static_cast<long long>(value.QuadPart / 10000000ULL) - 11644473600LL;
  return ClampUnixTime(seconds);
}

bool IsDiskFile(HANDLE handle) { return GetFileType(handle) == FILE_TYPE_DISK; }

class Win32ZipOutput : public ZipOutput {
 public:
  explicit Win32ZipOutput(HANDLE handle) : m_file(handle) {
    // Only disk files can be sought; pipes and other handles get data descriptors instead of
    // rewritten headers.
    m_seekable = IsDiskFile(handle);
    if (m_seekable) {
      LARGE_INTEGER zero{}, position{};
      // The archive may start partway into an existing file, and header rewrites are placed
      // relative to this position. If the query fails, the offset stays 0.
      if (SetFilePointerEx(handle, zero, &position, FILE_CURRENT)) m_initialOffset = position.QuadPart;
    }
  }
  bool Write(const void* data, std::size_t size) override {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      // The data is written in pieces of at most 1 MiB (0x100000 bytes), so 2.5 MiB goes out as 1,
      // 1 and 0.5 MiB calls. A call that writes nothing counts as a failure, otherwise the loop
      // would spin forever.
      DWORD chunk = size > 0x100000 ? 0x100000 : static_cast<DWORD>(size), written = 0;
      if (!WriteFile(m_file.Get(), p, chunk, &written, nullptr) || written == 0) return false;
      p += written;
      size -= written;
    }
    return true;
  }
  bool Seekable() const override { return m_seekable; }
  bool Seek(std::uint64_t position) override {
    LARGE_INTEGER target;
    target.QuadPart = static_cast<LONGLONG>(position);
    // When the output is not seekable, this returns false without touching the handle.
    return m_seekable && SetFilePointerEx(m_file.Get(), target, nullptr, FILE_BEGIN);
  }
  std::uint64_t InitialOffset() const override { return m_initialOffset; }

 private:
  UniqueFile m_file;
  bool m_seekable = false;
  std::uint64_t m_initialOffset = 0;
};

// A block of the writer's own: an anonymous mapping, unmapped with the archive.
class MappedZipOutput : public MemoryZipOutput {
 public:
  MappedZipOutput(HANDLE mapping, void* view, unsigned size)
      : MemoryZipOutput(view, size), m_mapping(mapping), m_view(view) {}
  // The view is unmapped in the destructor body, which runs before the member holding the mapping
  // handle is destroyed.
  ~MappedZipOutput() override { UnmapViewOfFile(m_view); }

 private:
  UniqueHandle m_mapping;
  void* m_view;
};

class Win32ZipSource : public ZipSource {
 public:
  // `owned`: the source closes the handle; a borrowed handle stays the caller's.
  Win32ZipSource(HANDLE handle, bool owned, unsigned size) : m_handle(handle), m_owned(owned) {
    BY_HANDLE_FILE_INFORMATION file;
    // Folder state, size, attributes and times come from the file only for disk files. The size
    // uses nFileSizeLow alone.
    if (IsDiskFile(handle) && GetFileInformationByHandle(handle, &file)) {
      bool folder = (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      m_info.hasSize = true;
      m_info.size = file.nFileSizeLow;
      m_info.externalAttributes = ZipExternalAttributes(file.dwFileAttributes & 0x37, folder);
      // DOS times are local times by convention; the "UT" field holds true Unix times.
      FILETIME local;
      // The DOS fields get local time, while the "UT" fields below get the UTC write, access and
      // creation times.
      FileTimeToLocalFileTime(&file.ftLastWriteTime, &local);
      FileTimeToDosDateTime(&local, &m_info.dosDate, &m_info.dosTime);
      m_info.modifyTime = UnixTimeOf(file.ftLastWriteTime);
      m_info.accessTime = UnixTimeOf(file.ftLastAccessTime);
      m_info.createTime = UnixTimeOf(file.ftCreationTime);
    } else {
      m_info = CurrentTimeSourceInfo();
      // For non-disk handles the caller's size is used when nonzero. A size of 0 leaves hasSize
      // false, and the writer then records the uncompressed size as kZipUnknownSize until the data
      // has been read.
      if (size) {
        m_info.hasSize = true;
        m_info.size = size;
      }
    }
  }
  ~Win32ZipSource() override {
    // A borrowed handle from OpenSourceHandle is left open for its caller; only handles this
    // source opened itself are closed here.
    if (m_owned) CloseHandle(m_handle);
  }
  const ZipSourceInfo& Info() const override { return m_info; }
  long Read(void* buffer, std::size_t size) override {
    DWORD read = 0;
    if (!ReadFile(m_handle, buffer, static_cast<DWORD>(size), &read, nullptr)) {
      // The writing end of a pipe has closed: that is the end of the data.
      return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    return static_cast<long>(read);
  }

 private:
  HANDLE m_handle;
  bool m_owned;
  ZipSourceInfo m_info;
};

class Win32Platform : public ZipPlatform {
 public:
  ZipResult OpenOutputHandle(void* handle, std::unique_ptr<ZipOutput>& output) override {
    HANDLE duplicate = nullptr;
    // The duplicate lets the archive close its own handle while the caller's stays open. Both
    // handles refer to the same file object, so they share one file position.
    if (!DuplicateHandle(GetCurrentProcess(), static_cast<HANDLE>(handle), GetCurrentProcess(), &duplicate, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
      return ZR_NODUPH;
    output = std::make_unique<Win32ZipOutput>(duplicate);
    return ZR_OK;
  }
  ZipResult CreateOutputFile(const char* path, std::unique_ptr<ZipOutput>& output) override {
    // Share mode 0 keeps others from opening the file while the archive is written, and
    // CREATE_ALWAYS truncates an existing file. Read access is requested as well as write access.
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ZR_NOFILE;
    output = std::make_unique<Win32ZipOutput>(file);
    return ZR_OK;
  }
  ZipResult CreateMemoryOutput(unsigned size, std::unique_ptr<MemoryZipOutput>& output) override {
    // The mapping is backed by the paging file, and its size goes in the low 32 bits with the high
    // part 0.
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, nullptr);
    if (!mapping) return ZR_NOALLOC;
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
    if (!view) {
      // Without a view, the mapping handle is closed here because no output object exists yet to
      // own it. On success, both the mapping and the view pass to MappedZipOutput.
      CloseHandle(mapping);
      return ZR_NOALLOC;
    }
    output = std::make_unique<MappedZipOutput>(mapping, view, size);
    return ZR_OK;
  }
  ZipResult OpenSourceHandle(void* handle, unsigned size, std::unique_ptr<ZipSource>& source) override {
    source = std::make_unique<Win32ZipSource>(static_cast<HANDLE>(handle), false, size);
    return ZR_OK;
  }
  ZipResult OpenSourceFile(const char* path, std::unique_ptr<ZipSource>& source) override {
    // Others may keep reading and writing the file while it is archived. Size 0 is passed because
    // a disk file's size is read from the file itself.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ZR_NOFILE;
    source = std::make_unique<Win32ZipSource>(file, true, 0);
    return ZR_OK;
  }
};

}  // namespace

ZipPlatform& Win32ZipPlatform() {
  // A function-local static is constructed once, on the first call, and lives until the process
  // exits.
  static Win32Platform platform;
  return platform;
}

HZIP CreateZip(void* target, unsigned size, int mode) { return CreateZip(Win32ZipPlatform(), target, size, mode); }

ZipResult ZipAdd(HZIP zip, const char* name, void* source, unsigned size, int mode) {
  return ZipAdd(Win32ZipPlatform(), zip, name, source, size, mode);
}

}  // namespace vanto
