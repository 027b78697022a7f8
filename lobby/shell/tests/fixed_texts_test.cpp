// Every fixed text of the lobby, and the control ids that tools and tests press by, asserted on
// the running windows from the one table of both programs: the main window and its parts, the
// menus, the file dialogs, every notice and dialog, and the lobby that finds no skin. Texts the
// windows draw themselves are checked by their pixels.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "common/testing/drawn_text.h"
#include "common/testing/fixed_texts.h"
#include "common/testing/modal_steps.h"
#include "common/testing/shell_files.h"
#include "common/testing/win_test_support.h"
#include "lobby/browser/html_dlg.h"
#include "lobby/gamelist/game_list_actions.h"
#include "lobby/gamelist/game_notices.h"
#include "lobby/shell/about_dlg.h"
#include "lobby/shell/lobby_app.h"
#include "lobby/shell/main_window.h"
#include "lobby/skin/client_skin.h"
#include "lobby/skin/menu_xp.h"
#include "lobby/skin/skin_change_dlg.h"
#include "lobby/update/update_dialogs.h"
#include "lobby/update/update_notices.h"

namespace vanto {
namespace {

using fixed_texts::FixedText;
using fixed_texts::Shown;
using testing_support::ModalSteps;
using testing_support::PumpMessages;
using testing_support::WindowsFolderFromEnv;

// Reads at most 2047 characters of the window text; when the call fails, the buffer stays empty
// and so does the result.
std::string TextOf(HWND window) {
  char text[2048] = "";
  ::GetWindowTextA(window, text, sizeof(text));
  return text;
}

// Short names for the support helpers that find the visible dialog or menu of this thread and
// press a button.
const auto OpenDialog = testing_support::VisibleThreadDialog;
const auto OpenMenu = testing_support::VisibleMenu;
const auto Click = testing_support::ClickButton;

// One fixture for the running lobby: the skin is loaded once per suite and gives the places of
// drawn texts, while each test indexes the table rows by window name and opens its own main
// window.
class LobbyFixedTexts : public ::testing::Test {
 protected:
  // The skin is created, enumerated and loaded here rather than by the window, so that CheckWindow
  // can look up skin rectangles by place name; the temporary folder holds the catalogue and the
  // files the list points at.
  static void SetUpTestSuite() {
    program = WindowsFolderFromEnv("VANTO_PROGRAM_DIR");
    skin = new CClientSkin(program);
    skin->SelectSkin("VoverezOdazor");
    skin->EnumerateSkins();
    ASSERT_TRUE(skin->LoadSkin("VoverezOdazor"));
    folder = vanto::test_files::TempFolder("vanto_fixed_texts_test");
  }
  static void TearDownTestSuite() {
    delete skin;
    skin = nullptr;
  }

  // The fixture is built anew for each test, so the index starts empty every time.
  void SetUp() override {
    for (const FixedText& row : fixed_texts::kLobbyTexts) byWindow[row.window].push_back(&row);
  }
  // Pending modal steps are dropped first, so none acts on a window being destroyed; the
  // process-wide hooks are reset so the next test does not inherit the test desktop or the stopped
  // worker.
  void TearDown() override {
    ModalSteps().clear();
    if (window && window->m_hWnd) window->DestroyWindow();
    window.reset();
    MainWindowHooksForProcess() = MainWindowHooks{};
  }

