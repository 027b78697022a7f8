// Byte layout of zip archives (PKWARE APPNOTE): local and central headers, data descriptors,
// the end record, the "UT" extended-timestamp fields, and the naming and time rules of entries.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace vanto {

constexpr std::uint16_t kZipVersionMadeBy = 0x0B17;
constexpr std::uint16_t kZipVersionNeeded = 20;
constexpr std::uint16_t kZipFlagDataDescriptor = 0x0008;
constexpr std::uint16_t kZipMethodStored = 0;
constexpr std::uint16_t kZipMethodDeflated = 8;
constexpr std::uint16_t kZipLocalExtraSize = 17;
constexpr std::uint16_t kZipCentralExtraSize = 9;
constexpr std::size_t kZipLocalHeaderSize = 30;
constexpr std::size_t kZipCentralHeaderSize = 46;
constexpr std::size_t kZipEndRecordSize = 22;
constexpr std::size_t kZipDataDescriptorSize = 16;
constexpr std::size_t kZipMaxNameLength = 0xFFFF;
// Marks a source whose size is not known before it has been read.
constexpr std::uint32_t kZipUnknownSize = 0xFFFFFFFF;

// DOS attribute bits as the file system reports them.
constexpr std::uint32_t kDosReadOnly = 0x01;
constexpr std::uint32_t kDosFolder = 0x10;

// Date and time as calendar fields (month 1-12).
struct ZipCalendarTime {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Facts about an entry's source, gathered before its data is read.
struct ZipSourceInfo {
  bool hasSize = false;
  std::uint32_t size = 0;
  std::uint32_t externalAttributes = 0x80000000;
  std::uint16_t dosTime = 0, dosDate = 0;
  std::uint32_t modifyTime = 0, accessTime = 0, createTime = 0;  // Unix times
};

// One entry as the central directory records it.
struct ZipEntryRecord {
  std::string name;
  std::uint16_t flags = kZipFlagDataDescriptor;
  std::uint16_t method = kZipMethodDeflated;
  std::uint16_t dosTime = 0, dosDate = 0;
  std::uint32_t crc = 0;
  std::uint32_t compressedSize = 0;
  std::uint32_t uncompressedSize = 0;
  std::uint32_t externalAttributes = 0;
  std::uint32_t localHeaderOffset = 0;
  std::uint32_t modifyTime = 0, accessTime = 0, createTime = 0;
};

// The entry name as stored: every '\' becomes '/', a folder name ends with '/'.
std::string ZipEntryName(const std::string& name, bool folder);

// True when the name's extension says the data is already compressed (stored, not deflated).
bool IsCompressedFileName(const std::string& name);

// External attributes of a disk file or folder with the given DOS attribute bits: the DOS bits,
// the Unix file type and the owner's read (and write unless read-only) permission.
std::uint32_t ZipExternalAttributes(std::uint32_t dosAttributes, bool folder);

// DOS date and time fields (two-second resolution, years 1980 to 2107 kept in range).
void ToDosDateTime(const ZipCalendarTime& time, std::uint16_t* dosDate, std::uint16_t* dosTime);

// Seconds since 1970 as the "UT" field holds them, clamped to 1970-01-01 .. 2037-12-31.
std::uint32_t ClampUnixTime(long long seconds);

// Source facts for data that is no disk file (memory, pipes): the current time, no size.
ZipSourceInfo CurrentTimeSourceInfo();
ZipCalendarTime CalendarFromTm(const std::tm& tm);

void AppendLocalHeader(std::vector<std::uint8_t>& out, const ZipEntryRecord& entry);
void AppendDataDescriptor(std::vector<std::uint8_t>& out, const ZipEntryRecord& entry);
void AppendCentralHeader(std::vector<std::uint8_t>& out, const ZipEntryRecord& entry);
void AppendEndRecord(std::vector<std::uint8_t>& out, std::uint16_t entries, std::uint32_t directorySize,
                     std::uint32_t directoryOffset);

}  // namespace vanto
