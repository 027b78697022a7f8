// The game list and its tree on real windows: fill rules, selection, hit areas, keyboard,
// painting.
#include <windows.h>
#include <commctrl.h>

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "lobby/gamelist/game_list_wnd.h"
#include "common/testing/win_test_support.h"
#include "lobby/skin/client_skin.h"
#include "lobby/store/game_store.h"

namespace vanto {
namespace {

using testing_support::PumpMessages;
using testing_support::WindowsFolderFromEnv;

class CTestParent : public ui::CWindowImpl<CTestParent> {
 public:
  static const char* GetWndClassName() { return "VantoGameListTestParent"; }
  BEGIN_MSG_MAP(CTestParent)
    MESSAGE_HANDLER_EX(WM_GAMELIST_QUICK, OnQuick)
  END_MSG_MAP()
  LRESULT OnQuick(UINT, WPARAM, LPARAM) {
    ++quickMessages;
    return 0;
  }
  int quickMessages = 0;
};

// Records the pages the list asks for and how often it clears the highlight. Empty URLs are not
// recorded, so tests can compare the whole pages vector.
class CRecordingHost : public IGameListHost {
 public:
  void ShowPage(const std::string& url) override {
    if (!url.empty()) pages.push_back(url);
  }
  void ClearNavigationHighlight() override { ++clears; }
  std::vector<std::string> pages;
  int clears = 0;
};

// Like the rules-test helper, but it also sets a download page. The quick-button action on
// available and web rows uses that page.
CatalogueGame Game(int group, const std::string& name, const std::string& type, bool testing = false) {
  CatalogueGame game;
  game.Group = group;
  game.Name = name;
  game.Type = type;
  game.Testing = testing;
  game.HomePage = "http://home/" + type;
  game.HomePageMax = "http://home/" + type + "_MAX";
  game.DownloadPage = "http://down/" + type;
  return game;
}

// Each test gets real windows: a popup parent, the list window sized to the skin's
// GameListBarInWnd rectangle, and its tree. The skin and temp folder are loaded once per suite and
// shared by all tests.
class GameListTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The program folder, which holds the skin files, comes from the VANTO_PROGRAM_DIR environment
    // variable.
    program = WindowsFolderFromEnv("VANTO_PROGRAM_DIR");
    skin = new CClientSkin(program);
    skin->SelectSkin("VoverezOdazor");
    skinLoaded = skin->LoadSkin("VoverezOdazor");
    // The client size is fixed and the skin recalculated, so the skin rectangles used in SetUp are
    // the same on every machine.
    skin->SetClientSize(960, 600);
    skin->Recalculate();
    folder = vanto::test_files::TempFolder("vanto_gamelist_test");
  }
  static void TearDownTestSuite() {
    delete skin;
    skin = nullptr;
  }

  void SetUp() override {
    // The store's program folder is the temp folder, so launcher files and the saved
    // LocalConfig.ini end up where TearDown deletes them.
    store.SetProgramFolder(folder);
    store.SiteURLs[kSiteHall] = "http://hall";
    store.SiteURLs[kSiteHall + 1] = "http://hall_MAX";
    store.DefSkin = "VoverezOdazor";
    // The parent must exist before the list is created, because the list window is created as its
    // child.
    parent.Create(nullptr, RECT{0, 0, 300, 620}, "parent", WS_POPUP | WS_VISIBLE);
    list = std::make_unique<CGameListWnd>(store, *skin, host);
    ASSERT_TRUE(list->Create(parent.m_hWnd));
    RECT place{};
    skin->FindRect("GameListBarInWnd", place);
    ::MoveWindow(list->m_hWnd, 0, 0, place.right - place.left, place.bottom - place.top, TRUE);
    list->ShowWindow(SW_SHOW);
    // These actions replace the real ones with recorders. No menu, browser or game process is
    // opened, and tests check the vectors instead.
    list->GetActions().showMenu = [this](GameMenu menu, POINT at) { menus.push_back({menu, at}); };
    list->GetActions().openInBrowser = [this](const std::string& url) {
      browserUrls.push_back(url);
      return true;
    };
    list->GetActions().start = [this] { ++starts; };
    // Cached raw handle of the tree control, used for direct Win32 messages.
    tree = list->Tree().m_hWnd;
  }
  // Destroying the parent also destroys the list and tree windows. Only after that is the C++ list
  // object released.
  void TearDown() override {
    ::DestroyWindow(parent.m_hWnd);
    list.reset();
    for (const std::string& file : files) ::DeleteFileA(file.c_str());
  }

