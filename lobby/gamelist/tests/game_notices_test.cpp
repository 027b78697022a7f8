// The game entry notices and the rename dialog on real windows, and the start of a game end to
// end: a stand-in launcher records how it was started, the statistics reach the local server.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/gbk_text.h"
#include "common/program_folder.h"
#include "full_test_skin.h"
#include "lobby/gamelist/game_actions.h"
#include "lobby/gamelist/game_actions_host.h"
#include "lobby/gamelist/game_notices.h"
#include "lobby/launch/launch_token.h"
#include "lobby/skin/client_skin.h"
#include "lobby/store/game_store.h"
#include "common/testing/test_files.h"

using namespace vanto;
using namespace vanto::testing;

namespace {

using vanto::test_files::ReadAll;
using vanto::test_files::WriteAll;

// Set up once by NoticeEnvironment and shared by every test: the folder holds the generated skins,
// and g_skin has TestBlue loaded unless a test switches skins and switches back.
TempProgramFolder* g_folder = nullptr;
CClientSkin* g_skin = nullptr;

// Runs `steps` once the modal dialog `dialog` is up; a second timer ends a dialog that the
// steps failed to end, so a fault never hangs the run.
ui::CDialogImplRoot* g_running = nullptr;
// Taken exactly once by StepTimer; RunModal refills it for each dialog.
std::function<void()> g_steps;
// Thread timer ids, zero while no timer is set, so RunModal kills only the timers still alive.
UINT_PTR g_stepTimer = 0, g_guardTimer = 0;

// Fires every 20 ms on the thread's queue, which the modal loop of DoModal keeps dispatching. It
// does nothing until the dialog's window exists and is visible. The steps are moved out and the
// global cleared before they run, so they run at most once even if another tick is dispatched
// while they send messages.
void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_running || !g_running->m_hWnd || !::IsWindowVisible(g_running->m_hWnd)) return;
  ::KillTimer(nullptr, g_stepTimer);
  g_stepTimer = 0;
  auto steps = std::move(g_steps);
  g_steps = nullptr;
  if (steps) steps();
}

// Fires once after 8 s and ends the dialog with -99, a value no table entry expects, so a hung
// dialog shows up as a wrong result rather than a stuck test.
void CALLBACK GuardTimer(HWND, UINT, UINT_PTR, DWORD) {
  ::KillTimer(nullptr, g_guardTimer);
  g_guardTimer = 0;
  if (g_running && g_running->m_hWnd) ::EndDialog(g_running->m_hWnd, -99);
}

// DoModal with no owner runs its own message loop; both thread timers are dispatched from it.
// Whichever way the dialog ends, the timers are killed and g_running is cleared, so a late tick
// finds nothing to act on.
INT_PTR RunModal(CSkinNoticeDlg& dialog, std::function<void()> steps) {
  g_running = &dialog;
  g_steps = std::move(steps);
  g_stepTimer = ::SetTimer(nullptr, 0, 20, StepTimer);
  g_guardTimer = ::SetTimer(nullptr, 0, 8000, GuardTimer);
  const INT_PTR result = dialog.DoModal(nullptr);
  if (g_stepTimer) ::KillTimer(nullptr, g_stepTimer);
  if (g_guardTimer) ::KillTimer(nullptr, g_guardTimer);
  g_stepTimer = g_guardTimer = 0;
  g_running = nullptr;
  return result;
}

// Sends the press and release straight to the button at client point (2, 2), so the click works
// without a real cursor, focus or foreground window.
void Click(HWND button) {
  ::SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  ::SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

// Forces an immediate paint of the window and all its children, flushes batched GDI calls and
// waits 50 ms so a following screen capture sees the finished picture.
void Redraw(HWND window) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ::GdiFlush();
  ::Sleep(50);
}

// Polls every 50 ms until the file has content; an existing but empty file counts as not ready.
// With the default 8000 ms that is at most 160 reads, and the result is an empty string on
// timeout.
std::string WaitForFile(const std::string& path, DWORD timeoutMs = 8000) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
    std::string text = ReadAll(path);
    if (!text.empty()) return text;
    ::Sleep(50);
  }
  return std::string();
}