  // The worker is kept off so the test itself sends the catalogue message, and the desktop is
  // fixed at 1024 by 768 so that layout and drawn positions do not depend on the screen running
  // the test.
  void OpenLobby() {
    MainWindowHooks& hooks = MainWindowHooksForProcess();
    hooks = MainWindowHooks{};
    hooks.startCatalogueWorker = false;
    hooks.desktop = [] { return PlacementRect{0, 0, 1024, 768}; };
    app.Store().SetProgramFolder(folder);
    app.Store().DefSkin = "VoverezOdazor";
    // The [PARAM] section names three game sections, A, B and C; the loop below writes each one's
    // group, name, grade, type, URLs and launch name.
    std::string text = "[Version]\r\nNewVTZoru=1.0.4.8\r\n[PARAM]\r\nGameCount=3\r\nGame1=A\r\nGame2=B\r\nGame3=C\r\n";
    const char* games[][3] = {{"PLM", "MMORPG", "帕拉玛"}, {"KSKS", "MMORPG", "快思快试"}, {"WB", "WEBGAME", "武霸天下"}};
    const char* sections[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
      text += std::string("[") + sections[i] + "]\r\nGameGroup=" + games[i][1] + "\r\nGameName=" + games[i][2] +
              "\r\nGameGrade=TESTING\r\nGameType=" + games[i][0] + "\r\nGameURLDownLoad=http://down/" + games[i][0] +
              "\r\nGameURLDownLoad_MAX=http://down/m\r\nGameURLHome=http://home/" + games[i][0] +
              "\r\nGameURLHome_MAX=http://home/m\r\nGameLaunchName=" + games[i][0] + ".exe\r\n";
    }
    text += "[PARAM2]\r\n";
    // One game in operation too, so that both groups show.
    text.replace(text.find("GameGrade=TESTING"), 17, "GameGrade=OPERATING");
    std::ofstream(folder + "VTConfig.ini", std::ios::binary) << text;
    std::ofstream(folder + "plm.exe") << "x";
    // Two local entries of type PLM whose executables both exist; the second one's name is the one
    // the rename steps later type to get the same-name refusal.
    app.Store().LocalGames = {{"帕拉玛", "PLM", kGroupClient, folder + "plm.exe"},
                              {"另一个", "PLM", kGroupClient, folder + "other.exe"}};
    std::ofstream(folder + "other.exe") << "x";
    // Created modeless, not with DoModal, so the test thread keeps control; the pumping lets the
    // start-up messages of the window run before anything is read.
    window = std::make_unique<CVANTOLobbyShellDlg>(app);
    ASSERT_TRUE(window->Create(nullptr));
    window->ShowWindow(SW_SHOW);
    PumpMessages(30);
  }

  // Asserts every row of `name` on `shown` (a window, or for menus the menu being shown).
  void CheckWindow(const std::string& name, HWND shown);
  void CheckMenu(const std::string& name, const CMenuXP& menu);
  void CheckTree(const std::string& name, HWND tree);
  void CheckDrawn(HWND shown, const FixedText& row, const RECT& place);
  // Runs `open` (which opens a modal dialog) and asserts the rows of `name` on that dialog, then
  // closes it with its close button `closeId` (or WM_CLOSE when 0).
  void CheckModal(const std::string& name, const std::function<void()>& open, int closeId);

