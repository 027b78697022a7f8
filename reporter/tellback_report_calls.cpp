/*
 * Links the dialog to report assembly, keeping and upload: each function copies its arguments into
 * the request struct of the lower layer and makes one call. Building gathers the machine inventory
 * in the player's code page, then builds the archive and hands back the comment that went into it.
 * Keeping and upload both locate their files from the executable's own folder, not from the
 * current directory, so they work wherever the reporter was started from.
 */
#include "reporter/tellback_report_calls.h"

#include <windows.h>
#include <shlwapi.h>

#include "reporter/crash_upload.h"
#include "reporter/hardware_info.h"
#include "reporter/kept_reports.h"
#include "reporter/report_builder.h"

namespace vanto {

namespace {

// Folder of Tellback.exe with a trailing backslash: Servers.ini is read there, whatever the
// current directory is (the lobby makes it the lobby's folder, which may be another one).
std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A failed call or a cut path (length MAX_PATH) gives an empty folder instead of a wrong one.
  if (length == 0 || length >= MAX_PATH) return std::string();
  ::PathRemoveFileSpecA(path);
  std::string folder = path;
  // The backslash is added only when missing, since a drive root keeps its own; for example
  // "C:\Games\Tellback.exe" becomes "C:\Games\".
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace

std::string BuildTellbackReport(const TellbackReportInputs& inputs, bool silent,
                                std::string* attachText) {
  HardwareInfoSystem inventory(inputs.codePage);
  CrashReportInputs report;
  report.title = inputs.handOff.title;
  report.bigInfoPath = inputs.handOff.bigInfoPath;
  report.dumpPath = inputs.handOff.dumpPath;
  report.userInfo = inputs.handOff.userInfo;
  report.extraInfoPath = inputs.extraInfoPath;
  // The comment goes in and comes back through the same pointer, so the caller ends up with the
  // text actually put in the archive.
  report.attachText = *attachText;
  report.silent = silent;
  report.systemInfo = inventory.BuildInventory();
  CrashReportResult result = BuildCrashReport(report);
  *attachText = result.attachText;
  return result.zipPath;
}

std::shared_ptr<CKeptReport> KeepTellbackReport(const std::string& zipPath, const std::string& attachText,
                                                const std::string& smallInfoText, int codePage) {
  KeptReport fields;
  fields.smallInfo = smallInfoText;
  fields.attachText = attachText;
  fields.codePage = codePage;
  // Stamped at keeping time, not at build time.
  fields.created = KeptReportClock();
  return CKeptReport::Keep(KeptReportFolder(ProgramFolder()), zipPath, fields);
}

int UploadTellbackReport(const std::string& zipPath, const std::string& attachText,
                         const std::string& smallInfoText, int codePage) {
  CrashUploadRequest request;
  request.archivePath = zipPath;
  request.smallInfo = smallInfoText;
  request.attachText = attachText;
  request.codePage = codePage;
  request.programFolder = ProgramFolder();
  return UploadCrashReport(request);
}

}  // namespace vanto
