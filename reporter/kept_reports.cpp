#include "reporter/kept_reports.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "common/atomic_file.h"

namespace vanto {

namespace {

const char kAppDataSubfolder[] = "Halvex\\VantoGame\\";
// A folder holds a few reports; anything beyond this many files is not looked at in one pass.
const std::size_t kMaxListedFiles = 1000;
// An archive or staging file without its record is a keep that was cut short; after this long
// nobody will finish it.
const std::uint64_t kLeftoverSeconds = 3600;

bool CreateFolderTree(const std::string& folder) {
  for (std::size_t at = folder.find('\\', 3); at != std::string::npos; at = folder.find('\\', at + 1)) {
    const std::string part = folder.substr(0, at);
    if (!::CreateDirectoryA(part.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return true;
}

// The lock of a report: open, shared with nobody, gone with its handle (also when the
// program holding it dies).
HANDLE OpenLock(const std::string& path) {
  HANDLE lock = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  return lock == INVALID_HANDLE_VALUE ? nullptr : lock;
}

std::uint64_t FileTimeSeconds(const FILETIME& time) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  return value.QuadPart / 10000000u;
}

struct FolderEntry {
  std::string name;
  std::uint64_t bytes = 0;
  std::uint64_t written = 0;
};

// Files of `folder` matching `pattern`, at most kMaxListedFiles.
std::vector<FolderEntry> ListFiles(const std::string& folder, const char* pattern) {
  std::vector<FolderEntry> files;
  WIN32_FIND_DATAA data;
  HANDLE find = ::FindFirstFileA((folder + pattern).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return files;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    FolderEntry entry;
    entry.name = data.cFileName;
    entry.bytes = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    entry.written = FileTimeSeconds(data.ftLastWriteTime);
    files.push_back(entry);
  } while (files.size() < kMaxListedFiles && ::FindNextFileA(find, &data));
  ::FindClose(find);
  return files;
}

std::string WithoutSuffix(const std::string& name, const std::string& suffix) {
  if (name.size() <= suffix.size()) return std::string();
  if (_stricmp(name.c_str() + name.size() - suffix.size(), suffix.c_str()) != 0) return std::string();
  return name.substr(0, name.size() - suffix.size());
}

bool ReadRecord(const std::string& path, KeptReport* report) {
  std::string text;
  return ReadFileContents(path, kMaxKeptRecordBytes, &text) && ParseKeptReport(text, report);
}

std::uint64_t FileBytes(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool FileExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A name for a new report: the archive's own name and a number no other report has.
std::string NewReportId(const std::string& folder, const std::string& archivePath) {
  std::string base = archivePath.substr(archivePath.find_last_of("\\/") + 1);
  const std::string stem = WithoutSuffix(base, ".zip");
  if (!stem.empty()) base = stem;
  if (base.size() > 40) base.resize(40);
  DWORD seed = ::GetTickCount() ^ (::GetCurrentProcessId() << 16);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof(suffix), "-%08lx", static_cast<unsigned long>(seed + attempt));
    const std::string id = base + suffix;
    if (!FileExists(folder + id + ".report") && !FileExists(folder + id + ".zip") &&
        !FileExists(folder + id + ".lock"))
      return id;
  }
  return std::string();
}

}  // namespace

std::string ReporterFolderOf(const std::string& programFolder) {
  if (FileExists(programFolder + "Tellback.exe")) return programFolder;
  std::string parent = programFolder.substr(0, programFolder.size() ? programFolder.size() - 1 : 0);
  const std::size_t slash = parent.find_last_of('\\');
  if (slash != std::string::npos) {
    const std::string sibling = parent.substr(0, slash + 1) + "bin\\";
    if (FileExists(sibling + "Tellback.exe")) return sibling;
  }
  return programFolder;
}

std::string KeptReportFolder(const std::string& programFolder) {
  char appData[MAX_PATH] = "";
  if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)) ||
      appData[0] == '\0')
    return std::string();
  std::string folder = appData;
  if (folder.back() != '\\') folder += '\\';
  folder += kAppDataSubfolder + KeptReportFolderName(programFolder) + "\\Crash\\";
  // Room for "<id>.report.new" inside the path limit.
  if (folder.size() + 80 >= MAX_PATH) return std::string();
  return folder;
}

std::uint64_t KeptReportClock() {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  return FileTimeSeconds(now);
}

CKeptReport::CKeptReport(std::string folder, std::string id, HANDLE lock, KeptReport fields)
    : m_folder(std::move(folder)), m_id(std::move(id)), m_lock(lock), m_fields(std::move(fields)) {}

CKeptReport::~CKeptReport() {
  if (m_lock) ::CloseHandle(m_lock);
}

