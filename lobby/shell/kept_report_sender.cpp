#include "lobby/shell/kept_report_sender.h"

#include <process.h>

#include "reporter/crash_upload.h"

namespace vanto {

namespace {
// Longest wait at exit; the lobby's end must not wait on a slow server.
const DWORD kExitWaitMs = 2000;
}  // namespace

CKeptReportSender::~CKeptReportSender() { Stop(kExitWaitMs); }

bool CKeptReportSender::Start(const std::string& programFolder) {
  if (m_state) return false;
  m_state = std::make_shared<State>();
  m_state->programFolder = programFolder;
  // The thread holds its own reference: a worker left running at exit owns what it reads.
  auto* reference = new std::shared_ptr<State>(m_state);
  unsigned id = 0;
  uintptr_t thread = _beginthreadex(nullptr, 0, &CKeptReportSender::ThreadMain, reference, 0, &id);
  if (!thread) {
    delete reference;
    return false;
  }
  m_thread = reinterpret_cast<HANDLE>(thread);
  return true;
}

bool CKeptReportSender::Stop(DWORD waitMs) {
  if (!m_thread) return true;
  m_state->stop = true;
  if (::WaitForSingleObject(m_thread, waitMs) != WAIT_OBJECT_0) return false;
  ::CloseHandle(m_thread);
  m_thread = nullptr;
  return true;
}

KeptReportPass CKeptReportSender::Result() const {
  return m_state && !m_thread ? m_state->result : KeptReportPass();
}

unsigned __stdcall CKeptReportSender::ThreadMain(void* parameter) {
  std::unique_ptr<std::shared_ptr<State>> reference(static_cast<std::shared_ptr<State>*>(parameter));
  State& state = **reference;
  try {
    // The reports and the crash server are those of the reporter this lobby starts.
    const std::string reporterFolder = ReporterFolderOf(state.programFolder);
    KeptReportUploader upload = [&reporterFolder](const KeptReport& report, const std::string& archive) {
      CrashUploadRequest request;
      request.archivePath = archive;
      request.smallInfo = report.smallInfo;
      request.attachText = report.attachText;
      request.version = report.version;
      request.codePage = report.codePage;
      request.programFolder = reporterFolder;
      return static_cast<long>(UploadCrashReport(request));
    };
    state.result = SendKeptReports(KeptReportFolder(reporterFolder), upload, KeptReportClock(), state.stop);
  } catch (...) {
    // Out of memory: the reports stay kept for a later start.
  }
  return 0;
}

}  // namespace vanto