  // Shared by both tests; the skin lives on the heap from SetUpTestSuite to TearDownTestSuite.
  static std::string program, folder;
  static CClientSkin* skin;
  CVANTOLobbyShellApp app;
  std::unique_ptr<CVANTOLobbyShellDlg> window;
  // byWindow maps each window name of the table to its rows; checked gathers the names that were
  // asserted, compared with byWindow at the end of the first test.
  std::map<std::string, std::vector<const FixedText*>> byWindow;
  std::set<std::string> checked;
};
std::string LobbyFixedTexts::program, LobbyFixedTexts::folder;
CClientSkin* LobbyFixedTexts::skin = nullptr;

// Paints the window into its own device context and expects the row's text, in the row's weight,
// underline, colour and format, inside `place`; on failure the message reports what matched there
// instead.
void LobbyFixedTexts::CheckDrawn(HWND shown, const FixedText& row, const RECT& place) {
  testing_support::CPaintedWindow painted(shown);
  HFONT font = testing_support::WindowTextFont(shown, row.weight, row.underline);
  EXPECT_TRUE(testing_support::IsTextDrawn(painted.Dc(), place, row.text, font, row.color, row.format))
      << "drawn there: " << testing_support::DrawnTextMatch(painted.Dc(), place, row.text, font, row.color, row.format);
  // Another text of the same length is not seen there: the check reads the glyphs (without
  // a link's underline, which any text of that length would share).
  const std::string other = std::string("口十口十口十口十口十口十口十口十口十口十").substr(0, std::string(row.text).size() / 2 * 2);
  // Plain font for the negative check, as the comment above explains.
  HFONT plain = testing_support::WindowTextFont(shown, row.weight);
  EXPECT_FALSE(testing_support::IsTextDrawn(painted.Dc(), place, other, plain, row.color, row.format));
  ::DeleteObject(plain);
  ::DeleteObject(font);
}

// Asserts each row of `name` by how it is shown; a missing window or an unknown name stops this
// check only, and a row's control is looked up only when its id is not 0.
void LobbyFixedTexts::CheckWindow(const std::string& name, HWND shown) {
  ASSERT_TRUE(shown) << name;
  ASSERT_TRUE(byWindow.count(name)) << name;
  checked.insert(name);
  for (const FixedText* row : byWindow[name]) {
    SCOPED_TRACE(name + ": " + (row->text ? row->text : "") + " (" + std::to_string(row->id) + ")");
    HWND control = row->id ? ::GetDlgItem(shown, row->id) : nullptr;
    switch (row->shown) {
      case Shown::kWindowText:
        EXPECT_EQ(TextOf(shown), row->text);
        break;
      case Shown::kControlText:
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(TextOf(control), row->text);
        break;
      case Shown::kControl:
        EXPECT_NE(control, nullptr);
        break;
      // A substring of the window's static texts, so a row may be one part of a longer static.
      case Shown::kStaticText:
        EXPECT_NE(testing_support::StaticTexts(shown).find(row->text), std::string::npos)
            << testing_support::StaticTexts(shown);
        break;
      // Tooltip rows need the control to be a CButtonEx known to the window framework; the text is
      // read from that button's tooltip for the control.
      case Shown::kTooltip: {
        ASSERT_NE(control, nullptr);
        auto* button = dynamic_cast<CButtonEx*>(ui::CWindowImplRoot::FromHandle(control));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(testing_support::ToolTipText(button->Tooltip(), control), row->text);
        break;
      }
      // Read by command id from the window's current system menu; GetSystemMenu with FALSE does
      // not reset it.
      case Shown::kSystemMenuItem: {
        char text[260] = "";
        ::GetMenuStringA(::GetSystemMenu(shown, FALSE), static_cast<UINT>(row->id), text, sizeof(text), MF_BYCOMMAND);
        EXPECT_STREQ(text, row->text);
        break;
      }
      // The row's own rectangle is used unless it names a skin place, which then replaces it; an
      // unknown place fails the row.
      case Shown::kDrawn: {
        RECT place = row->rect;
        if (row->place) ASSERT_TRUE(skin->FindRect(row->place, place)) << row->place;
        CheckDrawn(shown, *row, place);
        break;
      }
      default:
        ADD_FAILURE() << "not a text this window shows";
    }
  }
}

// Each row must match some item by text, and by command id when the row's id is not 0; every item
// is also expected to be owner-drawn, and items whose data is no CMenuXPText are passed over.
void LobbyFixedTexts::CheckMenu(const std::string& name, const CMenuXP& menu) {
  ASSERT_TRUE(byWindow.count(name)) << name;
  checked.insert(name);
  for (const FixedText* row : byWindow[name]) {
    SCOPED_TRACE(name + ": " + row->text);
    bool found = false;
    for (int i = 0; i < ::GetMenuItemCount(menu.Handle()); ++i) {
      MENUITEMINFOA info{};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_DATA | MIIM_ID | MIIM_FTYPE;
      ASSERT_TRUE(::GetMenuItemInfoA(menu.Handle(), static_cast<UINT>(i), TRUE, &info));
      EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
      auto* item = dynamic_cast<const CMenuXPText*>(reinterpret_cast<const CMenuXPItem*>(info.dwItemData));
      if (item && item->Text() == row->text && (row->id == 0 || static_cast<int>(info.wID) == row->id)) found = true;
    }
    EXPECT_TRUE(found);
  }
}

// Collects the texts of every item at any depth, walking roots first and then each item's
// children; the set ignores repeats, so each row only has to appear once.
void LobbyFixedTexts::CheckTree(const std::string& name, HWND tree) {
  ASSERT_TRUE(byWindow.count(name)) << name;
  checked.insert(name);
  std::set<std::string> rows;
  std::function<void(HTREEITEM)> walk = [&](HTREEITEM parent) {
    for (HTREEITEM item = TreeView_GetNextItem(tree, parent, parent ? TVGN_CHILD : TVGN_ROOT); item;
         item = TreeView_GetNextItem(tree, item, TVGN_NEXT)) {
      char text[260] = "";
      TVITEMA tv{};
      tv.mask = TVIF_TEXT;
      tv.hItem = item;
      tv.pszText = text;
      tv.cchTextMax = sizeof(text);
      ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
      rows.insert(text);
      walk(item);
    }
  };
  walk(nullptr);
  for (const FixedText* row : byWindow[name]) EXPECT_EQ(rows.count(row->text), 1u) << name << ": " << row->text;
}

// The step runs while `open` blocks in its modal loop: it returns false until a dialog (holding
// `closeId` when given) shows, then checks it and closes it, which lets `open` return.
void LobbyFixedTexts::CheckModal(const std::string& name, const std::function<void()>& open, int closeId) {
  HWND owner = window && window->m_hWnd ? window->m_hWnd : nullptr;
  bool seen = false;
  ModalSteps().push_back([&] {
    HWND dialog = OpenDialog(owner);
    if (!dialog || (closeId && !::GetDlgItem(dialog, closeId))) return false;
    PumpMessages(0);
    CheckWindow(name, dialog);
    seen = true;
    if (closeId)
      Click(::GetDlgItem(dialog, closeId));
    else
      ::PostMessageA(dialog, WM_CLOSE, 0, 0);
    return true;
  });
  {
    // The timer is scoped so it ends before the steps are cleared; clearing them drops the step
    // holding references to `seen` and `owner` before these go out of scope.
    testing_support::CModalStepTimer timer;
    open();
  }
  ModalSteps().clear();
  EXPECT_TRUE(seen) << name << " never showed";
}

// One pass over the whole lobby; the order matters, since the loading tree is read before the
// catalogue message, and the file and rename dialogs need a row selected first.
TEST_F(LobbyFixedTexts, EveryTextAndIdOnTheRunningWindows) {
  OpenLobby();
  HWND main = window->m_hWnd;
  CGameListWnd& list = window->GameList();
  // Control 1004 of the game list is checked as "tree host".
  HWND host = ::GetDlgItem(list.m_hWnd, 1004);
  HWND tree = list.Tree().m_hWnd;

  // Before the catalogue: the placeholder row.
  CheckTree("game tree (loading)", tree);
  ::SendMessageA(main, CVANTOLobbyShellDlg::kMsgCatalogueCurrent, 0, 0);
  PumpMessages(30);
  CheckWindow("main", main);
  CheckWindow("title bar", window->TitleBar().m_hWnd);
  CheckWindow("game list", list.m_hWnd);
  CheckWindow("tree host", host);
  CheckTree("game tree", tree);

  // The pane without an HTML engine (this machine's case), once its page has been asked for.
  list.SelectByValue(folder + "plm.exe");
  CWebBrowseWnd& pane = window->Browser();
  for (int i = 0; i < 100 && !pane.PageUnavailable(); ++i) PumpMessages(20);
  ::OleInitialize(nullptr);
  // The engine check runs between OleInitialize and OleUninitialize, so the test leaves COM as it
  // found it.
  const bool engine = HtmlEngineAvailable();
  ::OleUninitialize();
  if (!engine) {
    ASSERT_TRUE(pane.PageUnavailable());
    for (const FixedText* row : byWindow["pane"])
      if (row->shown == Shown::kDrawn) CheckDrawn(pane.m_hWnd, *row, pane.MessageRect(row->place[13] - '0'));
  }
  // Drawn rows leave the "pane" entry so that CheckWindow asserts only its controls, with or
  // without an engine.
  std::vector<const FixedText*> paneControls;
  for (const FixedText* row : byWindow["pane"])
    if (row->shown != Shown::kDrawn) paneControls.push_back(row);
  byWindow["pane"] = paneControls;
  CheckWindow("pane", pane.m_hWnd);

  // The three context menus and the skin menu, while they are shown.
  const struct {
    const char* name;
    GameMenu kind;
    int index;
  } menus[] = {{"menu installed", GameMenu::kInstalled, 0},
               {"menu available", GameMenu::kAvailable, 1},
               {"menu web", GameMenu::kWeb, 2}};
  for (const auto& menu : menus) {
    // The step captures `menu` by reference and is cleared before the next pass; Escape closes the
    // menu so that ShowMenu returns.
    ModalSteps().push_back([&] {
      HWND shown = OpenMenu();
      if (!shown) return false;
      CheckMenu(menu.name, SkinMenu(menu.index));
      ::PostMessageA(shown, WM_KEYDOWN, VK_ESCAPE, 0);
      return true;
    });
    testing_support::CModalStepTimer timer;
    window->ListActions()->ShowMenu(menu.kind, POINT{300, 300});
    ModalSteps().clear();
  }
  // The skin menu is opened by a right button release on the title bar's skin button and read as
  // SkinMenu(3).
  ModalSteps().push_back([&] {
    HWND shown = OpenMenu();
    if (!shown) return false;
    CheckMenu("menu skins", SkinMenu(3));
    ::PostMessageA(shown, WM_KEYDOWN, VK_ESCAPE, 0);
    return true;
  });
  {
    testing_support::CModalStepTimer timer;
    HWND skinButton = window->TitleBar().Button(CTitleBarWnd::kSkinId).m_hWnd;
    ::SendMessageA(skinButton, WM_RBUTTONUP, 0, MAKELPARAM(2, 2));
  }
  ModalSteps().clear();

  // The file dialogs: an import for a game not installed, a change of path for an installed one.
  auto selectRow = [&](const std::string& text) {
    std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM parent) -> HTREEITEM {
      for (HTREEITEM item = TreeView_GetNextItem(tree, parent, parent ? TVGN_CHILD : TVGN_ROOT); item;
           item = TreeView_GetNextItem(tree, item, TVGN_NEXT)) {
        if (list.TextOf(item) == text) return item;
        if (HTREEITEM found = find(item)) return found;
      }
      return nullptr;
    };
    HTREEITEM item = find(nullptr);
    ASSERT_NE(item, nullptr) << text;
    TreeView_SelectItem(tree, item);
  };
  // Import is checked on a game with no local entry, change of path on an installed one; both
  // dialogs are closed with WM_CLOSE.
  selectRow("快思快试");
  CheckModal("import file dialog", [&] { ::SendMessageA(list.m_hWnd, WM_GAMELIST_IMPORT, 0, 0); }, 0);
  selectRow("帕拉玛");
  CheckModal("change path file dialog", [&] { ::SendMessageA(list.m_hWnd, WM_COMMAND, kCmdChangePath, 0); }, 0);

