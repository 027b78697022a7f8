/*
 * Holds the record and policy rules for undelivered crash reports as plain string and number work.
 * FormatKeptReport and ParseKeptReport write and read the key=value record: Decode percent-decodes
 * the texts and ParseNumber bounds every number. DecideKeptReport uses the attempt count and times
 * of a parsed record to choose send, wait or drop. ReportsToMakeRoom picks the oldest reports to
 * delete before a new one is stored. KeptReportFolderName derives the folder name from the program
 * folder and a 32-bit FNV-1a digest of its path.
 */
#include "reporter/kept_report_rules.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>

#include "common/gbk_text.h"
#include "reporter/tellback_rules.h"
#include "reporter/upload_rules.h"

namespace vanto {

namespace {

const char kRecordHeader[] = "[KeptReport]";
const int kRecordFormat = 1;
// Hours a report waits after its n-th attempt before the next one.
const std::uint64_t kRetryWaitHours[] = {0, 0, 1, 24, 72};

// Returns -1 for any character that is not a hexadecimal digit; both cases of A to F are accepted.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reverses the percent encoding. A '%' needs two hex digits after it, so "%4" at the end or "%G1"
// fails. The length is checked after each byte, so decoding fails as soon as the output passes
// maxBytes. value is cleared first and may hold a partial result on failure.
bool Decode(const std::string& text, std::size_t maxBytes, std::string* value) {
  value->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *value += text[i];
    } else {
      if (i + 2 >= text.size()) return false;
      const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      *value += static_cast<char>(high * 16 + low);
      i += 2;
    }
    if (value->size() > maxBytes) return false;
  }
  return true;
}

// A decimal number of at most 19 digits, nothing else.
bool ParseNumber(const std::string& text, std::uint64_t max, std::uint64_t* number) {
  // Nineteen digits stay below 10^19, which fits in 64 bits, so the loop cannot overflow before
  // the check against max. Signs, spaces and empty text fail.
  if (text.empty() || text.size() > 19) return false;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (n > max) return false;
  *number = n;
  return true;
}

// 32-bit FNV-1a: each byte is XORed in, then the hash is multiplied by the FNV prime.
std::uint32_t Fnv1a(const std::string& text) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

std::string FormatKeptReport(const KeptReport& report) {
  std::string text = std::string(kRecordHeader) + "\r\n";
  text += "Format=" + std::to_string(kRecordFormat) + "\r\n";
  text += "Created=" + std::to_string(report.created) + "\r\n";
  text += "Attempts=" + std::to_string(report.attempts) + "\r\n";
  text += "LastAttempt=" + std::to_string(report.lastAttempt) + "\r\n";
  text += "CodePage=" + std::to_string(report.codePage) + "\r\n";
  // A negative bug number, meaning not delivered, is written as an empty value, which
  // ParseKeptReport reads back as -1.
  text += "BugNumber=" + (report.bugNumber < 0 ? std::string() : std::to_string(report.bugNumber)) + "\r\n";
  text += "Version=" + PercentEncode(report.version) + "\r\n";
  text += "SmallInfo=" + PercentEncode(report.smallInfo) + "\r\n";
  text += "AttachText=" + PercentEncode(report.attachText) + "\r\n";
  return text;
}

bool ParseKeptReport(const std::string& text, KeptReport* report) {
  // An oversized file fails before any parsing.
  if (text.size() > kMaxKeptRecordBytes) return false;
  std::map<std::string, std::string> values;
  std::size_t at = 0;
  bool first = true;
  // Lines may end in "\r\n" or "\n". The first line must be exactly the header, blank lines are
  // skipped, and any other line without '=' rejects the whole record.
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      if (line != kRecordHeader) return false;
      first = false;
      continue;
    }
    if (line.empty()) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    // The first occurrence of a key counts, as in the profile files the record resembles.
    values.emplace(line.substr(0, equals), line.substr(equals + 1));
  }
  // An empty text never reaches the header and fails.
  if (first) return false;
  KeptReport parsed;
  std::uint64_t number = 0;
  auto field = [&values](const char* key) -> const std::string* {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
  };
  const std::string* format = field("Format");
  // Only format 1 is accepted, and a key missing from the record fails instead of taking a
  // default.
  if (!format || !ParseNumber(*format, 1000, &number) || number != kRecordFormat) return false;
  const std::string *created = field("Created"), *attempts = field("Attempts"),
                    *lastAttempt = field("LastAttempt"), *codePage = field("CodePage"),
                    *bug = field("BugNumber"), *version = field("Version"),
                    *smallInfo = field("SmallInfo"), *attach = field("AttachText");
  if (!created || !attempts || !lastAttempt || !codePage || !bug || !version || !smallInfo || !attach)
    return false;
  // Times are capped at half the 64-bit range, attempts at 1000, the code page at 65535 and the
  // bug number at 0x7FFFFFFF.
  if (!ParseNumber(*created, UINT64_MAX / 2, &parsed.created)) return false;
  if (!ParseNumber(*lastAttempt, UINT64_MAX / 2, &parsed.lastAttempt)) return false;
  if (!ParseNumber(*attempts, 1000, &number)) return false;
  parsed.attempts = static_cast<int>(number);
  if (!ParseNumber(*codePage, 65535, &number)) return false;
  parsed.codePage = static_cast<int>(number);
  // An empty BugNumber keeps the default of -1.
  if (!bug->empty()) {
    if (!ParseNumber(*bug, 0x7FFFFFFF, &number)) return false;
    parsed.bugNumber = static_cast<long>(number);
  }
  // The text limits are 31 bytes, kSmallInfoTextMax and 1023 bytes. report is assigned only after
  // every check passes, so a failed parse leaves it unchanged.
  if (!Decode(*version, 31, &parsed.version)) return false;
  if (!Decode(*smallInfo, kSmallInfoTextMax, &parsed.smallInfo)) return false;
  if (!Decode(*attach, 1023, &parsed.attachText)) return false;
  *report = parsed;
  return true;
}

