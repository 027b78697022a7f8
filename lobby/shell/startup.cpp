// Lobby start-up: elevation, single instance, running from a copy, store, skin, main window.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <cstring>

#include "common/program_folder.h"
#include "common/server_config.h"
#include "common/startup_timeline.h"
#include "lobby/launch/process_tools.h"
#include "lobby/shell/lobby_app.h"
#include "lobby/shell/main_window.h"
#include "lobby/shell/update_hooks.h"

namespace vanto {

namespace {
CVANTOLobbyShellApp* g_app = nullptr;

bool IsUserAdministrator() {
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!::AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
    return false;
  BOOL member = FALSE;
  if (!::CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
  ::FreeSid(administrators);
  return member != FALSE;
}

// Tries `attempt` up to `tries` times, waiting `waitMs` after each failure.
template <class Attempt>
bool Retry(int tries, DWORD waitMs, Attempt attempt) {
  for (int i = 0; i < tries; ++i) {
    if (attempt()) return true;
    if (i + 1 < tries) ::Sleep(waitMs);
  }
  return false;
}
}  // namespace

CVANTOLobbyShellApp::CVANTOLobbyShellApp() { g_app = this; }

CVANTOLobbyShellApp::~CVANTOLobbyShellApp() {
  if (m_instanceMutex) ::CloseHandle(m_instanceMutex);
  if (g_app == this) g_app = nullptr;
}

CVANTOLobbyShellApp& CVANTOLobbyShellApp::Instance() { return *g_app; }

bool CVANTOLobbyShellApp::EnsureElevated() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof(version);
  ::GetVersionExA(&version);
  if (version.dwMajorVersion <= 5) return true;
  m_runningOnVistaOrLater = true;
  if (IsUserAdministrator()) return true;
  std::string folder = ExecutableFolder();
  ::ShellExecuteA(nullptr, "runas", "VantoGame.exe", nullptr, folder.c_str(), SW_SHOWNORMAL);
  return false;
}

void CVANTOLobbyShellApp::SetUpProgramFolder() {
  m_executablePath = ExecutablePath();
  m_programFolder = ExecutableFolder();
  ::SetCurrentDirectoryA(m_programFolder.c_str());
}

bool CVANTOLobbyShellApp::EnsureSingleInstance() {
  if (HWND running = ::FindWindowA(nullptr, kWindowTitle)) {
    COPYDATASTRUCT wakeUp{};
    wakeUp.dwData = kWakeUpDataWord;
    ::SendMessageA(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&wakeUp));
    return false;
  }
  // Copies of this executable without a window are stale (hung or half-closed): end them.
  const DWORD self = ::GetCurrentProcessId();
  EnumerateProcesses([&](unsigned long id, const std::string& image) {
    if (id != self && !image.empty() && ::lstrcmpiA(image.c_str(), m_executablePath.c_str()) == 0)
      TerminateProcessById(id);
  });
  m_instanceMutex = ::CreateMutexA(nullptr, TRUE, kInstanceMutexName);
  if (m_instanceMutex && ::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(m_instanceMutex);
    m_instanceMutex = nullptr;
  }
  return true;
}

bool CVANTOLobbyShellApp::RelaunchFromCopy() {
  const char* fileName = ::PathFindFileNameA(m_executablePath.c_str());
  if (::lstrcmpiA(fileName, "VantoGame.exe") != 0) {
    ::Sleep(100);  // let the copy's parent finish ending
    return true;
  }
  const std::string exe = m_programFolder + "VantoGame.exe";
  const std::string bin = m_programFolder + "VantoGame.bin";
  bool removed = Retry(21, 100, [&] {
    if (!::PathFileExistsA(bin.c_str())) return true;
    ::SetFileAttributesA(bin.c_str(), FILE_ATTRIBUTE_NORMAL);
    return ::DeleteFileA(bin.c_str()) != FALSE;
  });
  if (!removed) return false;
  if (!Retry(11, 10, [&] { return ::CopyFileA(exe.c_str(), bin.c_str(), FALSE) != FALSE; }))
    return false;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_FORCEONFEEDBACK;
  PROCESS_INFORMATION process{};
  if (::CreateProcessA(bin.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                       m_programFolder.c_str(), &startup, &process)) {
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  return false;
}

bool CVANTOLobbyShellApp::LoadSkin(const std::string& skinName) {
  m_skin.SetProgramFolder(m_programFolder);
  m_skin.SelectSkin(skinName, &m_store.DefSkin);
  if (m_skin.EnumerateSkins() < 1) return false;
  return m_skin.LoadSkin(m_skin.CurrentSkinName());
}

void CVANTOLobbyShellApp::RunMainWindow() {
  CVANTOLobbyShellDlg mainWindow(*this);
  mainWindow.DoModal(nullptr);
  m_mainWindow = nullptr;
}

int CVANTOLobbyShellApp::Run() {
  if (!EnsureElevated()) return 0;
  m_direct = std::strstr(::GetCommandLineA(), "-direct") != nullptr;
  SetUpProgramFolder();
  if (!EnsureSingleInstance()) return 0;
  MarkStartup(StartupStep::SingleInstance);
  if (!m_direct && !RelaunchFromCopy()) return 0;

  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&controls);

  m_store.SetProgramFolder(m_programFolder);
  m_store.SetWebSite(GetServerBase(Server::WebSite, m_programFolder));
  const std::string skinName = m_store.LoadGameStore();
  MarkStartup(StartupStep::StoreLoaded);
  if (!LoadSkin(skinName)) {
    ::MessageBoxA(nullptr, "无法初始化界面皮肤!", nullptr, MB_ICONERROR);
    return 0;
  }
  MarkStartup(StartupStep::SkinLoaded);
  InstallUpdateHooks(MainWindowHooksForProcess(), m_programFolder);
  RunMainWindow();
  m_store.SaveLocalGameList();
  return 0;
}

}  // namespace vanto