  // Writes a one-byte file so the fill's existence check finds the launcher. Any test that uses
  // launchers may also save LocalConfig.ini, so that file is queued for deletion as well.
  std::string Launcher(const std::string& name) {
    const std::string path = folder + name;
    std::ofstream(path) << "x";
    files.push_back(path);
    files.push_back(folder + "LocalConfig.ini");
    return path;
  }
  LocalGame Local(const std::string& name, const std::string& type, const std::string& path) {
    LocalGame game;
    game.Name = name;
    game.Type = type;
    game.Path = path;
    return game;
  }

  // Thin wrapper over TVM_GETNEXTITEM. A null item is accepted for the codes that need none, such
  // as TVGN_ROOT and TVGN_CARET.
  HTREEITEM Next(HTREEITEM item, UINT code) const {
    return reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  // With a null parent this lists the root rows; otherwise it lists the direct children.
  std::vector<HTREEITEM> Children(HTREEITEM parentItem) const {
    std::vector<HTREEITEM> items;
    for (HTREEITEM item = parentItem ? Next(parentItem, TVGN_CHILD) : Next(nullptr, TVGN_ROOT); item;
         item = Next(item, TVGN_NEXT))
      items.push_back(item);
    return items;
  }
  std::vector<std::string> Texts(const std::vector<HTREEITEM>& items) const {
    std::vector<std::string> texts;
    for (HTREEITEM item : items) texts.push_back(list->TextOf(item));
    return texts;
  }
  // TVGN_CARET gives the selected item, or null when there is none.
  HTREEITEM Selected() const { return Next(nullptr, TVGN_CARET); }
  // Searches only depth three, root then group then game row. Root and group rows can never be
  // returned.
  HTREEITEM FindRow(const std::string& text) const {
    for (HTREEITEM root : Children(nullptr))
      for (HTREEITEM group : Children(root))
        for (HTREEITEM row : Children(group))
          if (list->TextOf(row) == text) return row;
    return nullptr;
  }
  // TVM_GETITEMRECT takes the item handle inside the RECT it fills. TRUE asks for the text area
  // only.
  RECT RowRect(HTREEITEM item) const {
    RECT rect{};
    *reinterpret_cast<HTREEITEM*>(&rect) = item;
    ::SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    return rect;
  }
  // A click as the platform tree sees it: the release is queued before the press, so its
  // mouse tracking ends at once.
  void Click(UINT down, UINT up, POINT point) {
    // The cursor is moved to the same point as well, so anything reading the real cursor position
    // agrees with the message coordinates.
    POINT screen = point;
    ::ClientToScreen(tree, &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::PostMessageA(tree, up, 0, MAKELPARAM(point.x, point.y));
    ::SendMessageA(tree, down, down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(point.x, point.y));
    // Lets the posted release and any notifications the click queued run before the test checks
    // state.
    PumpMessages(30);
  }
  // A realistic catalogue: installed and available client games in both states, web games.
  void FillRealistic() {
    // Installed rows are PLM, KSKS and QH; QH is matched through the local code "qh". RWTS, NFPA,
    // MVRT and SOLK are available rows. WB, TPVN, FZ and HRV are web rows, and HRV is the exact
    // HRV code.
    store.Catalogue = {Game(kGroupClient, "帕拉玛", "PLM"),       Game(kGroupClient, "荣威天使", "RWTS"),
                       Game(kGroupClient, "快思快试", "KSKS", true), Game(kGroupClient, "逆风", "NFPA"),
                       Game(kGroupClient, "魔域", "MVRT", true),     Game(kGroupClient, "群豪", "QH"),
                       Game(kGroupWeb, "武霸", "WB"),               Game(kGroupWeb, "天平", "TPVN", true),
                       Game(kGroupWeb, "风之", "FZ"),               Game(kGroupWeb, "红河谷", "HRV"),
                       Game(kGroupClient, "索尔克", "SOLK", true)};
    store.LocalGames = {Local("帕拉玛(正式服)", "PLM", Launcher("plm.exe")),
                        Local("快思快试", "KSKS", Launcher("ksks.exe")),
                        Local("群豪", "qh", Launcher("qh.exe"))};
    // The fill runs only on this call. Setting the store fields alone does not change the tree.
    list->RebuildList();
  }

  // Suite-wide values filled by SetUpTestSuite and read by every test.
  static std::string program;
  static std::string folder;
  static CClientSkin* skin;
  static bool skinLoaded;
  CGameStore store;
  CRecordingHost host;
  CTestParent parent;
  std::unique_ptr<CGameListWnd> list;
  HWND tree = nullptr;
  std::vector<std::pair<GameMenu, POINT>> menus;
  std::vector<std::string> browserUrls;
  std::vector<std::string> files;
  int starts = 0;
};
std::string GameListTest::program;
std::string GameListTest::folder;
CClientSkin* GameListTest::skin = nullptr;
bool GameListTest::skinLoaded = false;

// Before any RebuildList the tree holds one loading row, and no rules have run yet.
TEST_F(GameListTest, PlaceholderUntilTheFirstFill) {
  EXPECT_TRUE(skinLoaded);
  const auto roots = Children(nullptr);
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(list->TextOf(roots[0]), "正在下载游戏列表,请稍候...");
  EXPECT_EQ(list->KindOf(roots[0]), kItemLoading);
  // The tree sits in its scroll host inside the list.
  ASSERT_NE(list->ScrollHost(), nullptr);
  // The scroll host, not the tree, carries the IDC_GAMETREE control ID.
  EXPECT_EQ(::GetDlgCtrlID(list->ScrollHost()->m_hWnd), IDC_GAMETREE);
}

// Two web games, one live and one testing, give one web root with two groups. No client root is
// made.
TEST_F(GameListTest, OnlyWebGamesShowOnlyTheWebRoot) {
  store.Catalogue = {Game(kGroupWeb, "武霸", "WB"), Game(kGroupWeb, "天平", "TPVN", true)};
  list->RebuildList();
  const auto roots = Children(nullptr);
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(list->TextOf(roots[0]), "网页游戏");
  EXPECT_EQ(Texts(Children(roots[0])), (std::vector<std::string>{"运营中的游戏", "测试中的游戏"}));
  // Each web row is keyed by its code in the value map, so two web games give two entries.
  EXPECT_EQ(list->ItemValueMap().size(), 2u);
  // Nothing pending: the lobby page.
  ASSERT_FALSE(host.pages.empty());
  EXPECT_EQ(host.pages.back(), "http://hall");
}

// An empty catalogue removes even the loading placeholder, and the lobby page is shown exactly
// once.
TEST_F(GameListTest, NoGamesLeaveTheTreeEmptyAndShowTheLobbyPage) {
  list->RebuildList();
  EXPECT_TRUE(Children(nullptr).empty());
  EXPECT_EQ(host.pages, (std::vector<std::string>{"http://hall"}));
  EXPECT_EQ(list->CurrentItem(), nullptr);
}

// Three launchers exist on disk; "gone.exe" is never written. The ZZZ entry has a file but no
// catalogue game.
TEST_F(GameListTest, LocalEntriesMissingLaunchersAndUnknownCodes) {
  const std::string first = Launcher("one.exe"), second = Launcher("two.exe"), other = Launcher("x.exe");
  store.Catalogue = {Game(kGroupClient, "帕拉玛", "PLM"), Game(kGroupClient, "群豪", "QH", true)};
  store.LocalGames = {Local("甲", "PLM", first), Local("丢失", "PLM", folder + "gone.exe"),
                      Local("乙", "plm", second), Local("无名", "ZZZ", other)};
  list->RebuildList();
  const auto roots = Children(nullptr);
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(list->TextOf(roots[0]), "网络游戏");
  const auto groups = Children(roots[0]);
  ASSERT_EQ(groups.size(), 2u);
  // The first group holds installed rows named after the local entries: "甲" with code PLM and "乙"
  // with code plm. The second group holds the testing game QH, which has no launcher.
  EXPECT_EQ(Texts(Children(groups[0])), (std::vector<std::string>{"甲", "乙"}));
  EXPECT_EQ(Texts(Children(groups[1])), (std::vector<std::string>{"群豪"}));
  for (HTREEITEM item : Children(groups[0])) EXPECT_EQ(list->KindOf(item), kItemInstalled);
  EXPECT_EQ(list->KindOf(Children(groups[1])[0]), kItemAvailable);
  // The deleted launcher leaves the list and the file written at exit.
  ASSERT_EQ(store.LocalGames.size(), 3u);
  // Saving writes the list after the fill's pruning, so the missing entry must be absent from the
  // file.
  ASSERT_TRUE(store.SaveLocalGameList());
  std::ifstream saved(folder + "LocalConfig.ini");
  std::stringstream text;
  text << saved.rdbuf();
  EXPECT_EQ(text.str().find("gone.exe"), std::string::npos);
  EXPECT_NE(text.str().find("one.exe"), std::string::npos);
  EXPECT_EQ(text.str().find("无名") != std::string::npos, true);  // kept, never shown
  EXPECT_EQ(FindRow("无名"), nullptr);
}

// The fill drops only entries whose path does not exist at all: an entry naming a folder that
// exists (a launcher folder imported by hand, say) stays in the list and in the file.
TEST_F(GameListTest, AnEntryNamingAnExistingFolderStays) {
  // The folder sits in the temp folder and is removed at the end of the test. TearDown only
  // deletes files.
  const std::string gameFolder = folder + "游戏 目录";
  ::CreateDirectoryA(gameFolder.c_str(), nullptr);
  store.Catalogue = {Game(kGroupClient, "帕拉玛", "PLM")};
  store.LocalGames = {Local("目录", "PLM", gameFolder), Local("丢失", "PLM", folder + "gone")};
  list->RebuildList();
  ASSERT_EQ(store.LocalGames.size(), 1u);
  EXPECT_EQ(store.LocalGames[0].Path, gameFolder);
  HTREEITEM row = FindRow("目录");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(list->KindOf(row), kItemInstalled);
  ::RemoveDirectoryA(gameFolder.c_str());
}

TEST_F(GameListTest, IconsByPathKeyAndTheExactHrvRule) {
  const std::string path = Launcher("plm.exe");
  // The catalogue codes differ in case from the table and the local entry ("plm", "Qh"), but the
  // icon lookup ignores case. Only the web HRV rule cares about case.
  store.Catalogue = {Game(kGroupClient, "帕拉玛", "plm"), Game(kGroupClient, "群豪", "Qh"),
                     Game(kGroupWeb, "红河谷", "HRV"), Game(kGroupWeb, "红河谷二", "hrv"),
                     Game(kGroupClient, "新作", "NEW")};
  store.LocalGames = {Local("帕拉玛", "PLM", path)};
  list->RebuildList();
  const struct {
    const char* row;
    int icon;
    bool installed;
  } cases[] = {{"帕拉玛", 150, true}, {"群豪", 163, false}, {"红河谷", 193, true},
               {"红河谷二", 134, false}, {"新作", 134, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    HTREEITEM row = FindRow(c.row);
    ASSERT_NE(row, nullptr);
    const TreeItemAttr* attr = list->Tree().FindAttr(row);
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(attr->iconId, c.icon);
    EXPECT_EQ(attr->installed, c.installed);
  }
}

// One store and one list are reused through four fills. Each step depends on what the previous one
// used up.
TEST_F(GameListTest, SelectionRulesAfterAFill) {
  const std::string plm = Launcher("plm.exe"), qh = Launcher("qh.exe");
  store.Catalogue = {Game(kGroupClient, "帕拉玛", "PLM"), Game(kGroupClient, "群豪", "QH")};
  auto locals = std::vector<LocalGame>{Local("帕拉玛", "PLM", plm), Local("群豪", "QH", qh)};

  // a: the store's request wins over the last game and the list's own pending selection.
  store.LocalGames = locals;
  store.NewGameRegistered = true;
  store.NewGamePath = qh;
  store.HasLastGame = true;
  store.LastGame = plm;
  // The list's own pending selection is also set, so step a shows the request beating both other
  // sources.
  list->SetPendingSelection(plm);
  list->RebuildList();
  // The request's path wins, and the store flags for the request and the last game are cleared.
  // The host shows QH's home page.
  EXPECT_EQ(list->SelectedValue(), qh);
  EXPECT_FALSE(store.NewGameRegistered);
  EXPECT_FALSE(store.HasLastGame);
  EXPECT_EQ(host.pages.back(), "http://home/QH");

  // b: the last game, when its launcher exists.
  store.HasLastGame = true;
  store.LastGame = plm;
  // The own pending selection was dropped in step a, so only the last game can select plm here.
  list->RebuildList();
  EXPECT_EQ(list->SelectedValue(), plm);
  EXPECT_FALSE(store.HasLastGame);

  // c: the list's own pending selection (the last game's launcher is gone).
  store.HasLastGame = true;
  // A path with no file skips the last-game rule, and the list's own pending value is used
  // instead.
  store.LastGame = folder + "gone.exe";
  list->SetPendingSelection(qh);
  list->RebuildList();
  EXPECT_EQ(list->SelectedValue(), qh);

  // d: nothing pending: no selection, the lobby page.
  host.pages.clear();
  // Every pending source was used up above, so this fill selects nothing and shows only the lobby
  // page.
  list->RebuildList();
  EXPECT_EQ(Selected(), nullptr);
  EXPECT_EQ(host.pages, (std::vector<std::string>{"http://hall"}));
}

TEST_F(GameListTest, GroupRowsIgnoreClicksAndExpandOnDoubleClick) {
  FillRealistic();
  // The first group under the first root.
  HTREEITEM group = Children(Children(nullptr)[0])[0];
  HTREEITEM game = FindRow("逆风");
  ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(game));
  const RECT rect = RowRect(group);
  // Clicking a group row must leave the earlier game row selected.
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP, POINT{80, (rect.top + rect.bottom) / 2});
  EXPECT_EQ(Selected(), game);
  ::SendMessageA(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(group));
  ::SendMessageA(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(80, (rect.top + rect.bottom) / 2));
  ::SendMessageA(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(80, (rect.top + rect.bottom) / 2));
  // Two double-clicks on a collapsed group would collapse it again if double-click toggled.
  // Expanded here means each one only expands.
  const UINT state = static_cast<UINT>(::SendMessageA(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(group), TVIS_EXPANDED));
  EXPECT_TRUE(state & TVIS_EXPANDED);  // expanded, never collapsed
}

TEST_F(GameListTest, QuickButtonPostsOncePerClickInsideItsArea) {
  FillRealistic();
  // Quick-button messages go to this window, where the test parent counts them.
  list->Tree().SetQuickButtonTarget(parent.m_hWnd);
  HTREEITEM game = FindRow("荣威天使");
  ASSERT_NE(game, nullptr);
  const TreeRect quick = list->Tree().QuickButtonRect(game);
  ASSERT_FALSE(quick.IsEmpty());
  const RECT row = RowRect(game);
  // Outside the quick button: selected, nothing posted.
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP, POINT{quick.left - 20, (row.top + row.bottom) / 2});
  EXPECT_EQ(Selected(), game);
  EXPECT_EQ(parent.quickMessages, 0);
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP, POINT{quick.left + 2, quick.top + 2});
  EXPECT_EQ(parent.quickMessages, 1);
  // A second click in the same place posts again: one message per click, with none merged or
  // repeated.
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP, POINT{quick.left + 2, quick.top + 2});
  EXPECT_EQ(parent.quickMessages, 2);
}

