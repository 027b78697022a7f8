// An update package as the lobby reads it, from any bytes: the archive's directory checked
// against the package limits, each entry's name against the extraction folder, and the
// entries read as the unpacking does (never past their stated size).
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lobby/update/zip_entry_name.h"

namespace {
// The path as the system reads it in code page 936: a lead byte and a byte that can end a
// character are one character, every other byte counts alone. No piece may name a parent
// ("..", or dots and blanks only, which the system trims to it), and no ':' may follow the drive.
bool StaysInside(const std::string& path) {
  std::string piece;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    const unsigned char c = i < path.size() ? static_cast<unsigned char>(path[i]) : '\\';
    if (c >= 0x81 && c <= 0xFE && i + 1 < path.size()) {
      const unsigned char next = static_cast<unsigned char>(path[i + 1]);
      if (next >= 0x40 && next <= 0xFE && next != 0x7F) {
        piece += path.substr(i, 2);
        ++i;
        continue;
      }
    }
    if (c == ':' && i != 1) return false;
    if (c != '\\' && c != '/') {
      piece += static_cast<char>(c);
      continue;
    }
    if (!piece.empty() && piece != "." && piece.find_first_not_of(". ") == std::string::npos) return false;
    piece.clear();
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
  if (!source) return 0;
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!archive) {
    zip_source_free(source);
    zip_error_fini(&error);
    return 0;
  }
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  std::vector<std::uint64_t> sizes;
  bool stated = count >= 0;
  for (zip_int64_t i = 0; stated && i < count && i <= 4096; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    stated = zip_stat_index(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &stat) == 0 &&
             (stat.valid & ZIP_STAT_SIZE);
    if (stated) sizes.push_back(stat.size);
  }
  // The fuzzer's "disk" holds a few megabytes: bigger packages are refused as the lobby would.
  const bool fits = stated && vanto::PackageFitsLimits(static_cast<std::uint64_t>(count), sizes, 4u << 20);
  for (zip_int64_t i = 0; fits && i < count; ++i) {
    const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!raw) break;
    const std::string name = raw;
    if (!vanto::IsEntryNameInside(name)) continue;
    const std::string target = vanto::EntryTargetPath("C:\\Game\\DownLoadTmpPath", name);
    if (!StaysInside(target)) std::abort();
    if (vanto::IsFolderEntry(name)) continue;
    zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (!entry) continue;
    char block[4096];
    std::uint64_t copied = 0;
    zip_int64_t read = 0;
    const std::uint64_t stated = sizes[static_cast<std::size_t>(i)];
    while (copied < stated) {
      const std::uint64_t want = stated - copied < sizeof(block) ? stated - copied : sizeof(block);
      if ((read = zip_fread(entry, block, want)) <= 0) break;
      copied += static_cast<std::uint64_t>(read);
    }
    if (copied > stated) std::abort();
    zip_fread(entry, block, sizeof(block));  // where the unpacking checks the entry's end
    zip_fclose(entry);
  }
  zip_discard(archive);
  zip_error_fini(&error);
  return 0;
}
