// Builds zip packages for the update tests with libzip.
#pragma once

#include <zip.h>

#include <string>
#include <utility>
#include <vector>

namespace vanto {
namespace test {

// One entry of a zip package; its order in the list is its order in the archive.
struct PackageEntry {
  std::string name;     // ending in '/' for a folder
  std::string content;
  bool stored = false;  // no compression
};

// Truncates any existing file. The result is false if any entry could not be added, even though
// the archive is still written. Names are stored as raw bytes.
inline bool WritePackage(const std::string& path, const std::vector<PackageEntry>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  bool ok = true;
  for (const PackageEntry& entry : entries) {
    zip_int64_t index;
    if (!entry.name.empty() && entry.name.back() == '/') {
      index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_RAW);
    } else {
      // With freep 0, libzip reads `content` only when the archive is closed, so the entries must
      // outlive zip_close. They do, since `entries` is held until the function returns.
      zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
      index = source ? zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW) : -1;
      // libzip takes ownership of the source only when zip_file_add succeeds, so a failed add
      // frees it here.
      if (index < 0 && source) zip_source_free(source);
      if (index >= 0 && entry.stored) zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
    }
    ok = ok && index >= 0;
  }
  // A failed zip_close leaves the archive open, so it is discarded to release it.
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    return false;
  }
  return ok;
}

// Bytes that do not compress.
inline std::string NoiseBytes(size_t length, unsigned seed) {
  std::string data(length, '\0');
  for (size_t i = 0; i < length; ++i) {
    // A linear congruential step; byte i takes bits 16 and up of the state, so the same seed
    // always gives the same bytes.
    seed = seed * 1103515245u + 12345u;
    data[i] = char(seed >> 16);
  }
  return data;
}

}  // namespace test
}  // namespace vanto