TEST_F(GameListTest, QuickButtonByKind) {
  FillRealistic();
  // Available: its download page, and the page is elsewhere now.
  ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(FindRow("荣威天使")));
  // Sending WM_GAMELIST_QUICK to the list acts on the selected row. An available row makes the
  // host show its download page, and the list then reports that the page belongs elsewhere.
  EXPECT_EQ(::SendMessageA(list->m_hWnd, WM_GAMELIST_QUICK, 0, 0), 0);
  EXPECT_EQ(host.pages.back(), "http://down/RWTS");
  EXPECT_TRUE(list->PageElsewhere());
  // A click on the current row shows its own page again.
  const RECT row = RowRect(FindRow("荣威天使"));
  // Clicking the already selected row brings back its home page, because the page was elsewhere.
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP, POINT{70, (row.top + row.bottom) / 2});
  EXPECT_EQ(host.pages.back(), "http://home/RWTS");
  // Web: the default browser.
  ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(FindRow("武霸")));
  ::SendMessageA(list->m_hWnd, WM_GAMELIST_QUICK, 0, 0);
  // For a web row the download page goes to the browser action, not to the host.
  EXPECT_EQ(browserUrls, (std::vector<std::string>{"http://down/WB"}));
  // Installed: starts the game.
  ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(FindRow("群豪")));
  ::SendMessageA(list->m_hWnd, WM_GAMELIST_QUICK, 0, 0);
  // 群豪 is installed through the "qh" entry, so the quick action starts the game.
  EXPECT_EQ(starts, 1);
}

