// Records of kept crash reports as found on disk: any bytes are refused or read, and a record
// read and written again reads as the same record.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "reporter/kept_report_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  vanto::KeptReport report;
  if (!vanto::ParseKeptReport(text, &report)) return 0;
  vanto::KeptReport again;
  if (!vanto::ParseKeptReport(vanto::FormatKeptReport(report), &again)) std::abort();
  if (again.smallInfo != report.smallInfo || again.attachText != report.attachText ||
      again.version != report.version || again.codePage != report.codePage ||
      again.created != report.created || again.attempts != report.attempts ||
      again.lastAttempt != report.lastAttempt || again.bugNumber != report.bugNumber)
    std::abort();
  vanto::DecideKeptReport(report, report.created + report.lastAttempt % 1000000, vanto::KeepLimits());
  return 0;
}
