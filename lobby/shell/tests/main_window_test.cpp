// The main window on real windows: first size and maximise/restore for two screen sizes, size
// limits, site tabs with missing addresses, catalogue answers, activation look, layout, and
// screenshots of both skins.
#include <windows.h>
#include <commctrl.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "common/testing/win_test_support.h"
#include "lobby/shell/lobby_app.h"
#include "lobby/shell/main_window.h"
#include "lobby/skin/client_skin.h"

namespace vanto {
namespace {

using testing_support::PumpMessages;
using testing_support::WindowsFolderFromEnv;

// One catalogue game: section is the INI section listed under [PARAM], the other fields become
// GameGroup, GameName, GameGrade and GameType, and type also builds the game's addresses and
// launch name in WriteCatalogue.
struct CatalogueGameText {
  const char* section;
  const char* group;
  const char* name;
  const char* grade;
  const char* type;
};
// At least ten games across all four groups.
constexpr CatalogueGameText kGames[] = {
    {"PLM", "MMORPG", "帕拉玛", "OPERATING", "PLM"},
    {"RWTS", "MMORPG", "荣威天使", "OPERATING", "RWTS"},
    {"NFPA", "MMORPG", "逆风之战", "OPERATING", "NFPA"},
    {"QH", "MMORPG", "群豪", "OPERATING", "QH"},
    {"KSKS", "MMORPG", "快思快试", "TESTING", "KSKS"},
    {"MVRT", "MMORPG", "魔域传说", "TESTING", "MVRT"},
    {"SOLK", "MMORPG", "索尔克", "TESTING", "SOLK"},
    {"WB", "WEBGAME", "武霸天下", "OPERATING", "WB"},
    {"HRV", "WEBGAME", "红河谷", "OPERATING", "HRV"},
    {"FZ", "WEBGAME", "风之国度", "TESTING", "FZ"},
    {"TPVN", "WEBGAME", "天平", "TESTING", "TPVN"},
};

// The skin is loaded once and shared by the suite, while each test gets a fresh app, window and
// hook set; tests write the catalogue and local games before calling Open.
class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    program = WindowsFolderFromEnv("VANTO_PROGRAM_DIR");
    skin = new CClientSkin(program);
    skin->SelectSkin("VoverezOdazor");
    // The skin is selected before it is loaded; only the load result is checked.
    ASSERT_TRUE(skin->LoadSkin("VoverezOdazor"));
    folder = vanto::test_files::TempFolder("vanto_main_window_test");
    shots = vanto::testing_support::ScreenshotFolder();
  }
  static void TearDownTestSuite() {
    delete skin;
    skin = nullptr;
  }

  void SetUp() override {
    MainWindowHooks& hooks = MainWindowHooksForProcess();
    // Every test starts from default hooks, so lambdas a previous test installed, some capturing
    // its locals or fixture, are gone.
    hooks = MainWindowHooks{};
    // No background download: each test delivers catalogue outcomes itself by sending the window's
    // catalogue messages.
    hooks.startCatalogueWorker = false;
    // Counts instead of showing a notice; InstallUpdateHooks fills only empty hooks, so this one
    // stays. The capture of this stays valid because TearDown clears the hooks before the fixture
    // is destroyed.
    hooks.showCatalogueFailed = [this](HWND) { ++catalogueFailedNotices; };
    app.Store().SetProgramFolder(folder);
    app.Store().DefSkin = "VoverezOdazor";
    // ScreenshotsOfBothSkins leaves the shared skin on JadeGlow; reloading the default keeps the
    // rectangles other tests compare with child windows from the other skin. An empty name is left
    // as it is.
    if (!skin->LoadedSkinName().empty() && skin->LoadedSkinName() != "VoverezOdazor")
      skin->LoadSkin("VoverezOdazor");
  }
  void TearDown() override {
    window.reset();
    ::DeleteFileA((folder + "VTConfig.ini").c_str());
    ::DeleteFileA((folder + "plm.exe").c_str());
    ::DeleteFileA((folder + "qh.exe").c_str());
    // Clears lambdas that capture this fixture or a test's locals, so none outlives what it refers
    // to.
    MainWindowHooksForProcess() = MainWindowHooks{};
  }

