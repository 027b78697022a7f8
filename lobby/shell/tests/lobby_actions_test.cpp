// The entry actions in the real lobby: context menus opened by the game list, their commands
// and the list's messages reaching the actions, the skin chooser and the skin menu changing
// the skin of every window, pictures of menus, notices and chooser in both shipped skins, and a
// game started through the real VantoGame.exe.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "common/gbk_text.h"
#include "lobby/gamelist/game_list_actions.h"
#include "lobby/launch/launch_token.h"
#include "common/testing/modal_steps.h"
#include "common/testing/win_test_support.h"
#include "lobby/shell/about_dlg.h"
#include "lobby/shell/lobby_app.h"
#include "lobby/shell/main_window.h"
#include "lobby/skin/client_skin.h"
#include "lobby/skin/menu_xp.h"
#include "lobby/skin/skin_change_dlg.h"
#include "lobby/update/update_notices.h"
#include "common/testing/test_files.h"
#include "publisher/testing/demo_publisher.h"

namespace vanto {
namespace {

using vanto::test_files::ReadAll;
using vanto::test_files::WriteAll;

using testing_support::PumpMessages;
using testing_support::WindowsFolderFromEnv;

// Steps run from a timer while a menu or a modal dialog has the thread.
std::deque<std::function<bool()>>& g_steps = testing_support::ModalSteps();
// RunSteps is the timer callback handed to SetTimer in each test. The tests later check
// g_steps.empty() to prove their steps ran, so a step that returns false is left queued for the
// next tick and one that returns true is used up.
const auto RunSteps = testing_support::RunModalSteps;
// RunAll(ms) drives the queued steps for up to ms milliseconds. The title-bar test checks its
// result as a success flag, because there nothing else blocks while the menu and the About box
// run.
const auto RunAll = testing_support::RunModalStepsFor;

// A visible dialog of this thread other than the lobby (a notice or the chooser).
HWND OpenDialog(HWND lobby) { return testing_support::VisibleThreadDialog(lobby); }
// Menus run their own modal loop on this thread, so steps poll this on every tick until the popup
// window is actually visible.
const auto OpenMenu = testing_support::VisibleMenu;
const auto Click = testing_support::ClickButton;

// Both skin folders the pictures test walks, the default one first, so each skin's pictures are
// taken after a real change to it.
constexpr const char* kSkins[] = {"VoverezOdazor", "JadeGlow"};

// Builds a real CVANTOLobbyShellDlg inside the test process from a written catalogue and two
// installed games. Helpers find, select and locate tree rows, and Shot copies a window's screen
// area to a bitmap.
class LobbyActions : public ::testing::Test {
 protected:
  // The skin object is created once and shared by every test; tests that switch skins leave
  // another one loaded, which SetUp undoes.
  static void SetUpTestSuite() {
    program = WindowsFolderFromEnv("VANTO_PROGRAM_DIR");
    skin = new CClientSkin(program);
    skin->SelectSkin("VoverezOdazor");
    skin->EnumerateSkins();
    ASSERT_TRUE(skin->LoadSkin("VoverezOdazor"));
    // Used as the store's program folder: the catalogue and the two launcher files are written
    // here.
    folder = vanto::test_files::TempFolder("vanto_lobby_actions_test");
    shots = vanto::testing_support::ScreenshotFolder();
  }
  // Deletes the shared skin only after every test has destroyed its window.
  static void TearDownTestSuite() {
    delete skin;
    skin = nullptr;
  }

  // Hooks are reset before anything else so one test's hook, such as showCatalogueFailed, never
  // reaches the next one.
  void SetUp() override {
    MainWindowHooks& hooks = MainWindowHooksForProcess();
    hooks = MainWindowHooks{};
    // No catalogue download is started; the list is filled from the catalogue file instead, once
    // kMsgCatalogueCurrent is sent below.
    hooks.startCatalogueWorker = false;
    app.Store().SetProgramFolder(folder);
    app.Store().DefSkin = "VoverezOdazor";
    // A test that ended on JadeGlow would otherwise hand its skin to the next window.
    if (skin->LoadedSkinName() != "VoverezOdazor") skin->LoadSkin("VoverezOdazor");
    WriteCatalogue();
    // Each launcher file only has to exist, so the two local games point at real files.
    std::ofstream(folder + "plm.exe") << "x";
    std::ofstream(folder + "qh.exe") << "x";
    // Index order matters: LocalGames[0] is PLM and LocalGames[1] is QH. The delete and rename
    // checks read these positions.
    app.Store().LocalGames = {{"帕拉玛", "PLM", kGroupClient, folder + "plm.exe"},
                              {"群豪", "QH", kGroupClient, folder + "qh.exe"}};
    // A fixed 1024x768 desktop keeps window placement independent of the machine's real screen.
    MainWindowHooksForProcess().desktop = [] { return PlacementRect{0, 0, 1024, 768}; };
    window = std::make_unique<CVANTOLobbyShellDlg>(app);
    ASSERT_TRUE(window->Create(nullptr));
    window->ShowWindow(SW_SHOW);
    ::SendMessageA(window->m_hWnd, CVANTOLobbyShellDlg::kMsgCatalogueCurrent, 0, 0);
    // Lets the list finish filling from the catalogue before the test looks for rows.
    PumpMessages(50);
  }
  // Steps are cleared first so that no leftover step can act on the next test's window.
  void TearDown() override {
    g_steps.clear();
    if (window && window->m_hWnd) window->DestroyWindow();
    window.reset();
    for (const char* name : {"VTConfig.ini", "plm.exe", "qh.exe"}) ::DeleteFileA((folder + name).c_str());
    // Replaces every hook, including the desktop and catalogue-failed ones a test set.
    MainWindowHooksForProcess() = MainWindowHooks{};
  }

  void WriteCatalogue() {
    const char* games[][4] = {{"PLM", "MMORPG", "帕拉玛", "PLM"},
                              {"QH", "MMORPG", "群豪", "QH"},
                              {"KSKS", "MMORPG", "快思快试", "KSKS"},
                              {"WB", "WEBGAME", "武霸天下", "WB"}};
    // The catalogue needs its [PARAM] count to match the Game1..Game4 keys written next.
    std::string text = "[Version]\r\nNewVTZoru=1.0.4.8\r\n[PARAM]\r\nGameCount=4\r\n";
    // Game1=PLM through Game4=WB, each naming the section written below.
    for (int i = 0; i < 4; ++i) text += "Game" + std::to_string(i + 1) + "=" + games[i][0] + "\r\n";
    for (const auto& game : games) {
      const std::string type = game[3];
      text += std::string("[") + game[0] + "]\r\nGameGroup=" + game[1] + "\r\nGameName=" + game[2] +
              "\r\nGameGrade=OPERATING\r\nGameType=" + type + "\r\nGameURLDownLoad=http://down/" + type +
              "\r\nGameURLDownLoad_MAX=http://down/" + type + "_MAX\r\nGameURLHome=http://home/" + type +
              "\r\nGameURLHome_MAX=http://home/" + type + "_MAX\r\nGameLaunchName=" + type + ".exe\r\n";
    }
    // Binary mode keeps the "\r\n" pairs as written instead of turning them into "\r\r\n".
    std::ofstream(folder + "VTConfig.ini", std::ios::binary) << text;
  }

