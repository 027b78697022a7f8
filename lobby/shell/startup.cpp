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
#include "lobby/shell/list_save_notice.h"
#include "lobby/shell/lobby_app.h"
#include "lobby/shell/main_window.h"
#include "lobby/shell/startup_rules.h"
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

// How long an updated lobby waits for the lobby that installed it to end.
constexpr DWORD kReplacedLobbyWaitMs = 15000;

bool IsVistaOrLater() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof(version);
  ::GetVersionExA(&version);
  return version.dwMajorVersion > 5;
}

ULONGLONG CreationTime(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (ULONGLONG(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// After an update the old lobby starts this one and only then closes its window: wait for it
// to end before looking for a running lobby, or this start would merely wake the dying window
// (and the old lobby's "VantoGame.bin" would still be locked).
void WaitForReplacedLobby() {
  char value[32] = "";
  const DWORD length = ::GetEnvironmentVariableA(kReplacedLobbyVariable, value, sizeof(value));
  if (length == 0 || length >= sizeof(value)) return;
  ::SetEnvironmentVariableA(kReplacedLobbyVariable, nullptr);  // not handed on to the copy
  const DWORD id = ParseReplacedLobby(value);
  if (!id) return;
  HANDLE old = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, id);
  if (!old) return;  // already gone
  // Only the lobby that started this one: a process made after it merely reuses its id.
  const ULONGLONG itsStart = CreationTime(old);
  const ULONGLONG ownStart = CreationTime(::GetCurrentProcess());
  if (itsStart != 0 && itsStart <= ownStart) ::WaitForSingleObject(old, kReplacedLobbyWaitMs);
  ::CloseHandle(old);
}

void WakeRunningLobby(HWND running) {
  // The running lobby may take the foreground, which Windows otherwise only grants to the
  // process the player is working with (this one).
  DWORD id = 0;
  ::GetWindowThreadProcessId(running, &id);
  if (id) ::AllowSetForegroundWindow(id);
  COPYDATASTRUCT wakeUp{};
  wakeUp.dwData = CVANTOLobbyShellApp::kWakeUpDataWord;
  ::SendMessageA(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&wakeUp));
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

void CVANTOLobbyShellApp::PrepareProcess() {
  ::SetErrorMode(::SetErrorMode(SEM_FAILCRITICALERRORS) | SEM_FAILCRITICALERRORS);
}

bool CVANTOLobbyShellApp::RunFirstStep() {
  WaitForReplacedLobby();
  HWND running = ::FindWindowA(nullptr, kWindowTitle);
  StartFacts facts;
  facts.runningLobby = running != nullptr;
  facts.vistaOrLater = m_runningOnVistaOrLater = IsVistaOrLater();
  facts.administrator = facts.vistaOrLater && IsUserAdministrator();
  facts.elevatedCopy = HasElevatedCopySwitch(::PathGetArgsA(::GetCommandLineA()));
  switch (DecideFirstStep(facts)) {
    case FirstStep::kWakeRunningLobby:
      WakeRunningLobby(running);
      return false;
    case FirstStep::kRelaunchElevated: {
      // By its full path: the current directory may be any folder.
      const std::string folder = ExecutableFolder();
      const std::string lobby = folder + "VantoGame.exe";
      ::ShellExecuteA(nullptr, "runas", lobby.c_str(), kElevatedCopySwitch, folder.c_str(),
                      SW_SHOWNORMAL);
      return false;
    }
    case FirstStep::kEndWithoutRights:
      ::MessageBoxA(nullptr, "游戏大厅需要管理员权限，请以管理员身份运行。", nullptr, MB_ICONERROR);
      return false;
    case FirstStep::kGoOn:
      break;
  }
  return true;
}

void CVANTOLobbyShellApp::SetUpProgramFolder() {
  m_executablePath = ExecutablePath();
  m_programFolder = ExecutableFolder();
  ::SetCurrentDirectoryA(m_programFolder.c_str());
}

bool CVANTOLobbyShellApp::EnsureSingleInstance() {
  // A lobby that shows its window was woken in the first step; one that appeared since is
  // woken here.
  if (HWND running = ::FindWindowA(nullptr, kWindowTitle)) {
    WakeRunningLobby(running);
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

bool CVANTOLobbyShellApp::SaveGameList() {
  bool saved = false;
  for (int attempt = 0; attempt < 5 && !saved; ++attempt) {
    saved = m_store.SaveLocalGameList();
    // A program that holds the file for a moment (a backup, a virus scanner) is waited for.
    const DWORD error = m_store.LastSaveError();
    if (saved || (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION)) break;
    ::Sleep(50);
  }
  if (saved || m_listNoticeShown) return saved;
  if (!m_mainWindow) {
    ShowListNotSavedNotice(nullptr);
  } else if (!m_listNoticePending) {
    m_listNoticePending = true;
    ::PostMessageA(m_mainWindow, CVANTOLobbyShellDlg::kMsgListNotSaved, 0, 0);
  }
  return false;
}

void CVANTOLobbyShellApp::ShowListNotSavedNotice(HWND owner) {
  m_listNoticePending = false;
  if (m_listNoticeShown) return;
  m_listNoticeShown = true;
  CListNotSavedNoticeDlg notice;
  notice.DoModal(owner);
}

void CVANTOLobbyShellApp::RunMainWindow() {
  CVANTOLobbyShellDlg mainWindow(*this);
  mainWindow.DoModal(nullptr);
  m_mainWindow = nullptr;
}

int CVANTOLobbyShellApp::Run() {
  if (!RunFirstStep()) return 0;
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
  // From here on every change of the list is written at once; a crash loses nothing.
  if (m_store.ChangedWhileLoading()) SaveGameList();
  m_store.SetChangeListener([this] { SaveGameList(); });
  InstallUpdateHooks(MainWindowHooksForProcess(), m_programFolder);
  RunMainWindow();
  SaveGameList();
  m_store.SetChangeListener(nullptr);
  m_keptReports.Stop(2000);
  return 0;
}

}  // namespace vanto