std::unique_ptr<CKeptReport> CKeptReport::Keep(const std::string& folder, const std::string& archivePath,
                                               const KeptReport& fields, const KeepLimits& limits) {
  const std::uint64_t bytes = FileBytes(archivePath);
  if (folder.empty() || bytes == 0 || !CreateFolderTree(folder)) return nullptr;

  // Room first: the oldest reports nobody holds make way.
  std::vector<std::string> ids;
  std::vector<KeptReportSize> sizes;
  for (const FolderEntry& entry : ListFiles(folder, "*.report")) {
    const std::string id = WithoutSuffix(entry.name, ".report");
    KeptReport record;
    if (id.empty() || !ReadRecord(folder + entry.name, &record)) continue;
    ids.push_back(id);
    sizes.push_back(KeptReportSize{record.created, FileBytes(folder + id + ".zip")});
  }
  std::vector<std::size_t> evict;
  if (!ReportsToMakeRoom(sizes, bytes, limits, &evict)) return nullptr;
  for (std::size_t index : evict)
    if (auto old = Take(folder, ids[index])) old->Remove();

  const std::string id = NewReportId(folder, archivePath);
  if (id.empty()) return nullptr;
  HANDLE lock = OpenLock(folder + id + ".lock");
  if (!lock) return nullptr;
  std::unique_ptr<CKeptReport> report(new CKeptReport(folder, id, lock, fields));
  // Copied beside and renamed, so a full disk leaves no half archive under the report's name.
  const std::string staging = report->ArchivePath() + ".new";
  if (!::CopyFileA(archivePath.c_str(), staging.c_str(), FALSE) ||
      !MoveFileOver(staging, report->ArchivePath()).ok) {
    ::DeleteFileA(staging.c_str());
    return nullptr;
  }
  if (!report->WriteRecord()) {
    ::DeleteFileA(report->ArchivePath().c_str());
    return nullptr;
  }
  return report;
}

std::unique_ptr<CKeptReport> CKeptReport::Take(const std::string& folder, const std::string& id) {
  HANDLE lock = OpenLock(folder + id + ".lock");
  if (!lock) return nullptr;
  std::unique_ptr<CKeptReport> report(new CKeptReport(folder, id, lock, KeptReport()));
  if (!ReadRecord(report->RecordPath(), &report->m_fields)) {
    // A record that does not read is of no use to anyone; it goes with its archive.
    report->Remove();
    return nullptr;
  }
  return report;
}

bool CKeptReport::WriteRecord() { return ReplaceFileContents(RecordPath(), FormatKeptReport(m_fields)).ok; }

bool CKeptReport::MarkAttempt(std::uint64_t now) {
  ++m_fields.attempts;
  m_fields.lastAttempt = now;
  return WriteRecord();
}

void CKeptReport::MarkDelivered(long bugNumber) {
  m_fields.bugNumber = bugNumber < 0 ? 0 : bugNumber;
  WriteRecord();
  Remove();
}

void CKeptReport::Remove() {
  ::DeleteFileA(ArchivePath().c_str());
  // A delivered report whose archive will not go keeps its record, which says so.
  if (m_fields.bugNumber < 0 || !FileExists(ArchivePath())) ::DeleteFileA(RecordPath().c_str());
}

KeptReportPass SendKeptReports(const std::string& folder, const KeptReportUploader& upload,
                               std::uint64_t now, const std::atomic<bool>& stop, const KeepLimits& limits) {
  KeptReportPass pass;
  if (folder.empty()) return pass;

  // Leftovers of a keep or a record write that was cut short: an archive without its record,
  // a staging file. Old ones only, and only when nobody holds their report.
  auto removeLeftover = [&](const FolderEntry& entry, const std::string& id) {
    if (id.empty() || now < entry.written || now - entry.written < kLeftoverSeconds) return;
    if (HANDLE lock = OpenLock(folder + id + ".lock")) {
      ::DeleteFileA((folder + entry.name).c_str());
      ::CloseHandle(lock);
    }
  };
  for (const FolderEntry& entry : ListFiles(folder, "*.zip")) {
    const std::string id = WithoutSuffix(entry.name, ".zip");
    if (!id.empty() && !FileExists(folder + id + ".report")) removeLeftover(entry, id);
  }
  for (const FolderEntry& entry : ListFiles(folder, "*.new")) {
    const std::string staged = WithoutSuffix(entry.name, ".new");
    std::string id = WithoutSuffix(staged, ".zip");
    if (id.empty()) id = WithoutSuffix(staged, ".report");
    removeLeftover(entry, id);
  }

  struct Candidate {
    std::string id;
    std::uint64_t created;
  };
  std::vector<Candidate> candidates;
  for (const FolderEntry& entry : ListFiles(folder, "*.report")) {
    const std::string id = WithoutSuffix(entry.name, ".report");
    if (id.empty()) continue;
    KeptReport record;
    // Unreadable records sort first; taking them removes them.
    candidates.push_back(Candidate{id, ReadRecord(folder + entry.name, &record) ? record.created : 0});
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.created != b.created ? a.created < b.created : a.id < b.id;
  });

  for (const Candidate& candidate : candidates) {
    if (stop.load()) break;
    std::unique_ptr<CKeptReport> report = CKeptReport::Take(folder, candidate.id);
    if (!report) continue;  // held by another program, or removed as unreadable
    switch (DecideKeptReport(report->Fields(), now, limits)) {
      case KeptReportAction::kDrop:
        report->Remove();
        ++pass.dropped;
        continue;
      case KeptReportAction::kWait:
        ++pass.waiting;
        continue;
      case KeptReportAction::kSend:
        break;
    }
    if (!FileExists(report->ArchivePath())) {
      report->Remove();
      ++pass.dropped;
      continue;
    }
    if (!report->MarkAttempt(now)) {
      ++pass.waiting;  // nothing can be written here now; sending could not be counted
      continue;
    }
    const long bug = upload(report->Fields(), report->ArchivePath());
    if (bug < 0) {
      pass.stoppedAfterFailure = true;
      break;
    }
    report->MarkDelivered(bug);
    ++pass.sent;
  }
  return pass;
}

}  // namespace vanto
