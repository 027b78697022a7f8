// The journey test's hands: a small Windows program that finds the lobby's and Tellback's
// windows from outside and sends them what a player's clicks would. One command per run; the
// results go, as "key=value" lines in the system code page, to the file named first:
//
//   journey_driver RESULT_FILE COMMAND [ARGUMENTS...]
//
//   lobby SECONDS [OLD_PID]   wait for the main window (of another process than OLD_PID) with
//                             its list filled; writes pid, page, selected and one row= per row
//   select TEXT               select the row with this text
//   import | rename           the game list's import and rename messages (the dialogs follow)
//   file-dialog TITLE PATH    in the open-file dialog titled TITLE, open PATH
//   name-dialog NAME          in the game name dialog, enter NAME and press 确定
//   start-game                start the selected game; waits for the lobby to end
//   close-lobby               the title bar's close; waits for the lobby to end
//   update-dialog SECONDS     wait for the update dialog; writes its percentage
//   notice SECONDS            wait for the catalogue notice; press-notice presses its 确定
//   update-failed SECONDS     wait for the update-failed notice; decline-update presses its 否
//   about                     right click on the title bar, the window menu's last entry: the
//                             About box; close-about presses its 确定
//   crash                     make the lobby fault; waits for Tellback's dialog
//   crash-in-code             the same, the fault inside the lobby's own code: its exported
//                             tSetCPPException called with an unreadable text
//   report-send CONTACT       enter the contact, press send, wait for the answer's message box
//   press-box                 press the message box's button; waits for Tellback to end
//   dismiss-box               press the message box's button; waits for the box to close
//   launcher-log PATH         check a stand-in launcher's log: token (1 when its last argument
//                             is today's launch token) and folder
// The exit status is 0 when the command reached its state, 1 otherwise (with error= lines).
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "lobby/gamelist/game_list_resource.h"
#include "lobby/gamelist/game_list_wnd.h"
#include "lobby/gamelist/game_notices_resource.h"
#include "lobby/launch/launch_token.h"
#include "lobby/skin/skin_scroll_bar.h"
#include "lobby/shell/about_dlg.h"
#include "lobby/shell/lobby_app.h"
#include "lobby/shell/main_window.h"
#include "lobby/skin/title_bar_wnd.h"
#include "lobby/update/update_dialogs_resource.h"
#include "lobby/update/update_notices.h"
#include "reporter/resource.h"

namespace {

using vanto::CSkinScrollWnd;
using vanto::CTitleBarWnd;
using vanto::CVANTOLobbyShellApp;
using vanto::CVANTOLobbyShellDlg;
constexpr int kNoticeCloseId = 1000;  // the notices' close button
constexpr LPARAM kLoadingRow = vanto::kItemLoading;
const char* const kReporterTitles[] = {"《Orvanta》出现了错误", "OOPS!"};

std::string g_result;

// One line per value: line breaks inside it become blanks.
void Put(const std::string& key, const std::string& value) {
  std::string line = value;
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  g_result += key + "=" + line + "\n";
}

bool Fail(const std::string& why) {
  Put("error", why);
  return false;
}

// Polls `reached` every 50 ms for up to `ms`.
bool WaitFor(DWORD ms, const std::function<bool()>& reached) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    if (reached()) return true;
    if (::GetTickCount() - start >= ms) return false;
    ::Sleep(50);
  }
}

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  return process;
}

// Asked of the window itself: GetWindowText does not ask controls of other processes.
std::string TextOf(HWND window) {
  char text[2048] = "";
  DWORD_PTR copied = 0;
  if (window && ::SendMessageTimeoutA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text),
                                      SMTO_ABORTIFHUNG, 2000, &copied))
    return std::string(text, copied < sizeof(text) ? copied : sizeof(text) - 1);
  return std::string();
}

struct TopLevelSearch {
  const std::function<bool(HWND)>* visit;
  HWND found;
};

