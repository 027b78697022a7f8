// Fault handlers and the crash guard: every fatal fault of the lobby ends in CrashFilter.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>

#include "common/ui/window.h"
#include "crashcapture/crash_capture.h"
#include "crashcapture/crash_text.h"

namespace vanto {

namespace {

// The one thread allowed to describe the crash; others wait for the process to end.
volatile LONG g_crashingThread = 0;
// How long a faulting thread waits for its report before the process ends anyway (a report
// that cannot be written, say because the faulting thread held a lock the report needs, must
// not keep a hung lobby around).
constexpr DWORD kCrashReportWaitMs = 60000;

[[noreturn]] void TerminateSelf() {
  ::TerminateProcess(::GetCurrentProcess(), 0);
  for (;;) ::Sleep(INFINITE);
}

// A C++ exception that nothing catches: MinGW's run time calls std::terminate at the throw,
// before unwinding, so the stack still shows where it came from.
[[noreturn]] void OnTerminate() {
  const char* what = nullptr;
  std::exception_ptr current = std::current_exception();
  if (current) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
  }
  CrashNow(ui::kEscapedCppExceptionCode, what);
}

// Exceptions stopped at a window procedure by the window framework.
void OnEscapedException(const char* what) { CrashNow(ui::kEscapedCppExceptionCode, what); }

void OnInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {
  // Not for the program to catch: straight to the crash filter.
  CrashNow(ui::kEscapedCppExceptionCode, "CrtInvalidParameterHandler");
}

void OnPureCall() { throw std::logic_error("pure function"); }

int OnFailedAllocation(size_t size) {
  char text[260];
  std::snprintf(text, sizeof(text), "Bad allocation\t%d", static_cast<int>(size));
  throw std::runtime_error(text);
}

bool g_installed = false;

template <class Function>
Function RuntimeExport(HMODULE runtime, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(runtime, name)));
}

// msvcrt.dll's own handler setters, where this system's msvcrt.dll has them (they are not in
// the import library): faults detected inside msvcrt.dll then reach the handlers as well.
void SetRuntimeDllHandlers() {
  HMODULE runtime = ::GetModuleHandleA("msvcrt.dll");
  if (!runtime) return;
  using NewHandler = int(__cdecl*)(size_t);
  if (auto setNewHandler = RuntimeExport<NewHandler(__cdecl*)(NewHandler)>(
          runtime, "?_set_new_handler@@YAP6AHI@ZP6AHI@Z@Z"))
    setNewHandler(OnFailedAllocation);
  // malloc failures call the handler too.
  if (auto setNewMode = RuntimeExport<int(__cdecl*)(int)>(runtime, "_set_new_mode")) setNewMode(1);
  if (auto setInvalidParameter =
          RuntimeExport<_invalid_parameter_handler(__cdecl*)(_invalid_parameter_handler)>(
              runtime, "_set_invalid_parameter_handler"))
    setInvalidParameter(OnInvalidParameter);
  if (auto setPureCall = RuntimeExport<_purecall_handler(__cdecl*)(_purecall_handler)>(
          runtime, "_set_purecall_handler"))
    setPureCall(OnPureCall);
}

}  // namespace

void InstallCrashFaultHandlers() {
  ::_set_purecall_handler(OnPureCall);
  ::_set_invalid_parameter_handler(OnInvalidParameter);
  SetRuntimeDllHandlers();
  g_installed = true;
  std::set_terminate(OnTerminate);
  ui::SetEscapedExceptionHook(OnEscapedException);
  StartCrashReportingThread();
}

// Runs on the faulting thread, possibly with only a few KB of stack left: it only hands the
// fault to the reporting thread and waits.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exception) {
  const DWORD lastError = ::GetLastError();
  // A fault while describing the fault ends the process at once.
  if (IsCrashReportingThread()) TerminateSelf();
  LONG self = static_cast<LONG>(::GetCurrentThreadId());
  LONG owner = ::InterlockedCompareExchange(&g_crashingThread, self, 0);
  if (owner == 0) {
    ProcessCrash(exception, kLobbyUserInfo, lastError, kCrashReportWaitMs);
    TerminateSelf();
  }
  if (owner == self) TerminateSelf();
  // Another thread's fault waits for the first description to finish.
  for (;;) ::Sleep(INFINITE);
}

void CrashNow(DWORD code, const char* what) {
  CONTEXT context{};
  context.ContextFlags = CONTEXT_FULL;
  ::RtlCaptureContext(&context);
  EXCEPTION_RECORD record{};
  record.ExceptionCode = code;
  record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  record.ExceptionAddress = reinterpret_cast<void*>(static_cast<uintptr_t>(context.Eip));
  record.NumberParameters = 1;
  record.ExceptionInformation[0] = reinterpret_cast<ULONG_PTR>(what);
  EXCEPTION_POINTERS pointers{&record, &context};
  CrashFilter(&pointers);
  TerminateSelf();
}


CCrashGuard::CCrashGuard() : m_previousFilter(::SetUnhandledExceptionFilter(CrashFilter)) {}

CCrashGuard::~CCrashGuard() { ::SetUnhandledExceptionFilter(m_previousFilter); }

}  // namespace vanto

// The allocation of new and new[]: once the handlers are installed, a failed allocation goes to
// the allocation handler with the size asked for (the run time's new handler gets no size).
void* operator new(std::size_t size) {
  if (size == 0) size = 1;
  for (;;) {
    if (void* block = std::malloc(size)) return block;
    if (vanto::g_installed) vanto::OnFailedAllocation(size);
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

// GCC's virtual tables call this for a pure virtual function; route it like the run time's.
extern "C" void __cxa_pure_virtual() { vanto::OnPureCall(); }
