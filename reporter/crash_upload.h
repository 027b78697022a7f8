// The crash upload: the archive posted as a multipart form to the crash collection server,
// the bug number read from its answer.
#pragma once

#include <windows.h>

#include <string>

namespace vanto {

struct CrashUploadRequest {
  std::string archivePath;  // full local path; it is also the form part's filename
  std::string smallInfo;    // short description, sent in the query
  std::string attachText;   // the player's comment
  std::string version;      // sent empty by the reporter
  int codePage = 936;       // 1258 selects the second crash server
  std::string programFolder;  // where Servers.ini is read (trailing backslash); empty: the program's folder
  unsigned long timeoutMs = 30000;
};

// "http://host[:port]" + path of the crash server for `codePage`, from Servers.ini
// (CrashServer1, or CrashServer2 for code page 1258).
std::string CrashServerUrl(int codePage, const std::string& programFolder);

// Posts the archive; the bug number, or -1 on any failure.
int UploadCrashReport(const CrashUploadRequest& request);

// Work of one upload thread: the dialog thread reads bugNumber after the thread has ended.
struct CrashUploadJob {
  CrashUploadRequest request;
  volatile LONG bugNumber = -1;
};

// Thread function for CreateThread with a CrashUploadJob*; always ends with code 0.
DWORD WINAPI CrashUploadThreadProc(LPVOID job);

}  // namespace vanto