  // The rename dialog, then its two refusals: a name too long, a name another entry has.
  bool renameSeen = false, tooLongSeen = false, sameNameSeen = false;
  // Five steps, pushed in the order the dialogs should come: rename with a name too long, its
  // refusal, rename with the other entry's name, the same-name notice, and a last rename closed
  // with 1000. Control 1023 tells a rename dialog from a box.
  ModalSteps().push_back([&] {
    HWND dialog = OpenDialog(main);
    if (!dialog || !::GetDlgItem(dialog, 1023)) return false;
    CheckWindow("rename", dialog);
    renameSeen = true;
    ::SetDlgItemTextA(dialog, 1023, "一个长达二十个字节的名字");
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
    return true;
  });
  ModalSteps().push_back([&] {
    HWND box = OpenDialog(main);
    if (!box || ::GetDlgItem(box, 1023)) return false;
    CheckWindow("name too long", box);
    tooLongSeen = true;
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    return true;
  });
  ModalSteps().push_back([&] {
    HWND dialog = OpenDialog(main);
    if (!dialog || !::GetDlgItem(dialog, 1023)) return false;
    ::SetDlgItemTextA(dialog, 1023, "另一个");
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
    return true;
  });
  ModalSteps().push_back([&] {
    HWND notice = OpenDialog(main);
    if (!notice || ::GetDlgItem(notice, 1023) || !::GetDlgItem(notice, 1028)) return false;
    CheckWindow("same name", notice);
    sameNameSeen = true;
    Click(::GetDlgItem(notice, 1000));
    return true;
  });
  ModalSteps().push_back([&] {
    HWND dialog = OpenDialog(main);
    if (!dialog || !::GetDlgItem(dialog, 1023)) return false;
    Click(::GetDlgItem(dialog, 1000));
    return true;
  });
  {
    testing_support::CModalStepTimer timer;
    ::SendMessageA(list.m_hWnd, WM_GAMELIST_RENAME, 0, 0);
  }
  ModalSteps().clear();
  // All three are needed; a refusal that never showed leaves its flag false.
  EXPECT_TRUE(renameSeen && tooLongSeen && sameNameSeen);

