// The row actions over the game store, driven through a scripted game list and host.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "lobby/gamelist/game_actions.h"
#include "lobby/launch/launch_token.h"

using namespace vanto;

namespace {

// Records each change the actions make to the selected row, so the tests can check both the order
// of updates and the pending selection set before a rebuild.
struct FakeRows : IGameRows {
  SelectedRow row;
  std::vector<std::string> calls;
  std::string pending;
  SelectedRow Selected() override { return row; }
  void SetSelectedText(const std::string& text) override { row.text = text; calls.push_back("text " + text); }
  void SetSelectedValue(const std::string& value) override { row.value = value; calls.push_back("value " + value); }
  void SetPendingSelection(const std::string& value) override { pending = value; calls.push_back("pending " + value); }
  void RebuildList() override { calls.push_back("rebuild"); }
};

// Answers the dialogs from queues (an empty queue means "cancel") and records the rest.
struct FakeHost : IGameActionsHost {
  // Each queue answers one dialog call and is consumed front first; when a queue is empty, the
  // matching dialog reports a cancel.
  std::deque<std::string> files;   // chosen files
  std::deque<std::string> names;   // entered names
  std::deque<int> noticeResults;   // delete and no-game notices
  std::vector<std::string> calls;
  std::vector<std::string> folders;
  std::vector<std::string> existing;
  // Passed through MakeLaunchToken in the start test; that test only relies on the token having
  // the same length as this input.
  std::string tokenInput = "2026March05";

  bool ChooseLauncherFile(const std::string& title, const std::string& launchName,
                          const std::string& initialFile, std::string* chosen) override {
    calls.push_back("file " + title + " " + launchName + " [" + initialFile + "]");
    if (files.empty()) return false;
    *chosen = files.front();
    files.pop_front();
    return true;
  }
  bool AskGameName(const std::string& initial, const std::string& path, std::string* name) override {
    calls.push_back("name " + initial + " [" + path + "]");
    if (names.empty()) return false;
    *name = names.front();
    names.pop_front();
    return true;
  }
  void ShowSamePathNotice() override { calls.push_back("same path notice"); }
  void ShowChangePathFailNotice() override { calls.push_back("path failed notice"); }
  // An empty queue answers kNoticeCancel, so a notice with nothing scripted behaves like the close
  // button.
  int Next() {
    if (noticeResults.empty()) return kNoticeCancel;
    int r = noticeResults.front();
    noticeResults.pop_front();
    return r;
  }
  int ShowDeleteNotice() override { calls.push_back("delete notice"); return Next(); }
  int ShowNoGameNotice() override { calls.push_back("no game notice"); return Next(); }
  void SetCurrentFolder(const std::string& folder) override { folders.push_back(folder); }
  // The folder the actions are expected to return to after every launcher file dialog.
  std::string ProgramFolder() override { return "C:\\Lobby\\"; }
  // Only exact string matches count here, so the start test lists each launcher path exactly as
  // the row stores it.
  bool PathExists(const std::string& path) override {
    for (const std::string& e : existing)
      if (e == path) return true;
    return false;
  }
  void AddFavourite(const std::string& url, const std::string& title) override {
    calls.push_back("favourite " + url + " " + title);
  }
  std::string LaunchTokenInput() override { return tokenInput; }
  void OpenLauncher(const std::string& path, const std::string& parameters) override {
    calls.push_back("open " + path + " " + parameters);
  }
  void SetStartButton(int button) override { calls.push_back("button " + std::to_string(button)); }
  void StartStatistics() override { calls.push_back("statistics"); }
  void RepaintBrowserPane() override { calls.push_back("repaint"); }
  void EndLobby() override { calls.push_back("end"); }
};

CatalogueGame Record(const char* name, const char* type, const char* launch, int group = kGroupClient) {
  CatalogueGame g;
  g.Name = name;
  g.Type = type;
  g.LaunchName = launch;
  g.Group = group;
  g.HomePage = std::string("http://home/") + type;
  g.HomePageMax = std::string("http://home/max/") + type;
  return g;
}

LocalGame Local(const char* name, const char* type, const char* path) {
  LocalGame g;
  g.Name = name;
  g.Type = type;
  g.Path = path;
  return g;
}

class Actions : public ::testing::Test {
 protected:
  // Two client games with launcher names and one web game with an empty launcher name. Import
  // looks the launcher name up from these records by the row text.
  Actions() : actions(store, rows, host) {
    store.Catalogue = {Record("星辰", "PLM", "Launcher.exe"), Record("风云", "QH", "qh.exe"),
                       Record("小游戏", "HRV", "", kGroupWeb)};
  }
  // A null value makes a row without a stored value, as an available game or a root row has.
  void Select(GameItemKind kind, const std::string& text, const char* value = nullptr) {
    rows.row.exists = true;
    rows.row.kind = kind;
    rows.row.text = text;
    rows.row.hasValue = value != nullptr;
    rows.row.value = value ? value : "";
  }
  CGameStore store;
  FakeRows rows;
  FakeHost host;
  CGameActions actions;
};

}  // namespace

