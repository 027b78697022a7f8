#include "lobby/update/update_flow.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "common/profile_file_read.h"
#include "common/win_handles.h"
#include "common/atomic_file.h"
#include "lobby/update/package_unpack.h"
#include "lobby/update/package_version.h"
#include "lobby/update/sha256.h"
#include "lobby/update/version_key.h"

namespace vanto {

namespace {
const FILEOP_FLAGS kShellFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;

bool Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsReadOnly(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool EnsureFolder(const std::string& path) {
  if (IsFolder(path)) return true;
  return ::CreateDirectoryA(path.c_str(), nullptr) != 0;
}

// Double-NUL-terminated path list of one path, as the shell wants it.
std::string ShellPath(const std::string& path) {
  std::string list = path;
  while (list.size() > 3 && list.back() == '\\') list.pop_back();
  list.push_back('\0');
  list.push_back('\0');
  return list;
}

ULONGLONG FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A catalogue larger than this is no catalogue.
const size_t kMaxCatalogue = 64 * 1024 * 1024;

// The order in the catalogue's bytes, read as the profile functions read the file; empty when
// the file is empty or has no section.
UpdateOrder OrderOfCatalogue(const std::string& bytes) {
  UpdateOrder order;
  const CProfileFile file(ProfileTextFromFileBytes(bytes));
  if (bytes.empty() || file.SectionNames().empty()) return order;
  auto value = [&](const char* key) { return file.GetString("Version", key, 1024); };
  for (const char* key : {"NewVTZoruUrl1", "NewVTZoruUrl2", "NewVTZoruUrl3"}) {
    std::string url = value(key);
    if (IsUsableMirrorUrl(url)) order.mirrors.push_back(url);
  }
  const std::string digest = value("NewVTZoruSha256");
  if (IsSha256Hex(digest)) order.expectedSha256 = digest;
  order.announcedVersion = value("NewVTZoru");
  return order;
}

UpdateOrder OrderOfCatalogueFile(const std::string& catalogue) {
  std::string bytes;
  return ReadFileContents(catalogue, kMaxCatalogue, &bytes) ? OrderOfCatalogue(bytes) : UpdateOrder();
}
}  // namespace

std::vector<std::string> ReadPackageMirrors(const std::string& catalogue) {
  return OrderOfCatalogueFile(catalogue).mirrors;
}

std::string ReadPackageDigest(const std::string& catalogue) {
  return OrderOfCatalogueFile(catalogue).expectedSha256;
}

UpdateOrder ReadUpdateOrder(const std::string& catalogue, const PublisherPublicKey* key) {
  std::string bytes, signature;
  if (!ReadFileContents(catalogue, kMaxCatalogue, &bytes)) return UpdateOrder();
  // The order comes from the very bytes the signature was checked on.
  if (key && (!ReadFileContents(catalogue + ".sig", 4096, &signature) ||
              !VerifyCatalogueSignature(bytes, signature, *key)))
    return UpdateOrder();
  return OrderOfCatalogue(bytes);
}

std::string FileSha256(const std::string& path) {
  UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return std::string();
  Sha256 sha;
  static const DWORD kBlock = 1 << 16;
  std::string block(kBlock, '\0');
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(file.Get(), &block[0], kBlock, &read, nullptr)) return std::string();
    if (read == 0) break;
    sha.Update(block.data(), read);
  }
  uint8_t digest[32];
  sha.Final(digest);
  return DigestToHex(digest);
}

bool ShellCopy(const std::string& source, const std::string& destinationFolder) {
  if (!Exists(source) || !IsFolder(destinationFolder)) return false;
  std::string from = ShellPath(source);
  std::string to = ShellPath(destinationFolder);
  SHFILEOPSTRUCTA operation = {};
  operation.wFunc = FO_COPY;
  operation.pFrom = from.c_str();
  operation.pTo = to.c_str();
  operation.fFlags = kShellFlags;
  return ::SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted;
}

