// A program that links the crash capture and crashes in the way its first argument names.
// Before the crash filter describes the fault, the fault's code and text are written to the
// file named by VANTO_VICTIM_OBSERVED, so the test can see what the handlers made of it.
#include <windows.h>
#include <process.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "common/ui/window.h"
#include "crashcapture/crash_capture.h"

// Outside the unnamed namespace, so that the compiler cannot see every override and
// resolve the pure call away.
namespace victim {
struct Base {
  Base() { CallShow(); }
  virtual ~Base() = default;
  virtual void Show() = 0;
  __attribute__((noipa)) void CallShow() { Show(); }
};
struct Derived : Base {
  void Show() override {}
};
}  // namespace victim

namespace {

void Observe(EXCEPTION_POINTERS* exception) {
  char path[MAX_PATH] = {};
  if (!::GetEnvironmentVariableA("VANTO_VICTIM_OBSERVED", path, MAX_PATH)) return;
  FILE* file = std::fopen(path, "wb");
  if (!file) return;
  const EXCEPTION_RECORD* record = exception->ExceptionRecord;
  std::fprintf(file, "code=%08lX\n", record->ExceptionCode);
  if (record->ExceptionCode == vanto::ui::kEscapedCppExceptionCode && record->NumberParameters &&
      record->ExceptionInformation[0])
    std::fprintf(file, "what=%s\n", reinterpret_cast<const char*>(record->ExceptionInformation[0]));
  std::fclose(file);
}

volatile uintptr_t g_zero = 0;

__attribute__((noipa)) void WriteToNull() { *reinterpret_cast<volatile int*>(g_zero) = 1; }

// Recursion deep enough that the walk has to stop at its frame limit.
__attribute__((noipa)) int Recurse(int depth) {
  volatile int keep = depth;
  if (depth == 0) {
    WriteToNull();
    return 0;
  }
  return Recurse(depth - 1) + keep;
}

volatile bool g_never = false;

// Each frame holds a page, so the stack runs out within a few hundred calls.
__attribute__((noipa)) int Overflow(int depth) {
  volatile char page[4096];
  page[0] = static_cast<char>(depth);
  if (g_never) return page[0];
  return Overflow(depth + 1) + page[0];
}

unsigned __stdcall OverflowingThread(void*) { return static_cast<unsigned>(Overflow(0)); }

class CThrowingWnd : public vanto::ui::CWindowImpl<CThrowingWnd> {
 public:
  BEGIN_MSG_MAP(CThrowingWnd)
    MESSAGE_HANDLER_EX(WM_APP, OnApp)
  END_MSG_MAP()
  LRESULT OnApp(UINT, WPARAM, LPARAM) { throw std::runtime_error("window handler failed"); }
};

int Run(const std::string& mode) {
  if (mode == "write0") {
    WriteToNull();
  } else if (mode == "expression") {
    tSetCPPException("index < size");
    WriteToNull();
  } else if (mode == "jump") {
    auto nowhere = reinterpret_cast<void (*)()>(static_cast<uintptr_t>(0x00001230));
    nowhere();
  } else if (mode == "deep") {
    return Recurse(60);
  } else if (mode == "pure") {
    victim::Derived derived;
  } else if (mode == "alloc") {
    volatile size_t size = 0x7FFF0000;
    char* block = new char[size];
    return block[0];
  } else if (mode == "invalid") {
    char buffer[4];
    // A destination too small for the text: the run time rejects the argument.
    strcpy_s(buffer, sizeof(buffer), "too long for four bytes");
    // Some run times (Wine's msvcrt.dll) only return EINVAL/ERANGE and never call the
    // handler: call it the way a validating run time does.
    if (_invalid_parameter_handler handler = _get_invalid_parameter_handler())
      handler(L"strcpy_s", L"strcpy_s", L"string.c", 0, 0);
    return 4;
  } else if (mode == "throw") {
    throw std::runtime_error("nobody catches this");
  } else if (mode == "window") {
    CThrowingWnd window;
    window.Create(nullptr, RECT{0, 0, 100, 100}, "victim", WS_OVERLAPPEDWINDOW);
    window.SendMessage(WM_APP);
  } else if (mode == "overflow") {
    // In a thread of its own, as one of the lobby's workers would.
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, OverflowingThread,
                                                            nullptr, 0, nullptr));
    if (thread) ::WaitForSingleObject(thread, INFINITE);
  } else if (mode == "nodbghelp") {
    vanto::DropMinidumpWriterForTesting();
    WriteToNull();
  }
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  vanto::InstallCrashFaultHandlers();
  vanto::SetCrashObserverForTesting(Observe);
  vanto::CCrashGuard guard;
  return Run(argc > 1 ? argv[1] : "");
}