// Length is counted in bytes: 19 bytes pass and 20 fail, so nine two-byte characters plus one
// letter pass while ten two-byte characters fail. A name matches only when it belongs to another
// entry; the entry's own path is recognised despite differences in case and slash style. An empty
// path counts as a new entry, so every existing name is taken.
TEST(GameNameCheck, LengthInBytesAndNamesOfOtherEntries) {
  CGameStore store;
  store.LocalGames = {Local("星辰", "PLM", "C:\\a\\Launcher.exe"), Local("Game", "QH", "C:\\b\\qh.exe")};
  struct Case {
    std::string name;
    std::string path;
    NameCheck expected;
  } cases[] = {
      {std::string(19, 'x'), "", NameCheck::kAccepted},
      {std::string(20, 'x'), "", NameCheck::kTooLong},
      {"一二三四五六七八九a", "", NameCheck::kAccepted},   // 9 characters of two bytes + 1
      {"一二三四五六七八九十", "", NameCheck::kTooLong},  // 20 bytes
      {"", "", NameCheck::kAccepted},
      {"星辰", "C:\\a\\Launcher.exe", NameCheck::kAccepted},  // its own name
      {"星辰", "c:/A/launcher.EXE", NameCheck::kAccepted},    // own path in another form
      {"星辰", "C:\\b\\qh.exe", NameCheck::kTakenByOther},
      {"Game", "C:\\a\\Launcher.exe", NameCheck::kTakenByOther},
      {"game", "C:\\a\\Launcher.exe", NameCheck::kAccepted},  // names are case-sensitive
      {"星辰", "", NameCheck::kTakenByOther},                  // a new entry
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckGameName(store, c.name, c.path), c.expected) << c.name << " / " << c.path;
}

// Each '|' becomes a NUL and two more NULs follow. For example, the 12 bytes of "a.exe|a.exe|"
// give 14 bytes. FolderOfPath cuts at the last separator and keeps it only for a root such as
// "C:\\" or "\\". A path without any separator gives an empty folder, and a double-byte character
// whose trailing byte equals a backslash is not taken as a separator.
TEST(GameActionTexts, FilterAndFolder) {
  EXPECT_EQ(LauncherFilter("Launcher.exe"), "Launcher.exe|Launcher.exe|");
  EXPECT_EQ(FilterForDialog("a.exe|a.exe|"), std::string("a.exe\0a.exe\0\0\0", 14));
  // A two-byte character whose second byte is '|' (0x7C) stays whole.
  const std::string pipeTrail = "\x81\x7C.exe";
  EXPECT_EQ(FilterForDialog(LauncherFilter(pipeTrail)), pipeTrail + '\0' + pipeTrail + '\0' + '\0' + '\0');

  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"C:\\Games\\PLM\\Launcher.exe", "C:\\Games\\PLM"},
      {"C:\\Launcher.exe", "C:\\"},
      {"C:/Games/x.exe", "C:/Games"},
      {"Launcher.exe", ""},
      {"\\x.exe", "\\"},
      {"C:\\游戏\\x.exe", "C:\\游戏"},
      {"C:\\\x95\x5C\\x.exe", "C:\\\x95\x5C"},  // second byte 0x5C is no separator
      {"C:\\a\\\x95\x5C", "C:\\a"},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;
}