  CGameListWnd& List() { return window->GameList(); }
  HWND Tree() { return List().Tree().m_hWnd; }
  // The row with `text`, selected.
  HTREEITEM Next(HTREEITEM item, UINT code) {
    // Thin wrapper around TVM_GETNEXTITEM; it returns null when there is no child, sibling or
    // root, which ends the walks in Find.
    return reinterpret_cast<HTREEITEM>(::SendMessageA(Tree(), TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  // Depth-first search in tree order, so with duplicate texts the first row met wins. A null
  // parent starts at the first root.
  HTREEITEM Find(HTREEITEM parent, const std::string& text) {
    for (HTREEITEM item = parent ? Next(parent, TVGN_CHILD) : Next(nullptr, TVGN_ROOT); item;
         item = Next(item, TVGN_NEXT)) {
      // Each row is compared before its own children are searched.
      if (List().TextOf(item) == text) return item;
      if (HTREEITEM found = Find(item, text)) return found;
    }
    return nullptr;
  }
  // Returns null and changes nothing when no row has `text`. Otherwise it makes the row the caret
  // selection, which the list handles like a user's click.
  HTREEITEM SelectRow(const std::string& text) {
    HTREEITEM item = Find(nullptr, text);
    // TVGN_CARET moves the selection itself, not just the highlight, so SelectedItem and the
    // browser page follow it.
    if (item) ::SendMessageA(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    return item;
  }
  // TVM_GETITEMRECT reads the item handle from the RECT's first bytes, so the handle is stored
  // there before the call. TRUE asks for the text part only.
  POINT RowPoint(HTREEITEM item) {
    RECT rect{};
    *reinterpret_cast<HTREEITEM*>(&rect) = item;
    ::SendMessageA(Tree(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    // The point is in tree client coordinates: 2 px inside the text and at its vertical middle.
    // For left 40, top 16 and bottom 32 that is (42, 24).
    return POINT{rect.left + 2, (rect.top + rect.bottom) / 2};
  }

  // Copies what the screen shows, so the window must be on top and painted. It forces a
  // synchronous redraw of every child, flushes GDI and waits briefly first.
  static std::string Shot(HWND hwnd, const std::string& name) {
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::GdiFlush();
    ::Sleep(50);
    RECT rect{};
    ::GetWindowRect(hwnd, &rect);
    HDC screen = ::GetDC(nullptr);
    const std::string path = shots + name + ".bmp";
    const bool saved = testing_support::SaveDcAsBmp(screen, rect.left, rect.top, rect.right - rect.left,
                                                    rect.bottom - rect.top, path);
    ::ReleaseDC(nullptr, screen);
    // An empty string means the bitmap was not saved; the tests check for that.
    return saved ? path : std::string();
  }

  // Suite-wide values set once in SetUpTestSuite: the program folder, the temp folder and the
  // screenshot folder.
  static std::string program, folder, shots;
  static CClientSkin* skin;
  // A fresh app and store per test, so list edits and skin choices never carry over.
  CVANTOLobbyShellApp app;
  std::unique_ptr<CVANTOLobbyShellDlg> window;
};
std::string LobbyActions::program, LobbyActions::folder, LobbyActions::shots;
CClientSkin* LobbyActions::skin = nullptr;

// The first step picks the fifth menu entry, and the second step answers the notice that entry
// opens. The rebuilt list is then checked.
TEST_F(LobbyActions, EachRowKindOpensItsMenuAndTheChosenCommandRunsItsAction) {
  // Double click on an installed row: its menu at the text's left-bottom corner.
  HTREEITEM plm = SelectRow("帕拉玛");
  ASSERT_NE(plm, nullptr);
  RECT text{};
  *reinterpret_cast<HTREEITEM*>(&text) = plm;
  ::SendMessageA(Tree(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text));
  ::MapWindowPoints(Tree(), nullptr, reinterpret_cast<POINT*>(&text), 2);
  RECT menuAt{};
  int items = 0;
  bool deleteNoticeShown = false;
  g_steps.push_back([&] {
    // Polled on each 30 ms tick until the popup exists.
    HWND menu = OpenMenu();
    if (!menu) return false;
    ::GetWindowRect(menu, &menuAt);
    // SkinMenu(0) is read as the installed-row menu here; indexes 1 and 2 serve the available and
    // web menus below.
    items = ::GetMenuItemCount(SkinMenu(0).Handle());
    // The first VK_DOWN highlights the first entry from no highlight, so five presses land on the
    // fifth of the five entries.
    for (int i = 0; i < 5; ++i) ::PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);  // "删除游戏"
    ::PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
    return true;
  });
  g_steps.push_back([&] {
    HWND notice = OpenDialog(window->m_hWnd);
    if (!notice) return false;
    // Control 1035 exists only on the delete notice, which tells it apart from other dialogs of
    // the thread.
    deleteNoticeShown = ::GetDlgItem(notice, 1035) != nullptr;
    Click(::GetDlgItem(notice, 1028));  // "确定"
    return true;
  });
  // A thread timer with no window still fires inside the menu's and dialog's modal loops, which is
  // what lets the steps run there.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, RunSteps);
  // Blocks until the menu closes.
  List().ShowMenuAt(RowPoint(plm));
  // The menu's choice arrives as a posted command, so it only runs once messages are pumped.
  PumpMessages(300);  // the chosen command is posted to the list
  // The delete notice opened by that command is answered inside this call.
  RunAll(5000);
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(items, 5);
  EXPECT_EQ(menuAt.left, text.left);
  EXPECT_EQ(menuAt.top, text.bottom);
  EXPECT_TRUE(deleteNoticeShown);
  // Only QH is left after the delete.
  ASSERT_EQ(app.Store().LocalGames.size(), 1u);
  EXPECT_EQ(app.Store().LocalGames[0].Type, "QH");
  // Rebuilt: the deleted game is offered again as an available game.
  EXPECT_NE(SelectRow("帕拉玛"), nullptr);
  // PLM is still in the catalogue, so the rebuild offers it as available instead of dropping it.
  EXPECT_EQ(List().KindOf(SelectRow("帕拉玛")), kItemAvailable);

  // The available-game and web-game menus hold their single items.
  for (GameMenu kind : {GameMenu::kAvailable, GameMenu::kWeb}) {
    // Maps the menu kind to the SkinMenu index its items are read from.
    const int index = kind == GameMenu::kAvailable ? 1 : 2;
    UINT id = 0;
    g_steps.push_back([&] {
      HWND menu = OpenMenu();
      if (!menu) return false;
      id = ::GetMenuItemID(SkinMenu(index).Handle(), 0);
      items = ::GetMenuItemCount(SkinMenu(index).Handle());
      ::PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
      return true;
    });
    // ShowMenu blocks until Escape closes the menu, so the timer can be killed right after it.
    const UINT_PTR again = ::SetTimer(nullptr, 0, 30, RunSteps);
    window->ListActions()->ShowMenu(kind, POINT{300, 300});
    ::KillTimer(nullptr, again);
    // Drops the step if the menu never appeared, so it cannot act in the next round.
    g_steps.clear();
    EXPECT_EQ(items, 1);
    // The single entries carry command 301 (available) and 305 (web).
    EXPECT_EQ(id, kind == GameMenu::kAvailable ? 301u : 305u);
  }
}

TEST_F(LobbyActions, ListMessagesReachTheActions) {
  // WM_USER + 1 renames the selected installed row through the rename dialog.
  HTREEITEM qh = SelectRow("群豪");
  ASSERT_NE(qh, nullptr);
  // Waits for the dialog that has the name box 1023, not just any dialog of the thread.
  g_steps.push_back([&] {
    HWND dialog = OpenDialog(window->m_hWnd);
    if (!dialog || !::GetDlgItem(dialog, 1023)) return false;
    ::SetDlgItemTextA(dialog, 1023, "群豪新区");
    // Button id 1 is the rename dialog's "确定".
    Click(::GetDlgItem(dialog, 1));
    return true;
  });
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, RunSteps);
  // SendMessage returns only after the modal rename dialog closed; the list answers 1.
  EXPECT_EQ(::SendMessageA(List().m_hWnd, WM_GAMELIST_RENAME, 0, 0), 1);
  ::KillTimer(nullptr, timer);
  // An empty queue proves the step found the dialog and pressed its button.
  EXPECT_TRUE(g_steps.empty());
  g_steps.clear();
  // Index 1 is QH, the row renamed above.
  EXPECT_EQ(app.Store().LocalGames[1].Name, "群豪新区");
  EXPECT_NE(SelectRow("群豪新区"), nullptr);

  // WM_USER + 3 on a web row: the no-game notice ("确定" gives 2: nothing more happens).
  ASSERT_NE(SelectRow("武霸天下"), nullptr);
  bool noticeShown = false;
  g_steps.push_back([&] {
    HWND notice = OpenDialog(window->m_hWnd);
    // Button 1030 identifies the no-game notice and is also the button clicked.
    if (!notice || !::GetDlgItem(notice, 1030)) return false;
    noticeShown = true;
    Click(::GetDlgItem(notice, 1030));
    return true;
  });
  const UINT_PTR timer2 = ::SetTimer(nullptr, 0, 30, RunSteps);
  EXPECT_EQ(::SendMessageA(List().m_hWnd, WM_GAMELIST_START, 0, 0), 1);
  ::KillTimer(nullptr, timer2);
  g_steps.clear();
  EXPECT_TRUE(noticeShown);
  // The notice's answer must neither close the lobby nor remove a game.
  EXPECT_TRUE(::IsWindow(window->m_hWnd));
  EXPECT_EQ(app.Store().LocalGames.size(), 2u);

  // Command 303 with a launcher now missing: the path changes nowhere without a dialog
  // choice; the stored value setter only touches rows that have one.
  HTREEITEM plm = SelectRow("帕拉玛");
  // The installed row gets its stored value replaced, which SelectedValue then reports.
  List().SetItemValue(plm, "C:\\elsewhere\\plm.exe");
  EXPECT_EQ(List().SelectedValue(), "C:\\elsewhere\\plm.exe");
  // A group row has no entry in the value map, and the setter must not add one.
  HTREEITEM group = SelectRow("运营中的游戏");
  List().SetItemValue(group, "x");
  EXPECT_EQ(List().ItemValueMap().count(group), 0u);
}

// A right click on the title bar opens the window menu; its last entry opens the About box,
// which shows the running version and closes with its button.
TEST_F(LobbyActions, TitleBarRightClickOpensTheWindowMenuWithTheAboutBox) {
  RECT frame{};
  ::GetWindowRect(window->m_hWnd, &frame);
  // 300 px in and 10 px down from the frame's top-left is expected to be caption. The next line
  // checks that before the test relies on it.
  const POINT title{frame.left + 300, frame.top + 10};
  ASSERT_EQ(::SendMessageA(window->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(title.x, title.y)), HTCAPTION);
  UINT lastId = 0;
  UINT maximiseState = 0;
  bool aboutShown = false;
  std::string aboutShot;
  g_steps.push_back([&] {
    HWND menu = OpenMenu();
    if (!menu) return false;
    // FALSE reads the window's own menu instead of resetting it to the default.
    HMENU system = ::GetSystemMenu(window->m_hWnd, FALSE);
    lastId = ::GetMenuItemID(system, ::GetMenuItemCount(system) - 1);
    // Read by command id, so the check does not depend on where maximise sits in the menu.
    maximiseState = ::GetMenuState(system, SC_MAXIMIZE, MF_BYCOMMAND);
    // Up from no selection: the last entry, "关于 Halvex游戏大厅(&A)...".
    ::PostMessageA(menu, WM_KEYDOWN, VK_UP, 0);
    ::PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
    return true;
  });
  g_steps.push_back([&] {
    HWND about = OpenDialog(window->m_hWnd);
    if (!about || !::GetDlgItem(about, CAboutDlg::kOkId)) return false;
    aboutShown = true;
    aboutShot = Shot(about, "about_box");
    Click(::GetDlgItem(about, CAboutDlg::kOkId));
    return true;
  });
  ::PostMessageA(window->m_hWnd, WM_NCRBUTTONUP, HTCAPTION, MAKELPARAM(title.x, title.y));
  // Drives both steps: the menu opened by the posted right click, then the About box it leads to.
  EXPECT_TRUE(RunAll(10000));
  EXPECT_EQ(lastId, static_cast<UINT>(CVANTOLobbyShellDlg::kAboutCommand));
  EXPECT_TRUE(maximiseState & MF_GRAYED) << "the system's maximise is not offered";
  EXPECT_TRUE(aboutShown);
  EXPECT_FALSE(aboutShot.empty());
  // No dialog may be left open after the About box's button.
  EXPECT_EQ(OpenDialog(window->m_hWnd), nullptr);
  EXPECT_TRUE(::IsWindow(window->m_hWnd));
}

// A cancelled chooser changes nothing. The other preview plus "确定" switches and stores the skin,
// and the skin menu command picks a skin by its index.
TEST_F(LobbyActions, SkinChooserAndSkinMenuReskinEveryWindow) {
  // Cancelled: nothing changes.
  g_steps.push_back([&] {
    HWND dialog = OpenDialog(window->m_hWnd);
    if (!dialog || !::GetDlgItem(dialog, CSkinChangeDlg::kCloseId)) return false;
    Click(::GetDlgItem(dialog, CSkinChangeDlg::kCloseId));
    return true;
  });
  // One timer serves both chooser sessions; it is killed only after the second one.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, RunSteps);
  Click(window->TitleBar().Button(CTitleBarWnd::kSkinId).m_hWnd);
  PumpMessages(50);
  // Proves the chooser appeared and was closed during the click.
  EXPECT_TRUE(g_steps.empty());
  EXPECT_EQ(app.Store().DefSkin, "VoverezOdazor");

  // The other preview, then "确定": the skin changes everywhere and is stored.
  bool currentLatched = false, otherLatchedAfter = false, currentLatchedAfter = true;
  // currentLatchedAfter starts true, so the later EXPECT_FALSE also fails if the step never ran;
  // an empty picture likewise shows that no shot was taken.
  std::string picture;
  g_steps.push_back([&] {
    HWND dialog = OpenDialog(window->m_hWnd);
    if (!dialog || !::GetDlgItem(dialog, CSkinChangeDlg::kOtherSkinId)) return false;
    // Finds the C++ button behind the handle; the result is null when it is not a CButtonEx, and
    // the latch checks then read false.
    auto* current = dynamic_cast<CButtonEx*>(ui::CWindowImplRoot::FromHandle(::GetDlgItem(dialog, CSkinChangeDlg::kCurrentSkinId)));
    currentLatched = current && current->IsLatched();
    picture = Shot(dialog, "skin_chooser_VoverezOdazor");
    // Clicking the other preview must latch it and release the current one, and both states are
    // read back right after.
    Click(::GetDlgItem(dialog, CSkinChangeDlg::kOtherSkinId));
    auto* other = dynamic_cast<CButtonEx*>(ui::CWindowImplRoot::FromHandle(::GetDlgItem(dialog, CSkinChangeDlg::kOtherSkinId)));
    otherLatchedAfter = other && other->IsLatched();
    currentLatchedAfter = current && current->IsLatched();
    // "确定" applies the latched preview.
    Click(::GetDlgItem(dialog, CSkinChangeDlg::kConfirmId));
    return true;
  });
  Click(window->TitleBar().Button(CTitleBarWnd::kSkinId).m_hWnd);
  PumpMessages(50);
  ::KillTimer(nullptr, timer);
  EXPECT_TRUE(g_steps.empty());
  g_steps.clear();
  EXPECT_TRUE(currentLatched);
  EXPECT_TRUE(otherLatchedAfter);
  EXPECT_FALSE(currentLatchedAfter);
  EXPECT_FALSE(picture.empty());
  // The new skin is stored as well as loaded.
  EXPECT_EQ(app.Store().DefSkin, "JadeGlow");
  EXPECT_EQ(skin->LoadedSkinName(), "JadeGlow");
  // The list was rebuilt with the new skin and still shows the games.
  EXPECT_NE(SelectRow("帕拉玛"), nullptr);

  // The skin menu's command for the first skin brings the first skin back.
  int first = -1;
  // The skin menu command for a skin is kFirstSkinMenuCommand plus its index in SkinList, so the
  // index is looked up, not assumed.
  for (std::size_t i = 0; i < skin->SkinList().size(); ++i)
    if (skin->SkinList()[i].folderName == "VoverezOdazor") first = static_cast<int>(i);
  ASSERT_GE(first, 0);
  ::SendMessageA(window->m_hWnd, WM_COMMAND, CVANTOLobbyShellDlg::kFirstSkinMenuCommand + first, 0);
  EXPECT_EQ(app.Store().DefSkin, "VoverezOdazor");
  EXPECT_EQ(skin->LoadedSkinName(), "VoverezOdazor");
  // A command past the list changes nothing.
  ::SendMessageA(window->m_hWnd, WM_COMMAND, CVANTOLobbyShellDlg::kLastSkinMenuCommand, 0);
  EXPECT_EQ(app.Store().DefSkin, "VoverezOdazor");
}

// The chooser offers the skin in use and the first other one, whatever skin the lobby started
// with: blue, then green, then blue again.
TEST_F(LobbyActions, TheChooserWorksAgainAfterAChange) {
  // Each round switches to the other skin, so the chooser must offer JadeGlow, then VoverezOdazor,
  // then JadeGlow again.
  for (const char* wanted : {"JadeGlow", "VoverezOdazor", "JadeGlow"}) {
    SCOPED_TRACE(wanted);
    std::string offered;
    bool currentShowsTheLoadedSkin = false;
    g_steps.push_back([&] {
      HWND dialog = OpenDialog(window->m_hWnd);
      if (!dialog || !::GetDlgItem(dialog, CSkinChangeDlg::kOtherSkinId)) return false;
      auto* chooser = dynamic_cast<CSkinChangeDlg*>(ui::CWindowImplRoot::FromHandle(dialog));
      // An empty name stands for a dialog that is not a CSkinChangeDlg, which fails the comparison
      // below.
      offered = chooser ? chooser->OtherName() : "";
      const SkinPreview* loaded = skin->FindPreview(skin->LoadedSkinName());
      auto* current = dynamic_cast<CButtonEx*>(
          ui::CWindowImplRoot::FromHandle(::GetDlgItem(dialog, CSkinChangeDlg::kCurrentSkinId)));
      // The current-skin button's picture strip must be as tall as the loaded skin's preview.
      currentShowsTheLoadedSkin = current && loaded && current->Strip().bottom == loaded->height;
      Click(::GetDlgItem(dialog, CSkinChangeDlg::kOtherSkinId));
      Click(::GetDlgItem(dialog, CSkinChangeDlg::kConfirmId));
      return true;
    });
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, RunSteps);
    // Blocks until the chooser closes through the step's "确定".
    Click(window->TitleBar().Button(CTitleBarWnd::kSkinId).m_hWnd);
    ::KillTimer(nullptr, timer);
    EXPECT_TRUE(g_steps.empty());
    g_steps.clear();
    EXPECT_EQ(offered, wanted);
    EXPECT_TRUE(currentShowsTheLoadedSkin);
    EXPECT_EQ(app.Store().DefSkin, wanted);
    EXPECT_EQ(skin->LoadedSkinName(), wanted);
  }
}

// A skin that cannot be loaded leaves the one in use whole: its pictures still paint every window.
TEST_F(LobbyActions, AFailedSkinChangeKeepsTheOldSkinWorking) {
  PumpMessages(50);
  // The handle of a picture of the loaded skin, compared after the failed change.
  HBITMAP buttons = skin->FindPicture("ButtonUI");
  ASSERT_NE(buttons, nullptr);
  // Paints the title bar and reads every 7th pixel along its middle row. A width of 800 gives 115
  // samples, at x = 0, 7, … 798.
  auto sample = [&] {
    testing_support::CPaintedWindow painted(window->TitleBar().m_hWnd);
    std::vector<COLORREF> pixels;
    for (int x = 0; x < painted.Width(); x += 7) pixels.push_back(painted.Pixel(x, painted.Height() / 2));
    return pixels;
  };
  const std::vector<COLORREF> before = sample();
  // The unknown skin folder makes ChangeSkin return false.
  EXPECT_FALSE(window->ChangeSkin("NoSuchSkin"));
  EXPECT_EQ(app.Store().DefSkin, "VoverezOdazor");
  EXPECT_EQ(skin->LoadedSkinName(), "VoverezOdazor");
  // The same handle proves the old pictures were kept, not reloaded.
  EXPECT_EQ(skin->FindPicture("ButtonUI"), buttons);
  BITMAP info{};
  // GetObjectA returns 0 for a deleted bitmap handle.
  EXPECT_NE(::GetObjectA(buttons, sizeof(info), &info), 0) << "the old picture was deleted";
  EXPECT_EQ(sample(), before);
}

// After a skin change the pane shows the selected game's page again, laid out anew; a game
// without a stored value (not installed) stays selected too.
TEST_F(LobbyActions, ASkinChangeShowsTheSelectedGamesPageAgain) {
  // Covers a catalogue-only row (快思快试) and an installed row (帕拉玛).
  for (const char* row : {"快思快试", "帕拉玛"}) {
    SCOPED_TRACE(row);
    ASSERT_NE(SelectRow(row), nullptr);
    PumpMessages(20);
    const std::string page = window->Browser().Url();
    ASSERT_FALSE(page.empty());
    // Counted before the change, so a new navigation can be told apart from the old page.
    const int navigations = window->Browser().Navigations();
    // Picks whichever skin is not loaded, so every round really changes the skin.
    const char* other = skin->LoadedSkinName() == "JadeGlow" ? "VoverezOdazor" : "JadeGlow";
    ASSERT_TRUE(window->ChangeSkin(other));
    EXPECT_EQ(List().TextOf(List().SelectedItem()), row);
    EXPECT_EQ(window->Browser().Url(), page);
    // Same URL but more navigations: the page was loaded again, not just left in place.
    EXPECT_GT(window->Browser().Navigations(), navigations);
  }
}

// The right button on the skin button opens the skin menu below the title bar's left edge; its
// entries are the installed skins, the one in use checked, and an entry changes the skin.
TEST_F(LobbyActions, TheSkinButtonsRightClickOpensTheSkinMenu) {
  RECT menuAt{}, bar{};
  ::GetWindowRect(window->TitleBar().m_hWnd, &bar);
  int items = 0, checked = -1, jade = -1;
  // The menu lists skins in SkinList order, so JadeGlow's position is where its entry sits.
  for (std::size_t i = 0; i < skin->SkinList().size(); ++i)
    if (skin->SkinList()[i].folderName == "JadeGlow") jade = static_cast<int>(i);
  ASSERT_GE(jade, 0);
  g_steps.push_back([&] {
    HWND menu = OpenMenu();
    if (!menu) return false;
    ::GetWindowRect(menu, &menuAt);
    // SkinMenu(3) is read as the skin menu.
    HMENU handle = SkinMenu(3).Handle();
    items = ::GetMenuItemCount(handle);
    for (int i = 0; i < items; ++i)
      if (::GetMenuState(handle, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) checked = i;
    // jade + 1 presses from no highlight reach the entry at index jade; for jade = 1 that is two
    // presses.
    for (int i = 0; i <= jade; ++i) ::PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
    return true;
  });
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, RunSteps);
  HWND button = window->TitleBar().Button(CTitleBarWnd::kSkinId).m_hWnd;
  ::SendMessageA(button, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
  ::SendMessageA(button, WM_RBUTTONUP, 0, MAKELPARAM(2, 2));
  // The chosen entry is posted, so it only takes effect once messages are pumped.
  PumpMessages(100);  // the chosen entry is posted to the main window
  ::KillTimer(nullptr, timer);
  EXPECT_TRUE(g_steps.empty()) << "no skin menu";
  g_steps.clear();
  // The menu's top-left must be the title bar's bottom-left corner.
  EXPECT_EQ(menuAt.left, bar.left);
  EXPECT_EQ(menuAt.top, bar.bottom);
  EXPECT_EQ(items, static_cast<int>(skin->SkinList().size()));
  // A -1 is mapped to entry 0 so the index stays in range.
  EXPECT_EQ(skin->SkinList()[static_cast<std::size_t>(checked >= 0 ? checked : 0)].folderName, "VoverezOdazor");
  EXPECT_EQ(app.Store().DefSkin, "JadeGlow");
  EXPECT_EQ(skin->LoadedSkinName(), "JadeGlow");
}

// Enter and Esc do what the dialog's own buttons say and nothing more: a dialog without a
// button of id 1 (2) stays open on Enter (Esc); the rename dialog's "确定" and "取消" and the
// catalogue notice's "确定" are those ids.
TEST_F(LobbyActions, EnterAndEscDoOnlyWhatEachDialogsButtonsSay) {
  // The rename case needs an existing launcher path.
  const std::string path = folder + "plm.exe";
  // One dialog and one key per row of the table below.
  struct Case {
    const char* name;
    std::function<INT_PTR(HWND)> run;
    UINT key;
    bool closes;
    INT_PTR result;  // when it closes on the key, else after its close button
    // Whether this control exists marks the dialog as ready; it is also the button pressed when
    // the dialog ignored the key.
    int closeId;
  };
  // Each run builds a new dialog on the shared skin.
  auto about = [&](HWND owner) { CAboutDlg dialog(*skin); return dialog.DoModal(owner); };
  auto chooser = [&](HWND owner) { CSkinChangeDlg dialog(*skin, "VoverezOdazor"); return dialog.DoModal(owner); };
  auto rename = [&](HWND owner) {
    CChangeGameNameDlg dialog(app.Store(), "帕拉玛", path);
    return dialog.DoModal(owner);
  };
  // The pointer argument carries only a type; the returned runner builds a default-constructed
  // dialog of that type and shows it modally.
  auto notice = [](auto* type) {
    return [](HWND owner) {
      typename std::remove_pointer<decltype(type)>::type dialog;
      return dialog.DoModal(owner);
    };
  };
  // For example, rename closes on Enter with 1 and on Esc with 2, while the catalogue notice
  // closes on Enter with IDOK but stays on Esc.
  const Case cases[] = {
      {"about", about, VK_RETURN, false, IDCANCEL, CAboutDlg::kCloseId},
      {"about", about, VK_ESCAPE, false, IDCANCEL, CAboutDlg::kCloseId},
      {"chooser", chooser, VK_RETURN, false, IDCANCEL, CSkinChangeDlg::kCloseId},
      {"chooser", chooser, VK_ESCAPE, false, IDCANCEL, CSkinChangeDlg::kCloseId},
      {"delete", notice(static_cast<CDeleteGameNoticeDlg*>(nullptr)), VK_RETURN, false, 2, 1000},
      {"delete", notice(static_cast<CDeleteGameNoticeDlg*>(nullptr)), VK_ESCAPE, false, 2, 1000},
      {"no game", notice(static_cast<CNoGameNoticedlg*>(nullptr)), VK_RETURN, false, 2, 1029},
      {"no game", notice(static_cast<CNoGameNoticedlg*>(nullptr)), VK_ESCAPE, false, 2, 1029},
      {"same name", notice(static_cast<CSameNameNoticeDlg*>(nullptr)), VK_RETURN, false, 2, 1000},
      {"same path", notice(static_cast<CSamePathNoticeDlg*>(nullptr)), VK_ESCAPE, false, 1, 1000},
      {"path failed", notice(static_cast<CChangePathFailDlg*>(nullptr)), VK_RETURN, false, 1, 1000},
      {"update failed", notice(static_cast<CUpdateFailDlg*>(nullptr)), VK_RETURN, false, 2, 1000},
      {"update failed", notice(static_cast<CUpdateFailDlg*>(nullptr)), VK_ESCAPE, false, 2, 1000},
      {"catalogue failed", notice(static_cast<CConfigDownloadFailNoticedlg*>(nullptr)), VK_RETURN, true, IDOK, 1000},
      {"catalogue failed", notice(static_cast<CConfigDownloadFailNoticedlg*>(nullptr)), VK_ESCAPE, false, IDCANCEL, 1000},
      {"rename", rename, VK_RETURN, true, 1, 1000},
      {"rename", rename, VK_ESCAPE, true, 2, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.key == VK_RETURN ? " Enter" : " Esc"));
    HWND dialog = nullptr;
    bool stayed = false;  // still open a moment after the key
    // Stays 0 if the dialog was never found; the check below reports that.
    DWORD pressed = 0;
    // The key goes to the dialog window itself, the way a dialog's own loop would receive it.
    g_steps.push_back([&] {
      dialog = OpenDialog(window->m_hWnd);
      if (!dialog || !::GetDlgItem(dialog, c.closeId)) return false;
      ::PostMessageA(dialog, WM_KEYDOWN, c.key, 0);
      ::PostMessageA(dialog, WM_KEYUP, c.key, 0);
      pressed = ::GetTickCount();
      return true;
    });
    g_steps.push_back([&] {
      // 200 ms after the key, a dialog that is still visible is taken to have ignored it.
      if (::GetTickCount() - pressed < 200) return false;
      stayed = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
      // Closing it with its own button makes DoModal return the row's result.
      if (stayed) Click(::GetDlgItem(dialog, c.closeId));
      return true;
    });
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, RunSteps);
    // Blocks while the dialog is open; the steps run inside its modal loop.
    const INT_PTR result = c.run(window->m_hWnd);
    ::KillTimer(nullptr, timer);
    EXPECT_NE(pressed, 0u) << "the dialog never showed";
    g_steps.clear();  // a dialog that closed on the key leaves the second step unrun
    // stayed must be the opposite of `closes`.
    EXPECT_EQ(stayed, !c.closes);
    EXPECT_EQ(result, c.result);
  }
}

// Closing the lobby (the taskbar's close, WM_CLOSE) while one of its dialogs is up closes that
// dialog too and ends the lobby's loop: nothing is left on the screen, the process can end.
TEST_F(LobbyActions, ClosingTheLobbyClosesTheDialogItShows) {
  // The fixture's window goes, so the lobby shown modally below is the only one.
  window->DestroyWindow();
  window.reset();
  // The failed-catalogue message shows this notice modally over the lobby.
  MainWindowHooksForProcess().showCatalogueFailed = [](HWND owner) {
    CConfigDownloadFailNoticedlg notice;
    notice.DoModal(owner);
  };
  struct Case {
    const char* name;
    std::function<void(CVANTOLobbyShellDlg&)> open;  // posts what opens the dialog
  } cases[] = {
      {"catalogue notice",
       [](CVANTOLobbyShellDlg& lobby) {
         ::PostMessageA(lobby.m_hWnd, CVANTOLobbyShellDlg::kMsgCatalogueDownloadFailed, 0, 0);
       }},
      {"skin chooser",
       [](CVANTOLobbyShellDlg& lobby) {
         // A left press and release on the skin button open the chooser.
         HWND button = lobby.TitleBar().Button(CTitleBarWnd::kSkinId).m_hWnd;
         ::PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
         ::PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new lobby for each case, on the same app.
    CVANTOLobbyShellDlg lobby(app);
    HWND dialog = nullptr;
    bool rescued = false;
    DWORD closedAt = 0;
    // Nothing is posted until the lobby's modal loop has shown it.
    g_steps.push_back([&] {
      if (!lobby.m_hWnd || !::IsWindowVisible(lobby.m_hWnd)) return false;
      c.open(lobby);
      return true;
    });
    // WM_CLOSE is posted to the lobby only while its dialog is open.
    g_steps.push_back([&] {
      dialog = OpenDialog(lobby.m_hWnd);
      if (!dialog) return false;
      ::PostMessageA(lobby.m_hWnd, WM_CLOSE, 0, 0);
      closedAt = ::GetTickCount();
      return true;
    });
    // Only when the dialog outlives the lobby's close: end it, so that the test goes on.
    g_steps.push_back([&] {
      // Gives the close 3 s to take the dialog with it before the test steps in.
      if (::GetTickCount() - closedAt < 3000) return false;
      rescued = ::IsWindow(dialog) != FALSE;
      // Ends the stuck dialog so the lobby's DoModal can return and the test can go on.
      if (rescued) ::EndDialog(dialog, IDCANCEL);
      return true;
    });
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, RunSteps);
    // Runs the lobby's own modal loop; a close ends it with IDCANCEL.
    const INT_PTR result = lobby.DoModal(nullptr);
    ::KillTimer(nullptr, timer);
    g_steps.clear();
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_NE(closedAt, 0u) << "the dialog never showed";
    EXPECT_FALSE(rescued) << "the dialog stayed after the lobby was closed";
    // The dialog handle must be gone, not just hidden.
    EXPECT_FALSE(::IsWindow(dialog));
    PumpMessages(20);
  }
}

// For each shipped skin, shoots three menus, three notices, the chooser and the reskinned lobby: 8
// pictures per skin.
TEST_F(LobbyActions, PicturesOfMenusNoticesAndChooserInBothSkins) {
  for (const char* skinName : kSkins) {
    ASSERT_TRUE(window->ChangeSkin(skinName)) << skinName;
    PumpMessages(50);
    const std::string suffix = std::string("_") + skinName;
    std::vector<std::string> saved;
    // The three menus over the lobby.
    HTREEITEM plm = SelectRow("帕拉玛");
    ASSERT_NE(plm, nullptr);
    for (GameMenu kind : {GameMenu::kInstalled, GameMenu::kAvailable, GameMenu::kWeb}) {
      const std::string name = std::string("lobby_menu_") +
                               (kind == GameMenu::kInstalled ? "installed" : kind == GameMenu::kAvailable ? "available" : "web") +
                               suffix;
      // The first down key highlights the first entry, so the picture shows a highlighted row;
      // `name` is copied into each step.
      g_steps.push_back([&, name] {
        HWND menu = OpenMenu();
        if (!menu) return false;
        ::PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
        return true;
      });
      // A second tick lets the highlight be drawn before the shot.
      g_steps.push_back([&, name] {
        HWND menu = OpenMenu();
        if (!menu) return false;
        saved.push_back(Shot(menu, name));
        ::PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        return true;
      });
      // 60 ms gives each step more time between ticks than the 30 ms timers elsewhere.
      const UINT_PTR timer = ::SetTimer(nullptr, 0, 60, RunSteps);
      RECT row{};
      *reinterpret_cast<HTREEITEM*>(&row) = plm;
      ::SendMessageA(Tree(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row));
      ::MapWindowPoints(Tree(), nullptr, reinterpret_cast<POINT*>(&row), 2);
      // Opens the menu at the row text's bottom-left corner in screen coordinates, where a double
      // click would put it.
      window->ListActions()->ShowMenu(kind, POINT{row.left, row.bottom});
      ::KillTimer(nullptr, timer);
      g_steps.clear();
    }
    // The notices, each over the lobby, closed by its own close button.
    struct Notice {
      const char* row;
      UINT message;
      // Used only when `message` is 0: it is sent as a WM_COMMAND to the list.
      int command;
      // Whether this control exists marks the right notice; it is also the button that closes it.
      int closeId;
      const char* name;
    } notices[] = {{"帕拉玛", 0, kCommandDelete, 1000, "lobby_notice_delete"},
                   {"武霸天下", WM_GAMELIST_START, 0, 1029, "lobby_notice_no_game"},
                   {"帕拉玛", WM_GAMELIST_RENAME, 0, 1000, "lobby_notice_rename"}};
    for (const Notice& notice : notices) {
      ASSERT_NE(SelectRow(notice.row), nullptr);
      g_steps.push_back([&, notice] {
        HWND dialog = OpenDialog(window->m_hWnd);
        if (!dialog || !::GetDlgItem(dialog, notice.closeId)) return false;
        saved.push_back(Shot(dialog, notice.name + suffix));
        Click(::GetDlgItem(dialog, notice.closeId));
        return true;
      });
      const UINT_PTR timer = ::SetTimer(nullptr, 0, 60, RunSteps);
      // Each message or command blocks until its notice is closed by the step.
      if (notice.message)
        ::SendMessageA(List().m_hWnd, notice.message, 0, 0);
      else
        ::SendMessageA(List().m_hWnd, WM_COMMAND, notice.command, 0);
      ::KillTimer(nullptr, timer);
      // An empty queue shows the notice appeared and was closed.
      EXPECT_TRUE(g_steps.empty()) << notice.name;
      g_steps.clear();
    }
    // The chooser in this skin, cancelled.
    g_steps.push_back([&] {
      HWND dialog = OpenDialog(window->m_hWnd);
      if (!dialog || !::GetDlgItem(dialog, CSkinChangeDlg::kCloseId)) return false;
      saved.push_back(Shot(dialog, "skin_chooser" + suffix));
      Click(::GetDlgItem(dialog, CSkinChangeDlg::kCloseId));
      return true;
    });
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 60, RunSteps);
    Click(window->TitleBar().Button(CTitleBarWnd::kSkinId).m_hWnd);
    ::KillTimer(nullptr, timer);
    g_steps.clear();
    saved.push_back(Shot(window->m_hWnd, "lobby_reskinned" + suffix));
    // 3 menus + 3 notices + 1 chooser + 1 lobby = 8.
    EXPECT_EQ(saved.size(), 8u) << skinName;
    for (const std::string& path : saved) EXPECT_FALSE(path.empty());
    // Every notice was closed without a change, so both local games remain.
    EXPECT_EQ(app.Store().LocalGames.size(), 2u) << "every notice was closed without a change";
  }
}

// The real lobby: the last game is selected after the catalogue came, the row's quick button
// starts it, the launcher (a stand-in) runs in its folder with the token, the statistics reach
// the local server only for "PLM", and the lobby ends half a second later with the game saved
// as the last game.
TEST(LobbyGameStart, TheRealLobbyStartsTheLastGameAndEnds) {
  // Each case copies the lobby into its own folder and starts it. The quick button is posted, then
  // the launcher's log, the token, the last-game entry and the statistics log are checked.
  const std::string root = WindowsFolderFromEnv("VANTO_PUBLISHER_ROOT_WIN");
  const char* port = std::getenv("VANTO_PUBLISHER_PORT");
  const char* mirrors = std::getenv("VANTO_PUBLISHER_MIRRORS");
  // Without the publisher server's variables there is nothing to serve the catalogue or the
  // statistics.
  ASSERT_TRUE(root.size() > 3 && port && mirrors) << "runs inside tools/publisher_server.py";
  const std::string programDir = WindowsFolderFromEnv("VANTO_PROGRAM_DIR");
  const std::string binary = WindowsFolderFromEnv("VANTO_BINARY_DIR");
  // Signed by the demo publisher, whom the built lobby trusts.
  ASSERT_TRUE(test::LobbyTrustsDemoKey()) << "the lobby was built with another publisher key";
  test::ForgetAcceptedSerial();
  // Two catalogue games share the launcher name: A has type PLM and B has type plm2.
  std::string catalogue = "[Version]\r\nNewVTZoru=1.0.4.8\r\nCatalogueSerial=1\r\n[PARAM]\r\nGameCount=2\r\nGame1=A\r\nGame2=B\r\n";
  catalogue += "[A]\r\nGameGroup=MMORPG\r\nGameName=帕拉玛\r\nGameGrade=OPERATING\r\nGameType=PLM\r\nGameURLDownLoad=http://127.0.0.1:9/d\r\nGameURLDownLoad_MAX=http://127.0.0.1:9/dm\r\nGameURLHome=http://127.0.0.1:9/h\r\nGameURLHome_MAX=http://127.0.0.1:9/hm\r\nGameLaunchName=Launcher.exe\r\n";
  catalogue += "[B]\r\nGameGroup=MMORPG\r\nGameName=小游戏\r\nGameGrade=OPERATING\r\nGameType=plm2\r\nGameURLDownLoad=http://127.0.0.1:9/d\r\nGameURLDownLoad_MAX=http://127.0.0.1:9/dm\r\nGameURLHome=http://127.0.0.1:9/h\r\nGameURLHome_MAX=http://127.0.0.1:9/hm\r\nGameLaunchName=Launcher.exe\r\n";
  // Statistics go to the publisher port, where stat.log records each request.
  std::string servers = "[Servers]\r\nStatistics=http://127.0.0.1:" + std::string(port) + "\r\n";
  std::string mirrorList = mirrors;
  // Takes up to three ports from the comma-separated list. For "8001,8002": round 1 takes 8001 and
  // leaves "8002", round 2 takes 8002 and leaves "", and the loop stops.
  for (int i = 1; i <= 3 && !mirrorList.empty(); ++i) {
    const std::size_t comma = mirrorList.find(',');
    const std::string mirrorPort = mirrorList.substr(0, comma);
    mirrorList = comma == std::string::npos ? "" : mirrorList.substr(comma + 1);
    test::ServeSignedCatalogue(root, i, catalogue);
    servers += "CatalogueMirror" + std::to_string(i) + "=http://127.0.0.1:" + mirrorPort + "\r\n";
  }
  struct Case {
    const char* code;
    const char* folderName;
    // Only the PLM case expects a statistics request; both game folder names contain a space.
    bool statistics;
  } cases[] = {{"plm2", "小 游戏", false}, {"PLM", "星辰 大海", true}};
  for (const Case& game : cases) {
    const std::string lobby = root + "lobby_" + game.code + "\\";
    ::CreateDirectoryA(lobby.c_str(), nullptr);
    ASSERT_TRUE(::CopyFileA((programDir + "VantoGame.exe").c_str(), (lobby + "VantoGame.exe").c_str(), FALSE));
    SHFILEOPSTRUCTA copy{};
    // SHFileOperation needs double-null-terminated lists: the appended '\0' plus c_str's own
    // terminator give that.
    const std::string from = programDir + "Skin" + '\0';
    const std::string to = lobby + "Skin" + '\0';
    copy.wFunc = FO_COPY;
    copy.pFrom = from.c_str();
    copy.pTo = to.c_str();
    // No prompt or progress window may block the unattended copy.
    copy.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT | FOF_NOCONFIRMMKDIR;
    ASSERT_EQ(::SHFileOperationA(&copy), 0);
    std::ofstream(lobby + "Servers.ini", std::ios::binary) << servers;
    const std::string gameFolder = lobby + game.folderName;
    ::CreateDirectoryA(gameFolder.c_str(), nullptr);
    const std::string launcher = gameFolder + "\\Launcher.exe";
    // The recorder runs as Launcher.exe and writes its command line and its start folder to
    // Launcher.log.
    ASSERT_TRUE(::CopyFileA((binary + "lobby\\launch\\tests\\command_recorder.exe").c_str(), launcher.c_str(), FALSE));
    // The list file: the one game, remembered as the last game (selected after the fill).
    const std::string list = lobby + "LocalConfig.ini";
    ::WritePrivateProfileStringA("PARAM", "LocalGameCount", "1", list.c_str());
    ::WritePrivateProfileStringA("PARAM", "LastGame", launcher.c_str(), list.c_str());
    ::WritePrivateProfileStringA("PARAM", "DefSkin", "VoverezOdazor", list.c_str());
    ::WritePrivateProfileStringA("Game1", "Name", "我的游戏", list.c_str());
    ::WritePrivateProfileStringA("Game1", "Type", game.code, list.c_str());
    ::WritePrivateProfileStringA("Game1", "Group", "MMORPG", list.c_str());
    ::WritePrivateProfileStringA("Game1", "Path", launcher.c_str(), list.c_str());
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, list.c_str());
    ::DeleteFileA((root + "stat.log").c_str());
    // A slow statistics server: the lobby gives the request two seconds before it ends.
    std::ofstream(root + "faults.txt", std::ios::binary) << "/stat.html=slow:3000\n";

    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::string commandLine = "\"" + lobby + "VantoGame.exe\" -direct";
    ASSERT_TRUE(::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, lobby.c_str(),
                                 &startup, &process));
    // Wait for the filled list with the game selected.
    HWND gameList = nullptr;
    // Up to 400 × 50 ms = 20 s for the catalogue to arrive and the last game to be selected.
    for (int i = 0; i < 400 && !gameList; ++i) {
      HWND main = ::FindWindowA(nullptr, CVANTOLobbyShellApp::kWindowTitle);
      HWND candidate = main ? ::GetDlgItem(main, CVANTOLobbyShellDlg::kGameListId) : nullptr;
      // The tree inside the skinned scroll host.
      HWND frame = candidate ? ::GetDlgItem(candidate, IDC_GAMETREE) : nullptr;
      HWND limit = frame ? ::GetDlgItem(frame, CSkinScrollWnd::kLimitId) : nullptr;
      HWND tree = limit ? ::GetDlgItem(limit, IDC_GAMETREE) : nullptr;
      // A caret item means the list was filled and a row was selected.
      if (tree && ::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)) gameList = candidate;
      else ::Sleep(50);
    }
    ASSERT_NE(gameList, nullptr) << game.code;
    // The row's quick button.
    const DWORD pressed = ::GetTickCount();
    ::PostMessageA(gameList, WM_GAMELIST_QUICK, 0, 0);
    // The lobby ends by itself after starting the game.
    ASSERT_EQ(::WaitForSingleObject(process.hProcess, 15000), WAIT_OBJECT_0) << game.code;
    const DWORD ended = ::GetTickCount();
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // PLM waits on the 3000 ms slow statistics request for about 2 s, hence 1900 ms; plm2 only has
    // the half-second delay, hence 490 ms.
    EXPECT_GE(ended - pressed, game.statistics ? 1900u : 490u) << game.code;

