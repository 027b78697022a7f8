#include "lobby/update/auto_download.h"

#include <process.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vanto {

namespace {
const char kTraceWindowTitle[] = "{74680574-FCAD-40bc-B9D7-3BED3B0EA4C2}";
const size_t kMaxUrl = 2083;
const size_t kMaxPath = 259;

// On every handle: Wine's connections and requests do not take over the session's send and
// receive time-outs.
void SetNetworkTimeOuts(HINTERNET handle) {
  DWORD timeOut = CAutoDownload::kNetworkTimeOutMs;
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                       INTERNET_OPTION_RECEIVE_TIMEOUT})
    ::InternetSetOptionA(handle, option, &timeOut, sizeof(timeOut));
}

// An https URL is HTTP over TLS: the HTTP service, with the certificate checked by the system
// (no flag ever switches that check off; a certificate that fails it fails the send).
DWORD ServiceOfScheme(int scheme) {
  return scheme == INTERNET_SCHEME_HTTPS ? INTERNET_SERVICE_HTTP : static_cast<DWORD>(scheme);
}

DWORD RequestFlagsOfScheme(int scheme) {
  return INTERNET_FLAG_RELOAD | (scheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0);
}
}  // namespace

// What the worker shares with its downloader. The worker holds the lock, except while it waits
// inside WinINet; a downloader that cannot wait for its worker any longer takes the lock and
// clears `owner`, and the worker then ends as soon as its call returns, touching nothing of the
// downloader. WinINet's status callbacks reach the downloader through the link too.
struct CAutoDownload::WorkerLink {
  explicit WorkerLink(CAutoDownload* downloader) : owner(downloader) {
    ::InitializeCriticalSection(&lock);
  }
  ~WorkerLink() { ::DeleteCriticalSection(&lock); }
  WorkerLink(const WorkerLink&) = delete;
  WorkerLink& operator=(const WorkerLink&) = delete;

  // Runs `call`, a WinINet call that may wait, without the lock. False when the downloader has
  // let the worker go meanwhile.
  template <class Call>
  bool Unlocked(Call call) {
    ::LeaveCriticalSection(&lock);
    call();
    ::EnterCriticalSection(&lock);
    return owner != nullptr;
  }

  CRITICAL_SECTION lock;
  CAutoDownload* owner;
};

