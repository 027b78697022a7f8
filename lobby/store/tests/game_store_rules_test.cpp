// Rules of the game store that need no files: section keys, acceptance, names, pages.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "lobby/store/game_records.h"
#include "lobby/store/game_store.h"
#include "lobby/store/local_list_text.h"

using namespace vanto;

namespace {
// Passes the explicit size so the embedded NULs and any bytes after them stay part of the buffer
// that ParseSectionKeyNames walks.
std::vector<std::string> Keys(const std::string& buffer) {
  return ParseSectionKeyNames(buffer.data(), buffer.size());
}

// Values for the four local-list keys, with only Name varying, so each check changes one field at
// a time.
std::map<std::string, std::string> LocalValues(const std::string& name) {
  return {{"Name", name}, {"Type", "PLM"}, {"Group", "MMORPG"}, {"Path", "C:\\G\\Launch.exe"}};
}

CatalogueGame Game(const std::string& type, const std::string& name) {
  CatalogueGame g;
  g.Type = type;
  g.Name = name;
  g.HomePage = "http://h/" + type;
  g.HomePageMax = "http://h/" + type + "_max";
  g.DownloadPage = "http://d/" + type;
  g.DownloadPageMax = "http://d/" + type + "_max";
  return g;
}
}  // namespace

TEST(SectionKeys, BlanksAndEqualsRemovedFirstOccurrenceWins) {
  // The length 38 keeps every byte, including "garbage" after the double NUL. The expected keys
  // show three things: the walk stops at the empty entry, " Ty pe " loses its blanks to become
  // "Type", and the second "Name" is dropped.
  const std::string buffer("Name=a\0 Ty pe =b\0Name=c\0Group\0\0garbage", 38);
  EXPECT_EQ(Keys(buffer), (std::vector<std::string>{"Name", "Type", "Group"}));
  // A buffer that opens with the empty entry yields no keys at all.
  EXPECT_TRUE(Keys(std::string("\0\0", 2)).empty());
  // A buffer without a terminating NUL is walked only up to its size.
  EXPECT_EQ(Keys(std::string("Path=x", 6)), (std::vector<std::string>{"Path"}));
}

TEST(NumberedNames, OnlyTheNamesACountCanAskFor) {
  // The names that never count are Game0, Gamex, the bare prefix, Game4a and the eleven-digit
  // number past int range. The results come out ascending even though Game3 is listed first.
  const std::vector<std::string_view> names = {"Game3", "game1", "GAME2", "Game02", "Game0", "Game10",
                                               "Gamex", "Game1", "Game", "Game99999999999", "Game4a"};
  // A count of 3 asks only for 1 to 3, so Game10 is left out.
  EXPECT_EQ(NumberedNames(names, "Game", 3), (std::vector<int>{1, 2, 3}));
  // With the largest int as count, 10 appears, but the number beyond int range still does not.
  EXPECT_EQ(NumberedNames(names, "Game", 2147483647), (std::vector<int>{1, 2, 3, 10}));
  // A count of zero or below asks for no names.
  EXPECT_TRUE(NumberedNames(names, "Game", 0).empty());
  EXPECT_TRUE(NumberedNames(names, "Game", -5).empty());
}