// gtest runs SetUp once before the first test and TearDown after the last. The two skins differ in
// tint, and the pixel test expects the TestBlue tint RGB(40, 90, 200).
class NoticeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    g_folder = new TempProgramFolder;
    WriteFullTestSkin(g_folder->Path(), "TestBlue", "测试蓝", RGB(40, 90, 200));
    WriteFullTestSkin(g_folder->Path(), "TestGreen", "测试绿", RGB(30, 150, 90));
    g_skin = new CClientSkin(g_folder->Path());
    ASSERT_TRUE(g_skin->LoadSkin("TestBlue"));
  }
  void TearDown() override {
    delete g_skin;
    delete g_folder;
  }
};
// Registered during static initialisation; gtest owns the environment object from then on.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new NoticeEnvironment);

// A factory rather than a dialog, because each modal run ends and consumes one dialog.
struct Expected {
  std::function<std::unique_ptr<CSkinNoticeDlg>()> make;
  std::vector<std::pair<int, int>> buttonResults;  // control id -> result
};

// Expected DoModal results per button. For example, CNoGameNoticedlg must return 6 for control
// 1028 and 2 for 1029 and 1030.
std::vector<Expected> AllNotices() {
  return {
      {[] { return std::make_unique<CSameNameNoticeDlg>(); }, {{1000, 2}, {1028, 1}}},
      {[] { return std::make_unique<CSamePathNoticeDlg>(); }, {{1000, 1}, {1028, 1}}},
      {[] { return std::make_unique<CChangePathFailDlg>(); }, {{1000, 1}, {1028, 1}}},
      {[] { return std::make_unique<CDeleteGameNoticeDlg>(); }, {{1000, 2}, {1028, 1}, {1035, 2}}},
      {[] { return std::make_unique<CNoGameNoticedlg>(); }, {{1029, 2}, {1030, 2}, {1028, 6}}},
  };
}

}  // namespace

TEST(GameNotices, EachButtonGivesItsResultAndEnterOrEscCloseNothing) {
  for (const Expected& notice : AllNotices()) {
    for (const auto& [id, result] : notice.buttonResults) {
      std::unique_ptr<CSkinNoticeDlg> dialog = notice.make();
      bool stayedOpen = false;
      RECT size{};
      const INT_PTR got = RunModal(*dialog, [&] {
        HWND hwnd = dialog->m_hWnd;
        ::SendMessageA(hwnd, WM_COMMAND, IDOK, 0);
        ::SendMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
        // For every notice and every one of its buttons a fresh dialog is built, because each run
        // ends the dialog. The steps first send IDOK and IDCANCEL as WM_COMMAND, which is what
        // Enter and Esc produce, and check the dialog survived them. They then record its client
        // size and click the button; DoModal's return value must be that button's result.
        stayedOpen = ::IsWindow(hwnd) && g_running == dialog.get();
        ::GetClientRect(hwnd, &size);
        // A failed ASSERT returns only from the lambda. The guard timer then ends the dialog with
        // -99, so the result check fails as well.
        ASSERT_NE(dialog->Button(id), nullptr);
        Click(dialog->Button(id)->m_hWnd);
      });
      EXPECT_EQ(got, result) << dialog->Layout().templateId << " button " << id;
      EXPECT_TRUE(stayedOpen);
      // Size from the skin: SameNameWnd 320 x 140, NoGameNoticeWnd 330 x 160.
      const bool sameName = std::string(dialog->Layout().prefix) == "SameName";
      EXPECT_EQ(size.right, sameName ? 320 : 330);
      EXPECT_EQ(size.bottom, sameName ? 140 : 160);
    }
  }
}

