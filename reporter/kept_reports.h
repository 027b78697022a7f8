// Crash reports kept until delivered: a folder in the player's own application data (which a
// player without administrator rights can write), one per program folder:
//   <local application data>\Halvex\VantoGame\<program folder name>-<digest>\Crash
// Each report is an archive "<id>.zip" and its record "<id>.report" (kept_report_rules.h);
// while a program is sending a report or may still send it, it holds "<id>.lock" open, and
// no other program touches that report.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "reporter/kept_report_rules.h"

namespace vanto {

// The folder of the reporter a program in `programFolder` starts (trailing backslash): that
// folder itself when it holds "Tellback.exe", else the sibling folder "bin" when that does;
// `programFolder` when neither. Reports are kept under the reporter's folder.
std::string ReporterFolderOf(const std::string& programFolder);

// The folder of a program folder's kept reports, with a trailing backslash; empty when the
// application data folder is unknown. Nothing is created.
std::string KeptReportFolder(const std::string& programFolder);

// Now, in the seconds the records count in.
std::uint64_t KeptReportClock();

// One kept report, held (locked) by this program while the object lives.
class CKeptReport {
 public:
  ~CKeptReport();
  CKeptReport(const CKeptReport&) = delete;
  CKeptReport& operator=(const CKeptReport&) = delete;

  // Copies `archivePath` into `folder` (created when missing) and writes its record, after
  // making room within `limits` (the oldest reports that nobody holds go first). Null when the
  // report cannot be kept (no folder, a full disk, an archive over the byte limit).
  static std::unique_ptr<CKeptReport> Keep(const std::string& folder, const std::string& archivePath,
                                           const KeptReport& fields, const KeepLimits& limits = KeepLimits());
  // Takes the report `id` of `folder` when no other program holds it; null otherwise or when
  // its record cannot be read.
  static std::unique_ptr<CKeptReport> Take(const std::string& folder, const std::string& id);

  const std::string& Id() const { return m_id; }
  const KeptReport& Fields() const { return m_fields; }
  std::string ArchivePath() const { return m_folder + m_id + ".zip"; }
  std::string RecordPath() const { return m_folder + m_id + ".report"; }

  // Counts an upload as begun (written before it starts, so a report that brings its sender
  // down is not tried for ever).
  bool MarkAttempt(std::uint64_t now);
  // The server answered with `bugNumber`: the record says so first (so the report is never
  // sent again even when a file cannot be deleted), then the report is deleted.
  void MarkDelivered(long bugNumber);
  // Deletes the report (dropped: delivered, too old or tried too often).
  void Remove();

 private:
  CKeptReport(std::string folder, std::string id, HANDLE lock, KeptReport fields);
  bool WriteRecord();

  std::string m_folder, m_id;
  HANDLE m_lock;
  KeptReport m_fields;
};

// Uploads one kept report from its archive; returns the bug number, or -1.
using KeptReportUploader = std::function<long(const KeptReport& report, const std::string& archivePath)>;

struct KeptReportPass {
  int sent = 0;      // delivered now
  int dropped = 0;   // given up or already delivered
  int waiting = 0;   // left for a later start
  bool stoppedAfterFailure = false;
};

// Sends the kept reports of `folder`, oldest first, each once, by `upload`. After a failed
// upload the pass ends (the server is likely unreachable; the others keep their attempts).
// `stop` ends it between two reports. Leftovers (an archive without a record, a record that
// does not read) are cleaned up.
KeptReportPass SendKeptReports(const std::string& folder, const KeptReportUploader& upload,
                               std::uint64_t now, const std::atomic<bool>& stop,
                               const KeepLimits& limits = KeepLimits());

}  // namespace vanto
