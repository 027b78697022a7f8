// Result codes of the zip archive functions and their messages. The table also holds the codes
// of a matching reader, so that every code a caller may meet has its text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vanto {

using ZipResult = std::uint32_t;

enum : ZipResult {
  ZR_OK = 0x00000000,
  ZR_NODUPH = 0x00000100,
  ZR_NOFILE = 0x00000200,
  ZR_NOALLOC = 0x00000300,
  ZR_WRITE = 0x00000400,
  ZR_NOTFOUND = 0x00000500,
  ZR_MORE = 0x00000600,
  ZR_CORRUPT = 0x00000700,
  ZR_READ = 0x00000800,
  ZR_ARGS = 0x00010000,
  ZR_NOTMMAP = 0x00020000,
  ZR_MEMSIZE = 0x00030000,
  ZR_FAILED = 0x00040000,
  ZR_ENDED = 0x00050000,
  ZR_MISSIZE = 0x00060000,
  ZR_PARTIALUNZ = 0x00070000,
  ZR_ZMODE = 0x00080000,
  ZR_NOTINITED = 0x01000000,
  ZR_SEEK = 0x02000000,
  ZR_NOCHANGE = 0x04000000,
  ZR_FLATE = 0x05000000,
};

// Text of `code` ("unknown zip result code" for codes outside the table).
const char* ZipResultMessage(ZipResult code);

// Result of the last archive operation of this process.
ZipResult LastZipResult();
void SetLastZipResult(ZipResult code);

// Copies the message of `code` (1 = the last result) into `buffer`, as much as fits, always
// terminated when `size` > 0. Returns the full length of the message.
unsigned FormatZipMessage(ZipResult code, char* buffer, unsigned size);

}  // namespace vanto