// Checks one notice against the TestBlue skin: button placement, the window region cut from the
// frame's black pixels, and the painted colours.
TEST(GameNotices, FrameButtonsAndShapeComeFromTheSkin) {
  CDeleteGameNoticeDlg dialog;
  RunModal(dialog, [&] {
    HWND hwnd = dialog.m_hWnd;
    // The buttons at their skin places, cut from their strips.
    RECT ok{};
    ::GetWindowRect(dialog.Button(1028)->m_hWnd, &ok);
    ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&ok), 2);
    EXPECT_EQ(ok.left, 232);  // "确定" sits at NoGameNoticeCancelBtn
    EXPECT_EQ(ok.top, 120);
    // The button is 60 x 24 pixels.
    EXPECT_EQ(ok.right - ok.left, 60);
    EXPECT_EQ(ok.bottom - ok.top, 24);
    // The black corner pixels are holes of the window's shape.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn reports ERROR when the window has no region, so this proves the skin gave the
    // window a shape.
    ASSERT_NE(::GetWindowRgn(hwnd, region), ERROR);
    EXPECT_FALSE(::PtInRegion(region, 0, 0));
    EXPECT_TRUE(::PtInRegion(region, 1, 0));
    // 330 - 8 + 23 - 16 evaluates to 329, the last column of the 330-pixel-wide window.
    EXPECT_FALSE(::PtInRegion(region, 330 - 8 + 23 - 16, 0));  // the top-right piece's black pixel
    ::DeleteObject(region);
    // Painted: the frame's tinted edge, the light middle, the title's dark pixels.
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    // Same size as the dialog's client area (330 x 160), so the whole frame is painted off-screen,
    // independent of what is visible.
    HBITMAP canvas = ::CreateCompatibleBitmap(screen, 330, 160);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(memory, canvas);
    dialog.Paint(memory);
    // Column 3 lies on the frame edge and must carry exactly the TestBlue tint.
    EXPECT_EQ(::GetPixel(memory, 3, 100), RGB(40, 90, 200));
    EXPECT_EQ(::GetPixel(memory, 200, 140), RGB(248, 248, 244));
    // Counts pixels whose red channel is below 100 in the title band, rows 8 to 25 and columns 10
    // to 39.
    int dark = 0;
    for (int y = 8; y < 26; ++y)
      for (int x = 10; x < 40; ++x)
        if (GetRValue(::GetPixel(memory, x, y)) < 100) ++dark;
    EXPECT_GT(dark, 10) << "the title is drawn";
    // The same count over the body text area; the three lines need more than 100 dark pixels in
    // total.
    int bodyDark = 0;
    for (int y = 53; y < 103; ++y)
      for (int x = 67; x < 300; ++x)
        if (GetRValue(::GetPixel(memory, x, y)) < 100) ++bodyDark;
    EXPECT_GT(bodyDark, 100) << "the three lines are drawn";
    ::SelectObject(memory, old);
    ::DeleteObject(canvas);
    ::DeleteDC(memory);
    // Ends the dialog; without this click the guard timer would end it after 8 s.
    Click(dialog.Button(1000)->m_hWnd);
  });
}