TEST_F(GameListTest, RightClickOpensTheMenuOnlyOutsideTheQuickButton) {
  FillRealistic();
  HTREEITEM game = FindRow("帕拉玛(正式服)");
  ASSERT_NE(game, nullptr);
  const TreeRect quick = list->Tree().QuickButtonRect(game);
  // A right-click on the quick button only selects the row; no menu is recorded.
  Click(WM_RBUTTONDOWN, WM_RBUTTONUP, POINT{quick.left + 3, quick.top + 3});
  EXPECT_EQ(Selected(), game);
  EXPECT_TRUE(menus.empty());
  const RECT row = RowRect(game);
  Click(WM_RBUTTONDOWN, WM_RBUTTONUP, POINT{70, (row.top + row.bottom) / 2});
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].first, GameMenu::kInstalled);
  // The menu opens at the click point turned into screen coordinates.
  POINT expected{70, (row.top + row.bottom) / 2};
  ::ClientToScreen(tree, &expected);
  EXPECT_EQ(menus[0].second.x, expected.x);
  EXPECT_EQ(menus[0].second.y, expected.y);
  // Web and available rows have their menus; roots have none.
  const RECT web = RowRect(FindRow("武霸"));
  Click(WM_RBUTTONDOWN, WM_RBUTTONUP, POINT{70, (web.top + web.bottom) / 2});
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[1].first, GameMenu::kWeb);
  const RECT root = RowRect(Children(nullptr)[0]);
  Click(WM_RBUTTONDOWN, WM_RBUTTONUP, POINT{70, (root.top + root.bottom) / 2});
  // The root row adds no menu, so the count stays at two.
  EXPECT_EQ(menus.size(), 2u);
}

