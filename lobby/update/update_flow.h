// The update procedure run by the update thread: download the package from the mirrors, back
// up the program, unpack the package and put the new lobby, reporter and skin in place, rolling
// back the lobby and skin when the installation fails.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lobby/update/auto_download.h"
#include "lobby/update/update_paths.h"

namespace vanto {

// Where a test may make the procedure fail (each one stands for the failure of the real
// operation, which then takes its ordinary failure path).
enum class UpdateFault {
  kNone,
  kCopyPackage,        // the download cannot be copied over the package
  kCreateBackupRoot,
  kCreateBackupFolder,
  kBackupExecutable,
  kBackupSkin,
  kCreateExtractionFolder,
  kUnpack,
  kInstallExecutable,
  kInstallReporter,
  kInstallSkin,
};

enum class UpdateResult { kSucceeded, kFailed, kCancelled };

// Mirror URLs of the package: [Version] NewVTZoruUrl1 to 3 of the catalogue, in order, each
// kept when it is longer than 7 characters. Empty when the catalogue is missing, empty or has
// no section.
std::vector<std::string> ReadPackageMirrors(const std::string& catalogue);

// [Version] NewVTZoruSha256 of the catalogue when it holds 64 hexadecimal digits, else empty.
std::string ReadPackageDigest(const std::string& catalogue);

// SHA-256 of a file in lower-case hexadecimal; empty when it cannot be read.
std::string FileSha256(const std::string& path);

// Copy and removal through the shell (FO_COPY / FO_DELETE, silent, no confirmation, no error
// dialog). Both need the source to exist, the copy its destination folder too.
bool ShellCopy(const std::string& source, const std::string& destinationFolder);
bool ShellRemove(const std::string& path);

// Starts the new lobby after a successful update: "VantoGame.exe" of the program folder
// `folder` (with its trailing backslash), without command line. It is told this process's id
// (kReplacedLobbyVariable), so that it waits for this lobby to end before it looks for a
// running one.
bool StartNewLobby(const std::string& folder);

class CUpdateFlow {
 public:
  CUpdateFlow(const UpdatePaths& paths, CAutoDownload& download)
      : m_paths(paths), m_download(download) {}

  std::vector<std::string> mirrors;
  std::string expectedSha256;  // empty: the package is not checked
  // Called around the download (the dialog's progress timer).
  std::function<void()> onDownloadStart, onDownloadEnd;
  // True once the user has cancelled; checked after each failed download and before anything
  // on disk is changed.
  std::function<bool()> isCancelled;
  UpdateFault fault = UpdateFault::kNone;

  UpdateResult Run();

 private:
  bool Download();
  bool Install();
  bool Fails(UpdateFault point) const { return fault == point; }
  bool Cancelled() const { return isCancelled && isCancelled(); }

  UpdatePaths m_paths;
  CAutoDownload& m_download;
};

}  // namespace vanto