// The file dialog gets the launcher name of the catalogue record named like the row, and the name
// dialog starts from the row text with an empty path. The pending selection is set before the
// rebuild so that the rebuilt list selects the new entry.
TEST_F(Actions, ImportAddsTheEntryAndSelectsIt) {
  Select(kItemAvailable, "风云");
  host.files = {"D:\\QH\\qh.exe"};
  host.names = {"我的风云"};
  actions.ImportGame();
  ASSERT_EQ(store.LocalGames.size(), 1u);
  EXPECT_EQ(store.LocalGames[0].Name, "我的风云");
  EXPECT_EQ(store.LocalGames[0].Type, "QH");
  EXPECT_EQ(store.LocalGames[0].Group, kGroupClient);
  EXPECT_EQ(store.LocalGames[0].Path, "D:\\QH\\qh.exe");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"file 导入游戏 qh.exe []", "name 风云 []"}));
  EXPECT_EQ(rows.calls, (std::vector<std::string>{"pending D:\\QH\\qh.exe", "rebuild"}));
  EXPECT_EQ(host.folders, (std::vector<std::string>{"C:\\Lobby\\"}));
}

// The chosen path differs from the stored one only in case and slashes. It still counts as the
// same launcher, so no second entry is added, yet the list is rebuilt with that path pending.
TEST_F(Actions, ImportingTheSameLauncherTwiceShowsTheNoticeAndSelectsTheEntry) {
  store.LocalGames = {Local("星辰", "PLM", "D:\\PLM\\Launcher.exe")};
  Select(kItemInstalled, "星辰", "D:\\PLM\\Launcher.exe");  // code by the stored path
  host.files = {"d:/plm/LAUNCHER.exe"};
  host.names = {"星辰2"};
  actions.ImportGame();
  EXPECT_EQ(store.LocalGames.size(), 1u);
  EXPECT_EQ(host.calls.front(), "file 导入游戏 Launcher.exe []");
  EXPECT_EQ(host.calls.back(), "same path notice");
  EXPECT_EQ(rows.calls, (std::vector<std::string>{"pending d:/plm/LAUNCHER.exe", "rebuild"}));
}

// The first import stops at the file dialog and the second at the name dialog, and both restore
// the folder. That makes three host calls, and no other row kind and no selection at all adds a
// call or a folder change.
TEST_F(Actions, CancelledImportChangesNothing) {
  Select(kItemAvailable, "风云");
  actions.ImportGame();  // file dialog cancelled
  host.files = {"D:\\QH\\qh.exe"};
  actions.ImportGame();  // name dialog cancelled
  EXPECT_TRUE(store.LocalGames.empty());
  EXPECT_TRUE(rows.calls.empty());
  EXPECT_EQ(host.folders, (std::vector<std::string>{"C:\\Lobby\\", "C:\\Lobby\\"}));
  // Rows of other kinds do nothing at all.
  for (GameItemKind kind : {kItemWeb, kItemRoot, kItemGroup, kItemLoading}) {
    Select(kind, "风云", "QH");
    actions.ImportGame();
  }
  rows.row.exists = false;
  actions.ImportGame();
  EXPECT_EQ(host.calls.size(), 3u);
  EXPECT_EQ(host.folders.size(), 2u);
}

