// Writing the crash files and handing them to the reporter.
#include "crashcapture/crash_capture.h"

#include <dbghelp.h>
#include <process.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/win_handles.h"
#include "crashcapture/crash_text.h"
#include "crashcapture/md5.h"

namespace {

using MiniDumpWriter = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                     PMINIDUMP_EXCEPTION_INFORMATION,
                                     PMINIDUMP_USER_STREAM_INFORMATION,
                                     PMINIDUMP_CALLBACK_INFORMATION);

// Process-wide state, made during static initialisation and kept until exit.
struct CrashCaptureState {
  // Runs once, inside State(); a missing DBGHELP.DLL or a missing export leaves writer null, and
  // WriteMinidump then skips the dump.
  CrashCaptureState() {
    // Loaded up front: at crash time the loader may be in no state to load anything.
    if (HMODULE dbghelp = ::LoadLibraryA("DBGHELP.DLL")) {
      writer = reinterpret_cast<MiniDumpWriter>(
          reinterpret_cast<void*>(::GetProcAddress(dbghelp, "MiniDumpWriteDump")));
      // When the export is found the library is never freed, which keeps the function pointer
      // valid until exit.
      if (!writer) ::FreeLibrary(dbghelp);
    }
  }
  MiniDumpWriter writer = nullptr;
  // Set by tSetCPPException and never cleared, so every later description in the process takes the
  // C++ form.
  bool expressionSet = false;
  std::string expression;
  // Never set by the lobby itself; handed over unchanged.
  std::string attachResource;
  bool disableSend = false;
};

CrashCaptureState& State() {
  static CrashCaptureState state;
  return state;
}
// Made at start-up rather than at the first crash.
[[maybe_unused]] const CrashCaptureState& g_stateAtStartUp = State();

// A non-zero unique number makes GetTempFileNameA return a fixed name without creating the file,
// so each prefix always maps to the same temp path and a new crash overwrites the previous crash's
// files.
const unsigned kCrashFileNumber = 260;

std::string CrashFileName(const char* prefix) {
  char folder[MAX_PATH] = {};
  char name[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, folder);
  ::GetTempFileNameA(folder, prefix, kCrashFileNumber, name);
  return name;
}

std::string ShortPath(const std::string& path) {
  char shortPath[MAX_PATH] = {};
  DWORD length = ::GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
  // Zero means failure and a value of MAX_PATH or more is the size needed; either way the long
  // path is handed over instead.
  if (length == 0 || length >= MAX_PATH) return path;
  return shortPath;
}

// Short path of the dump written, or " " when there is no dump writer. The dump names the
// faulting thread `threadId`, which need not be the thread writing it.
std::string WriteMinidump(EXCEPTION_POINTERS* exception, DWORD threadId) {
  MiniDumpWriter writer = State().writer;
  // The reporter then receives a single space as the dump path.
  if (!writer) return " ";
  std::string name = CrashFileName("dmp");
  vanto::UniqueFile file(::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file) {
    MINIDUMP_EXCEPTION_INFORMATION information{};
    information.ThreadId = threadId;
    information.ExceptionPointers = exception;
    information.ClientPointers = FALSE;
    // ClientPointers FALSE says the exception pointers lie in this process's own memory; a failed
    // write is ignored and the path is still returned.
    writer(::GetCurrentProcess(), ::GetCurrentProcessId(), file.Get(), MiniDumpNormal,
           &information, nullptr, nullptr);
  }
  // Closed before the path goes out, so the reporter can open the dump; if creation failed,
  // GetShortPathNameA fails on the missing file and the long name comes back.
  file.Reset();
  return ShortPath(name);
}

bool FindModule(uint32_t address, vanto::StackModule* found) {
  vanto::UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, ::GetCurrentProcessId()));
  if (!snapshot) return false;
  MODULEENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Module32First(snapshot.Get(), &entry); more;
       more = ::Module32Next(snapshot.Get(), &entry)) {
    uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entry.modBaseAddr));
    // One unsigned comparison after the base check bounds the address: with base 0x00400000 and
    // size 0x10000, 0x0040FFFF gives 0xFFFF and matches, while 0x00410000 gives 0x10000 and does
    // not.
    if (address >= base && address - base < entry.modBaseSize) {
      found->base = base;
      entry.szExePath[MAX_PATH - 1] = '\0';
      found->path = entry.szExePath;
      return true;
    }
  }
  return false;
}