BOOL CALLBACK EnumerateTopLevel(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<TopLevelSearch*>(parameter);
  if (!(*search->visit)(window)) return TRUE;
  search->found = window;
  return FALSE;
}

std::string ClassOf(HWND window) {
  char name[64] = "";
  ::GetClassNameA(window, name, sizeof(name));
  return name;
}

// Calls `visit` for every top-level window until it returns true; returns that window.
HWND FirstTopLevel(const std::function<bool(HWND)>& visit) {
  TopLevelSearch search{&visit, nullptr};
  ::EnumWindows(EnumerateTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Visible top-level dialogs (class "#32770") that `accept` takes.
HWND FindDialog(const std::function<bool(HWND)>& accept) {
  return FirstTopLevel([&](HWND window) {
    return ClassOf(window) == "#32770" && ::IsWindowVisible(window) && accept(window);
  });
}

HWND WaitForDialog(DWORD ms, const std::function<bool(HWND)>& accept) {
  HWND found = nullptr;
  WaitFor(ms, [&] { return (found = FindDialog(accept)) != nullptr; });
  return found;
}

HWND DialogWithChild(int id, DWORD ms) {
  return WaitForDialog(ms, [id](HWND dialog) { return ::GetDlgItem(dialog, id) != nullptr; });
}

// A button press as the button itself reports it.
void Press(HWND dialog, int id) {
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

bool WaitForExit(DWORD process, DWORD ms) {
  HANDLE handle = ::OpenProcess(SYNCHRONIZE, FALSE, process);
  if (!handle) return true;  // already gone
  const bool ended = ::WaitForSingleObject(handle, ms) == WAIT_OBJECT_0;
  ::CloseHandle(handle);
  return ended;
}

// ---- the lobby's main window and its game tree

HWND LobbyWindow(DWORD notProcess = 0) {
  return FirstTopLevel([&](HWND window) {
    return ::IsWindowVisible(window) && TextOf(window) == CVANTOLobbyShellApp::kWindowTitle && ProcessOf(window) != notProcess;
  });
}

HWND GameList(HWND lobby) { return lobby ? ::GetDlgItem(lobby, CVANTOLobbyShellDlg::kGameListId) : nullptr; }

// The tree lives in the skinned scroll host: list -> host -> limit -> tree.
HWND GameTree(HWND lobby) {
  HWND host = GameList(lobby) ? ::GetDlgItem(GameList(lobby), IDC_GAMETREE) : nullptr;
  HWND limit = host ? ::GetDlgItem(host, CSkinScrollWnd::kLimitId) : nullptr;
  return limit ? ::GetDlgItem(limit, IDC_GAMETREE) : nullptr;
}

struct Row {
  HTREEITEM item;
  LPARAM kind;
  int depth;
  std::string text;
};

// Reads the rows of another process's tree: the item structure and the text buffer live in
// memory of that process, as the tree control only understands its own addresses.
std::vector<Row> ReadRows(HWND tree) {
  std::vector<Row> rows;
  HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE,
                                 FALSE, ProcessOf(tree));
  if (!process) return rows;
  const SIZE_T textSize = 260;
  char* remote = static_cast<char*>(
      ::VirtualAllocEx(process, nullptr, sizeof(TVITEMA) + textSize, MEM_COMMIT, PAGE_READWRITE));
  if (remote) {
    std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
      for (; item && rows.size() < 1000;
           item = reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT,
                                                              reinterpret_cast<LPARAM>(item)))) {
        TVITEMA query{};
        query.mask = TVIF_TEXT | TVIF_PARAM;
        query.hItem = item;
        query.pszText = remote + sizeof(TVITEMA);
        query.cchTextMax = static_cast<int>(textSize);
        SIZE_T moved = 0;
        ::WriteProcessMemory(process, remote, &query, sizeof(query), &moved);
        ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote));
        TVITEMA answer{};
        char text[260] = "";
        ::ReadProcessMemory(process, remote, &answer, sizeof(answer), &moved);
        ::ReadProcessMemory(process, remote + sizeof(TVITEMA), text, sizeof(text) - 1, &moved);
        rows.push_back({item, answer.lParam, depth, text});
        walk(reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                        reinterpret_cast<LPARAM>(item))),
             depth + 1);
      }
    };
    walk(reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0);
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  ::CloseHandle(process);
  return rows;
}

