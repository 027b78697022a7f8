// CAutoDownload: fetches one file over HTTP or HTTPS into a local file on a worker thread and reports
// every step as a status code (download_status.h) through Notify and an optional callback.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "lobby/update/download_status.h"

namespace vanto {

class CAutoDownload;

// Called on every Notify with the caller's user data; a non-zero result asks for cancellation.
typedef int (*AutoDownloadCallback)(void* userData, CAutoDownload* download);

class CAutoDownload {
 public:
  static constexpr const char* kUserAgent = "VantoRazeDozo";
  static constexpr DWORD kBlockSize = 10240;
  // WinINet's connect, send and receive time-outs. Its own receive time-out is an hour: a
  // mirror that accepts and never answers (captive portal, broken proxy) would hold the
  // transfer that long, and the next mirror would never be tried.
  static constexpr DWORD kNetworkTimeOutMs = 15000;
  // How long a cancelled transfer's worker gets to end by itself before it is left behind.
  static constexpr DWORD kCancelGraceMs = 1000;

  CAutoDownload();
  virtual ~CAutoDownload();
  CAutoDownload(const CAutoDownload&) = delete;
  CAutoDownload& operator=(const CAutoDownload&) = delete;

  // Takes the URL and the destination; status 1 and true, or status 2 and false when either
  // is empty or the URL cannot be cracked into a known scheme.
  virtual bool Start(const char* url, const char* localPath, void* userData,
                     AutoDownloadCallback callback);
  // Starts the worker (status 3); with `wait` returns when the transfer has ended (or has been
  // cancelled, see Cancel).
  virtual bool Run(bool wait);
  virtual int GetStatus() const { return m_status; }
  virtual int GetPhase() const { return m_phase; }
  virtual const char* GetUrl() const { return m_url.c_str(); }
  virtual const char* GetLocalPath() const { return m_localPath.c_str(); }
  virtual void GetSizeInfo(bool* sizeKnown, DWORD* total, DWORD* received) const;
  virtual int GetSpeed() const { return m_speed; }
  virtual int GetRemainingTime() const { return m_remaining; }
  virtual void OnInternetStatus(HINTERNET handle, DWORD status, void* info, DWORD infoLength);
  virtual void Notify();

  // Asks the worker to stop, from any thread, any number of times. A worker waiting inside
  // WinINet only notices the flag when the call returns, so the request handle is closed too
  // (once, by whichever of Cancel and the worker comes first), which ends the wait on Windows.
  // Waiting for a cancelled worker (Run, Reset, the destructor) lasts at most kCancelGraceMs
  // more: a worker whose call still has not returned is left to end alone and reports nothing.
  void Cancel();
  bool IsCancelled() const { return m_cancel; }
  // Closes the file and every handle and brings every field back to its initial value.
  void Reset();

  // Trace lines to the external trace window; off unless switched on.
  void SetTrace(bool on) { m_trace = on; }
  // Largest body accepted, in bytes (0: no limit). A larger announced length, or more bytes
  // than this, ends the transfer with kDownloadTooLarge and deletes the local file, so a
  // broken or hostile server cannot fill the disk. The owner's setting: Reset keeps it.
  void SetMaxBytes(unsigned long long bytes) { m_maxBytes = bytes; }
  // Overall limit in seconds while working; -1 means none.
  void SetTimeOut(int seconds) { m_timeOut = seconds; }
  int GetTimeOut() const { return m_timeOut; }
  int GetScheme() const { return m_scheme; }
  const std::string& GetHostName() const { return m_hostName; }
  const std::string& GetUrlPath() const { return m_urlPath; }
  int GetPort() const { return m_port; }
  const std::string& GetErrorText() const { return m_errorText; }
  // The WinINet error of a failed send (status 19), such as a certificate that did not hold.
  DWORD GetInternetError() const { return m_internetError; }

 private:
  struct WorkerLink;

  static unsigned __stdcall ThreadMain(void* link);
  static void CALLBACK StatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status,
                                      LPVOID info, DWORD infoLength);
  void Transfer(WorkerLink& link);
  // Ends the transfer with `status` (reported through Notify).
  void Fail(int status);
  // Closes and deletes the local file, then fails with `status`.
  void FailAndDelete(int status);
  // The cancel and time-out test between steps; false when the transfer has ended.
  bool Check();
  bool CrackUrl();
  void SetStatus(int status) { m_status = status; }
  void CloseTransfer();
  void CloseRequest();
  // The request handle, or null once it has been closed.
  HINTERNET Request() const { return m_request.load(); }
  void WaitForWorker();
  void LetWorkerGo();
  void Trace(const char* format, ...);

  bool m_trace = false;
  HWND m_traceWindow = nullptr;
  bool m_traceLookedUp = false;
  std::atomic<int> m_phase{kPhaseStarting};
  std::atomic<int> m_status{0};
  std::string m_url;
  std::string m_localPath;
  void* m_userData = nullptr;
  AutoDownloadCallback m_callback = nullptr;
  int m_scheme = -1;
  std::string m_hostName;
  std::string m_urlPath;
  int m_port = INTERNET_DEFAULT_HTTP_PORT;
  HANDLE m_thread = nullptr;
  std::shared_ptr<WorkerLink> m_link;  // shared with the running worker
  HANDLE m_cancelEvent = nullptr;      // set by Cancel
  HINTERNET m_session = nullptr;
  HINTERNET m_connection = nullptr;
  std::atomic<HINTERNET> m_request{nullptr};
  std::atomic<bool> m_cancel{false};
  int m_timeOut = -1;
  DWORD m_startTick = 0;
  std::atomic<bool> m_sizeKnown{false};
  std::atomic<DWORD> m_total{0};
  std::atomic<DWORD> m_received{0};
  DWORD m_transferStartTick = 0;
  std::atomic<int> m_speed{0};
  std::atomic<int> m_remaining{0};
  FILE* m_file = nullptr;
  std::string m_errorText;
  unsigned long long m_maxBytes = 0;
  DWORD m_internetError = 0;
};

}  // namespace vanto