class ProcessStackMemory : public vanto::StackMemory {
 public:
  bool CanRead(uint32_t address, uint32_t size) override {
    return !::IsBadReadPtr(reinterpret_cast<const void*>(uintptr_t(address)), size);
  }
  bool IsCode(uint32_t address) override {
    return !::IsBadCodePtr(reinterpret_cast<FARPROC>(uintptr_t(address)));
  }
  uint32_t ReadWord(uint32_t address) override {
    return *reinterpret_cast<const uint32_t*>(uintptr_t(address));
  }
  bool FindModule(uint32_t address, vanto::StackModule* module) override {
    return ::FindModule(address, module);
  }
};

vanto::FaultModule DescribeFaultModule(bool found, const std::string& path) {
  vanto::FaultModule module;
  module.found = found;
  if (!found) return module;
  module.path = path;
  vanto::UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  FILETIME written{}, local{};
  SYSTEMTIME time{};
  // The date is reported only when the file opens and all three time calls succeed; it is
  // converted to local time first.
  if (file && ::GetFileTime(file.Get(), nullptr, nullptr, &written) &&
      ::FileTimeToLocalFileTime(&written, &local) && ::FileTimeToSystemTime(&local, &time)) {
    module.hasDate = true;
    module.month = time.wMonth;
    module.day = time.wDay;
    module.year = time.wYear;
  }
  return module;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return false;
  std::fprintf(file, "%s", text.c_str());
  // fclose flushes the buffered text, so a write failure such as a full disk shows up here;
  // fprintf uses "%s" so percent signs in the text are copied, not interpreted.
  return std::fclose(file) == 0;
}

bool FileExists(const char* path) { return ::PathFileExistsA(path) != FALSE; }

// The reporter beside the program, or in the sibling folder "bin". Empty when neither exists.
std::string FindReporter() {
  char folder[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, folder, MAX_PATH);
  ::PathRemoveFileSpecA(folder);
  char candidate[MAX_PATH] = {};
  std::snprintf(candidate, sizeof(candidate), "%s", folder);
  if (::PathAppendA(candidate, "Tellback.exe") && FileExists(candidate)) return candidate;
  std::snprintf(candidate, sizeof(candidate), "%s", folder);
  // For a program in C:\Game\lobby, the first try is C:\Game\lobby and the second C:\Game\bin.
  if (::PathRemoveFileSpecA(candidate) && ::PathAppendA(candidate, "bin") &&
      ::PathAppendA(candidate, "Tellback.exe") && FileExists(candidate))
    return candidate;
  return std::string();
}

// One crash to describe, with what its thread saved.
struct CrashJob {
  EXCEPTION_POINTERS* exception = nullptr;
  bool startReporter = false;
  // Borrowed pointer: it must stay valid until the job has run.
  const char* userInfo = nullptr;
  // Captured by the crashing thread, because the reporting thread has its own last-error value.
  DWORD lastError = 0;
  DWORD threadId = 0;
};