bool ListFilled(const std::vector<Row>& rows) {
  return !rows.empty() && !(rows.size() == 1 && rows[0].kind == kLoadingRow);
}

void PutRows(HWND lobby) {
  HWND tree = GameTree(lobby);
  const std::vector<Row> rows = ReadRows(tree);
  const auto selected = reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  for (const Row& row : rows) {
    Put("row", std::to_string(row.depth) + "\t" + std::to_string(row.kind) + "\t" + row.text);
    if (row.item == selected) Put("selected", row.text);
  }
  Put("page", TextOf(::GetDlgItem(lobby, CVANTOLobbyShellDlg::kBrowserId)));
}

bool Lobby(DWORD seconds, DWORD oldProcess) {
  HWND lobby = nullptr;
  const bool filled = WaitFor(seconds * 1000, [&] {
    lobby = LobbyWindow(oldProcess);
    return lobby && ListFilled(ReadRows(GameTree(lobby)));
  });
  if (!filled) return Fail(lobby ? "the list was not filled" : "no lobby window");
  // The page follows the selection a moment after the fill.
  WaitFor(2000, [&] { return !TextOf(::GetDlgItem(lobby, CVANTOLobbyShellDlg::kBrowserId)).empty(); });
  Put("pid", std::to_string(ProcessOf(lobby)));
  PutRows(lobby);
  return true;
}

HWND RunningLobby() {
  HWND lobby = LobbyWindow();
  if (!lobby) Fail("no lobby window");
  return lobby;
}

bool Select(const std::string& text) {
  HWND lobby = RunningLobby();
  if (!lobby) return false;
  HWND tree = GameTree(lobby);
  for (const Row& row : ReadRows(tree)) {
    if (row.text != text) continue;
    ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(row.item));
    ::SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(row.item));
    WaitFor(2000, [&] { return !TextOf(::GetDlgItem(lobby, CVANTOLobbyShellDlg::kBrowserId)).empty(); });
    PutRows(lobby);
    return true;
  }
  return Fail("no row " + text);
}

bool PostToList(UINT message) {
  HWND lobby = RunningLobby();
  if (!lobby) return false;
  ::PostMessageA(GameList(lobby), message, 0, 0);
  return true;
}

bool EndLobby(UINT message, HWND target) {
  HWND lobby = RunningLobby();
  if (!lobby) return false;
  const DWORD process = ProcessOf(lobby);
  const DWORD posted = ::GetTickCount();
  ::PostMessageA(target ? target : lobby, message, 0, 0);
  if (!WaitForExit(process, 20000)) return Fail("the lobby did not end");
  Put("ended_after_ms", std::to_string(::GetTickCount() - posted));
  return true;
}

// ---- dialogs

BOOL CALLBACK ListChild(HWND child, LPARAM) {
  Put("child", ClassOf(child) + " " + std::to_string(::GetDlgCtrlID(child)) + " " + TextOf(child));
  return TRUE;
}