namespace {
// Whether every file below `source` is below `copy` too, with the same size. The shell's copy
// may report success for files a full disk cut short.
bool CopiedWhole(const std::string& source, const std::string& copy) {
  WIN32_FIND_DATAA data;
  HANDLE find = ::FindFirstFileA((source + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool whole = true;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      whole = CopiedWhole(source + "\\" + name, copy + "\\" + name);
    } else {
      WIN32_FILE_ATTRIBUTE_DATA copied;
      whole = ::GetFileAttributesExA((copy + "\\" + name).c_str(), GetFileExInfoStandard, &copied) &&
              copied.nFileSizeLow == data.nFileSizeLow && copied.nFileSizeHigh == data.nFileSizeHigh;
    }
  } while (whole && ::FindNextFileA(find, &data));
  ::FindClose(find);
  return whole;
}

std::string LastComponent(const std::string& path) {
  std::string trimmed = path;
  while (!trimmed.empty() && trimmed.back() == '\\') trimmed.pop_back();
  return trimmed.substr(trimmed.find_last_of('\\') + 1);
}
}  // namespace

bool ShellCopyWhole(const std::string& source, const std::string& destinationFolder) {
  return ShellCopy(source, destinationFolder) &&
         CopiedWhole(source, destinationFolder + "\\" + LastComponent(source));
}

bool ShellRemove(const std::string& path) {
  if (!Exists(path)) return false;
  std::string from = ShellPath(path);
  SHFILEOPSTRUCTA operation = {};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = kShellFlags;
  return ::SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted;
}

