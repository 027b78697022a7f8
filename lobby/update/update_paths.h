// The fixed file names of the self-update (no Win32).
#pragma once

#include <string>

namespace vanto {

struct UpdatePaths {
  std::string folder;   // program folder, with its trailing backslash
  std::string version;  // the lobby's own version, names the backup folder

  std::string DownloadFile() const { return folder + "VantoGame.zip.vt"; }
  std::string Package() const { return folder + "VantoGame.zip"; }
  std::string Catalogue() const { return folder + "VTConfig.ini"; }
  std::string BackupRoot() const { return folder + "Patch"; }
  std::string BackupFolder() const { return BackupRoot() + "\\" + version; }
  std::string ExecutableBackup() const { return BackupFolder() + "\\VantoGame.exe.bak"; }
  // The reporter is backed up too: a failed update must not leave it new (or cut short by a
  // full disk) beside the old lobby.
  std::string ReporterBackup() const { return BackupFolder() + "\\Tellback.exe.bak"; }
  std::string ExtractionFolder() const { return folder + "DownLoadTmpPath"; }
  std::string LobbyExecutable() const { return folder + "VantoGame.exe"; }
  std::string CrashReporter() const { return folder + "Tellback.exe"; }
  std::string SkinFolder() const { return folder + "skin"; }
};

// A mirror URL of the catalogue counts only when it is longer than 7 characters.
inline bool IsUsableMirrorUrl(const std::string& url) { return url.size() > 7; }

// Environment variable the updated lobby is started with: the process id of the lobby that
// installed it, which is still closing its window (start-up waits for it to end).
constexpr const char kReplacedLobbyVariable[] = "VantoGame_ReplacedLobby";

// Smallest download that can be a package (smaller answers are error pages).
constexpr unsigned long kMinimumPackageSize = 40960;
// The package holds two programs and the skins; a mirror sending more than this is broken.
constexpr unsigned long long kMaxPackageBytes = 256ull * 1024 * 1024;

}  // namespace vanto
