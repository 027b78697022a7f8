/*
 * Win32 side of IGameActionsHost. The file-open dialog, the name dialog and the notices run as
 * modal dialogs owned by m_owner, and folder changes affect the whole process's current directory.
 * Favourites go through the shell's COM helper, and launchers open through ShellExecute. Start
 * statistics run on a thread whose handle is kept, and the destructor gives that thread a bounded
 * wait before closing the handle.
 */
#include "lobby/gamelist/game_actions_host.h"

#include <commdlg.h>
#include <exdisp.h>
#include <process.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <ctime>
#include <vector>

#include "lobby/gamelist/game_notices.h"
#include "lobby/launch/launch_token.h"
#include "lobby/launch/start_statistics.h"
#include "lobby/store/game_store.h"

namespace vanto {

CWin32GameActionsHost::CWin32GameActionsHost(CGameStore& store, HWND owner)
    : m_store(store), m_owner(owner) {}

CWin32GameActionsHost::~CWin32GameActionsHost() {
  // The lobby ends after this (half a second after the game's start) and would take a request
  // still under way with it: it gets up to two seconds from its start to reach the server.
  if (m_statisticsThread) {
    // Unsigned tick subtraction stays correct across a counter wrap. With a 2000 ms grace and 1500
    // ms spent, the wait is at most 500 ms; once the grace has passed there is no wait.
    const DWORD spent = ::GetTickCount() - m_statisticsStart;
    if (spent < kStatisticsGraceMs) ::WaitForSingleObject(m_statisticsThread, kStatisticsGraceMs - spent);
    ::CloseHandle(m_statisticsThread);
  }
}

bool CWin32GameActionsHost::ChooseLauncherFile(const std::string& title, const std::string& launchName,
                                               const std::string& initialFile, std::string* chosen) {
  const std::string filter = FilterForDialog(LauncherFilter(launchName));
  char file[MAX_PATH] = "";
  // An initial path longer than the buffer is cut to MAX_PATH - 1 characters plus the terminator;
  // an empty one leaves the field blank.
  lstrcpynA(file, initialFile.c_str(), MAX_PATH);
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = m_owner;
  // The filter holds embedded zero bytes; the local string keeps them alive for the whole dialog
  // call.
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrTitle = title.c_str();
  dialog.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  // On cancel or dialog failure `chosen` is left untouched.
  if (!::GetOpenFileNameA(&dialog)) return false;
  *chosen = file;
  return true;
}

bool CWin32GameActionsHost::AskGameName(const std::string& initial, const std::string& path,
                                        std::string* name) {
  CChangeGameNameDlg dialog(m_store, initial, path);
  // Any result other than kNoticeOk counts as cancelled.
  if (dialog.DoModal(m_owner) != kNoticeOk) return false;
  *name = dialog.Name();
  return true;
}

void CWin32GameActionsHost::ShowSamePathNotice() { CSamePathNoticeDlg().DoModal(m_owner); }

void CWin32GameActionsHost::ShowChangePathFailNotice() { CChangePathFailDlg().DoModal(m_owner); }

int CWin32GameActionsHost::ShowDeleteNotice() {
  return static_cast<int>(CDeleteGameNoticeDlg().DoModal(m_owner));
}

int CWin32GameActionsHost::ShowNoGameNotice() {
  return static_cast<int>(CNoGameNoticedlg().DoModal(m_owner));
}

void CWin32GameActionsHost::SetCurrentFolder(const std::string& folder) {
  ::SetCurrentDirectoryA(folder.c_str());
}

std::string CWin32GameActionsHost::ProgramFolder() { return m_store.ProgramFolder(); }

bool CWin32GameActionsHost::PathExists(const std::string& path) {
  return !path.empty() && ::PathFileExistsA(path.c_str());
}

void CWin32GameActionsHost::AddFavourite(const std::string& url, const std::string& title) {
  // Texts of the system code page, at most 1024 characters each.
  auto wide = [](const std::string& text) {
    std::vector<wchar_t> buffer(1025, L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, buffer.data(), 1024);
    // The last element is forced to zero, so the text passed on is terminated whatever the
    // conversion wrote.
    buffer[1024] = L'\0';
    return buffer;
  };
  // S_OK and S_FALSE both count as success and each must be balanced by CoUninitialize below.
  const HRESULT com = ::CoInitialize(nullptr);
  IShellUIHelper* helper = nullptr;
  if (SUCCEEDED(::CoCreateInstance(CLSID_ShellUIHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IShellUIHelper,
                                   reinterpret_cast<void**>(&helper))) && helper) {
    // The temporary buffer lives until the end of this statement, and SysAllocString copies it
    // into the BSTR.
    BSTR address = ::SysAllocString(wide(url).data());
    VARIANT name;
    ::VariantInit(&name);
    name.vt = VT_BSTR;
    name.bstrVal = ::SysAllocString(wide(title).data());
    // The title is freed by VariantClear, the address by SysFreeString, whether or not AddFavorite
    // ran.
    if (address) helper->AddFavorite(address, &name);
    ::VariantClear(&name);
    ::SysFreeString(address);
    helper->Release();
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
}

std::string CWin32GameActionsHost::LaunchTokenInput() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  // If localtime fails, the token is made from an empty input.
  return local ? vanto::LaunchTokenInput(*local) : std::string();
}

void CWin32GameActionsHost::OpenLauncher(const std::string& path, const std::string& parameters) {
  ::ShellExecuteA(nullptr, "open", path.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

// Kept until StartStatistics, which hands it to the thread as its argument.
void CWin32GameActionsHost::SetStartButton(int button) { StatButtonParam = button; }

void CWin32GameActionsHost::StartStatistics() {
  // An earlier thread's handle is closed without waiting; only the latest thread is waited for at
  // destruction.
  if (m_statisticsThread) ::CloseHandle(m_statisticsThread);
  m_statisticsStart = ::GetTickCount();
  // If the thread cannot start, the handle is null and the destructor skips the wait.
  m_statisticsThread = reinterpret_cast<HANDLE>(::_beginthreadex(
      nullptr, 0, SendStartStatistics, reinterpret_cast<void*>(static_cast<INT_PTR>(StatButtonParam)), 0,
      nullptr));
}

void CWin32GameActionsHost::RepaintBrowserPane() {
  // Does nothing when no repaint callback is set.
  if (m_repaintBrowser) m_repaintBrowser();
}

void CWin32GameActionsHost::EndLobby() {
  ::Sleep(500);
  // The calling thread blocks half a second first, and the dialog is ended only if its window
  // still exists.
  if (m_mainWindow && ::IsWindow(m_mainWindow)) ::EndDialog(m_mainWindow, IDOK);
}

}  // namespace vanto