TEST(LocalSection, ExactlyFourKeysAndTheNameCut) {
  LocalGame game;
  std::vector<std::string> four = {"Name", "Type", "Group", "Path"};
  // The Group text "MMORPG" maps to kGroupClient, and the Path value is taken unchanged.
  ASSERT_TRUE(MakeLocalGame(four, LocalValues("Orvanta"), &game));
  EXPECT_EQ(game.Group, kGroupClient);
  EXPECT_EQ(game.Path, "C:\\G\\Launch.exe");

  std::vector<std::string> five = four;
  five.push_back("Comment");
  // A fifth key rejects the section even though the values hold all four needed ones.
  EXPECT_FALSE(MakeLocalGame(five, LocalValues("x"), &game));
  // One key missing rejects it as well.
  EXPECT_FALSE(MakeLocalGame({"Name", "Type", "Group"}, LocalValues("x"), &game));

  // Names are cut to 20 bytes, so the 30-character input keeps only its first 20.
  ASSERT_TRUE(MakeLocalGame(four, LocalValues("abcdefghijklmnopqrstuvwxyz0123"), &game));
  EXPECT_EQ(game.Name, "abcdefghijklmnopqrst");
  // Cutting at 20 bytes would split the last Chinese character: it goes whole.
  ASSERT_TRUE(MakeLocalGame(four, LocalValues("abcdefghijklmnopqrs中文"), &game));
  EXPECT_EQ(game.Name, "abcdefghijklmnopqrs");

  auto values = LocalValues("x");
  values["Group"] = "mmorpg";  // only the exact text means a client game
  ASSERT_TRUE(MakeLocalGame(four, values, &game));
  // Any Group text other than the exact one, lower case included, becomes kGroupWeb while the
  // section is still accepted.
  EXPECT_EQ(game.Group, kGroupWeb);
}

TEST(CatalogueSection, NineKnownKeysRequired) {
  // The values name only five of the nine keys, so a key without a value does not reject the
  // section.
  std::vector<std::string> keys(kCatalogueKeys, kCatalogueKeys + 9);
  std::map<std::string, std::string> values = {
      {"GameGroup", "MMORPG"}, {"GameName", "测试"}, {"GameGrade", "TESTING"},
      {"GameType", "ABC"},     {"GameLaunchName", "Launch.exe"}};
  CatalogueGame game;
  ASSERT_TRUE(MakeCatalogueGame(keys, values, &game));
  EXPECT_EQ(game.Group, kGroupClient);
  // The grade text "TESTING" sets Testing.
  EXPECT_TRUE(game.Testing);
  EXPECT_EQ(game.LaunchName, "Launch.exe");

  auto other = keys;
  other[8] = "GameLauncher";  // nine keys, but not the nine
  EXPECT_FALSE(MakeCatalogueGame(other, values, &game));
  other = keys;
  // Ten keys are rejected just like a wrong ninth one.
  other.push_back("Extra");
  EXPECT_FALSE(MakeCatalogueGame(other, values, &game));
  values["GameGrade"] = "testing";
  values["GameGroup"] = "WEBGAME";
  // Grade and group compare exactly: "testing" leaves Testing false and "WEBGAME" gives kGroupWeb.
  ASSERT_TRUE(MakeCatalogueGame(keys, values, &game));
  EXPECT_FALSE(game.Testing);
  EXPECT_EQ(game.Group, kGroupWeb);
}

TEST(InstalledLauncher, ParentOfTheProgramFolder) {
  // The trailing backslash and the last folder are dropped before the launch name is appended:
  // "C:\Games\PLM\Lobby\" becomes "C:\Games\PLM\" plus "Launch.exe".
  EXPECT_EQ(InstalledLauncherPath("C:\\Games\\PLM\\Lobby\\", "Launch.exe"), "C:\\Games\\PLM\\Launch.exe");
  EXPECT_EQ(InstalledLauncherPath("C:\\Lobby\\", "L.exe"), "C:\\L.exe");
  // A relative folder with no separator above it yields an empty path.
  EXPECT_EQ(InstalledLauncherPath("Lobby\\", "L.exe"), "");
  // "\x95\x5C" ends in a backslash byte that is part of a character, not a separator.
  EXPECT_EQ(InstalledLauncherPath("C:\\A\x95\x5C\\", "L.exe"), "C:\\L.exe");
}