  void Open(int width, int height) {
    // Fixes the desktop the window places itself on, so first size and maximise results follow the
    // given width and height rather than the real monitor.
    MainWindowHooksForProcess().desktop = [width, height] { return PlacementRect{0, 0, width, height}; };
    window = std::make_unique<CVANTOLobbyShellDlg>(app);
    ASSERT_TRUE(window->Create(nullptr));
    window->ShowWindow(SW_SHOW);
    // Lets the window handle the messages queued by creation and showing before the test inspects
    // it.
    PumpMessages(20);
  }
  // Outer window rectangle in screen coordinates.
  RECT WindowRect() const { return window->GetWindowRect(); }

  void WriteCatalogue(bool withAllUrls) {
    // GameCount is the array length, 11, and Game1 to Game11 name the sections in kGames order.
    std::string text = "[Version]\r\nNewVTZoru=1.0.4.8\r\n[PARAM]\r\nGameCount=" +
                       std::to_string(sizeof(kGames) / sizeof(kGames[0])) + "\r\n";
    for (std::size_t i = 0; i < sizeof(kGames) / sizeof(kGames[0]); ++i)
      text += "Game" + std::to_string(i + 1) + "=" + kGames[i].section + "\r\n";
    for (const CatalogueGameText& game : kGames) {
      const std::string type = game.type;
      text += std::string("[") + game.section + "]\r\nGameGroup=" + game.group + "\r\nGameName=" + game.name +
              "\r\nGameGrade=" + game.grade + "\r\nGameType=" + type +
              "\r\nGameURLDownLoad=http://down/" + type + "\r\nGameURLDownLoad_MAX=http://down/" + type +
              "_MAX\r\nGameURLHome=http://home/" + type + "\r\nGameURLHome_MAX=http://home/" + type +
              "_MAX\r\nGameLaunchName=" + type + ".exe\r\n";
    }
    // Only VTHALL and VTGAME get a _MAX address.
    text += "[URL]\r\nVTGAME=http://site/game\r\nVTHOME=http://site/home\r\nVTHALL=http://site/hall\r\n"
            "VTHALL_MAX=http://site/hall_MAX\r\nVTGAME_MAX=http://site/game_MAX\r\n";
    if (withAllUrls) text += "VTCS=http://site/cs\r\nVTACCOUNT=http://site/account\r\n";
    // Binary mode keeps the \r\n line ends as written; the temporary stream closes at the end of
    // the statement, so the file is complete before the window reads it.
    std::ofstream(folder + "VTConfig.ini", std::ios::binary) << text;
  }
  // Creates two placeholder executables and records them as installed games whose types match the
  // PLM and QH sections; their paths are the values the game list is later searched by.
  void InstallTwoGames() {
    std::ofstream(folder + "plm.exe") << "x";
    std::ofstream(folder + "qh.exe") << "x";
    LocalGame plm;
    plm.Name = "帕拉玛(正式服)";
    plm.Type = "PLM";
    plm.Path = folder + "plm.exe";
    LocalGame qh;
    qh.Name = "群豪";
    qh.Type = "QH";
    qh.Path = folder + "qh.exe";
    app.Store().LocalGames = {plm, qh};
  }

