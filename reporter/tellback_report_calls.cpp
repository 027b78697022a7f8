#include "reporter/tellback_report_calls.h"

namespace vanto {

// Report assembly and upload are not linked into the reporter yet: nothing is built and
// nothing is sent, which the dialog shows as a failed submission.
std::string BuildTellbackReport(const TellbackReportInputs&, bool, std::string*) {
  return std::string();
}

int UploadTellbackReport(const std::string&, const std::string&, const std::string&, int) {
  return -1;
}

}  // namespace vanto