  // The notices, each over the lobby.
  auto modal = [&](auto* type, const char* name, int closeId) {
    CheckModal(name, [&] {
      typename std::remove_pointer<decltype(type)>::type notice;
      notice.DoModal(main);
    }, closeId);
  };
  modal(static_cast<CSamePathNoticeDlg*>(nullptr), "same path", 1000);
  modal(static_cast<CChangePathFailDlg*>(nullptr), "path failed", 1000);
  modal(static_cast<CDeleteGameNoticeDlg*>(nullptr), "delete", 1000);
  // The no-game notice is the one closed by 1029; the others here use 1000.
  modal(static_cast<CNoGameNoticedlg*>(nullptr), "no game", 1029);
  modal(static_cast<CConfigDownloadFailNoticedlg*>(nullptr), "catalogue failed", 1000);
  modal(static_cast<CUpdateFailDlg*>(nullptr), "update failed", 1000);
  // A left click on the skin button opens the chooser; the right click above opened the menu
  // instead.
  CheckModal("skin chooser", [&] { Click(window->TitleBar().Button(CTitleBarWnd::kSkinId).m_hWnd); },
             CSkinChangeDlg::kCloseId);
  CheckModal("about", [&] { ::SendMessageA(main, WM_SYSCOMMAND, CVANTOLobbyShellDlg::kAboutCommand, 0); },
             CAboutDlg::kCloseId);