KeptReportAction DecideKeptReport(const KeptReport& report, std::uint64_t now, const KeepLimits& limits) {
  if (report.bugNumber >= 0) return KeptReportAction::kDrop;  // delivered: never sent again
  if (report.attempts >= limits.maxAttempts) return KeptReportAction::kDrop;
  // A clock set back makes a report look new rather than old.
  if (now > report.created && now - report.created > limits.maxAgeSeconds) return KeptReportAction::kDrop;
  // The wait depends on the attempts already made and stays at the last slot after that. Attempts
  // 0 or 1 send at once, attempts 2 waits 1 hour after lastAttempt, and attempts 4 or more wait 72
  // hours.
  const std::size_t slots = sizeof(kRetryWaitHours) / sizeof(kRetryWaitHours[0]);
  const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(report.attempts), slots - 1);
  const std::uint64_t wait = kRetryWaitHours[index] * 3600;
  // If the clock is before lastAttempt there is no wait, and the report is sent.
  if (now >= report.lastAttempt && now - report.lastAttempt < wait) return KeptReportAction::kWait;
  return KeptReportAction::kSend;
}

bool ReportsToMakeRoom(const std::vector<KeptReportSize>& kept, std::uint64_t newBytes,
                       const KeepLimits& limits, std::vector<std::size_t>* evict) {
  evict->clear();
  // A report larger than maxBytes alone, or a report limit of zero, means nothing is kept, and
  // evict stays empty.
  if (newBytes > limits.maxBytes || limits.maxReports == 0) return false;
  std::vector<std::size_t> order(kept.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // stable_sort keeps reports with equal creation times in their given order, so the lower index
  // is evicted first.
  std::stable_sort(order.begin(), order.end(),
                   [&kept](std::size_t a, std::size_t b) { return kept[a].created < kept[b].created; });
  std::size_t count = kept.size();
  std::uint64_t bytes = 0;
  for (const KeptReportSize& report : kept) bytes += report.bytes;
  // Evicts the oldest reports until one more report and its bytes fit. For example, ten kept
  // reports with maxReports 10 and enough byte room evict only the oldest. Returns true even when
  // nothing needs evicting.
  for (std::size_t index : order) {
    if (count + 1 <= limits.maxReports && bytes + newBytes <= limits.maxBytes) break;
    evict->push_back(index);
    --count;
    bytes -= kept[index].bytes;
  }
  return true;
}

std::string KeptReportFolderName(const std::string& programFolder) {
  std::string folder = programFolder;
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  // The last component, stepping over two-byte characters (their second byte may be '\').
  std::size_t start = 0;
  // A GBK lead byte and the byte after it are stepped over together, so a trail byte equal to a
  // slash or backslash does not start a new component. ':' also separates, as in a drive like
  // "D:".
  for (std::size_t i = 0; i < folder.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(folder[i]);
    if (IsGbkLeadByte(c) && i + 1 < folder.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/' || c == ':') start = i + 1;
  }
  std::string name;
  for (std::size_t i = start; i < folder.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(folder[i]);
    // Only letters, digits and a few marks: the name must be a valid folder name everywhere.
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       c == '-' || c == '_' || c == '.';
    // Every other byte, including each byte of a two-byte character, becomes '_'.
    name += plain ? static_cast<char>(c) : '_';
  }
  // The name is capped at 32 characters, trailing dots are then removed, and an empty result
  // becomes "Lobby".
  if (name.size() > 32) name.resize(32);
  while (!name.empty() && name.back() == '.') name.pop_back();
  if (name.empty()) name = "Lobby";
  char digest[9];
  // Hashes PathKey of the trimmed folder, so trailing separators do not change the digest. Eight
  // hex digits plus the terminator fill the nine-byte buffer.
  std::snprintf(digest, sizeof(digest), "%08x", static_cast<unsigned>(Fnv1a(PathKey(folder))));
  return name + "-" + digest;
}

}  // namespace vanto