CAutoDownload::CAutoDownload() : m_cancelEvent(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

CAutoDownload::~CAutoDownload() {
  Cancel();
  WaitForWorker();
  CloseTransfer();
  if (m_cancelEvent) ::CloseHandle(m_cancelEvent);
}

void CAutoDownload::WaitForWorker() {
  if (!m_thread) return;
  HANDLE waits[] = {m_thread, m_cancelEvent};
  const DWORD count = m_cancelEvent ? 2 : 1;
  if (::WaitForMultipleObjects(count, waits, FALSE, INFINITE) != WAIT_OBJECT_0 &&
      ::WaitForSingleObject(m_thread, kCancelGraceMs) != WAIT_OBJECT_0)
    LetWorkerGo();
  ::CloseHandle(m_thread);
  m_thread = nullptr;
  m_link.reset();
}

// The worker is stuck in a WinINet call that closing its handle did not end (Wine does not end
// it; some proxies keep Windows waiting too): the transfer ends here, as cancelled.
void CAutoDownload::LetWorkerGo() {
  if (!m_link) return;
  ::EnterCriticalSection(&m_link->lock);
  m_link->owner = nullptr;
  ::LeaveCriticalSection(&m_link->lock);
  m_link.reset();
  // The worker may have reported its end just before it was let go.
  if (m_phase == kPhaseFinished || m_phase == kPhaseFailed) return;
  const bool inBody = m_status == kDownloadStatusOk || m_status == kDownloadTransferring;
  SetStatus(kDownloadCancelled);
  Notify();  // closes the file and the handles
  if (inBody) ::DeleteFileA(m_localPath.c_str());
}

void CAutoDownload::CloseRequest() {
  if (HINTERNET request = m_request.exchange(nullptr)) ::InternetCloseHandle(request);
}

void CAutoDownload::CloseTransfer() {
  if (m_file) {
    std::fclose(m_file);
    m_file = nullptr;
  }
  CloseRequest();
  if (m_connection) ::InternetCloseHandle(m_connection);
  if (m_session) ::InternetCloseHandle(m_session);
  m_connection = m_session = nullptr;
}

void CAutoDownload::Cancel() {
  // The flag first: a worker that has just stored its request handle checks it before its next
  // WinINet call, and one already inside a call returns as its handle is closed.
  m_cancel = true;
  CloseRequest();
  if (m_cancelEvent) ::SetEvent(m_cancelEvent);
}

void CAutoDownload::Reset() {
  // A transfer still running would write into the fields being cleared.
  if (m_thread) {
    Cancel();
    WaitForWorker();
  }
  CloseTransfer();
  if (m_cancelEvent) ::ResetEvent(m_cancelEvent);
  m_phase = kPhaseStarting;
  m_status = 0;
  m_url.clear();
  m_localPath.clear();
  m_userData = nullptr;
  m_callback = nullptr;
  m_scheme = -1;
  m_hostName.clear();
  m_urlPath.clear();
  m_port = INTERNET_DEFAULT_HTTP_PORT;
  m_cancel = false;
  m_timeOut = -1;
  m_startTick = 0;
  m_sizeKnown = false;
  m_total = 0;
  m_received = 0;
  m_transferStartTick = 0;
  m_speed = 0;
  m_remaining = 0;
  m_errorText.clear();
  m_internetError = 0;
}

bool CAutoDownload::Start(const char* url, const char* localPath, void* userData,
                          AutoDownloadCallback callback) {
  m_url = url ? std::string(url).substr(0, kMaxUrl) : std::string();
  m_localPath = localPath ? std::string(localPath).substr(0, kMaxPath) : std::string();
  m_userData = userData;
  m_callback = callback;
  bool accepted = !m_url.empty() && !m_localPath.empty() && CrackUrl() && m_scheme >= 1 &&
                  m_scheme <= 7;
  SetStatus(accepted ? kDownloadAccepted : kDownloadRejected);
  Notify();
  return accepted;
}

bool CAutoDownload::CrackUrl() {
  std::vector<char> canonical(2084);
  DWORD length = static_cast<DWORD>(canonical.size());
  if (!::InternetCanonicalizeUrlA(m_url.c_str(), canonical.data(), &length, ICU_BROWSER_MODE)) {
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
    canonical.resize(length + 1);
    length = static_cast<DWORD>(canonical.size());
    if (!::InternetCanonicalizeUrlA(m_url.c_str(), canonical.data(), &length, ICU_BROWSER_MODE))
      return false;
  }
  char host[260] = "";
  char path[2084] = "";
  URL_COMPONENTSA parts = {};
  parts.dwStructSize = sizeof(parts);
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof(host);
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = sizeof(path);
  // The query belongs to the request path: WinINet appends it to the path when no separate
  // buffer asks for it.
  if (!::InternetCrackUrlA(canonical.data(), 0, 0, &parts)) return false;
  if (host[0] == '\0') return false;
  m_scheme = parts.nScheme;
  m_hostName = host;
  m_urlPath = path;
  m_port = parts.nPort;
  return true;
}

bool CAutoDownload::Run(bool wait) {
  if (m_thread) WaitForWorker();  // a previous transfer of this object has ended
  m_link = std::make_shared<WorkerLink>(this);
  // The worker's own share, handed over with the thread.
  auto* share = new std::shared_ptr<WorkerLink>(m_link);
  unsigned id = 0;
  uintptr_t thread = _beginthreadex(nullptr, 0, &CAutoDownload::ThreadMain, share,
                                    CREATE_SUSPENDED, &id);
  if (!thread) {
    delete share;
    m_link.reset();
    return false;
  }
  m_thread = reinterpret_cast<HANDLE>(thread);
  SetStatus(kDownloadThreadCreated);
  Notify();
  m_startTick = ::GetTickCount();
  ::ResumeThread(m_thread);
  if (wait) WaitForWorker();
  return true;
}

void CAutoDownload::GetSizeInfo(bool* sizeKnown, DWORD* total, DWORD* received) const {
  if (sizeKnown) *sizeKnown = m_sizeKnown;
  if (total) *total = m_total;
  if (received) *received = m_received;
}

void CAutoDownload::Notify() {
  m_phase = PhaseOfStatus(m_status);
  if (m_phase == kPhaseFinished || m_phase == kPhaseFailed) CloseTransfer();
  // A callback's zero never takes back a cancellation asked for with Cancel().
  if (m_callback && m_callback(m_userData, this) != 0) m_cancel = true;
}

void CAutoDownload::OnInternetStatus(HINTERNET, DWORD status, void*, DWORD) {
  int code = 0;
  switch (status) {
    case INTERNET_STATUS_RESOLVING_NAME: code = kDownloadResolving; break;
    case INTERNET_STATUS_NAME_RESOLVED: code = kDownloadResolved; break;
    case INTERNET_STATUS_CONNECTING_TO_SERVER: code = kDownloadConnecting; break;
    case INTERNET_STATUS_CONNECTED_TO_SERVER: code = kDownloadConnected; break;
    case INTERNET_STATUS_REDIRECT: code = kDownloadRedirected; break;
    default: return;
  }
  SetStatus(code);
  Notify();
}

void CALLBACK CAutoDownload::StatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status,
                                            LPVOID info, DWORD infoLength) {
  // Only the events the downloader reports, which come while the worker is inside a call. The
  // others (a handle closing among them) may come from any thread at any time.
  switch (status) {
    case INTERNET_STATUS_RESOLVING_NAME:
    case INTERNET_STATUS_NAME_RESOLVED:
    case INTERNET_STATUS_CONNECTING_TO_SERVER:
    case INTERNET_STATUS_CONNECTED_TO_SERVER:
    case INTERNET_STATUS_REDIRECT:
      break;
    default:
      return;
  }
  auto* link = reinterpret_cast<WorkerLink*>(context);
  if (!link) return;
  ::EnterCriticalSection(&link->lock);
  try {
    if (CAutoDownload* self = link->owner) self->OnInternetStatus(handle, status, info, infoLength);
  } catch (...) {
  }
  ::LeaveCriticalSection(&link->lock);
}

