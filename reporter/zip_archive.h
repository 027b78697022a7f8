// Handle-based zip archive functions: create an archive on a handle, a file or memory, add
// entries from handles, files, memory or as folders, get the memory block, close. Every call
// sets the process-wide last result (see zip_result.h).
#pragma once

#include <memory>

#include "reporter/zip_writer.h"

namespace vanto {

enum ZipCreateMode { ZIP_HANDLE = 1, ZIP_FILENAME = 2, ZIP_MEMORY = 3, ZIP_FOLDER = 4 };

// Archive handle: kind tag and writer state.
struct ZipArchiveRecord {
  int kind = 2;  // "zip"; other kinds belong to readers
  std::unique_ptr<CZipWriter> writer;
  MemoryZipOutput* memory = nullptr;  // set for memory archives, owned by the writer
};
using HZIP = ZipArchiveRecord*;

// How the platform opens what handles and file names refer to.
class ZipPlatform {
 public:
  virtual ~ZipPlatform() = default;
  // A duplicate of an open handle (ZR_NODUPH when it cannot be duplicated).
  virtual ZipResult OpenOutputHandle(void* handle, std::unique_ptr<ZipOutput>& output) = 0;
  // A new file, replacing an existing one (ZR_NOFILE).
  virtual ZipResult CreateOutputFile(const char* path, std::unique_ptr<ZipOutput>& output) = 0;
  // A fresh block of `size` bytes owned by the output (ZR_NOALLOC).
  virtual ZipResult CreateMemoryOutput(unsigned size, std::unique_ptr<MemoryZipOutput>& output) = 0;
  // Reading from an open handle; `size` 0 means unknown unless the handle is a disk file.
  virtual ZipResult OpenSourceHandle(void* handle, unsigned size, std::unique_ptr<ZipSource>& source) = 0;
  // Reading a file by name (ZR_NOFILE when it cannot be opened).
  virtual ZipResult OpenSourceFile(const char* path, std::unique_ptr<ZipSource>& source) = 0;
};

// `mode` 1 = `target` is an open handle, 2 = a file name, 3 = memory (`target` a block of
// `size` bytes, or null for a new block of that size). Null on failure.
HZIP CreateZip(ZipPlatform& platform, void* target, unsigned size, int mode);
// `mode` 1 = `source` is an open handle (`size` its length if known), 2 = a file name,
// 3 = a memory block of `size` bytes, 4 = a folder entry (`source` unused).
ZipResult ZipAdd(ZipPlatform& platform, HZIP zip, const char* name, void* source, unsigned size, int mode);
// The memory block of a memory archive and its used length; ends additions first.
ZipResult ZipGetMemory(HZIP zip, void** base, unsigned* length);
// Ends the archive (central directory, end record) and frees the handle.
ZipResult CloseZip(HZIP zip);

}  // namespace vanto