TEST(GameStore, LocalQueriesCompareByPathKey) {
  CGameStore store;
  store.AddLocalGame({"One", "PLM", kGroupClient, "C:\\Games\\One\\Launch.exe"});
  store.AddLocalGame({"Two", "ABC", kGroupClient, "C:\\Games\\Two\\Launch.exe"});
  EXPECT_EQ(store.GetLocalGameType("c:/games/one/LAUNCH.EXE"), "PLM");
  EXPECT_EQ(store.GetLocalGameType("C:\\Nowhere.exe"), "");

  // True only when an entry other than the one at the given path already holds the name.
  EXPECT_TRUE(store.IsNameTakenByOther("Two", "C:\\Games\\One\\Launch.exe"));
  EXPECT_FALSE(store.IsNameTakenByOther("Two", "c:/games/two/launch.exe"));  // its own name
  EXPECT_FALSE(store.IsNameTakenByOther("two", "C:\\Games\\One\\Launch.exe"));  // case-sensitive

  int notices = 0;
  // The notice fires only when the new path belongs to a different entry.
  store.SetPathTakenNotice([&] { ++notices; });
  // Same file in another letter case: no change and no notice.
  EXPECT_FALSE(store.ChangeLocalGamePath("C:\\Games\\One\\Launch.exe", "c:\\games\\one\\launch.exe"));
  EXPECT_EQ(notices, 0);
  // Re-pointing onto another game's file fails and fires the notice once.
  EXPECT_FALSE(store.ChangeLocalGamePath("C:\\Games\\One\\Launch.exe", "C:/Games/Two/Launch.exe"));
  EXPECT_EQ(notices, 1);
  // After success, the same entry answers to the new path and keeps its type.
  EXPECT_TRUE(store.ChangeLocalGamePath("C:\\Games\\One\\Launch.exe", "D:\\One\\Launch.exe"));
  EXPECT_EQ(store.GetLocalGameType("d:\\one\\launch.exe"), "PLM");

  store.RenameLocalGame("D:/one/launch.exe", "Renamed");
  EXPECT_EQ(store.LocalGames[0].Name, "Renamed");
  // "(n)" is appended with the first n that no entry holds: "Two" is taken, so "Two(1)"; once that
  // is added, the next is "Two(2)".
  EXPECT_EQ(store.ChooseFreeName("Two", "X:\\new.exe"), "Two(1)");
  store.AddLocalGame({"Two(1)", "ABC", kGroupClient, "E:\\Launch.exe"});
  EXPECT_EQ(store.ChooseFreeName("Two", "X:\\new.exe"), "Two(2)");
}

TEST(GameStore, FlagshipEntryAddedAtTheFrontOnlyWhenMissing) {
  CGameStore store;
  store.SetWebSite("http://www.site.example");
  // Type codes compare case-sensitively, so "plm" does not count as the flagship entry and one is
  // added.
  store.Catalogue = {Game("ABC", "A"), Game("plm", "lower case is another code")};
  store.EnsureFlagshipEntry();
  // The new entry sits at index 0 and pushes the two existing ones back.
  ASSERT_EQ(store.Catalogue.size(), 3u);
  EXPECT_EQ(store.Catalogue[0].Type, "PLM");
  EXPECT_EQ(store.Catalogue[0].Name, "Orvanta");
  EXPECT_EQ(store.Catalogue[0].HomePage, "http://www.site.example/razedozo/plm/plm.shtml");
  EXPECT_EQ(store.Catalogue[0].LaunchName, "Launch.exe");
  // A second call finds "PLM" present and adds nothing.
  store.EnsureFlagshipEntry();
  EXPECT_EQ(store.Catalogue.size(), 3u);
}

TEST(GameStore, PageQueriesFollowTheMaximisedState) {
  CGameStore store;
  bool maximised = false;
  // The callback is asked on each query, so flipping the bool between calls changes which URL
  // comes back.
  store.SetMaximisedQuery([&] { return maximised; });
  store.Catalogue = {Game("ABC", "A")};
  // Type lookup ignores case. While not maximised, the plain page is returned, yet CurrentPageMax
  // still records the other variant.
  EXPECT_EQ(store.GetHomePage("abc"), "http://h/ABC");
  EXPECT_EQ(store.CurrentPageMax, "http://h/ABC_max");
  maximised = true;
  // While maximised, the _max page is returned and CurrentPage holds the plain one, so each query
  // sets both fields.
  EXPECT_EQ(store.GetDownloadPage("ABC"), "http://d/ABC_max");
  EXPECT_EQ(store.CurrentPage, "http://d/ABC");
  // An unknown type returns empty and clears both fields.
  EXPECT_EQ(store.GetHomePage("none"), "");
  EXPECT_EQ(store.CurrentPage, "");
  EXPECT_EQ(store.CurrentPageMax, "");

  // The maximised variant of a site URL sits at the next index: 2 pairs with 3, while 0 has no
  // partner at 1.
  store.SiteURLs = {{0, "http://game"}, {2, "http://home"}, {3, "http://home_max"}};
  EXPECT_EQ(store.GetSiteURL(0), "");  // no "_MAX" variant while maximised
  EXPECT_EQ(store.CurrentPage, "http://game");
  EXPECT_EQ(store.GetSiteURL(2), "http://home_max");
  // An index with no entry returns empty.
  EXPECT_EQ(store.GetSiteURL(4), "");
  maximised = false;
  // Once restored, index 0 gives its plain URL, and CurrentPageMax stays empty because index 1 is
  // missing.
  EXPECT_EQ(store.GetSiteURL(0), "http://game");
  EXPECT_EQ(store.CurrentPageMax, "");
}

