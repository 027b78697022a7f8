// Report assembly: the long crash description gets its title, comment and inventory sections,
// then the crash files are packed into "Crash\crashMM_DD_HH_MM.zip".
#pragma once

#include <functional>
#include <string>

namespace vanto {

struct CrashReportInputs {
  std::string title;
  std::string bigInfoPath, dumpPath;
  std::string userInfo;       // account file name (hand-off "KXTellback_UserInfo")
  std::string extraInfoPath;  // hand-off "KXTellback_ExtraInfo"
  std::string attachText;     // the player's comment, up to 1023 characters
  bool silent = true;         // cancel or close rather than the send button
  std::wstring systemInfo;    // HardwareInfoSystem's inventory text
  std::string currentDirectory;  // empty: the process's current directory
};

struct CrashReportResult {
  std::string zipPath;     // empty when the archive could not be created
  std::string attachText;  // what the upload sends ("Default Send!!!" for a silent send without one)
};

// Shows "Create Crash zip file error!" (caption "Tellback", error icon).
void ShowCreateZipError(const char* message);

// Appends the sections to the big-info file (when it exists), creates the "Crash" folder and
// the archive and adds the entries in order (missing sources are left out). `notify` hears the
// message when the archive cannot be created.
CrashReportResult BuildCrashReport(const CrashReportInputs& inputs,
                                   const std::function<void(const char* message)>& notify = ShowCreateZipError);

}  // namespace vanto
