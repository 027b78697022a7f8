// The dialog's two calls into report assembly and upload, kept in one place.
#pragma once

#include <memory>
#include <string>

#include "reporter/tellback_rules.h"

namespace vanto {

struct TellbackReportInputs {
  TellbackHandOff handOff;
  std::string extraInfoPath;
  std::string smallInfoText;
  int codePage = 936;
};

// Builds the crash archive from the hand-off files; `attachText` is the player's comment and
// may be replaced by the default one of a silent send. Returns the archive path, or empty
// (after telling the player) when the archive could not be made.
std::string BuildTellbackReport(const TellbackReportInputs& inputs, bool silent,
                                std::string* attachText);

class CKeptReport;

// Keeps a copy of the archive until it is delivered (kept_reports.h), under Tellback's own
// folder; null when it cannot be kept.
std::shared_ptr<CKeptReport> KeepTellbackReport(const std::string& zipPath, const std::string& attachText,
                                                const std::string& smallInfoText, int codePage);

// Uploads the archive (runs on the upload thread). Returns the bug number, or -1.
int UploadTellbackReport(const std::string& zipPath, const std::string& attachText,
                         const std::string& smallInfoText, int codePage);

}  // namespace vanto
