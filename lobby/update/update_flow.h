// The update procedure run by the update thread: download the package from the mirrors, back
// up the program, unpack the package and put the new lobby, reporter and skin in place, rolling
// back the lobby, the reporter and the skin when the installation fails. Before anything of the
// present program is touched, the package must have the digest the catalogue announces and hold
// a lobby of the announced version, and that version must be newer than the running lobby.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lobby/update/auto_download.h"
#include "lobby/update/catalogue_signature.h"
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

// What the installed catalogue asks of the update ([Version]).
struct UpdateOrder {
  std::vector<std::string> mirrors;  // ReadPackageMirrors
  std::string expectedSha256;        // ReadPackageDigest
  std::string announcedVersion;      // NewVTZoru
};

// The order from the installed catalogue. With a publisher key (a signed lobby) only when the
// signature kept beside it ("VTConfig.ini.sig") holds for its bytes; otherwise the order is
// empty and the update fails at once.
UpdateOrder ReadUpdateOrder(const std::string& catalogue, const PublisherPublicKey* key);

// SHA-256 of a file in lower-case hexadecimal; empty when it cannot be read.
std::string FileSha256(const std::string& path);

// Copy and removal through the shell (FO_COPY / FO_DELETE, silent, no confirmation, no error
// dialog). Both need the source to exist, the copy its destination folder too.
bool ShellCopy(const std::string& source, const std::string& destinationFolder);
bool ShellRemove(const std::string& path);
// ShellCopy, then every file of the copy checked against its source's size: the shell may
// report success for a copy that a full disk cut short.
bool ShellCopyWhole(const std::string& source, const std::string& destinationFolder);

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
  // A signed catalogue vouches for the package only through its digest: then there must be one.
  bool digestRequired = false;
  // The version the catalogue announces: it must be newer than the running lobby (the paths'
  // version) and be the one the package's VantoGame.exe carries. Empty: neither is checked.
  std::string announcedVersion;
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
