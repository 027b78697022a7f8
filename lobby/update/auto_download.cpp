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

// An https URL is HTTP over TLS: the HTTP service, with the certificate checked by the system
// (no flag ever switches that check off; a certificate that fails it fails the send).
DWORD ServiceOfScheme(int scheme) {
  return scheme == INTERNET_SCHEME_HTTPS ? INTERNET_SERVICE_HTTP : static_cast<DWORD>(scheme);
}

DWORD RequestFlagsOfScheme(int scheme) {
  return INTERNET_FLAG_RELOAD | (scheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0);
}
}  // namespace

CAutoDownload::CAutoDownload() = default;

CAutoDownload::~CAutoDownload() {
  m_cancel = true;
  WaitForWorker();
  CloseTransfer();
}

void CAutoDownload::WaitForWorker() {
  if (!m_thread) return;
  ::WaitForSingleObject(m_thread, INFINITE);
  ::CloseHandle(m_thread);
  m_thread = nullptr;
}

void CAutoDownload::CloseTransfer() {
  if (m_file) {
    std::fclose(m_file);
    m_file = nullptr;
  }
  if (m_request) ::InternetCloseHandle(m_request);
  if (m_connection) ::InternetCloseHandle(m_connection);
  if (m_session) ::InternetCloseHandle(m_session);
  m_request = m_connection = m_session = nullptr;
}

void CAutoDownload::Reset() {
  // A transfer still running would write into the fields being cleared.
  if (m_thread) {
    m_cancel = true;
    WaitForWorker();
  }
  CloseTransfer();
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
  unsigned id = 0;
  uintptr_t thread = _beginthreadex(nullptr, 0, &CAutoDownload::ThreadMain, this,
                                    CREATE_SUSPENDED, &id);
  if (!thread) return false;
  m_thread = reinterpret_cast<HANDLE>(thread);
  SetStatus(kDownloadThreadCreated);
  Notify();
  m_startTick = ::GetTickCount();
  ::ResumeThread(m_thread);
  if (wait) ::WaitForSingleObject(m_thread, INFINITE);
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
  auto* self = reinterpret_cast<CAutoDownload*>(context);
  if (!self) return;
  try {
    self->OnInternetStatus(handle, status, info, infoLength);
  } catch (...) {
  }
}

unsigned __stdcall CAutoDownload::ThreadMain(void* self) {
  try {
    static_cast<CAutoDownload*>(self)->Transfer();
  } catch (...) {
    // Nothing leaves the worker; the status stays at the last event reported.
  }
  return 0;
}

void CAutoDownload::Fail(int status) {
  SetStatus(status);
  Notify();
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

void CAutoDownload::Transfer() {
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
  if (!Check()) return;
  if (::InternetSetStatusCallbackA(m_session, &CAutoDownload::StatusCallback) ==
      INTERNET_INVALID_STATUS_CALLBACK)
    return Fail(kDownloadCallbackFailed);
  if (!Check()) return;

  const DWORD_PTR context = reinterpret_cast<DWORD_PTR>(this);
  m_connection = ::InternetConnectA(m_session, m_hostName.c_str(),
                                    static_cast<INTERNET_PORT>(m_port), nullptr, nullptr,
                                    ServiceOfScheme(m_scheme), 0, context);
  if (!m_connection) return Fail(kDownloadConnectFailed);
  Trace("After InternetConnect");
  if (!Check()) return;

  const char* acceptTypes[] = {"*/*", nullptr};
  m_request = ::HttpOpenRequestA(m_connection, nullptr, m_urlPath.c_str(), nullptr, nullptr,
                                 acceptTypes, RequestFlagsOfScheme(m_scheme), context);
  if (!m_request) return Fail(kDownloadOpenRequestFailed);
  Trace("After HttpOpenRequest");
  if (!Check()) return;

  if (!::HttpSendRequestA(m_request, nullptr, 0, nullptr, 0)) {
    m_internetError = ::GetLastError();  // a refused certificate shows here (12038, 12045 ...)
    return Fail(kDownloadSendFailed);
  }
  Trace("After HttpSendRequest");
  if (!Check()) return;

  char number[32] = "";
  DWORD length = sizeof(number);
  if (!::HttpQueryInfoA(m_request, HTTP_QUERY_STATUS_CODE, number, &length, nullptr)) {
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
  if (::HttpQueryInfoA(m_request, HTTP_QUERY_CONTENT_LENGTH, size, &length, nullptr)) {
    m_sizeKnown = true;
    m_total = static_cast<DWORD>(std::strtoul(size, nullptr, 10));
  }
  SetStatus(kDownloadTransferring);
  Notify();
  m_transferStartTick = ::GetTickCount();
  m_received = 0;

  char block[kBlockSize];
  for (;;) {
    DWORD read = 0;
    if (!::InternetReadFile(m_request, block, sizeof(block), &read)) return Fail(kDownloadReadFailed);
    if (read == 0 || m_cancel) break;
    if (std::fwrite(block, 1, read, m_file) != read) {
      // A full disk is a failed transfer, never a complete file.
      m_errorText = "Failed in write local file: " + m_localPath;
      std::fclose(m_file);
      m_file = nullptr;
      ::DeleteFileA(m_localPath.c_str());
      return Fail(kDownloadFileFailed);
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
  std::fclose(m_file);
  m_file = nullptr;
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
