// The real VantoGame.exe against what it does not choose: killed at random moments while it
// writes the player's list, crashed right after a rename, a read-only list, and a hostile
// catalogue and skin.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "common/testing/shell_files.h"
#include "common/testing/test_files.h"
#include "common/testing/win_test_support.h"
#include "common/version.h"
#include "lobby/store/local_list_text.h"
#include "publisher/testing/demo_publisher.h"

namespace {

using vanto::test_files::ReadAll;
using vanto::test_files::ShellOperation;
using vanto::test_files::WindowsFolderFromEnv;
using vanto::test_files::WriteAll;

const char kTitle[] = "Halvex大厅";
const char kLobbyKey[] = "Software\\Halvex\\VantoLobby";
constexpr UINT kRenameMessage = WM_USER + 1;  // to the game list
constexpr int kGameListId = 129;
constexpr int kNameEditId = 1023;
constexpr UINT kFirstSkinCommand = 200;  // the title bar's skin menu: 200 + index

DWORD ProcessOf(HWND window) {
  DWORD id = 0;
  ::GetWindowThreadProcessId(window, &id);
  return id;
}

struct Search {
  DWORD process;
  int childId;  // 0: the lobby's main window
  HWND found;
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  if (ProcessOf(window) != search->process || !::IsWindowVisible(window)) return TRUE;
  char title[64] = "";
  ::GetWindowTextA(window, title, sizeof(title));
  // The main window has a child numbered like the name box too (a tab): dialogs are others.
  const bool lobby = std::string(title) == kTitle;
  if (search->childId ? !lobby && ::GetDlgItem(window, search->childId) != nullptr : lobby) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// A visible top-level window of `process` (the lobby, or a dialog with the child `childId`).
HWND WaitForWindowOf(HANDLE handle, DWORD process, int childId, DWORD ms) {
  for (DWORD waited = 0; waited < ms; waited += 50) {
    Search search{process, childId, nullptr};
    ::EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    if (::WaitForSingleObject(handle, 50) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

// Ends every process started from an executable named `exe` by `parent`.
void EndChildren(DWORD parent, const char* exe) {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32First(snapshot, &entry); more; more = ::Process32Next(snapshot, &entry)) {
    if (entry.th32ParentProcessID != parent || lstrcmpiA(entry.szExeFile, exe) != 0) continue;
    if (HANDLE child = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
      ::TerminateProcess(child, 1);
      ::WaitForSingleObject(child, 5000);
      ::CloseHandle(child);
    }
  }
  ::CloseHandle(snapshot);
}

class ListSurvival : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::FindWindowA(nullptr, kTitle), nullptr) << "a lobby is still running";
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    m_folder = std::string(temp) + "vanto_list_survival\\";
    ShellOperation(FO_DELETE, m_folder.substr(0, m_folder.size() - 1));
    ::CreateDirectoryA(m_folder.c_str(), nullptr);
    const std::string program = WindowsFolderFromEnv("VANTO_PROGRAM_DIR");
    for (const char* file : {"VantoGame.exe", "Tellback.exe"})
      ASSERT_TRUE(::CopyFileA((program + file).c_str(), (m_folder + file).c_str(), FALSE)) << file;
    ShellOperation(FO_COPY, program + "Skin", m_folder + "Skin");
    ServeCatalogue();
    // The lobby's registry values say this folder's list is the current one and the first
    // launch is behind it: nothing is merged or renamed at start.
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kLobbyKey);
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kLobbyKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string list = m_folder + "LocalConfig.ini";
    ::RegSetValueExA(key, "ConfigPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(list.c_str()),
                     static_cast<DWORD>(list.size() + 1));
    ::RegSetValueExA(key, "FirstLaunch", 0, REG_SZ, reinterpret_cast<const BYTE*>("1.0.4.6"), 8);
    ::RegCloseKey(key);
  }

