/*
 * Serializes zip records into byte vectors and supplies the entry rules the writer applies: stored
 * names, the stored-or-deflated choice, external attributes, and DOS and Unix times. Every
 * multi-byte field goes through Put16 and Put32 in little-endian order. The header builders emit
 * fields in the fixed record order. Local and central headers end with the name and then a "UT"
 * extra field, whose byte count must equal the kZipLocalExtraSize or kZipCentralExtraSize value
 * written earlier in the same header.
 */
#include "reporter/zip_format.h"

#include <algorithm>

#include "common/gbk_text.h"

namespace vanto {

namespace {

// Low byte first and only the low 16 bits kept; Put32 of 0x12345678 yields the bytes 78 56 34 12.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

void PutName(std::vector<std::uint8_t>& out, const std::string& name) { out.insert(out.end(), name.begin(), name.end()); }

// Header id 0x5455 ("UT"): flags 7 = modification, access and creation times present.
void PutTimestampExtra(std::vector<std::uint8_t>& out, const ZipEntryRecord& entry, bool central) {
  out.push_back('U');
  out.push_back('T');
  // The data size excludes the 4-byte id and size fields. The local form has 1 flag byte plus
  // three times (13), so 4 + 13 = 17 = kZipLocalExtraSize. The central form has only the
  // modification time (5), so 4 + 5 = 9 = kZipCentralExtraSize.
  Put16(out, central ? 5 : 13);
  out.push_back(7);
  Put32(out, entry.modifyTime);
  if (!central) {
    Put32(out, entry.accessTime);
    Put32(out, entry.createTime);
  }
}

}  // namespace

std::string ZipEntryName(const std::string& name, bool folder) {
  std::string result = name;
  std::replace(result.begin(), result.end(), '\\', '/');
  // An empty folder name becomes "/". A name such as "a\\b" given as a folder becomes "a/b/", and
  // one already ending in '/' is left alone.
  if (folder && (result.empty() || result.back() != '/')) result += '/';
  return result;
}

bool IsCompressedFileName(const std::string& name) {
  static const char* const kExtensions[] = {".Z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz"};
  // Only the last extension counts: "x.tar.gz" gives ".gz" and matches, while "README" has no dot
  // and does not. The comparison ignores ASCII case, so ".ZIP" and ".z" match too.
  std::string::size_type dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot);
  for (const char* known : kExtensions)
    if (EqualsIgnoreAsciiCase(extension, known)) return true;
  return false;
}

std::uint32_t ZipExternalAttributes(std::uint32_t dosAttributes, bool folder) {
  // Worked example: a read-only folder with DOS bits 0x11 gives 0x11 | 0x40000000 | 0x01000000 =
  // 0x41000011. Write permission is left out because bit 0x01 is set.
  std::uint32_t attributes = dosAttributes & 0x37;
  attributes |= folder ? 0x40000000u : 0x80000000u;  // Unix file type in the high word
  attributes |= 0x01000000u;                          // owner may read
  if (!(dosAttributes & kDosReadOnly)) attributes |= 0x00800000u;  // owner may write
  return attributes;
}

void ToDosDateTime(const ZipCalendarTime& time, std::uint16_t* dosDate, std::uint16_t* dosTime) {
  // Clamping keeps the year offset within 0..127, the 7 bits the date field has. Month and day are
  // packed as given. For example, year offset 10, month 1, day 1 packs to (10<<9)|(1<<5)|1 = 5153.
  int year = std::clamp(time.year, 1980, 2107);
  *dosDate = static_cast<std::uint16_t>(((year - 1980) << 9) | (time.month << 5) | time.day);
  *dosTime = static_cast<std::uint16_t>((time.hour << 11) | (time.minute << 5) | (time.second / 2));
}

// Negative times clamp to 0. The result fits the 32-bit field of the "UT" record.
std::uint32_t ClampUnixTime(long long seconds) {
  const long long kLatest = 2145916799;  // 2037-12-31 23:59:59 UTC
  return static_cast<std::uint32_t>(std::clamp(seconds, 0LL, kLatest));
}

ZipCalendarTime CalendarFromTm(const std::tm& tm) {
  ZipCalendarTime time;
  time.year = tm.tm_year + 1900;
  time.month = tm.tm_mon + 1;
  time.day = tm.tm_mday;
  time.hour = tm.tm_hour;
  time.minute = tm.tm_min;
  time.second = tm.tm_sec;
  return time;
}

ZipSourceInfo CurrentTimeSourceInfo() {
  ZipSourceInfo info;
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // localtime_s and localtime_r fill the caller's tm, so nothing is shared with other threads'
  // calls. The two functions take their arguments in opposite order.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  ToDosDateTime(CalendarFromTm(local), &info.dosDate, &info.dosTime);
  info.modifyTime = info.accessTime = info.createTime = ClampUnixTime(now);
  // Only the regular-file type bit is set, with no permission bits and no DOS bits. hasSize stays
  // false, so callers that know a size must set it themselves.
  info.externalAttributes = 0x80000000;
  return info;
}

void AppendLocalHeader(std::vector<std::uint8_t>& out, const ZipEntryRecord& entry) {
  // The record is 30 fixed bytes, then the name, then 17 extra bytes. Its size depends only on the
  // name, so the writer can overwrite it in place after the data has been written.
  Put32(out, 0x04034b50);
  Put16(out, kZipVersionNeeded);
  Put16(out, entry.flags);
  Put16(out, entry.method);
  Put16(out, entry.dosTime);
  Put16(out, entry.dosDate);
  Put32(out, entry.crc);
  Put32(out, entry.compressedSize);
  Put32(out, entry.uncompressedSize);
  Put16(out, static_cast<std::uint32_t>(entry.name.size()));
  Put16(out, kZipLocalExtraSize);
  PutName(out, entry.name);
  PutTimestampExtra(out, entry, false);
}

void AppendDataDescriptor(std::vector<std::uint8_t>& out, const ZipEntryRecord& entry) {
  Put32(out, 0x08074b50);
  Put32(out, entry.crc);
  Put32(out, entry.compressedSize);
  Put32(out, entry.uncompressedSize);
}

void AppendCentralHeader(std::vector<std::uint8_t>& out, const ZipEntryRecord& entry) {
  Put32(out, 0x02014b50);
  Put16(out, kZipVersionMadeBy);
  Put16(out, kZipVersionNeeded);
  Put16(out, entry.flags);
  Put16(out, entry.method);
  Put16(out, entry.dosTime);
  Put16(out, entry.dosDate);
  Put32(out, entry.crc);
  Put32(out, entry.compressedSize);
  Put32(out, entry.uncompressedSize);
  Put16(out, static_cast<std::uint32_t>(entry.name.size()));
  Put16(out, kZipCentralExtraSize);
  Put16(out, 0);  // comment length
  // The disk number is always 0, because archives here are never split.
  Put16(out, 0);  // disk number
  Put16(out, 0);  // internal attributes
  Put32(out, entry.externalAttributes);
  Put32(out, entry.localHeaderOffset);
  PutName(out, entry.name);
  PutTimestampExtra(out, entry, true);
}

void AppendEndRecord(std::vector<std::uint8_t>& out, std::uint16_t entries, std::uint32_t directorySize,
                     std::uint32_t directoryOffset) {
  // The end record has 22 bytes: two disk numbers of 0, the entry count twice (this disk and in
  // total), the directory size and offset, and an empty comment.
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, entries);
  Put16(out, entries);
  Put32(out, directorySize);
  Put32(out, directoryOffset);
  Put16(out, 0);
}

}  // namespace vanto