TEST_F(GameListTest, DoubleClickMenusAndShowMenuAt) {
  FillRealistic();
  const RECT available = RowRect(FindRow("逆风"));
  // ShowMenuAt picks the row under the point, as a double-click does. The menu is then placed at
  // that row's bottom-left corner in screen coordinates, not at the point itself.
  list->ShowMenuAt(POINT{70, (available.top + available.bottom) / 2});
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].first, GameMenu::kAvailable);
  POINT corner{available.left, available.bottom};
  ::ClientToScreen(tree, &corner);
  EXPECT_EQ(menus[0].second.y, corner.y);
  const RECT root = RowRect(Children(nullptr)[0]);
  list->ShowMenuAt(POINT{70, (root.top + root.bottom) / 2});
  // A point on a root row shows no menu.
  EXPECT_EQ(menus.size(), 1u);
}

TEST_F(GameListTest, EnterEscAndArrowsAreSwallowed) {
  FillRealistic();
  HTREEITEM game = FindRow("逆风");
  ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(game));
  ::SetFocus(tree);
  // Enter, Escape, the arrow keys and Home go straight to the tree. Since the selection ends
  // unchanged, the arrow keys and Home do not move it.
  for (WPARAM key : {VK_RETURN, VK_ESCAPE, VK_DOWN, VK_UP, VK_HOME}) {
    ::SendMessageA(tree, WM_KEYDOWN, key, 0);
    ::SendMessageA(tree, WM_KEYUP, key, 0);
  }
  ::SendMessageA(tree, WM_CHAR, 'a', 0);
  // Escape goes through dialog-message handling and IDOK and IDCANCEL go through WM_COMMAND.
  // Either path could otherwise close or hide the list.
  MSG msg{};
  msg.hwnd = tree;
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_ESCAPE;
  ::IsDialogMessageA(list->m_hWnd, &msg);
  ::SendMessageA(list->m_hWnd, WM_COMMAND, IDOK, 0);
  ::SendMessageA(list->m_hWnd, WM_COMMAND, IDCANCEL, 0);
  PumpMessages(20);
  EXPECT_TRUE(::IsWindow(list->m_hWnd));
  EXPECT_TRUE(::IsWindowVisible(list->m_hWnd));
  EXPECT_EQ(Selected(), game);
}