  // Child rectangle in the main window's client coordinates, the frame of the skin's InWnd
  // rectangles; a point count of 2 converts both corners of the RECT.
  RECT ChildRect(HWND child) const {
    RECT rect = {};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, window->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  // Repaints the window and all children, pumps so painting settles, then copies the window's area
  // from the screen DC, so anything covering that area is captured too.
  void Screenshot(const std::string& name) {
    ::RedrawWindow(window->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages(150);
    const RECT rect = WindowRect();
    HDC screen = ::GetDC(nullptr);
    EXPECT_TRUE(testing_support::SaveDcAsBmp(screen, rect.left, rect.top, rect.right - rect.left,
                                             rect.bottom - rect.top, shots + name + ".bmp"));
    ::ReleaseDC(nullptr, screen);
  }

  // Shared by all tests: program folder, temp folder used as the lobby's program folder, and
  // screenshot output folder.
  static std::string program, folder, shots;
  static CClientSkin* skin;
  CVANTOLobbyShellApp app;
  std::unique_ptr<CVANTOLobbyShellDlg> window;
  int catalogueFailedNotices = 0;
};
std::string MainWindowTest::program, MainWindowTest::folder, MainWindowTest::shots;
CClientSkin* MainWindowTest::skin = nullptr;

// 1920 x 1080 exceeds 1280 x 800 both ways, so the window opens maximised at 1280 x 800.
TEST_F(MainWindowTest, BigScreenOpensMaximisedAndRestoresToACentredNormalWindow) {
  Open(1920, 1080);
  RECT rect = WindowRect();
  EXPECT_EQ(rect.right - rect.left, 1280);
  EXPECT_EQ(rect.bottom - rect.top, 800);
  EXPECT_TRUE(window->IsMaximised());
  EXPECT_TRUE(app.Store().IsMaximised());
  char title[64] = "";
  ::GetWindowTextA(window->m_hWnd, title, sizeof(title));
  EXPECT_STREQ(title, "Halvex大厅");
  ::SendMessageA(window->m_hWnd, CTitleBarWnd::kMaximiseMessage, 0, 0);
  // kMaximiseMessage toggles; with nothing saved the restore centres 960 x 600: left (1920 − 960)
  // / 2 = 480, top (1080 − 600) / 2 = 240.
  rect = WindowRect();
  EXPECT_EQ(rect.left, 480);
  EXPECT_EQ(rect.top, 240);
  EXPECT_EQ(rect.right - rect.left, 960);
  EXPECT_EQ(rect.bottom - rect.top, 600);
  EXPECT_FALSE(window->IsMaximised());
  // Maximising again centres 1280 x 800 on the screen; restoring goes back to the saved place.
  ::SendMessageA(window->m_hWnd, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  // Left (1920 − 1280) / 2 = 320, top (1080 − 800) / 2 = 140.
  rect = WindowRect();
  EXPECT_EQ(rect.left, 320);
  EXPECT_EQ(rect.top, 140);
  EXPECT_EQ(rect.right - rect.left, 1280);
  ::SendMessageA(window->m_hWnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(500, 5));
  // A client double click at y 5 restores as well, back to left 480.
  rect = WindowRect();
  EXPECT_EQ(rect.left, 480);
  EXPECT_EQ(rect.right - rect.left, 960);
}

// 1024 x 768 is smaller than 1280 x 800, so the window opens normal at 960 x 600 and maximising
// fills the desktop.
TEST_F(MainWindowTest, SmallScreenOpensNormalAndMaximisingFillsIt) {
  Open(1024, 768);
  RECT rect = WindowRect();
  EXPECT_EQ(rect.right - rect.left, 960);
  EXPECT_EQ(rect.bottom - rect.top, 600);
  EXPECT_FALSE(window->IsMaximised());
  ::SendMessageA(window->m_hWnd, CTitleBarWnd::kMaximiseMessage, 0, 0);
  rect = WindowRect();
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 1024);
  EXPECT_EQ(rect.bottom, 768);
  EXPECT_TRUE(window->IsMaximised());
  // Even maximised at 1024 x 768, the tracking limits stay 960 x 600 to 1280 x 800.
  MINMAXINFO limits{};
  ::SendMessageA(window->m_hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 960);
  EXPECT_EQ(limits.ptMinTrackSize.y, 600);
  EXPECT_EQ(limits.ptMaxTrackSize.x, 1280);
  EXPECT_EQ(limits.ptMaxTrackSize.y, 800);
}

TEST_F(MainWindowTest, ChildrenFollowTheSkinRectanglesAtEverySize) {
  Open(1920, 1080);
  // Pass 0 checks the maximised layout the 1920 x 1080 desktop opens with, pass 1 the restored one
  // after the toggle ending pass 0; skin rectangles are reread each pass.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    RECT list{}, browser{}, title{};
    skin->FindRect("GameListBarInWnd", list);
    skin->FindRect("BrowserInWnd", browser);
    skin->FindRect("TitleBarInWnd", title);
    const RECT listNow = ChildRect(window->GameList().m_hWnd);
    const RECT browserNow = ChildRect(window->Browser().m_hWnd);
    EXPECT_TRUE(::EqualRect(&list, &listNow));
    EXPECT_TRUE(::EqualRect(&browser, &browserNow));
    EXPECT_EQ(::GetDlgCtrlID(window->GameList().m_hWnd), 129);
    EXPECT_EQ(::GetDlgCtrlID(window->Browser().m_hWnd), 130);
    RECT overlap{};
    // IntersectRect returns FALSE for an empty intersection, so the browser must share no area
    // with the list or the title bar.
    EXPECT_FALSE(::IntersectRect(&overlap, &list, &browser));
    EXPECT_FALSE(::IntersectRect(&overlap, &title, &browser));
    const RECT client = window->GetClientRect();
    RECT inside{};
    ::IntersectRect(&inside, &client, &browser);
    EXPECT_TRUE(::EqualRect(&inside, &browser));
    ::SendMessageA(window->m_hWnd, CTitleBarWnd::kMaximiseMessage, 0, 0);
  }
  // Dragging works on the title area only.
  RECT title{};
  skin->FindRect("TitleBarInWnd", title);
  // WM_NCHITTEST takes screen coordinates, hence ClientToScreen: 200 right and 10 down from the
  // title's corner must be caption, 200 below the title bar client.
  POINT inTitle{title.left + 200, title.top + 10};
  ::ClientToScreen(window->m_hWnd, &inTitle);
  EXPECT_EQ(::SendMessageA(window->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(inTitle.x, inTitle.y)), HTCAPTION);
  POINT below{title.left + 200, title.bottom + 200};
  ::ClientToScreen(window->m_hWnd, &below);
  EXPECT_EQ(::SendMessageA(window->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(below.x, below.y)), HTCLIENT);
}

TEST_F(MainWindowTest, TabsWithMissingAddressesShowNoNewPage) {
  WriteCatalogue(false);
  Open(1024, 768);
  ::SendMessageA(window->m_hWnd, CVANTOLobbyShellDlg::kMsgCatalogueCurrent, 0, 0);
  EXPECT_EQ(window->Browser().Url(), "http://site/hall");
  ::SendMessageA(window->m_hWnd, WM_COMMAND, CVANTOLobbyShellDlg::kFirstTabId + 0, 0);
  // CurrentTab counts from 1 for kFirstTabId + 0; 0 means no tab is pressed.
  EXPECT_EQ(window->CurrentTab(), 1);
  EXPECT_TRUE(window->Tab(0).IsLatched());
  EXPECT_EQ(window->Browser().Url(), "http://site/game");
  EXPECT_TRUE(window->GameList().PageElsewhere());
  // No [URL] VTCS: the tab is pressed but the page stays.
  ::SendMessageA(window->m_hWnd, WM_COMMAND, CVANTOLobbyShellDlg::kFirstTabId + 1, 0);
  // Tab 1 becomes current and releases tab 0 even though the browser keeps the game page.
  EXPECT_EQ(window->CurrentTab(), 2);
  EXPECT_FALSE(window->Tab(0).IsLatched());
  EXPECT_EQ(window->Browser().Url(), "http://site/game");
  ::SendMessageA(window->m_hWnd, WM_COMMAND, CVANTOLobbyShellDlg::kFirstTabId + 3, 0);
  EXPECT_EQ(window->Browser().Url(), "http://site/game");
  // Maximised, a tab without its "_MAX" address shows no new page.
  ::SendMessageA(window->m_hWnd, CTitleBarWnd::kMaximiseMessage, 0, 0);
  // Maximised, tab 2 changes nothing, while tab 0 switches to its _MAX address.
  const std::string before = window->Browser().Url();
  ::SendMessageA(window->m_hWnd, WM_COMMAND, CVANTOLobbyShellDlg::kFirstTabId + 2, 0);
  EXPECT_EQ(window->Browser().Url(), before);
  ::SendMessageA(window->m_hWnd, WM_COMMAND, CVANTOLobbyShellDlg::kFirstTabId + 0, 0);
  EXPECT_EQ(window->Browser().Url(), "http://site/game_MAX");
  // Selecting a game clears the tabs and shows its page in the current variant.
  window->GameList().SelectByValue("RWTS");  // not installed: no stored value
  HWND tree = window->GameList().Tree().m_hWnd;
  // TVGN_ROOT gives the first top-level item; selected as caret, it resets the tab to 0 and, still
  // maximised, shows the hall's _MAX address.
  HTREEITEM root = reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
  EXPECT_EQ(window->CurrentTab(), 0);
  EXPECT_EQ(window->Browser().Url(), "http://site/hall_MAX");
}

TEST_F(MainWindowTest, CatalogueAnswersCompleteTheStore) {
  WriteCatalogue(true);
  InstallTwoGames();
  Open(1024, 768);
  // Before the answer the list shows its placeholder only.
  HWND tree = window->GameList().Tree().m_hWnd;
  // With the worker off, nothing has filled the list, so it holds one item.
  EXPECT_EQ(::SendMessageA(tree, TVM_GETCOUNT, 0, 0), 1);
  ::SendMessageA(window->m_hWnd, CVANTOLobbyShellDlg::kMsgCatalogueDownloadFailed, 0, 0);
  EXPECT_EQ(catalogueFailedNotices, 1);
  // A failed download still fills the store with the 11 games of the local VTConfig.ini and runs
  // the notice hook once; the expected tree count adds 11, kGames' length, to 2 + 4.
  EXPECT_EQ(app.Store().Catalogue.size(), sizeof(kGames) / sizeof(kGames[0]));
  // 2 roots, 4 groups, 10 client and web rows (PLM and QH installed).
  EXPECT_EQ(::SendMessageA(tree, TVM_GETCOUNT, 0, 0), 2 + 4 + 11);
  // An update that fails (or is cancelled) shows the update-failed dialog; declined, the
  // start goes on with the local version: completion again. Accepted, the window ends.
  int failedDialogs = 0;
  // A false runUpdate is the failed update; showUpdateFailed returning 2 is the declined choice,
  // after which the start refills the catalogue. failedDialogs is captured by reference and the
  // hook is replaced before it goes out of scope.
  MainWindowHooksForProcess().runUpdate = [](HWND) { return false; };
  MainWindowHooksForProcess().showUpdateFailed = [&failedDialogs](HWND) -> INT_PTR {
    ++failedDialogs;
    return 2;
  };
  // Clearing first makes the refill proof that completion ran again.
  app.Store().Catalogue.clear();
  ::SendMessageA(window->m_hWnd, CVANTOLobbyShellDlg::kMsgUpdateNeeded, 0, 0);
  // kMsgUpdateNeeded runs the update hook, whose failure brings one dialog.
  EXPECT_EQ(failedDialogs, 1);
  EXPECT_EQ(app.Store().Catalogue.size(), sizeof(kGames) / sizeof(kGames[0]));
  app.Store().Catalogue.clear();
  ::SendMessageA(window->m_hWnd, CVANTOLobbyShellDlg::kMsgUpdateFailed, 0, 0);
  // kMsgUpdateFailed goes straight to the dialog without running an update.
  EXPECT_EQ(failedDialogs, 2);
  EXPECT_EQ(app.Store().Catalogue.size(), sizeof(kGames) / sizeof(kGames[0]));
  // Returning 1 ends the window, so its handle is no longer a window.
  MainWindowHooksForProcess().showUpdateFailed = [](HWND) -> INT_PTR { return 1; };
  ::SendMessageA(window->m_hWnd, CVANTOLobbyShellDlg::kMsgUpdateFailed, 0, 0);
  EXPECT_FALSE(::IsWindow(window->m_hWnd));
}

// Shown, the window and its list are painted at once: a catalogue answer that already waits
// is handled before any paint message, and the window would stay blank meanwhile.
TEST_F(MainWindowTest, ShownWindowIsPaintedBeforeWaitingMessages) {
  // Open is avoided because it pumps messages; the checks must see the state right as ShowWindow
  // returns.
  MainWindowHooksForProcess().desktop = [] { return PlacementRect{0, 0, 1024, 768}; };
  window = std::make_unique<CVANTOLobbyShellDlg>(app);
  ASSERT_TRUE(window->Create(nullptr));
  window->ShowWindow(SW_SHOW);
  // GetUpdateRect returning FALSE means nothing is left to paint, for the window and its tree
  // alike.
  EXPECT_FALSE(::GetUpdateRect(window->m_hWnd, nullptr, FALSE));
  EXPECT_FALSE(::GetUpdateRect(window->GameList().Tree().m_hWnd, nullptr, FALSE));
}

TEST_F(MainWindowTest, WakeUpAndActivationLook) {
  Open(1024, 768);
  ::ShowWindow(window->m_hWnd, SW_MINIMIZE);
  COPYDATASTRUCT wakeUp{};
  // Sent to the minimised window, this copy-data message returns TRUE and restores it.
  wakeUp.dwData = 0xC0DD;
  EXPECT_TRUE(::SendMessageA(window->m_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&wakeUp)));
  EXPECT_FALSE(::IsIconic(window->m_hWnd));
  ::SendMessageA(window->m_hWnd, WM_ACTIVATEAPP, FALSE, 0);
  // The inactive look draws tab 0 from the skin's grey strip; activation brings back the normal
  // strip.
  EXPECT_FALSE(window->IsActiveLook());
  RECT grey{};
  skin->FindRect("VTGameBtnGrayInPic", grey);
  EXPECT_TRUE(::EqualRect(&window->Tab(0).Strip(), &grey));
  ::SendMessageA(window->m_hWnd, WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_TRUE(window->IsActiveLook());
  RECT normal{};
  skin->FindRect("VTGameBtnInPic", normal);
  EXPECT_TRUE(::EqualRect(&window->Tab(0).Strip(), &normal));
  // The system menu has the about entry.
  HMENU menu = ::GetSystemMenu(window->m_hWnd, FALSE);
  // GetSystemMenu with FALSE returns the window's current menu; the entry is found by command id.
  char text[128] = "";
  ::GetMenuStringA(menu, CVANTOLobbyShellDlg::kAboutCommand, text, sizeof(text), MF_BYCOMMAND);
  EXPECT_STREQ(text, "关于 Halvex游戏大厅(&A)...");
}

TEST_F(MainWindowTest, ScreenshotsOfBothSkins) {
  WriteCatalogue(true);
  InstallTwoGames();
  // 1280 x 1024 is not wider than 1280, so the window opens normal.
  Open(1280, 1024);
  ::SendMessageA(window->m_hWnd, CVANTOLobbyShellDlg::kMsgCatalogueCurrent, 0, 0);
  // The installed PLM is selected by its path, the value stored for installed games.
  window->GameList().SelectByValue(folder + "plm.exe");
  // Two skins, two sizes, two activation states: 8 screenshots; only JadeGlow needs ChangeSkin,
  // and SetUp reloads the default for later tests.
  for (const char* skinName : {"VoverezOdazor", "JadeGlow"}) {
    SCOPED_TRACE(skinName);
    if (std::string(skinName) != app.Store().DefSkin) ASSERT_TRUE(window->ChangeSkin(skinName));
    for (bool maximised : {false, true}) {
      // Toggles only on a mismatch: the first skin stays normal then maximises, so the next skin
      // starts maximised and its normal pass restores.
      if (window->IsMaximised() != maximised) window->ToggleMaximise(true);
      // Hover a game row so its strip and quick button show.
      HWND tree = window->GameList().Tree().m_hWnd;
      ::SendMessageA(tree, WM_MOUSEMOVE, 0, MAKELPARAM(80, 32 * 3 + 16));
      for (bool active : {true, false}) {
        ::SendMessageA(window->m_hWnd, WM_ACTIVATEAPP, active, 0);
        // Names such as lobby_JadeGlow_max_inactive, one per combination.
        Screenshot(std::string("lobby_") + skinName + (maximised ? "_max" : "_normal") +
                   (active ? "_active" : "_inactive"));
      }
    }
  }
}

// Wine shows no "no disk" box either way; the setting itself is what the lobby relies on.
TEST(LobbyProcess, CriticalErrorsFailQuietly) {
  // SetErrorMode(0) returns the current mode and clears it; restoring the saved mode afterwards
  // returns what PrepareProcess set, which must include SEM_FAILCRITICALERRORS.
  const UINT before = ::SetErrorMode(0);
  CVANTOLobbyShellApp::PrepareProcess();
  EXPECT_TRUE(::SetErrorMode(before) & SEM_FAILCRITICALERRORS);
}

}  // namespace
}  // namespace vanto