BOOL CALLBACK FindFileNameEdit(HWND child, LPARAM found) {
  const int id = ::GetDlgCtrlID(child);
  if (ClassOf(child) != "Edit" || (id != 0x480 && id != 0x47c)) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

bool FileDialog(const std::string& title, const std::string& path) {
  HWND dialog = WaitForDialog(10000, [&](HWND d) { return TextOf(d) == title; });
  if (!dialog) return Fail("no dialog " + title);
  // The file name box: an edit (edt1), or the edit inside the combo box cmb13, by version.
  HWND name = nullptr;
  ::EnumChildWindows(dialog, FindFileNameEdit, reinterpret_cast<LPARAM>(&name));
  if (!name) {
    // What the dialog does have, for whoever reads the failure.
    ::EnumChildWindows(dialog, ListChild, 0);
    return Fail("no file name box");
  }
  ::SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  Press(dialog, IDOK);
  if (!WaitFor(10000, [&] { return !::IsWindow(dialog); })) return Fail("the dialog stayed open");
  return true;
}

bool NameDialog(const std::string& name) {
  HWND dialog = DialogWithChild(IDC_GAME_NAME_EDIT, 10000);
  if (!dialog) return Fail("no name dialog");
  Put("offered", TextOf(::GetDlgItem(dialog, IDC_GAME_NAME_EDIT)));
  ::SendMessageA(::GetDlgItem(dialog, IDC_GAME_NAME_EDIT), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(name.c_str()));
  Press(dialog, IDOK);
  if (!WaitFor(10000, [&] { return !::IsWindow(dialog); })) return Fail("the dialog stayed open");
  HWND lobby = RunningLobby();
  if (!lobby) return false;
  // The list is rebuilt after the dialog.
  WaitFor(3000, [&] {
    for (const Row& row : ReadRows(GameTree(lobby)))
      if (row.text == name) return true;
    return false;
  });
  PutRows(lobby);
  return true;
}

bool UpdateDialog(DWORD seconds) {
  HWND dialog = DialogWithChild(IDC_UPDATE_PERCENT, seconds * 1000);
  if (!dialog) return Fail("no update dialog");
  Put("pid", std::to_string(ProcessOf(dialog)));
  // Let the download show some progress.
  WaitFor(3000, [&] {
    const std::string percent = TextOf(::GetDlgItem(dialog, IDC_UPDATE_PERCENT));
    return !::IsWindow(dialog) || (percent != "0%" && !percent.empty());
  });
  Put("percent", TextOf(::GetDlgItem(dialog, IDC_UPDATE_PERCENT)));
  return true;
}

HWND CatalogueNotice(DWORD ms) {
  return WaitForDialog(ms, [](HWND d) {
    return ::GetDlgItem(d, IDOK) && ::GetDlgItem(d, kNoticeCloseId) && !::GetDlgItem(d, IDC_GAME_NAME_EDIT);
  });
}

HWND UpdateFailedNotice(DWORD ms) {
  return WaitForDialog(ms, [](HWND d) {
    return ::GetDlgItem(d, vanto::CUpdateFailDlg::kYesId) && ::GetDlgItem(d, vanto::CUpdateFailDlg::kNoId);
  });
}

HWND ReporterDialog(DWORD ms) {
  return WaitForDialog(ms, [](HWND d) {
    for (const char* title : kReporterTitles)
      if (TextOf(d) == title) return true;
    return false;
  });
}

// Tellback's message boxes carry the caption "Tellback"; their text is in a static child.
HWND ReporterBox(DWORD ms) {
  return WaitForDialog(ms, [](HWND d) { return TextOf(d) == "Tellback"; });
}

std::string StaticTexts(HWND dialog) {
  std::string text;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (ClassOf(child) == "Static") text += TextOf(child);
  return text;
}

// Where the lobby process `id` has its exported `name`: the export's offset in the program
// file, added to the base the program is loaded at in that process. Null when not found.
LPTHREAD_START_ROUTINE RemoteExport(DWORD id, const char* name) {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, id);
  if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
  MODULEENTRY32 program{};
  program.dwSize = sizeof(program);
  const bool found = ::Module32First(snapshot, &program);
  ::CloseHandle(snapshot);
  if (!found) return nullptr;
  HMODULE image = ::LoadLibraryExA(program.szExePath, nullptr, DONT_RESOLVE_DLL_REFERENCES);
  if (!image) return nullptr;
  FARPROC local = ::GetProcAddress(image, name);
  const std::uintptr_t offset = local ? reinterpret_cast<std::uintptr_t>(local) - reinterpret_cast<std::uintptr_t>(image) : 0;
  ::FreeLibrary(image);
  if (!local) return nullptr;
  return reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<std::uintptr_t>(program.modBaseAddr) + offset);
}