unsigned __stdcall CAutoDownload::ThreadMain(void* param) {
  auto* share = static_cast<std::shared_ptr<WorkerLink>*>(param);
  std::shared_ptr<WorkerLink> link = std::move(*share);
  delete share;
  ::EnterCriticalSection(&link->lock);
  try {
    if (CAutoDownload* self = link->owner) self->Transfer(*link);
  } catch (...) {
    // Nothing leaves the worker; the status stays at the last event reported.
  }
  ::LeaveCriticalSection(&link->lock);
  return 0;
}

void CAutoDownload::Fail(int status) {
  // A WinINet call that failed because Cancel closed its handle is a cancellation.
  if (m_cancel && PhaseOfStatus(status) == kPhaseFailed) status = kDownloadCancelled;
  SetStatus(status);
  Notify();
}

void CAutoDownload::FailAndDelete(int status) {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  ::DeleteFileA(m_localPath.c_str());
  Fail(status);
}

bool CAutoDownload::Check() {
  if (m_cancel) {
    Fail(kDownloadCancelled);
    return false;
  }
  if (m_timeOut != -1 && m_phase == kPhaseWorking &&
      ::GetTickCount() - m_startTick > static_cast<DWORD>(m_timeOut) * 1000) {
    Fail(kDownloadTimedOut);
    return false;
  }
  return true;
}

