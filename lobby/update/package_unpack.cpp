#include "lobby/update/package_unpack.h"

#include <windows.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/win_handles.h"
#include "lobby/update/zip_entry_name.h"

namespace vanto {

namespace {
struct ZipArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Creates `path` and the folders above it that are missing.
bool CreateFolders(const std::string& path) {
  if (path.empty()) return false;
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  size_t slash = path.find_last_of('\\');
  if (slash != std::string::npos && slash > 0 && path[slash - 1] != ':' &&
      !CreateFolders(path.substr(0, slash)))
    return false;
  return ::CreateDirectoryA(path.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

// Free bytes on the volume of `folder` (0 when unknown).
std::uint64_t FreeBytesAt(const std::string& folder) {
  ULARGE_INTEGER available{};
  if (!::GetDiskFreeSpaceExA((folder + "\\").c_str(), &available, nullptr, nullptr)) return 0;
  return available.QuadPart;
}

// The unpacked sizes the archive's directory states, checked against the limits and the free
// space before anything is written. An entry also never yields more than its stated size
// (libzip stops there and checks its checksum).
bool PackageIsBounded(zip_t* archive, zip_int64_t count, const std::string& folder) {
  if (count < 0 || static_cast<std::uint64_t>(count) > PackageLimits().maxEntries) return false;
  std::vector<std::uint64_t> sizes;
  sizes.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE))
      return false;
    sizes.push_back(stat.size);
  }
  return PackageFitsLimits(static_cast<std::uint64_t>(count), sizes, FreeBytesAt(folder));
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool ExtractFile(zip_t* archive, zip_uint64_t index, const std::string& target) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, ZIP_FL_ENC_RAW, &stat) != 0 ||
      !(stat.valid & ZIP_STAT_SIZE) || stat.size > PackageLimits().maxEntryBytes)
    return false;
  std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive, index, 0));
  if (!entry) return false;
  std::string parent = ParentOf(target);
  if (!parent.empty() && !CreateFolders(parent)) return false;
  UniqueFile file(::CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  char block[4096];
  zip_uint64_t copied = 0;
  while (copied < stat.size) {
    // Never more than the directory states: an entry that inflates to more fails below.
    const zip_uint64_t want = std::min<zip_uint64_t>(sizeof(block), stat.size - copied);
    zip_int64_t read = zip_fread(entry.get(), block, want);
    // A damaged entry (bad data or checksum) must not pass as a whole file.
    if (read <= 0) return false;
    DWORD written = 0;
    if (!::WriteFile(file.Get(), block, static_cast<DWORD>(read), &written, nullptr) ||
        written != static_cast<DWORD>(read))
      return false;
    copied += static_cast<zip_uint64_t>(read);
  }
  // The end of the entry is where libzip compares the checksum: read it too.
  return zip_fread(entry.get(), block, sizeof(block)) == 0;
}

// zip_open takes UTF-8 file names on Windows, and our paths are in the system code page
// ("D:\游戏\..." is GBK): the archive is opened through libzip's ANSI file source instead.
zip_t* OpenArchive(const std::string& package) {
  zip_error_t error;
  zip_error_init(&error);
  zip_t* archive = nullptr;
  if (zip_source_t* source = zip_source_win32a_create(package.c_str(), 0, -1, &error)) {
    archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) zip_source_free(source);  // on success the archive owns the source
  }
  zip_error_fini(&error);
  return archive;
}
}  // namespace

bool UnpackPackage(const std::string& package, const std::string& folder) {
  std::unique_ptr<zip_t, ZipArchiveCloser> archive(OpenArchive(package));
  if (!archive) return false;
  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (!PackageIsBounded(archive.get(), count, folder)) return false;
  for (zip_int64_t i = 0; i < count; ++i) {
    // Raw names: the packages are made on Chinese Windows and hold GBK names.
    const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!raw) return false;
    std::string name = raw;
    if (!IsEntryNameInside(name)) return false;
    std::string target = EntryTargetPath(folder, name);
    if (IsFolderEntry(name)) {
      while (!target.empty() && target.back() == '\\') target.pop_back();
      if (!CreateFolders(target)) return false;
    } else if (!ExtractFile(archive.get(), static_cast<zip_uint64_t>(i), target)) {
      return false;
    }
  }
  return true;
}

bool ExtractPackageEntry(const std::string& package, const std::string& name,
                         const std::string& target) {
  int error = 0;
  std::unique_ptr<zip_t, ZipArchiveCloser> archive(zip_open(package.c_str(), ZIP_RDONLY, &error));
  if (!archive) return false;
  zip_int64_t index = zip_name_locate(archive.get(), name.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_RAW);
  return index >= 0 && ExtractFile(archive.get(), static_cast<zip_uint64_t>(index), target);
}

}  // namespace vanto