bool StartNewLobby(const std::string& folder) {
  const std::string lobby = folder + "VantoGame.exe";
  char self[16];
  std::snprintf(self, sizeof(self), "%lu", ::GetCurrentProcessId());
  ::SetEnvironmentVariableA(kReplacedLobbyVariable, self);
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_FORCEONFEEDBACK;
  PROCESS_INFORMATION process = {};
  const bool started = ::CreateProcessA(lobby.c_str(), nullptr, nullptr, nullptr, FALSE, 0,
                                        nullptr, folder.c_str(), &startup, &process) != FALSE;
  ::SetEnvironmentVariableA(kReplacedLobbyVariable, nullptr);  // for the new lobby only
  if (!started) return false;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

bool CUpdateFlow::Download() {
  m_download.SetMaxBytes(kMaxPackageBytes);
  for (const std::string& url : mirrors) {
    m_download.Start(url.c_str(), m_paths.DownloadFile().c_str(), nullptr, nullptr);
    m_download.Run(true);
    int phase = m_download.GetPhase();
    if (phase == kPhaseFinished) return true;
    if (phase == kPhaseFailed) {
      if (Cancelled()) return false;
      m_download.Reset();
      // A mirror's partial file never reaches the next mirror's attempt.
      ::DeleteFileA(m_paths.DownloadFile().c_str());
    }
  }
  return false;
}

UpdateResult CUpdateFlow::Run() {
  const std::string download = m_paths.DownloadFile();
  // A lobby never installs a version that is not newer than itself, nor a package nobody
  // vouches for.
  if (!announcedVersion.empty() && !IsUpdateNeeded(m_paths.version, announcedVersion))
    return UpdateResult::kFailed;
  if (digestRequired && !IsSha256Hex(expectedSha256)) return UpdateResult::kFailed;
  if (onDownloadStart) onDownloadStart();
  bool downloaded = Download();
  if (!downloaded) {
    if (onDownloadEnd) onDownloadEnd();
    if (Cancelled()) return UpdateResult::kCancelled;
    ::DeleteFileA(download.c_str());
    return UpdateResult::kFailed;
  }
  ::Sleep(200);  // the progress timer shows the full bar once
  if (onDownloadEnd) onDownloadEnd();
  // A cancel that came after the last block still stops the update before anything changes.
  if (Cancelled()) {
    ::DeleteFileA(download.c_str());
    return UpdateResult::kCancelled;
  }

  auto fail = [&]() {
    ::DeleteFileA(download.c_str());
    return UpdateResult::kFailed;
  };
  // Step 4: a real package is never smaller than 40960 bytes, and when the catalogue names its
  // digest the download must have it.
  if (FileSize(download) < kMinimumPackageSize) return fail();
  if (!expectedSha256.empty() && !SameSha256Hex(FileSha256(download), expectedSha256))
    return fail();
  if (!announcedVersion.empty()) {
    const std::string packaged = PackageLobbyVersion(download);
    if (packaged.empty() || MakeVersionKey(packaged) != MakeVersionKey(announcedVersion)) return fail();
  }
  // A lobby or reporter the player made read-only is not replaced (not every system refuses
  // by itself): the update fails before anything is changed.
  if (IsReadOnly(m_paths.LobbyExecutable()) || IsReadOnly(m_paths.CrashReporter())) return fail();
  if (Fails(UpdateFault::kCopyPackage) ||
      !::CopyFileA(download.c_str(), m_paths.Package().c_str(), FALSE))
    return fail();

  // Steps 5 to 7: the backup of the present lobby and skin.
  if (Fails(UpdateFault::kCreateBackupRoot) || !EnsureFolder(m_paths.BackupRoot())) return fail();
  const std::string backup = m_paths.BackupFolder();
  if (Fails(UpdateFault::kCreateBackupFolder) || !EnsureFolder(backup)) {
    if (IsFolder(backup)) ShellRemove(backup);
    return fail();
  }
  const bool hasReporter = Exists(m_paths.CrashReporter());
  if (Fails(UpdateFault::kBackupExecutable) ||
      !::CopyFileA(m_paths.LobbyExecutable().c_str(), m_paths.ExecutableBackup().c_str(), FALSE) ||
      (hasReporter && !::CopyFileA(m_paths.CrashReporter().c_str(), m_paths.ReporterBackup().c_str(), FALSE)) ||
      Fails(UpdateFault::kBackupSkin) || !ShellCopyWhole(m_paths.SkinFolder(), backup)) {
    ShellRemove(backup);
    return fail();
  }

  // Steps 8 and 9: unpack into an empty extraction folder (files left by an earlier failed
  // update must not stand in for entries the new package lacks).
  const std::string extraction = m_paths.ExtractionFolder();
  if (IsFolder(extraction)) ShellRemove(extraction);
  if (Fails(UpdateFault::kCreateExtractionFolder) || !EnsureFolder(extraction)) {
    ShellRemove(backup);
    ShellRemove(extraction);
    return fail();
  }
  if (Fails(UpdateFault::kUnpack) || !UnpackPackage(m_paths.Package(), extraction)) {
    ShellRemove(backup);
    ShellRemove(extraction);
    return fail();
  }

  // Steps 10 to 12: replace, or put the backup back.
  ::DeleteFileA(m_paths.LobbyExecutable().c_str());
  ShellRemove(m_paths.SkinFolder());
  std::string folder = m_paths.folder;
  bool installed =
      !Fails(UpdateFault::kInstallExecutable) &&
      ::CopyFileA((extraction + "\\VantoGame.exe").c_str(), m_paths.LobbyExecutable().c_str(),
                  FALSE) &&
      !Fails(UpdateFault::kInstallReporter) &&
      ::CopyFileA((extraction + "\\Tellback.exe").c_str(), m_paths.CrashReporter().c_str(),
                  FALSE) &&
      !Fails(UpdateFault::kInstallSkin) && ShellCopyWhole(extraction + "\\skin", folder);
  if (installed) {
    ShellRemove(extraction);
    ::DeleteFileA(download.c_str());
    return UpdateResult::kSucceeded;
  }
  ::CopyFileA(m_paths.ExecutableBackup().c_str(), m_paths.LobbyExecutable().c_str(), FALSE);
  if (hasReporter) ::CopyFileA(m_paths.ReporterBackup().c_str(), m_paths.CrashReporter().c_str(), FALSE);
  // A skin copied in part would mix new pictures into the restored ones.
  if (IsFolder(m_paths.SkinFolder())) ShellRemove(m_paths.SkinFolder());
  ShellCopy(backup + "\\skin", folder);
  ShellRemove(extraction);
  return fail();
}

}  // namespace vanto