void CAutoDownload::Transfer(WorkerLink& link) {
  m_file = std::fopen(m_localPath.c_str(), "wb");
  if (!m_file) {
    char text[260];
    std::snprintf(text, sizeof(text), "Failed in create local file: %s, Error:%d",
                  m_localPath.c_str(), static_cast<int>(::GetLastError()));
    m_errorText = text;
    return Fail(kDownloadFileFailed);
  }
  m_session = ::InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!m_session) return Fail(kDownloadOpenFailed);
  SetNetworkTimeOuts(m_session);
  if (!Check()) return;
  if (::InternetSetStatusCallbackA(m_session, &CAutoDownload::StatusCallback) ==
      INTERNET_INVALID_STATUS_CALLBACK)
    return Fail(kDownloadCallbackFailed);
  if (!Check()) return;

  const DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&link);
  m_connection = ::InternetConnectA(m_session, m_hostName.c_str(),
                                    static_cast<INTERNET_PORT>(m_port), nullptr, nullptr,
                                    ServiceOfScheme(m_scheme), 0, context);
  if (!m_connection) return Fail(kDownloadConnectFailed);
  SetNetworkTimeOuts(m_connection);
  Trace("After InternetConnect");
  if (!Check()) return;

  const char* acceptTypes[] = {"*/*", nullptr};
  m_request = ::HttpOpenRequestA(m_connection, nullptr, m_urlPath.c_str(), nullptr, nullptr,
                                 acceptTypes, RequestFlagsOfScheme(m_scheme), context);
  if (!Request()) return Fail(kDownloadOpenRequestFailed);
  SetNetworkTimeOuts(Request());
  Trace("After HttpOpenRequest");
  if (!Check()) return;

  BOOL sent = FALSE;
  DWORD sendError = 0;
  HINTERNET request = Request();
  if (!link.Unlocked([&] {
        sent = ::HttpSendRequestA(request, nullptr, 0, nullptr, 0);
        if (!sent) sendError = ::GetLastError();
      }))
    return;
  if (!sent) {
    m_internetError = sendError;  // a refused certificate shows here (12038, 12045 ...)
    return Fail(kDownloadSendFailed);
  }
  Trace("After HttpSendRequest");
  if (!Check()) return;

  char number[32] = "";
  DWORD length = sizeof(number);
  if (!::HttpQueryInfoA(Request(), HTTP_QUERY_STATUS_CODE, number, &length, nullptr)) {
    Trace("Failed HttpQueryInfo");
    return Fail(kDownloadQueryStatusFailed);
  }
  Trace("After HttpQueryInfo");
  if (int status = StatusForHttpAnswer(std::atol(number))) return Fail(status);

  if (!Check()) return;
  SetStatus(kDownloadStatusOk);
  Notify();
  Trace("Get File Information");
  char size[32] = "";
  length = sizeof(size);
  if (::HttpQueryInfoA(Request(), HTTP_QUERY_CONTENT_LENGTH, size, &length, nullptr)) {
    m_sizeKnown = true;
    const unsigned long long announced = std::strtoull(size, nullptr, 10);
    if (m_maxBytes && announced > m_maxBytes) return FailAndDelete(kDownloadTooLarge);
    m_total = static_cast<DWORD>(announced);
  }
  SetStatus(kDownloadTransferring);
  Notify();
  m_transferStartTick = ::GetTickCount();
  m_received = 0;

  char block[kBlockSize];
  unsigned long long written = 0;
  for (;;) {
    DWORD read = 0;
    BOOL readOk = FALSE;
    request = Request();
    if (!link.Unlocked([&] { readOk = ::InternetReadFile(request, block, sizeof(block), &read); }))
      return;
    if (!readOk) {
      if (m_cancel) {
        std::fclose(m_file);
        m_file = nullptr;
        ::DeleteFileA(m_localPath.c_str());
      }
      return Fail(kDownloadReadFailed);
    }
    if (read == 0 || m_cancel) break;
    written += read;
    // A body without a length (or longer than it said) is counted as it comes.
    if (m_maxBytes && written > m_maxBytes) return FailAndDelete(kDownloadTooLarge);
    if (std::fwrite(block, 1, read, m_file) != read) {
      // A full disk is a failed transfer, never a complete file.
      m_errorText = "Failed in write local file: " + m_localPath;
      return FailAndDelete(kDownloadFileFailed);
    }
    DWORD received = m_received + read;
    if (m_sizeKnown && received > m_total) received = m_total;
    m_received = received;
    int speed = m_speed, remaining = m_remaining;
    UpdateTransferRate(m_total, received, ::GetTickCount() - m_transferStartTick, &speed,
                       &remaining);
    m_speed = speed;
    m_remaining = remaining;
    SetStatus(kDownloadTransferring);
    Notify();
    if (!Check()) {
      if (m_status == kDownloadCancelled) ::DeleteFileA(m_localPath.c_str());
      return;
    }
  }

  // A body that ends before its announced length is a broken transfer, not a complete file.
  bool shortBody = m_sizeKnown && m_received < m_total;
  // The last buffered bytes reach the disk here: a full disk shows now.
  const bool closed = std::fclose(m_file) == 0;
  m_file = nullptr;
  if (!closed && !m_cancel) {
    m_errorText = "Failed in write local file: " + m_localPath;
    ::DeleteFileA(m_localPath.c_str());
    return Fail(kDownloadFileFailed);
  }
  if (m_cancel) {
    ::DeleteFileA(m_localPath.c_str());
    return Fail(kDownloadCancelled);
  }
  if (shortBody) return Fail(kDownloadReadFailed);
  SetStatus(kDownloadComplete);
  Notify();
}

void CAutoDownload::Trace(const char* format, ...) {
  if (!m_trace) return;
  if (!m_traceLookedUp) {
    m_traceWindow = ::FindWindowA(nullptr, kTraceWindowTitle);
    m_traceLookedUp = true;
  }
  if (!m_traceWindow) return;
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  size_t length = std::strlen(text);
  std::vector<char> payload(12 + length + 1);
  const DWORD header[3] = {1, 0, 1};
  std::memcpy(payload.data(), header, sizeof(header));
  std::memcpy(payload.data() + 12, text, length + 1);
  COPYDATASTRUCT data = {};
  data.dwData = 0;
  data.cbData = static_cast<DWORD>(length + 9);
  data.lpData = payload.data();
  ::SendMessageA(m_traceWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

}  // namespace vanto