// The two host calls are the cancelled and the accepted name dialog. A row without a stored value
// makes rename, delete and change path each rebuild the list without any dialog.
TEST_F(Actions, RenameSetsRowAndEntry) {
  store.LocalGames = {Local("星辰", "PLM", "D:\\PLM\\Launcher.exe")};
  Select(kItemInstalled, "星辰", "D:\\PLM\\Launcher.exe");
  actions.RenameGame();  // cancelled
  EXPECT_EQ(store.LocalGames[0].Name, "星辰");
  EXPECT_TRUE(rows.calls.empty());
  host.names = {"新名字"};
  actions.RenameGame();
  EXPECT_EQ(host.calls.back(), "name 星辰 [D:\\PLM\\Launcher.exe]");
  EXPECT_EQ(store.LocalGames[0].Name, "新名字");
  EXPECT_EQ(rows.calls, (std::vector<std::string>{"text 新名字", "rebuild"}));
  // Without a stored value the list is just rebuilt.
  rows.calls.clear();
  Select(kItemAvailable, "风云");
  actions.RenameGame();
  actions.DeleteGame();
  actions.ChangeGamePath();
  EXPECT_EQ(rows.calls, (std::vector<std::string>{"rebuild", "rebuild", "rebuild"}));
  EXPECT_EQ(host.calls.size(), 2u);
}

// The entry's own folder is set before the file dialog and the lobby's folder after it, also when
// the dialog is cancelled. A path equal to the current one apart from case and slashes changes
// nothing, while another entry's path shows the failure notice.
TEST_F(Actions, ChangePath) {
  store.LocalGames = {Local("星辰", "PLM", "D:\\PLM\\Launcher.exe"), Local("星辰B", "PLM", "E:\\PLM\\Launcher.exe")};
  Select(kItemInstalled, "星辰", "D:\\PLM\\Launcher.exe");
  // The same file written another way: no change, no notice.
  host.files = {"d:/plm/launcher.EXE"};
  actions.ChangeGamePath();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"file 修改路径 Launcher.exe [D:\\PLM\\Launcher.exe]"}));
  EXPECT_EQ(host.folders, (std::vector<std::string>{"D:\\PLM", "C:\\Lobby\\"}));
  // Another entry's path: the notice, no change.
  host.files = {"E:\\PLM\\Launcher.exe"};
  actions.ChangeGamePath();
  EXPECT_EQ(host.calls.back(), "path failed notice");
  EXPECT_EQ(store.LocalGames[0].Path, "D:\\PLM\\Launcher.exe");
  EXPECT_TRUE(rows.calls.empty());
  // A new path: entry and row value change, the list is not rebuilt.
  host.files = {"F:\\新\\Launcher.exe"};
  actions.ChangeGamePath();
  EXPECT_EQ(store.LocalGames[0].Path, "F:\\新\\Launcher.exe");
  EXPECT_EQ(rows.calls, (std::vector<std::string>{"value F:\\新\\Launcher.exe"}));
  // Cancelled: the folder still returns to the lobby's.
  host.folders.clear();
  actions.ChangeGamePath();
  EXPECT_EQ(host.folders, (std::vector<std::string>{"F:\\新", "C:\\Lobby\\"}));
}

// The row value matches the second entry despite differences in case and slashes. Cancelling the
// notice leaves both entries; confirming removes only that entry and rebuilds once.
TEST_F(Actions, DeleteRemovesOnlyTheEntryWithThePath) {
  store.LocalGames = {Local("甲", "PLM", "D:\\A\\Launcher.exe"), Local("乙", "PLM", "D:\\B\\Launcher.exe")};
  Select(kItemInstalled, "乙", "d:/b/launcher.exe");
  host.noticeResults = {kNoticeCancel};
  actions.DeleteGame();
  EXPECT_EQ(store.LocalGames.size(), 2u);
  EXPECT_TRUE(rows.calls.empty());
  host.noticeResults = {kNoticeOk};
  actions.DeleteGame();
  ASSERT_EQ(store.LocalGames.size(), 1u);
  EXPECT_EQ(store.LocalGames[0].Name, "甲");
  EXPECT_EQ(rows.calls, (std::vector<std::string>{"rebuild"}));
}