bool Crash(bool inOwnCode) {
  HWND lobby = RunningLobby();
  if (!lobby) return false;
  const DWORD id = ProcessOf(lobby);
  HANDLE process = ::OpenProcess(PROCESS_ALL_ACCESS, FALSE, id);
  if (!process) return Fail("lobby process not opened");
  // A thread that starts at address 0 faults at once, inside the lobby; one that starts at
  // tSetCPPException with the text pointer 1 faults while the lobby's code reads that text.
  LPTHREAD_START_ROUTINE start = nullptr;
  if (inOwnCode && !(start = RemoteExport(id, "_Z16tSetCPPExceptionPKc"))) {
    ::CloseHandle(process);
    return Fail("tSetCPPException not found in the lobby");
  }
  HANDLE thread = ::CreateRemoteThread(process, nullptr, 0, start, reinterpret_cast<LPVOID>(1), 0, nullptr);
  if (thread) ::CloseHandle(thread);
  const bool ended = ::WaitForSingleObject(process, 20000) == WAIT_OBJECT_0;
  DWORD code = 0;
  ::GetExitCodeProcess(process, &code);
  ::CloseHandle(process);
  if (!thread) return Fail("no remote thread");
  if (!ended) return Fail("the lobby did not end");
  Put("lobby_exit", std::to_string(code));
  HWND dialog = ReporterDialog(20000);
  if (!dialog) return Fail("no Tellback dialog");
  Put("title", TextOf(dialog));
  Put("description", TextOf(::GetDlgItem(dialog, IDC_SMALL_INFO)));
  return true;
}

bool ReportSend(const std::string& contact) {
  HWND dialog = ReporterDialog(5000);
  if (!dialog) return Fail("no Tellback dialog");
  ::SendMessageA(::GetDlgItem(dialog, IDC_ATTACH), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(contact.c_str()));
  Press(dialog, IDC_SEND);
  HWND box = ReporterBox(60000);
  if (!box) return Fail("no answer");
  Put("answer", StaticTexts(box));
  return true;
}

bool DismissBox() {
  HWND box = ReporterBox(5000);
  if (!box) return Fail("no message box");
  Press(box, IDOK);
  return WaitFor(10000, [&] { return !::IsWindow(box); }) || Fail("the message box stayed open");
}

bool PressBox() {
  HWND box = ReporterBox(5000);
  if (!box) return Fail("no message box");
  const DWORD process = ProcessOf(box);
  Press(box, IDOK);
  if (!WaitForExit(process, 20000)) return Fail("Tellback did not end");
  return true;
}

// The stand-in launcher writes its command line and its current folder, a line each.
bool LauncherLog(const std::string& path) {
  std::string log;
  if (FILE* in = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), in)) > 0;) log.append(buffer, n);
    std::fclose(in);
  }
  const std::size_t lineEnd = log.find('\n');
  if (lineEnd == std::string::npos) return Fail("no launcher log");
  const std::string commandLine = log.substr(0, lineEnd);
  std::string folder = log.substr(lineEnd + 1);
  while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r')) folder.pop_back();
  const std::time_t now = std::time(nullptr);
  const std::string token = vanto::MakeLaunchToken(vanto::LaunchTokenInput(*std::localtime(&now)));
  const bool tokenLast = commandLine.size() > token.size() &&
                         commandLine.compare(commandLine.size() - token.size() - 1, std::string::npos,
                                             " " + token) == 0;
  Put("token", tokenLast ? "1" : "0");
  Put("folder", folder);
  return true;
}

HWND AboutBox(DWORD lobbyProcess, DWORD ms) {
  return WaitForDialog(ms, [lobbyProcess](HWND d) {
    return ProcessOf(d) == lobbyProcess && ::GetDlgItem(d, vanto::CAboutDlg::kOkId) &&
           ::GetDlgItem(d, vanto::CAboutDlg::kCloseId);
  });
}

