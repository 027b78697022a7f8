// Crash capture inside the lobby: the three entry points other modules in the process may call
// (exported by the program, see crashcapture.def), the fault handlers and the crash guard.
#pragma once

#include <windows.h>

#include <string>

// Makes the next crash description a "C++ Exception" one carrying `expression`.
void tSetCPPException(const char* expression);

// MD5 of the NUL-terminated `text` as 32 lowercase hexadecimal digits.
std::string KXU_MD5String(const char* text);

// Writes the minidump and, when `startReporter` is true, the two descriptions, the hand-off
// variables, and starts the reporter. `version` is accepted for callers' sake and not written.
void tProcessException(_EXCEPTION_POINTERS* exception, bool startReporter, const char* version,
                       const char* userInfo);

namespace vanto {

// Turns run-time faults (pure call, failed allocation, invalid CRT argument, C++ exceptions
// that nothing catches) into the crash path, and starts the crash reporting thread. Call once
// at process entry.
void InstallCrashFaultHandlers();

// Starts the thread that writes crash reports. A faulting thread hands its fault over and waits:
// after a stack overflow it has only a few KB of stack left, and writing the dump there would
// fault again. Without the thread (not started, or failed to start) the work runs on the
// calling thread.
void StartCrashReportingThread();
bool IsCrashReportingThread();

// The crash filter's report: tProcessException with the reporter, for a fault whose thread
// saved `lastError`; waits at most `waitMs` for the reporting thread (the filter then ends the
// process whatever happened).
void ProcessCrash(EXCEPTION_POINTERS* exception, const char* userInfo, DWORD lastError,
                  DWORD waitMs);

// The crash filter: describes the fault, starts the reporter and ends the process with exit
// code 0. Never returns.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exception);

// Sends the calling thread into the crash filter with a structured exception record of `code`
// made here (its first information word is `what`). Never returns.
[[noreturn]] void CrashNow(DWORD code, const char* what);

// Arms the crash filter for every thread of the process for the life of the object.
class CCrashGuard {
 public:
  CCrashGuard();
  ~CCrashGuard();
  CCrashGuard(const CCrashGuard&) = delete;
  CCrashGuard& operator=(const CCrashGuard&) = delete;

 private:
  LPTOP_LEVEL_EXCEPTION_FILTER m_previousFilter;
};

// Test seams: the dump writer can be dropped (as when DBGHELP.DLL is missing), and a test
// program can look at the fault before the crash filter describes it.
bool HasMinidumpWriter();
void DropMinidumpWriterForTesting();
using CrashObserver = void (*)(EXCEPTION_POINTERS* exception);
void SetCrashObserverForTesting(CrashObserver observer);

}  // namespace vanto