  // The update dialog, read before its download to a closed port has failed.
  {
    UpdatePaths paths;
    paths.folder = folder + "update\\";
    paths.version = "1.0.4.8";
    ::CreateDirectoryA(paths.folder.c_str(), nullptr);
    std::ofstream(paths.Catalogue(), std::ios::binary)
        << "[Version]\r\nNewVTZoru=1.0.4.9\r\nNewVTZoruUrl1=http://127.0.0.1:9/VantoGame.zip\r\n";
    CUpdateDlg update(paths);
    ASSERT_TRUE(update.Create(main));
    CheckWindow("update", update.m_hWnd);
    update.SendMessage(WM_COMMAND, MAKEWPARAM(CUpdateDlg::kCancelId, BN_CLICKED),
                       reinterpret_cast<LPARAM>(update.GetDlgItem(CUpdateDlg::kCancelId)));
  }

  // Every window of the table but the start-up box (its own test) was opened here.
  for (const auto& entry : byWindow)
    if (entry.first != "start-up without skins") EXPECT_EQ(checked.count(entry.first), 1u) << entry.first;
}

// A lobby started in a folder without any skin says so in a box and ends.
TEST_F(LobbyFixedTexts, StartUpWithoutSkins) {
  // Only the executable is copied, so the new folder has no skin; the registry key is deleted
  // before and after so no list of another run is read.
  const std::string lobbyFolder = folder + "no skins\\";
  ::CreateDirectoryA(lobbyFolder.c_str(), nullptr);
  ASSERT_TRUE(::CopyFileA((program + "VantoGame.exe").c_str(), (lobbyFolder + "VantoGame.exe").c_str(), FALSE));
  // No lobby values of another run (its list would be taken over), and none left behind.
  ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Halvex\\VantoLobby");
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // "-direct" makes the lobby skip relaunching from its copy, so the box comes from this process
  // itself.
  std::string command = "\"" + lobbyFolder + "VantoGame.exe\" -direct";
  ASSERT_TRUE(::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, lobbyFolder.c_str(),
                               &startup, &process));
  HWND box = nullptr;
  // Polls for up to 400 times 50 ms, about 20 seconds, for a visible dialog of that process.
  for (int i = 0; i < 400 && !box; ++i) {
    ::Sleep(50);
    box = testing_support::VisibleProcessDialog(process.dwProcessId);
  }
  ASSERT_NE(box, nullptr) << "no box";
  CheckWindow("start-up without skins", box);
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  // Answering the box must end the lobby within 20 seconds.
  EXPECT_EQ(::WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Halvex\\VantoLobby");
  // The path is passed without its trailing backslash.
  test_files::ShellOperation(FO_DELETE, lobbyFolder.substr(0, lobbyFolder.size() - 1));
}

}  // namespace
}  // namespace vanto