  void TearDown() override {
    if (m_lobby) {
      ::TerminateProcess(m_lobby, 1);
      ::WaitForSingleObject(m_lobby, 5000);
      ::CloseHandle(m_lobby);
    }
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kLobbyKey);
    ShellOperation(FO_DELETE, m_folder.substr(0, m_folder.size() - 1));
  }

  void ServeCatalogue(const std::string& games = "[PARAM]\r\nGameCount=0\r\n") {
    const char* root = std::getenv("VANTO_PUBLISHER_ROOT_WIN");
    const char* mirrors = std::getenv("VANTO_PUBLISHER_MIRRORS");
    ASSERT_TRUE(root && mirrors) << "runs inside tools/publisher_server.py";
    const std::string port = std::string(mirrors).substr(0, std::string(mirrors).find(','));
    const std::string dir = std::string(root) + "\\mirror1";
    for (const char* part : {"", "\\plmtest", "\\plmtest\\VantoGame"}) ::CreateDirectoryA((dir + part).c_str(), nullptr);
    // Signed by the demo publisher, whose key the lobby trusts.
    const std::string catalogue = games + "[Version]\r\nNewVTZoru=" VANTO_VERSION_TEXT "\r\nCatalogueSerial=1\r\n";
    WriteAll(dir + "\\plmtest\\VantoGame\\VTConfig.ini", catalogue);
    WriteAll(dir + "\\plmtest\\VantoGame\\VTConfig.ini.sig", vanto::test::DemoSignature(catalogue));
    WriteAll(m_folder + "Servers.ini", "[Servers]\r\nCatalogueMirror1=http://127.0.0.1:" + port + "\r\n");
  }

  // Starts the lobby in place and waits for its window.
  HWND StartLobby() {
    std::string commandLine = "\"" + m_folder + "VantoGame.exe\" -direct";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, m_folder.c_str(),
                          &startup, &info))
      return nullptr;
    ::CloseHandle(info.hThread);
    m_lobby = info.hProcess;
    m_lobbyId = info.dwProcessId;
    return WaitForWindowOf(m_lobby, m_lobbyId, 0, 30000);
  }

  // Waits for the lobby to end by itself (or ends it) and forgets it.
  DWORD EndLobby(bool kill, DWORD ms = 20000) {
    if (kill) ::TerminateProcess(m_lobby, 9);
    EXPECT_EQ(::WaitForSingleObject(m_lobby, ms), WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeProcess(m_lobby, &code);
    ::CloseHandle(m_lobby);
    m_lobby = nullptr;
    return code;
  }

  std::string List() { return ReadAll(m_folder + "LocalConfig.ini"); }

  std::string m_folder;
  HANDLE m_lobby = nullptr;
  DWORD m_lobbyId = 0;
};