namespace vanto {
namespace {

TEST(LocalListText, TheFileAsTheProfileFunctionsWouldWriteIt) {
  // Sections and keys come in a fixed order with CRLF line ends, and LocalGameCount matches the
  // number of [GameN] sections.
  EXPECT_EQ(FormatLocalGameList("VoverezOdazor", "", {}),
            "[PARAM]\r\nDefSkin=VoverezOdazor\r\nLocalGameCount=0\r\nLastGame=\r\n");
  // A line break inside a value would start a line of its own (a forged section): blanks.
  EXPECT_EQ(FormatLocalGameList("Blue", "C:\\a.exe", {{"A\r\n[PARAM]", "PLM", kGroupWeb, std::string("C:\\b\0.exe", 9)}}),
            "[PARAM]\r\nDefSkin=Blue\r\nLocalGameCount=1\r\nLastGame=C:\\a.exe\r\n"
            "[Game1]\r\nName=A  [PARAM]\r\nType=PLM\r\nGroup=WEBGAME\r\nPath=C:\\b .exe\r\n");
}

TEST(GameStore, EveryChangeOfTheListFileIsAnnounced) {
  CGameStore store;
  int changes = 0;
  store.SetChangeListener([&changes] { ++changes; });
  // Each step pairs an action with the listener calls it must cause; `what` names the step in a
  // failure message.
  const struct {
    const char* what;
    std::function<void()> act;
    int announced;
  } kSteps[] = {
      {"add", [&] { store.AddLocalGame({"A", "PLM", kGroupClient, "C:\\A.exe"}); }, 1},
      {"rename", [&] { store.RenameLocalGame("c:/a.exe", "B"); }, 1},
      {"rename to the same name", [&] { store.RenameLocalGame("C:\\A.exe", "B"); }, 0},
      {"rename of no entry", [&] { store.RenameLocalGame("C:\\X.exe", "B"); }, 0},
      {"re-point", [&] { store.ChangeLocalGamePath("C:\\A.exe", "C:\\C.exe"); }, 1},
      {"re-point to itself", [&] { store.ChangeLocalGamePath("C:\\C.exe", "c:/C.EXE"); }, 0},
      {"last game", [&] { store.SetLastGame("C:\\C.exe"); }, 1},
      {"same last game", [&] { store.SetLastGame("C:\\C.exe"); }, 0},
      {"skin", [&] { store.SetDefSkin("JadeGlow"); }, 1},
      {"same skin", [&] { store.SetDefSkin("JadeGlow"); }, 0},
      {"delete", [&] { store.DeleteLocalGame("C:\\C.exe"); }, 1},
      {"delete of no entry", [&] { store.DeleteLocalGame("C:\\C.exe"); }, 0},
  };
  // Steps run in order on one store, so each acts on the state the earlier ones left: the rename
  // finds "c:/a.exe" only because the add ran first.
  for (const auto& step : kSteps) {
    // Reset per step so a count belongs to that step alone; every no-op step, with the same value
    // or no entry, must announce nothing.
    changes = 0;
    step.act();
    EXPECT_EQ(changes, step.announced) << step.what;
  }
}

}  // namespace
}  // namespace vanto
