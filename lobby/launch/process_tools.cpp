/*
 * Lists running processes and ends one by id. EnumerateProcesses picks a strategy from the
 * platform id. On NT it loads psapi.dll and reports each process id with its main module path; on
 * the Windows 9x line it walks a ToolHelp snapshot. Both look up their functions at run time and
 * pass each process they find to the caller's callback. TerminateProcessById wraps the kill in
 * SetDebugPrivilege(true) and SetDebugPrivilege(false), so the privilege is held only while the
 * process is opened and ended.
 */
#include "lobby/launch/process_tools.h"

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

#include "common/win_handles.h"

namespace vanto {

namespace {
using EnumProcessesFn = BOOL(WINAPI*)(DWORD*, DWORD, DWORD*);
using EnumProcessModulesFn = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*);
using GetModuleFileNameExFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPSTR, DWORD);
using CreateSnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
using ProcessWalkFn = BOOL(WINAPI*)(HANDLE, LPPROCESSENTRY32);

// Resolves an export by name and casts it to the given function pointer type; null when the module
// lacks it, which each caller checks before any call.
template <class Fn>
Fn Lookup(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// The functions are looked up at run time, so a missing psapi.dll or export gives false instead of
// stopping the program from starting; the module is unloaded when psapi goes out of scope.
bool EnumerateNt(const std::function<void(unsigned long, const std::string&)>& callback) {
  UniqueModule psapi(::LoadLibraryA("psapi.dll"));
  if (!psapi) return false;
  auto enumProcesses = Lookup<EnumProcessesFn>(psapi.Get(), "EnumProcesses");
  auto enumModules = Lookup<EnumProcessModulesFn>(psapi.Get(), "EnumProcessModules");
  auto moduleFileName = Lookup<GetModuleFileNameExFn>(psapi.Get(), "GetModuleFileNameExA");
  if (!enumProcesses || !enumModules || !moduleFileName) return false;
  std::vector<DWORD> ids(256);  // 1024 bytes to start with
  DWORD filled = 0;
  // EnumProcesses does not say how many ids did not fit, so a full buffer may mean some were cut
  // off. The list is asked for again at double size until some room is left; for example, 1024
  // bytes filled out of 1024 leads to a retry with 2048.
  for (;;) {
    DWORD bytes = static_cast<DWORD>(ids.size() * sizeof(DWORD));
    if (!enumProcesses(ids.data(), bytes, &filled)) return false;
    if (filled < bytes) break;
    ids.resize(ids.size() * 2);
  }
  const std::size_t count = filled / sizeof(DWORD);
  for (std::size_t i = 0; i < count; ++i) {
    char path[MAX_PATH] = "";
    // Processes that cannot be opened or queried still reach the callback, with an empty path; the
    // null module asks for the main executable's file name.
    UniqueHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i]));
    if (process) moduleFileName(process.Get(), nullptr, path, MAX_PATH);
    callback(ids[i], path);
  }
  return true;
}

bool EnumerateToolHelp(const std::function<void(unsigned long, const std::string&)>& callback) {
  UniqueModule kernel(::LoadLibraryA("Kernel32.dll"));
  if (!kernel) return false;
  auto createSnapshot = Lookup<CreateSnapshotFn>(kernel.Get(), "CreateToolhelp32Snapshot");
  auto first = Lookup<ProcessWalkFn>(kernel.Get(), "Process32First");
  auto next = Lookup<ProcessWalkFn>(kernel.Get(), "Process32Next");
  if (!createSnapshot || !first || !next) return false;
  // The snapshot is taken once, so processes started during the walk are not reported.
  UniqueFile snapshot(createSnapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return false;
  PROCESSENTRY32 entry{};
  // Process32First needs dwSize set before the first call.
  entry.dwSize = sizeof(entry);
  for (BOOL more = first(snapshot.Get(), &entry); more; more = next(snapshot.Get(), &entry))
    callback(entry.th32ProcessID, entry.szExeFile);
  return true;
}
}  // namespace

bool EnumerateProcesses(const std::function<void(unsigned long, const std::string&)>& callback) {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof(version);
  if (!::GetVersionExA(&version)) return false;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) return EnumerateNt(callback);
  if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return EnumerateToolHelp(callback);
  return false;
}

bool SetDebugPrivilege(bool enable) {
  UniqueHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                          token.Receive()))
    return false;
  TOKEN_PRIVILEGES privileges{};
  if (!::LookupPrivilegeValueA(nullptr, "SeDebugPrivilege", &privileges.Privileges[0].Luid))
    return false;
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
  ::AdjustTokenPrivileges(token.Get(), FALSE, &privileges, sizeof(privileges), nullptr, nullptr);
  // AdjustTokenPrivileges can succeed without granting the privilege and reports that only through
  // the last error (ERROR_NOT_ALL_ASSIGNED), so the last error decides the result, not the return
  // value.
  return ::GetLastError() == ERROR_SUCCESS;
}

bool TerminateProcessById(unsigned long processId) {
  // The result is ignored: the open below is tried even if the privilege could not be enabled.
  SetDebugPrivilege(true);
  bool ended = false;
  {
    // The handle is closed at the end of this block, before the privilege is dropped.
    UniqueHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, processId));
    // As a UINT, -1 becomes the exit code 0xFFFFFFFF.
    if (process) ended = ::TerminateProcess(process.Get(), static_cast<UINT>(-1)) != FALSE;
  }
  SetDebugPrivilege(false);
  return ended;
}

}  // namespace vanto