// The first call runs before any maximised query is set and takes HomePage; once the query returns
// true, HomePageMax is used.
TEST_F(Actions, FavouritesTakeTheHomePageOfTheShownVariant) {
  Select(kItemWeb, "小游戏", "HRV");
  actions.AddToFavourites();
  bool maximised = true;
  store.SetMaximisedQuery([&] { return maximised; });
  actions.AddToFavourites();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"favourite http://home/HRV 小游戏",
                                                  "favourite http://home/max/HRV 小游戏"}));
}

// Each start sets button 3, opens the launcher with the token as parameters and ends the lobby,
// after moving to the launcher's folder and recording the path as LastGame. Only the first case
// starts statistics; the second differs from it only by a lower-case type and another folder.
TEST_F(Actions, StartRunsTheLauncherRecordsTheLastGameAndEnds) {
  store.LocalGames = {Local("星辰", "PLM", "D:\\PLM\\Launcher.exe"), Local("小", "plm", "D:\\Low\\Launcher.exe"),
                      Local("风云", "QH", "D:\\QH\\qh.exe")};
  host.existing = {"D:\\PLM\\Launcher.exe", "D:\\Low\\Launcher.exe", "D:\\QH\\qh.exe"};
  const std::string token = MakeLaunchToken(host.tokenInput);
  ASSERT_EQ(token.size(), host.tokenInput.size());
  struct Case {
    const char* path;
    bool statistics;
  } cases[] = {{"D:\\PLM\\Launcher.exe", true}, {"D:\\Low\\Launcher.exe", false}, {"D:\\QH\\qh.exe", false}};
  for (const Case& c : cases) {
    host.calls.clear();
    host.folders.clear();
    Select(kItemInstalled, "x", c.path);
    EXPECT_TRUE(actions.RunCommand(kCommandStart));
    std::vector<std::string> expected = {"button 3"};
    if (c.statistics) expected.push_back("statistics");
    expected.push_back(std::string("open ") + c.path + " " + token);
    expected.push_back("end");
    EXPECT_EQ(host.calls, expected) << c.path;
    EXPECT_EQ(host.folders, (std::vector<std::string>{FolderOfPath(c.path)}));
    EXPECT_EQ(store.LastGame, c.path);
  }
}

// A web row's value is a game code, not an existing path, so the no-game notice shows and
// cancelling it rebuilds the list. Answering the notice with import runs the whole import and then
// repaints the browser pane; nothing is started, so LastGame stays empty. An unknown command
// number returns false.
TEST_F(Actions, StartWithoutAnInstalledGameShowsTheNoGameNotice) {
  // A web row: its value is a game code, not an existing path.
  Select(kItemWeb, "小游戏", "HRV");
  host.noticeResults = {kNoticeCancel};
  actions.StartSelectedGame();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"no game notice"}));
  EXPECT_EQ(rows.calls, (std::vector<std::string>{"rebuild"}));
  // No value: the notice, then the browser pane is repainted; "导入" runs the import.
  host.calls.clear();
  rows.calls.clear();
  Select(kItemAvailable, "风云");
  host.noticeResults = {kNoticeImport};
  host.files = {"D:\\QH\\qh.exe"};
  host.names = {"风云"};
  actions.StartSelectedGame();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"no game notice", "file 导入游戏 qh.exe []",
                                                  "name 风云 []", "repaint"}));
  EXPECT_EQ(store.LocalGames.size(), 1u);
  EXPECT_TRUE(store.LastGame.empty());
  EXPECT_FALSE(actions.RunCommand(299));
}
