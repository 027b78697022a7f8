// The zip archive functions over Win32 files, handles and anonymous memory mappings: the
// archive functions the reporter calls.
#pragma once

#include "reporter/zip_archive.h"

namespace vanto {

// The platform that opens Win32 handles (HANDLE) and files by name (ANSI paths).
ZipPlatform& Win32ZipPlatform();

// `mode` as in zip_archive.h; handles are HANDLE values, names ANSI paths.
HZIP CreateZip(void* target, unsigned size, int mode);
ZipResult ZipAdd(HZIP zip, const char* name, void* source, unsigned size, int mode);

}  // namespace vanto