TEST(ChangeGameNameDlg, ChecksTheNameAndStaysOpenWhenRefused) {
  CGameStore store;
  // Two installed games; the rename must refuse the other game's name 风云.
  store.LocalGames = {{"星辰", "PLM", kGroupClient, "D:\\PLM\\Launcher.exe"},
                      {"风云", "QH", kGroupClient, "D:\\QH\\qh.exe"}};
  // The path differs from the stored one only in case and slash direction.
  CChangeGameNameDlg dialog(store, "星辰", "d:/plm/launcher.exe");
  std::vector<NameCheck> refusals;
  // Records each refusal in order, so the test can compare the whole sequence.
  dialog.SetRefusalHandler([&](NameCheck check) { refusals.push_back(check); });
  std::string initial;
  bool openAfterEnter = false;
  const INT_PTR result = RunModal(dialog, [&] {
    HWND edit = dialog.Edit();
    char text[64] = "";
    ::GetWindowTextA(edit, text, sizeof(text));
    initial = text;
    HWND ok = dialog.Button(IDOK)->m_hWnd;
    ::SetWindowTextA(edit, std::string(20, 'x').c_str());
    Click(ok);
    ::SetWindowTextA(edit, "一二三四五六七八九十");
    Click(ok);
    ::SetWindowTextA(edit, "风云");
    Click(ok);
    ::SendMessageA(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    openAfterEnter = ::IsWindow(dialog.m_hWnd) != FALSE;
    ::SetWindowTextA(edit, "一二三四五六七八九x");  // 19 bytes
    Click(ok);
  });
  EXPECT_EQ(initial, "星辰");
  EXPECT_EQ(refusals, (std::vector<NameCheck>{NameCheck::kTooLong, NameCheck::kTooLong,
                                              NameCheck::kTakenByOther}));
  EXPECT_TRUE(openAfterEnter);
  // The 19-byte name is accepted, so the OK click ends the dialog with 1 and Name() returns the
  // edited text.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(dialog.Name(), "一二三四五六七八九x");

  // Its own name is accepted; close and "取消" cancel.
  CChangeGameNameDlg again(store, "星辰", "D:\\PLM\\Launcher.exe");
  EXPECT_EQ(RunModal(again, [&] { Click(again.Button(IDOK)->m_hWnd); }), 1);
  EXPECT_EQ(again.Name(), "星辰");
  // Control 1000 and IDCANCEL both end the dialog with 2.
  for (int id : {1000, IDCANCEL}) {
    CChangeGameNameDlg cancelled(store, "星辰", "D:\\PLM\\Launcher.exe");
    EXPECT_EQ(RunModal(cancelled, [&] { Click(cancelled.Button(id)->m_hWnd); }), 2);
  }
}

// CopyShippedSkins returns the skin names it copied; if it copied none, the two generated skins
// are used instead. Each dialog is painted, saved as a picture and ended with 2.
TEST(GameNotices, PicturesInEverySkin) {
  std::vector<std::string> skins = CopyShippedSkins(g_folder->Path());
  if (skins.empty()) skins = {"TestBlue", "TestGreen"};
  CGameStore store;
  for (const std::string& skinName : skins) {
    ASSERT_TRUE(g_skin->LoadSkin(skinName)) << skinName;
    std::vector<std::unique_ptr<CSkinNoticeDlg>> dialogs;
    for (const Expected& notice : AllNotices()) dialogs.push_back(notice.make());
    // An empty path is passed, since only the picture matters here.
    dialogs.push_back(std::make_unique<CChangeGameNameDlg>(store, "星辰大海", ""));
    for (auto& dialog : dialogs) {
      std::string saved;
      RunModal(*dialog, [&] {
        Redraw(dialog->m_hWnd);
        saved = SaveWindowPicture(dialog->m_hWnd, "notice_" + std::to_string(dialog->Layout().templateId) +
                                                      "_" + skinName);
        ::EndDialog(dialog->m_hWnd, 2);
      });
      EXPECT_FALSE(saved.empty());
    }
  }
  // Restores the shared skin that the other tests expect.
  ASSERT_TRUE(g_skin->LoadSkin("TestBlue"));
}

namespace {

// A row source with one fixed selection; the list-changing hooks do nothing.
struct OneRow : IGameRows {
  SelectedRow row;
  SelectedRow Selected() override { return row; }
  void SetSelectedText(const std::string&) override {}
  void SetSelectedValue(const std::string&) override {}
  void SetPendingSelection(const std::string&) override {}
  void RebuildList() override {}
};

}  // namespace

// Needs the environment set by the publisher server script; the statistics requests it receives
// are expected in stat.log under its root.
TEST(StartSelectedGame, RunsTheLauncherEndsTheLobbyAndRemembersTheGame) {
  const char* port = std::getenv("VANTO_PUBLISHER_PORT");
  const char* root = std::getenv("VANTO_PUBLISHER_ROOT_WIN");
  ASSERT_TRUE(port && root) << "runs inside tools/publisher_server.py";
  const std::string servers = ExecutableFolder() + "Servers.ini";
  // Points the Statistics server at the local port in Servers.ini beside the test executable.
  WritePrivateProfileStringA("Servers", "Statistics", (std::string("http://127.0.0.1:") + port).c_str(),
                             servers.c_str());
  // Calling WritePrivateProfileStringA with all arguments null flushes the cached INI file, so the
  // next reader sees the new entry.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, servers.c_str());
  const std::string statLog = std::string(root) + "\\stat.log";

  TempProgramFolder program;
  CGameStore store;
  store.SetProgramFolder(program.Path());
  // Two launchers in folders with blanks and Chinese names; one game coded "plm", one "PLM".
  struct Game {
    const char* code;
    std::string folder;
  } games[] = {{"plm", program.Path() + "小 游戏"}, {"PLM", program.Path() + "星辰 大海"}};
  for (const Game& game : games) {
    ::CreateDirectoryA(game.folder.c_str(), nullptr);
    // command_recorder.exe is copied in as each game's launcher. Per the parsing below, it writes
    // its command line as the first line of Launcher.log and its working folder as the second.
    ASSERT_TRUE(::CopyFileA((test_files::WindowsFolderFromEnv("VANTO_BINARY_DIR") +
                             "lobby\\launch\\tests\\command_recorder.exe").c_str(),
                            (game.folder + "\\Launcher.exe").c_str(), FALSE));
    store.LocalGames.push_back({game.code, game.code, kGroupClient, game.folder + "\\Launcher.exe"});
  }
  // The token is built from today's local date, so the launcher's command line must end with a
  // space and this token.
  std::tm today{};
  const std::time_t now = std::time(nullptr);
  today = *std::localtime(&now);
  const std::string token = MakeLaunchToken(LaunchTokenInput(today));

  for (const Game& game : games) {
    const std::string launcher = game.folder + "\\Launcher.exe";
    OneRow rows;
    // One installed, selected row whose value is the launcher path.
    rows.row = {true, kItemInstalled, game.code, true, launcher};
    CWin32GameActionsHost host(store, nullptr);
    CGameActions actions(store, rows, host);
    CSameNameNoticeDlg lobby;  // stands in for the main window
    DWORD started = 0, ended = 0;
    const INT_PTR result = RunModal(lobby, [&] {
      host.SetMainWindow(lobby.m_hWnd);
      started = ::GetTickCount();
      actions.RunCommand(kCommandStart);
    });
    ended = ::GetTickCount();
    EXPECT_EQ(result, IDOK) << game.code;
    // At least 490 ms must pass between the start command and the end of the modal dialog.
    EXPECT_GE(ended - started, 490u);
    const std::string recorded = WaitForFile(game.folder + "\\Launcher.log");
    const std::size_t lineEnd = recorded.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << game.code;
    const std::string commandLine = recorded.substr(0, lineEnd);
    // Compares the last token.size() + 1 characters of the command line with " " + token.
    EXPECT_EQ(commandLine.substr(commandLine.size() - token.size() - 1), " " + token) << commandLine;
    std::string folder = recorded.substr(lineEnd + 1);
    if (!folder.empty() && folder.back() == '\n') folder.pop_back();
    // The launcher must have been started with its own folder as the working folder; SamePath
    // compares the two paths.
    EXPECT_TRUE(SamePath(folder, game.folder)) << folder;
    EXPECT_EQ(store.LastGame, launcher);
    // The lowercase code "plm" must send no statistics; waiting 700 ms gives any request time to
    // arrive. The uppercase "PLM" must send one, logged with gametype=plm.
    if (std::string(game.code) == "plm") {
      ::Sleep(700);
      EXPECT_EQ(ReadAll(statLog), "") << "no statistics for \"plm\"";
    } else {
      EXPECT_EQ(WaitForFile(statLog), "BtnParam=3&gametype=plm\n");
      // Waits for the statistics request to finish before the next game starts or the test ends.
      if (host.StatisticsThread()) ::WaitForSingleObject(host.StatisticsThread(), 5000);
    }
  }
  // The list file written at exit holds the last game.
  ASSERT_TRUE(store.SaveLocalGameList());
  char last[MAX_PATH] = "";
  ::GetPrivateProfileStringA("PARAM", "LastGame", "", last, MAX_PATH, store.LocalListPath().c_str());
  EXPECT_EQ(std::string(last), games[1].folder + "\\Launcher.exe");
  ::SetCurrentDirectoryA(ExecutableFolder().c_str());
  ::DeleteFileA(servers.c_str());
}