void ProcessException(EXCEPTION_POINTERS* exception, bool startReporter, const char* userInfo,
                      DWORD lastError, DWORD threadId) {
  std::string dump = WriteMinidump(exception, threadId);
  // The dump is written whether or not the reporter is wanted; the text files and the launch
  // follow only when it is wanted and can be found.
  if (!startReporter) return;
  std::string reporter = FindReporter();
  if (reporter.empty()) return;

  const EXCEPTION_RECORD* record = exception->ExceptionRecord;
  uint32_t address = 0;
  vanto::CrashFacts facts;
  // Without an exception record the address and code stay 0, and the description takes the OTHER
  // form unless a C++ expression was set.
  if (record) {
    address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record->ExceptionAddress));
    facts.code = record->ExceptionCode;
    if (record->NumberParameters >= 1) facts.infoWord0 = record->ExceptionInformation[0];
    if (record->NumberParameters >= 2) facts.infoWord1 = record->ExceptionInformation[1];
  }
  const CrashCaptureState& state = State();
  facts.expressionSet = state.expressionSet;
  facts.expression = state.expression;
  facts.lastError = lastError;
  vanto::StackModule faultModule;
  bool inModule = FindModule(address, &faultModule);
  facts.location = vanto::FormatLocation(inModule ? &faultModule.path : nullptr, address);
  std::string description = vanto::FormatDescriptionBlock(facts);

  std::string smallInfo = CrashFileName("sml");
  if (!WriteTextFile(smallInfo, description)) return;

  ProcessStackMemory memory;
  // The walk starts from the faulting EBP; with no context it gets 0, the first stack read fails,
  // and at most the faulting frame is listed.
  uint32_t framePointer = exception->ContextRecord ? exception->ContextRecord->Ebp : 0;
  std::string stack = vanto::WalkCallStack(framePointer, address, memory);
  char process[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, process, MAX_PATH);
  std::string bigInfo = CrashFileName("dtl");
  if (!WriteTextFile(bigInfo, vanto::FormatBigInfo(process, address,
                                                   DescribeFaultModule(inModule, faultModule.path),
                                                   description, stack)))
    return;

  vanto::HandOff handOff;
  handOff.smallInfo = ShortPath(smallInfo);
  handOff.bigInfo = ShortPath(bigInfo);
  handOff.dump = dump;
  handOff.attachResource = state.attachResource;
  handOff.disableSend = state.disableSend;
  handOff.userInfo = userInfo ? userInfo : "";
  // Set in this process's environment; CreateProcessA below passes no environment block, so the
  // reporter inherits them, as it inherits the current directory set next.
  for (const auto& variable : vanto::HandOffVariables(handOff))
    ::SetEnvironmentVariableA(variable.first.c_str(), variable.second.c_str());

  std::string commandLine =
      vanto::FormatReporterCommandLine(reporter, handOff.smallInfo, handOff.bigInfo, dump);
  char reporterFolder[MAX_PATH] = {};
  std::snprintf(reporterFolder, sizeof(reporterFolder), "%s", reporter.c_str());
  ::PathRemoveFileSpecA(reporterFolder);
  ::SetCurrentDirectoryA(reporterFolder);

  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process_info{};
  // CreateProcessA takes a writable command-line buffer, so the string is copied into one with its
  // terminator.
  std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
  mutableLine.push_back('\0');
  // Both handles are closed at once: the lobby does not wait for the reporter, and a failed launch
  // is not reported.
  if (::CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE,
                       CREATE_DEFAULT_ERROR_MODE, nullptr, nullptr, &startup, &process_info)) {
    ::CloseHandle(process_info.hThread);
    ::CloseHandle(process_info.hProcess);
  }
}

vanto::CrashObserver g_observer = nullptr;

// The observer runs before the report, so a test sees the fault first; any exception, such as an
// allocation failure, is caught here so none escapes the crash path.
void RunJob(const CrashJob& job) {
  try {
    if (g_observer) g_observer(job.exception);
    ProcessException(job.exception, job.startReporter, job.userInfo, job.lastError, job.threadId);
  } catch (...) {
    // Out of memory while describing the crash: whatever was written stays.
  }
}

// The crash reporting thread: waits from start-up on, then does each job handed to it while the
// job's thread waits. One job at a time.
struct ReportingThread {
  HANDLE thread = nullptr;
  DWORD id = 0;
  // Auto-reset: each SetEvent releases exactly one wait, so one request wakes the thread once and
  // one done releases one caller.
  HANDLE request = nullptr;  // auto-reset: a job is waiting
  HANDLE done = nullptr;     // auto-reset: the job is done
  // Held from hand-over until done, so a second crashing thread waits here while the first job
  // runs.
  CRITICAL_SECTION oneAtATime;
  // Points at the CrashJob on the waiting caller's stack.
  const CrashJob* job = nullptr;
};
ReportingThread g_reporting;