TEST_F(GameListTest, PaintingRowsHoverAndPlaceholder) {
  using testing_support::CPaintedWindow;
  {
    // Placeholder: only the first row's text.
    CPaintedWindow painted(tree);
    // Only the loading row is painted at this point, and its text spans more than 100 pixels.
    EXPECT_GT(painted.Width(), 100);
  }
  FillRealistic();
  HTREEITEM game = FindRow("逆风");
  const RECT row = RowRect(game);
  const int y = (row.top + row.bottom) / 2;
  CPaintedWindow before(tree);
  // Hovering a game row draws its strip and its quick button.
  ::SendMessageA(tree, WM_MOUSEMOVE, 0, MAKELPARAM(70, y));
  EXPECT_EQ(list->Tree().HoverItem(), game);
  CPaintedWindow hovered(tree);
  const TreeRect quick = list->Tree().QuickButtonRect(game);
  int changed = 0;
  for (int x = quick.left; x < quick.right; ++x)
    if (before.Pixel(x, y) != hovered.Pixel(x, y)) ++changed;
  EXPECT_GT(changed, 0);
  // Hovering a root row shows no strip: the pixels right of its text stay as they were.
  HTREEITEM root = Children(nullptr)[0];
  const RECT rootRow = RowRect(root);
  ::SendMessageA(tree, WM_MOUSEMOVE, 0, MAKELPARAM(70, (rootRow.top + rootRow.bottom) / 2));
  const TreeItemAttr* attr = list->Tree().FindAttr(root);
  ASSERT_NE(attr, nullptr);
  // A root row still records its hover state. The check below shows it draws nothing where a game
  // row's quick button would be.
  EXPECT_EQ(attr->hoverState, 1);
  CPaintedWindow rootHovered(tree);
  const TreeRect rootQuick = list->Tree().QuickButtonRect(root);
  CPaintedWindow unhovered(tree);
  ::SendMessageA(tree, WM_MOUSELEAVE, 0, 0);
  CPaintedWindow left(tree);
  // Every third pixel across the root's quick area matches the capture taken after WM_MOUSELEAVE:
  // the hover left no mark there.
  for (int x = rootQuick.left; x < rootQuick.right; x += 3)
    EXPECT_EQ(rootHovered.Pixel(x, (rootRow.top + rootRow.bottom) / 2),
              left.Pixel(x, (rootRow.top + rootRow.bottom) / 2));
  // One paint loads each icon once, however many rows show it.
  std::set<int> icons;
  for (HTREEITEM r : Children(Children(nullptr)[0]))
    for (HTREEITEM g : Children(r))
      if (const TreeItemAttr* a = list->Tree().FindAttr(g)) icons.insert(a->iconId);
  // The count from the last paint must be above zero and bounded, so icons are not reloaded over
  // and over within one paint.
  EXPECT_LE(list->Tree().IconLoadsInLastPaint(), 12);
  EXPECT_GT(list->Tree().IconLoadsInLastPaint(), 0);
}

