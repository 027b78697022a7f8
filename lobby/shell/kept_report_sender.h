// The lobby's side of the kept crash reports: after the catalogue step of a start, a worker
// sends every report the reporter kept for this lobby (reporter/kept_reports.h), in order, each
// once. It never touches a window and never holds up the lobby: at exit it is asked to stop and
// waited for only briefly (a cut upload is simply tried again at a later start).
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "reporter/kept_reports.h"

namespace vanto {

class CKeptReportSender {
 public:
  CKeptReportSender() = default;
  ~CKeptReportSender();
  CKeptReportSender(const CKeptReportSender&) = delete;
  CKeptReportSender& operator=(const CKeptReportSender&) = delete;

  // Starts the worker for the reports of the lobby in `programFolder`; once per run.
  bool Start(const std::string& programFolder);
  // Asks the worker to stop after the report it is sending and waits up to `waitMs` for it.
  // True when it has ended.
  bool Stop(DWORD waitMs);
  bool Started() const { return m_state != nullptr; }
  // What the finished pass did (tests; read after Stop returned true).
  KeptReportPass Result() const;

 private:
  struct State {
    std::string programFolder;
    std::atomic<bool> stop{false};
    KeptReportPass result;
  };
  static unsigned __stdcall ThreadMain(void* state);

  std::shared_ptr<State> m_state;
  HANDLE m_thread = nullptr;
};

}  // namespace vanto