// Killed while it writes the list again and again (the skin choice flipping, and the saves of
// a log-off), the lobby leaves either the list before a write or the list after it, whole.
TEST_F(ListSurvival, KilledWhileSavingLeavesTheOldOrTheNewList) {
  // Entries whose launcher is gone leave the list when it is filled: these all exist.
  std::vector<vanto::LocalGame> games;
  ::CreateDirectoryA((m_folder + "games").c_str(), nullptr);
  for (int i = 1; i <= 150; ++i) {
    char number[8];
    std::snprintf(number, sizeof(number), "%03d", i);
    const std::string launcher = m_folder + "games\\g" + number + ".exe";
    ASSERT_TRUE(WriteAll(launcher, "MZ"));
    games.push_back({std::string("游戏") + number, std::string("T") + number, vanto::kGroupClient, launcher});
  }
  const std::string blue = vanto::FormatLocalGameList("VoverezOdazor", "", games);
  const std::string green = vanto::FormatLocalGameList("JadeGlow", "", games);
  ASSERT_TRUE(WriteAll(m_folder + "LocalConfig.ini", blue));

  std::mt19937 random(12345);
  int rounds = 0, cutMidWrite = 0, changed = 0;
  const DWORD start = ::GetTickCount();
  std::string before = blue;
  // Bounded by rounds and by time, whichever ends first.
  while (rounds < 10 && ::GetTickCount() - start < 30000) {
    HWND lobby = StartLobby();
    ASSERT_NE(lobby, nullptr) << "round " << rounds;
    const DWORD until = ::GetTickCount() + std::uniform_int_distribution<DWORD>(30, 700)(random);
    bool green_next = before == blue;
    while (::GetTickCount() < until) {
      ::PostMessageA(lobby, WM_COMMAND, kFirstSkinCommand + (green_next ? 1 : 0), 0);
      green_next = !green_next;
      // Enough saves queued that the lobby is writing most of the time.
      for (int i = 0; i < 30; ++i) ::PostMessageA(lobby, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
      ::Sleep(std::uniform_int_distribution<DWORD>(0, 10)(random));
    }
    EndLobby(true);
    const std::string after = List();
    ASSERT_TRUE(after == blue || after == green)
        << "round " << rounds << ": a torn list of " << after.size() << " bytes:\n" << after.substr(0, 300);
    if (after != before) ++changed;
    if (::GetFileAttributesA((m_folder + "LocalConfig.ini.new").c_str()) != INVALID_FILE_ATTRIBUTES) ++cutMidWrite;
    before = after;
    ++rounds;
  }
  EXPECT_GE(rounds, 5);
  EXPECT_GT(changed, 0) << "the lobby never saved";
  std::printf("%d kills, %d with a write under way, %d with a changed list\n", rounds, cutMidWrite, changed);
}

// Renamed, then crashed: the next start has the new name (and keeps it at its own exit).
TEST_F(ListSurvival, RenameSurvivesACrash) {
  const std::string launcher = m_folder + "Launch.exe";
  WriteAll(launcher, "MZ");
  const std::vector<vanto::LocalGame> games = {{"旧名字", "PLM", vanto::kGroupClient, launcher}};
  // The last game is selected at start: the rename acts on it.
  WriteAll(m_folder + "LocalConfig.ini", vanto::FormatLocalGameList("VoverezOdazor", launcher, games));

  HWND lobby = StartLobby();
  ASSERT_NE(lobby, nullptr);
  HWND list = ::GetDlgItem(lobby, kGameListId);
  ASSERT_NE(list, nullptr);
  HWND dialog = nullptr;
  // The list is filled after the catalogue: until then a rename has no row to act on.
  for (int attempt = 0; attempt < 40 && !dialog; ++attempt) {
    ::PostMessageA(list, kRenameMessage, 0, 0);
    dialog = WaitForWindowOf(m_lobby, m_lobbyId, kNameEditId, 500);
  }
  ASSERT_NE(dialog, nullptr) << "no rename dialog";
  const std::string name = "新名字";
  ::SendMessageA(::GetDlgItem(dialog, kNameEditId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
  for (int i = 0; i < 100 && ::IsWindow(dialog); ++i) ::Sleep(50);
  ASSERT_FALSE(::IsWindow(dialog));

  // A thread started at address 0 faults inside the lobby: the crash path ends it.
  HANDLE thread = ::CreateRemoteThread(m_lobby, nullptr, 0, nullptr, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ::CloseHandle(thread);
  const DWORD crashed = m_lobbyId;
  EndLobby(false);
  EndChildren(crashed, "Tellback.exe");
  EXPECT_NE(List().find("Name=" + name + "\r\n"), std::string::npos) << List();

  lobby = StartLobby();
  ASSERT_NE(lobby, nullptr);
  ::Sleep(1000);
  ::PostMessageA(lobby, WM_CLOSE, 0, 0);
  EXPECT_EQ(EndLobby(false), 0u);
  EXPECT_EQ(List(), vanto::FormatLocalGameList("VoverezOdazor", launcher,
                                               {{name, "PLM", vanto::kGroupClient, launcher}}));
}

// A read-only list: the first change that cannot be written is told once, the lobby goes on,
// and the file stays as the player left it.
TEST_F(ListSurvival, ReadOnlyListIsToldOnceAndKept) {
  const std::string list = m_folder + "LocalConfig.ini";
  const std::string original = vanto::FormatLocalGameList("VoverezOdazor", "", {});
  WriteAll(list, original);
  ASSERT_TRUE(::SetFileAttributesA(list.c_str(), FILE_ATTRIBUTE_READONLY));

  HWND lobby = StartLobby();
  ASSERT_NE(lobby, nullptr);
  ::PostMessageA(lobby, WM_COMMAND, kFirstSkinCommand + 1, 0);  // another skin: a change
  HWND notice = WaitForWindowOf(m_lobby, m_lobbyId, IDOK, 10000);
  ASSERT_NE(notice, nullptr) << "no notice";
  ::Sleep(300);  // drawn by then
  RECT frame;
  ::GetWindowRect(notice, &frame);
  HDC screen = ::GetDC(nullptr);
  vanto::testing_support::SaveDcAsBmp(screen, frame.left, frame.top, frame.right - frame.left,
                                      frame.bottom - frame.top,
                                      vanto::testing_support::ScreenshotFolder() + "list_not_saved.bmp");
  ::ReleaseDC(nullptr, screen);
  ::PostMessageA(notice, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(notice, IDOK)));
  for (int i = 0; i < 100 && ::IsWindow(notice); ++i) ::Sleep(50);
  ASSERT_FALSE(::IsWindow(notice));

  ::PostMessageA(lobby, WM_COMMAND, kFirstSkinCommand, 0);  // and back: no second notice
  EXPECT_EQ(WaitForWindowOf(m_lobby, m_lobbyId, IDOK, 2000), nullptr);
  ::PostMessageA(lobby, WM_CLOSE, 0, 0);
  EXPECT_EQ(EndLobby(false), 0u);  // nor at exit
  ::SetFileAttributesA(list.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(List(), original);
}

// Rows of the lobby's game tree (list -> scroll host -> limit -> tree); 1 while it shows only
// the row saying that the list is being downloaded.
int TreeRows(HWND lobby) {
  HWND list = ::GetDlgItem(lobby, kGameListId);
  HWND host = list ? ::GetDlgItem(list, 1004) : nullptr;
  HWND limit = host ? ::GetDlgItem(host, 200) : nullptr;
  HWND tree = limit ? ::GetDlgItem(limit, 1004) : nullptr;
  return tree ? static_cast<int>(::SendMessageA(tree, TVM_GETCOUNT, 0, 0)) : 0;
}

// A catalogue claiming two billion games and a skin with pictures whose headers claim
// 60000 x 60000 pixels: the list fills with the games that exist, the lobby's memory stays
// that of an ordinary start.
TEST_F(ListSurvival, HostileCatalogueAndSkinKeepTimeAndMemory) {
  std::string games = "[PARAM]\r\nGameCount=2000000000\r\nGame1=A\r\nGame2=B\r\nGame1999999999=C\r\n";
  for (const char* name : {"A", "B", "C"})
    games += std::string("[") + name + "]\r\nGameGroup=MMORPG\r\nGameName=Game" + name +
             "\r\nGameGrade=\r\nGameType=T" + name + "\r\nGameURLDownLoad=\r\nGameURLDownLoad_MAX=\r\n"
             "GameURLHome=\r\nGameURLHome_MAX=\r\nGameLaunchName=Launch.exe\r\n";
  ServeCatalogue(games);
  const std::string skin = m_folder + "Skin\\VoverezOdazor\\";
  std::string jpeg = ReadAll(skin + "MainUI.jpg");
  std::string ini = ReadAll(skin + "Skin.ini");
  ASSERT_FALSE(ini.empty());
  // Every picture of the skin's own that is a jpg is swapped for a giant one of the same name.
  for (std::size_t i = 0; i + 8 < jpeg.size() && !jpeg.empty(); ++i) {
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == 0xC0) {
      jpeg[i + 5] = jpeg[i + 7] = static_cast<char>(0xEA);
      jpeg[i + 6] = jpeg[i + 8] = 0x60;
      break;
    }
  }
  if (!jpeg.empty()) WriteAll(m_folder + "Skin\\VoverezOdazor\\Giant.jpg", jpeg);
  std::string bmp = std::string("BM") + std::string(12, '\0') + std::string("\x28\0\0\0\x60\xEA\0\0\x60\xEA\0\0\x01\0\x18\0", 16) +
                    std::string(64, '\0');
  WriteAll(skin + "GiantB.bmp", bmp);
  const std::size_t pictures = ini.find("[Pic]\r\n");
  ASSERT_NE(pictures, std::string::npos);
  ini.insert(pictures + 7, "GiantA=Giant.jpg\r\nGiantB=GiantB.bmp\r\n");
  WriteAll(skin + "Skin.ini", ini);

  const DWORD start = ::GetTickCount();
  HWND lobby = StartLobby();
  ASSERT_NE(lobby, nullptr);
  int rows = 0;
  for (int i = 0; i < 600 && rows <= 1; ++i) {
    ::Sleep(50);
    rows = TreeRows(lobby);
  }
  const DWORD filled = ::GetTickCount() - start;
  // The flagship and the three games that exist, under their root and group.
  EXPECT_EQ(rows, 6) << "the list was not filled";
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof(memory);
  ::GetProcessMemoryInfo(m_lobby, &memory, sizeof(memory));
  EXPECT_LT(memory.PeakPagefileUsage, 200u << 20);
  std::printf("list filled %lu ms after the start; peak memory %lu KB\n", static_cast<unsigned long>(filled),
              static_cast<unsigned long>(memory.PeakPagefileUsage / 1024));
  ::PostMessageA(lobby, WM_CLOSE, 0, 0);
  EXPECT_EQ(EndLobby(false), 0u);
}

}  // namespace
