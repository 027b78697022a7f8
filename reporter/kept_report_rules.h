// Rules of the crash reports kept until they are delivered, that need no Win32: the record
// kept beside each archive, the name of the folder they are kept in, when a kept report is
// sent again or dropped, and which reports make room for a new one.
//
// A report that could not be delivered (no connection, a refusal, an answer without "SN=", the
// player's cancel, the reporter ending first) stays in the folder, and the next lobby start
// sends it again by the same upload; it is deleted once the server has answered "SN=<n>|".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vanto {

// What the upload of a kept report needs, and its history.
struct KeptReport {
  std::string smallInfo;    // short description (query "short_desc"), at most 1023 bytes
  std::string attachText;   // the player's comment (query "attach_text"), at most 1023 bytes
  std::string version;      // query "version"
  int codePage = 936;       // chooses the crash server
  std::uint64_t created = 0;      // seconds, when it was kept
  int attempts = 0;               // uploads begun
  std::uint64_t lastAttempt = 0;  // seconds, when the last one began
  long bugNumber = -1;            // the server's answer; from 0 on it is delivered
};

struct KeepLimits {
  std::size_t maxReports = 10;                  // kept at once
  std::uint64_t maxBytes = 20u * 1024 * 1024;   // archives kept at once
  int maxAttempts = 5;                          // then dropped
  std::uint64_t maxAgeSeconds = 30u * 24 * 3600;
};

// The record file: "key=value" lines, texts percent-encoded as in the upload's query (every
// byte but letters and digits as %XX), so that any byte (line breaks of the crash description
// too) survives.
std::string FormatKeptReport(const KeptReport& report);
// False for a record that is not one (unknown format, missing or out-of-range fields, texts
// longer than their limits).
bool ParseKeptReport(const std::string& text, KeptReport* report);
// Records are tiny; a larger file is not read.
constexpr std::size_t kMaxKeptRecordBytes = 16 * 1024;

enum class KeptReportAction { kSend, kWait, kDrop };

// What to do with a kept report at `now`: one delivered, tried too often or too old is
// dropped; after a failed upload the next try waits a little longer each time (the next start,
// then an hour, a day, three days), so a report is tried over days and then given up.
KeptReportAction DecideKeptReport(const KeptReport& report, std::uint64_t now, const KeepLimits& limits);

struct KeptReportSize {
  std::uint64_t created = 0;
  std::uint64_t bytes = 0;
};

// Indexes of the kept reports to delete, oldest first, so that one more of `newBytes` fits
// the limits. A report larger than the byte limit alone is not kept at all (returns false).
bool ReportsToMakeRoom(const std::vector<KeptReportSize>& kept, std::uint64_t newBytes,
                       const KeepLimits& limits, std::vector<std::size_t>* evict);

// Folder name for a program folder: its last component and a short digest of its whole path
// (compared as paths are), so two installations never share their reports.
// "D:\Games\VantoGame\" -> "VantoGame-1a2b3c4d".
std::string KeptReportFolderName(const std::string& programFolder);

}  // namespace vanto