TEST_F(GameListTest, SkinnedScrollBarFollowsAndScrollsTheTree) {
  // Enough rows for a vertical bar.
  for (int i = 0; i < 30; ++i) {
    const std::string code = "G" + std::to_string(i);
    store.Catalogue.push_back(Game(kGroupClient, "游戏" + std::to_string(i), code, i % 2 == 1));
  }
  list->RebuildList();
  PumpMessages(50);
  CSkinScrollWnd* host = list->ScrollHost();
  ASSERT_NE(host, nullptr);
  // Forces the skinned bars to copy the tree's current scroll state before the values are read.
  host->SyncBars();
  CSkinScrollBar& bar = host->Vertical();
  ASSERT_TRUE(::IsWindowVisible(bar.m_hWnd));
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  ASSERT_TRUE(::GetScrollInfo(tree, SB_VERT, &info));
  // The skinned bar mirrors the native range and page of the tree.
  EXPECT_EQ(bar.Values().maximum, info.nMax);
  EXPECT_EQ(bar.Values().page, static_cast<int>(info.nPage));
  // The tree's client area ends where the skinned bar begins: the native bar is cut off.
  RECT treeClient{}, limit{};
  ::GetClientRect(tree, &treeClient);
  ::GetClientRect(::GetParent(tree), &limit);
  // The tree's client area reaches the host's right edge.
  EXPECT_EQ(treeClient.right, limit.right);
  // The down arrow scrolls the tree one row.
  const HTREEITEM first = Next(nullptr, TVGN_FIRSTVISIBLE);
  RECT barRect = bar.GetClientRect();
  ::PostMessageA(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, barRect.bottom - 5));
  ::SendMessageA(bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, barRect.bottom - 5));
  PumpMessages(20);
  EXPECT_NE(Next(nullptr, TVGN_FIRSTVISIBLE), first);
  // One click on the down arrow moves the position and the first visible row by exactly one.
  EXPECT_EQ(bar.Values().position, 1);
}

}  // namespace
}  // namespace vanto