bool About() {
  HWND lobby = RunningLobby();
  if (!lobby) return false;
  RECT frame{};
  ::GetWindowRect(lobby, &frame);
  const POINT title{frame.left + 300, frame.top + 10};
  ::PostMessageA(lobby, WM_NCRBUTTONUP, HTCAPTION, MAKELPARAM(title.x, title.y));
  HWND menu = nullptr;
  if (!WaitFor(5000, [&] { return (menu = ::FindWindowA("#32768", nullptr)) && ::IsWindowVisible(menu); }))
    return Fail("no window menu");
  // Up from no selection is the last entry.
  ::PostMessageA(menu, WM_KEYDOWN, VK_UP, 0);
  ::PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
  return AboutBox(ProcessOf(lobby), 5000) || Fail("no About box");
}

bool CloseAbout() {
  HWND lobby = RunningLobby();
  HWND about = lobby ? AboutBox(ProcessOf(lobby), 5000) : nullptr;
  if (!about) return Fail("no About box");
  Press(about, vanto::CAboutDlg::kOkId);
  return WaitFor(5000, [&] { return !::IsWindow(about); }) || Fail("the About box stayed open");
}

bool Run(const std::vector<std::string>& args) {
  const std::string command = args.empty() ? "" : args[0];
  auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : std::string(); };
  auto number = [&](std::size_t i, DWORD fallback) {
    return i < args.size() ? static_cast<DWORD>(std::strtoul(args[i].c_str(), nullptr, 10)) : fallback;
  };
  if (command == "lobby") return Lobby(number(1, 60), number(2, 0));
  if (command == "select") return Select(arg(1));
  if (command == "import") return PostToList(vanto::WM_GAMELIST_IMPORT);
  if (command == "rename") return PostToList(vanto::WM_GAMELIST_RENAME);
  if (command == "file-dialog") return FileDialog(arg(1), arg(2));
  if (command == "name-dialog") return NameDialog(arg(1));
  if (command == "start-game") {
    HWND lobby = RunningLobby();
    return lobby && EndLobby(vanto::WM_GAMELIST_START, GameList(lobby));
  }
  if (command == "close-lobby") return EndLobby(CTitleBarWnd::kCloseMessage, nullptr);
  if (command == "update-dialog") return UpdateDialog(number(1, 60));
  if (command == "notice") {
    HWND notice = CatalogueNotice(number(1, 60) * 1000);
    if (notice) Put("pid", std::to_string(ProcessOf(notice)));
    return notice || Fail("no notice");
  }
  if (command == "press-notice") {
    HWND notice = CatalogueNotice(5000);
    if (notice) Press(notice, IDOK);
    return (notice && WaitFor(10000, [&] { return !::IsWindow(notice); })) || Fail("notice not closed");
  }
  if (command == "update-failed") return UpdateFailedNotice(number(1, 60) * 1000) || Fail("no notice");
  if (command == "decline-update") {
    HWND notice = UpdateFailedNotice(5000);
    if (notice) Press(notice, vanto::CUpdateFailDlg::kNoId);
    return (notice && WaitFor(10000, [&] { return !::IsWindow(notice); })) || Fail("notice not closed");
  }
  if (command == "about") return About();
  if (command == "close-about") return CloseAbout();
  if (command == "crash") return Crash(false);
  if (command == "crash-in-code") return Crash(true);
  if (command == "dismiss-box") return DismissBox();
  if (command == "report-send") return ReportSend(arg(1));
  if (command == "press-box") return PressBox();
  if (command == "launcher-log") return LauncherLog(arg(1));
  return Fail("unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: journey_driver RESULT_FILE COMMAND [ARGUMENTS...]\n");
    return 2;
  }
  const std::vector<std::string> args(argv + 2, argv + argc);
  const bool reached = Run(args);
  if (FILE* out = std::fopen(argv[1], "wb")) {
    std::fwrite(g_result.data(), 1, g_result.size(), out);
    std::fclose(out);
  }
  return reached ? 0 : 1;
}