unsigned __stdcall ReportingThreadMain(void*) {
  for (;;) {
    if (::WaitForSingleObject(g_reporting.request, INFINITE) != WAIT_OBJECT_0) return 0;
    // Done is signalled even when no job is set, so the waiting caller is released.
    if (const CrashJob* job = g_reporting.job) RunJob(*job);
    ::SetEvent(g_reporting.done);
  }
}

// Runs `job` on the reporting thread and waits at most `waitMs`. False when there is no such
// thread or the caller is that thread: the caller then does the job itself.
bool HandOver(const CrashJob& job, DWORD waitMs) {
  if (!g_reporting.thread || ::GetCurrentThreadId() == g_reporting.id) return false;
  ::EnterCriticalSection(&g_reporting.oneAtATime);
  g_reporting.job = &job;
  ::SetEvent(g_reporting.request);
  // True is returned even after a timeout, so the caller never runs the job a second time beside
  // the reporting thread.
  if (::WaitForSingleObject(g_reporting.done, waitMs) == WAIT_OBJECT_0) {
    g_reporting.job = nullptr;
    ::LeaveCriticalSection(&g_reporting.oneAtATime);
  }
  // Otherwise the job stays with the thread and the caller, the crash filter, ends the process.
  return true;
}

void Process(const CrashJob& job, DWORD waitMs) {
  if (!HandOver(job, waitMs)) RunJob(job);
}

}  // namespace

void tSetCPPException(const char* expression) {
  CrashCaptureState& state = State();
  try {
    state.expression = expression ? expression : "";
  } catch (...) {
    // No room for the text: the description still says it was a C++ exception.
  }
  state.expressionSet = true;
}

std::string KXU_MD5String(const char* text) {
  // A null pointer hashes as empty text.
  if (!text) text = "";
  return vanto::Md5Hex(text, std::strlen(text));
}

void tProcessException(_EXCEPTION_POINTERS* exception, bool startReporter, const char* version,
                       const char* userInfo) {
  CrashJob job;
  // Read first, before any other call here can overwrite the crashing thread's last error.
  job.lastError = ::GetLastError();
  if (!exception) return;
  job.exception = exception;
  job.startReporter = startReporter;
  job.userInfo = userInfo;
  job.threadId = ::GetCurrentThreadId();
  // Waits without limit, unlike ProcessCrash, whose caller chooses the wait.
  Process(job, INFINITE);
}

namespace vanto {

void StartCrashReportingThread() {
  if (g_reporting.thread) return;
  g_reporting.request = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
  g_reporting.done = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (!g_reporting.request || !g_reporting.done) return;
  ::InitializeCriticalSection(&g_reporting.oneAtATime);
  unsigned id = 0;
  uintptr_t thread = _beginthreadex(nullptr, 0, ReportingThreadMain, nullptr, 0, &id);
  if (!thread) return;
  g_reporting.id = id;
  // Set last: a non-null thread is what HandOver checks, so jobs are handed over only once the
  // events, the critical section and the id are ready; any earlier failure leaves jobs running on
  // the calling thread.
  g_reporting.thread = reinterpret_cast<HANDLE>(thread);
}

bool IsCrashReportingThread() {
  return g_reporting.thread && ::GetCurrentThreadId() == g_reporting.id;
}

void ProcessCrash(EXCEPTION_POINTERS* exception, const char* userInfo, DWORD lastError,
                  DWORD waitMs) {
  if (!exception) return;
  CrashJob job;
  job.exception = exception;
  job.startReporter = true;
  job.userInfo = userInfo;
  job.lastError = lastError;
  job.threadId = ::GetCurrentThreadId();
  Process(job, waitMs);
}

void SetCrashObserverForTesting(CrashObserver observer) { g_observer = observer; }

bool HasMinidumpWriter() { return State().writer != nullptr; }

void DropMinidumpWriterForTesting() { State().writer = nullptr; }

}  // namespace vanto