    std::string recorded;
    // The log may still be written when the lobby ends, so it is polled until the first line is
    // complete.
    for (int i = 0; i < 100 && recorded.find('\n') == std::string::npos; ++i) {
      recorded = ReadAll(gameFolder + "\\Launcher.log");
      if (recorded.empty()) ::Sleep(50);
    }
    const std::size_t lineEnd = recorded.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << game.code;
    std::time_t now = std::time(nullptr);
    char date[64];
    // The token is built from the local date as year, full month name and day, the same way the
    // lobby builds it on the same day.
    std::strftime(date, sizeof(date), "%Y%B%d", std::localtime(&now));
    const std::string token = MakeLaunchToken(date);
    const std::string commandLineSeen = recorded.substr(0, lineEnd);
    // The command line must end with one space followed by the token.
    EXPECT_EQ(commandLineSeen.substr(commandLineSeen.size() - token.size() - 1), " " + token) << commandLineSeen;
    std::string startedIn = recorded.substr(lineEnd + 1);
    while (!startedIn.empty() && (startedIn.back() == '\n' || startedIn.back() == '\r')) startedIn.pop_back();
    EXPECT_TRUE(SamePath(startedIn, gameFolder)) << startedIn;

    char last[MAX_PATH] = "";
    ::GetPrivateProfileStringA("PARAM", "LastGame", "", last, MAX_PATH, list.c_str());
    // The started launcher is stored as the last game.
    EXPECT_TRUE(SamePath(last, launcher)) << last;
    if (game.statistics) {
      std::string stat;
      for (int i = 0; i < 100 && stat.empty(); ++i) {
        stat = ReadAll(root + "stat.log");
        if (stat.empty()) ::Sleep(50);
      }
      // Only one request arrives, with the type in lower case.
      EXPECT_EQ(stat, "BtnParam=2&gametype=plm\n");
    } else {
      ::Sleep(700);
      // 700 ms after the lobby ended, still no statistics request for plm2.
      EXPECT_EQ(ReadAll(root + "stat.log"), "") << "no statistics for " << game.code;
    }
  }
  ::DeleteFileA((root + "faults.txt").c_str());
}

}  // namespace
}  // namespace vanto
