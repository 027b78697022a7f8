/*
 * Checks the game list's rules without any windows. PlanGameRows turns catalogue games and local
 * launcher entries into ordered rows, and drops entries whose launcher the supplied existence
 * lambda rejects. ApplySelectionRules settles pending selections in a fixed priority through a
 * select callback. GameIconForCode and PageOfRow map codes and rows to icons and pages. Each test
 * passes in-memory data: lambdas stand for the file check and the row selection, so lookups and
 * choices can be counted or scripted.
 */
#include "lobby/gamelist/game_list_rules.h"

#include <set>

#include <gtest/gtest.h>

#include "lobby/store/game_store.h"

namespace vanto {
namespace {

CatalogueGame Client(const std::string& name, const std::string& type, bool testing = false) {
  CatalogueGame game;
  game.Group = kGroupClient;
  game.Name = name;
  game.Type = type;
  game.Testing = testing;
  game.HomePage = "http://home/" + type;
  game.HomePageMax = "http://home/" + type + "_MAX";
  return game;
}

// A web entry is a client entry with only the group changed, so both kinds share the same page
// URLs.
CatalogueGame Web(const std::string& name, const std::string& type, bool testing = false) {
  CatalogueGame game = Client(name, type, testing);
  game.Group = kGroupWeb;
  return game;
}

LocalGame Local(const std::string& name, const std::string& type, const std::string& path) {
  LocalGame game;
  game.Name = name;
  game.Type = type;
  game.Path = path;
  return game;
}

TEST(GameListRules, IconTable) {
  // The second argument picks between two icons of one code. The fill passes true for an installed
  // row: an installed PLM row gets 150 in the client test below.
  EXPECT_EQ(GameIconForCode("PLM", false), 149);
  EXPECT_EQ(GameIconForCode("PLM", true), 150);
  EXPECT_EQ(GameIconForCode("plm", true), 150);  // by path key
  EXPECT_EQ(GameIconForCode("rwts", false), 171);
  // A longer code has its own entry and is not matched by prefix: "SOLKQEU" and "SOLK" give
  // different icons.
  EXPECT_EQ(GameIconForCode("SOLKQEU", true), 174);
  EXPECT_EQ(GameIconForCode("SOLK", false), 175);
  // HRV has no icon in this table. The web fill handles it separately with kHrvWebIcon.
  EXPECT_EQ(GameIconForCode("HRV", true), 0);
  EXPECT_EQ(GameIconForCode("", false), 0);
  EXPECT_EQ(AllGameIcons().size(), 22u);
}

// Every web row is kept, whatever the existence lambda says. Only a code equal to "HRV" in this
// exact case is marked installed and gets kHrvWebIcon; "hrv" with the same letters gets neither.
TEST(GameListRules, WebGamesAndTheExactHrvRule) {
  std::vector<LocalGame> locals;
  const std::vector<CatalogueGame> catalogue = {Web("红河", "HRV"), Web("红河二", "hrv", true),
                                                Web("网页", "XYZ")};
  // The lambda accepts every path, yet no web row comes out installed except the exact HRV one.
  // Web rows therefore do not depend on launcher checks.
  const auto rows = PlanGameRows(catalogue, locals, [](const std::string&) { return true; });
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].webRoot);
  EXPECT_EQ(rows[0].kind, kItemWeb);
  EXPECT_EQ(rows[0].value, "HRV");
  EXPECT_EQ(rows[0].icon, kHrvWebIcon);
  EXPECT_TRUE(rows[0].installed);
  EXPECT_TRUE(rows[1].testing);
  EXPECT_EQ(rows[1].icon, 0);
  EXPECT_FALSE(rows[1].installed);
  EXPECT_EQ(rows[2].icon, 0);
  EXPECT_FALSE(rows[2].greyText);
}

// The catalogue has PLM, QH and ZZZ. Two PLM launchers exist, so PLM shows as two installed rows
// named after the local entries. QH and ZZZ have no launcher and show as available rows. That
// gives four rows in all.
TEST(GameListRules, ClientGamesInstalledAvailableAndDropped) {
  std::vector<LocalGame> locals = {
      Local("甲一", "plm", "C:\\a\\one.exe"),  Local("丢失", "PLM", "C:\\gone.exe"),
      Local("甲二", "PLM", "C:\\b\\two.exe"), Local("无名", "NOPE", "C:\\c\\x.exe"),
      Local("又丢", "NOPE", "C:\\gone2.exe"),
  };
  const std::set<std::string> present = {"C:\\a\\one.exe", "C:\\b\\two.exe", "C:\\c\\x.exe"};
  const std::vector<CatalogueGame> catalogue = {Client("旗舰", "PLM"), Client("测试", "QH", true),
                                                Client("未知", "ZZZ")};
  // The lambda reports a launcher as present only if its path is in the set. Both "gone" paths
  // fail, including the one whose NOPE code matches no catalogue game.
  const auto rows = PlanGameRows(catalogue, locals, [&](const std::string& path) {
    return present.count(path) != 0;
  });
  ASSERT_EQ(rows.size(), 4u);
  // Two entries of one code: two installed rows, the catalogue name not shown.
  EXPECT_EQ(rows[0].text, "甲一");
  EXPECT_EQ(rows[0].kind, kItemInstalled);
  EXPECT_EQ(rows[0].value, "C:\\a\\one.exe");
  // "plm" in the local entry matched catalogue "PLM", so codes are compared without case. The row
  // takes the installed icon 150, not 149.
  EXPECT_EQ(rows[0].icon, 150);
  EXPECT_TRUE(rows[0].installed);
  EXPECT_FALSE(rows[0].greyText);
  EXPECT_EQ(rows[1].text, "甲二");
  // Not installed: grey text, grey icon, no value.
  EXPECT_EQ(rows[2].text, "测试");
  EXPECT_EQ(rows[2].kind, kItemAvailable);
  EXPECT_TRUE(rows[2].testing);
  // The icon is chosen from the catalogue code QH, even though the row is greyed and not
  // installed.
  EXPECT_EQ(rows[2].icon, 163);
  EXPECT_TRUE(rows[2].greyText);
  EXPECT_FALSE(rows[2].hasValue);
  // A code outside the icon table keeps the default icon.
  EXPECT_EQ(rows[3].icon, 0);
  // The missing launchers left the list; an entry of an unknown code stays but is never shown.
  ASSERT_EQ(locals.size(), 3u);
  EXPECT_EQ(locals[0].Name, "甲一");
  EXPECT_EQ(locals[1].Name, "甲二");
  EXPECT_EQ(locals[2].Name, "无名");
  for (const auto& row : rows) EXPECT_NE(row.text, "无名");
}

// 2000 catalogue codes C0..C1999 and 1000 local entries c999..c0, listed in reverse. The lambda
// counts calls, so 1000 lookups means one per local entry, not one per catalogue game.
TEST(GameListRules, EachLauncherIsLookedForOnce) {
  std::vector<CatalogueGame> catalogue;
  std::vector<LocalGame> locals;
  for (int i = 0; i < 2000; ++i) catalogue.push_back(Client("g" + std::to_string(i), "C" + std::to_string(i)));
  for (int i = 999; i >= 0; --i) locals.push_back(Local("l" + std::to_string(i), "c" + std::to_string(i), "x" + std::to_string(i)));
  int lookups = 0;
  const auto rows = PlanGameRows(catalogue, locals, [&](const std::string&) { return ++lookups, true; });
  EXPECT_EQ(lookups, 1000);
  ASSERT_EQ(rows.size(), 2000u);
  // Installed rows follow catalogue order, not local order: l0 comes first although it was added
  // last. The 1000 available rows g1000..g1999 follow.
  EXPECT_EQ(rows[0].text, "l0");
  EXPECT_EQ(rows[999].text, "l999");
  EXPECT_EQ(rows[1000].text, "g1000");
}

// With no client games in the catalogue, no existence check is made. The missing launcher
// therefore stays in the list.
TEST(GameListRules, NoClientGamesChecksNoLauncher) {
  std::vector<LocalGame> locals = {Local("甲", "PLM", "C:\\gone.exe")};
  const auto rows = PlanGameRows({}, locals, [](const std::string&) { return false; });
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(locals.size(), 1u);
}

TEST(GameListRules, SelectionRules) {
  // Each case scripts a SelectionState, the set of row values the select callback will accept, and
  // the expected result. That result is the winning rule, the value selected, and which pending
  // flags are still set afterwards.
  struct Case {
    const char* name;
    SelectionState state;
    std::set<std::string> rows;
    SelectionRule rule;
    const char* selected;
    bool lastGameLeft, ownLeft;
  };
  const Case cases[] = {
      {"a: request wins and drops the others",
       {true, "r", true, true, "l", true, "o"}, {"r", "l", "o"}, SelectionRule::kRequest, "r", false, false},
      {"a: request without a row keeps the others",
       {true, "x", true, true, "l", true, "o"}, {"l", "o"}, SelectionRule::kRequest, "", true, true},
      {"b: last game drops own pending",
       {false, "", true, true, "l", true, "o"}, {"l", "o"}, SelectionRule::kLastGame, "l", false, false},
      {"b: last game without a row keeps own pending",
       {false, "", true, true, "l", true, "o"}, {"o"}, SelectionRule::kLastGame, "", false, true},
      {"b skipped: launcher gone",
       {false, "", true, false, "l", true, "o"}, {"l", "o"}, SelectionRule::kOwnPending, "o", false, false},
      {"c: own pending",
       {false, "", false, false, "", true, "o"}, {"o"}, SelectionRule::kOwnPending, "o", false, false},
      {"d: nothing pending",
       {false, "", false, false, "", false, ""}, {"o"}, SelectionRule::kLobbyPage, "", false, false},
  };
  // In every case the request flag ends cleared, whichever rule wins.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectionState state = c.state;
    std::string selected;
    // The callback stands in for selecting a tree row: it fails for a value with no row, and
    // records the one it accepted.
    const SelectionRule rule = ApplySelectionRules(state, [&](const std::string& value) {
      if (!c.rows.count(value)) return false;
      selected = value;
      return true;
    });
    EXPECT_EQ(rule, c.rule);
    EXPECT_EQ(selected, c.selected);
    EXPECT_FALSE(state.requestPending);
    EXPECT_EQ(state.lastGamePending, c.lastGameLeft);
    EXPECT_EQ(state.ownPending, c.ownLeft);
  }
}

// Root rows map to the hall site URL, and kSiteHall + 1 holds its maximised variant. Game rows map
// to catalogue pages. Group and loading rows have no page.
TEST(GameListRules, PageOfRow) {
  CGameStore store;
  store.Catalogue = {Client("旗舰", "PLM"), Web("网页", "WEB")};
  store.LocalGames = {Local("甲", "plm", "C:\\a.exe")};
  store.SiteURLs[kSiteHall] = "http://hall";
  store.SiteURLs[kSiteHall + 1] = "http://hall_MAX";
  bool maximised = false;
  // The store asks this lambda each time whether the window is maximised, so flipping the flag
  // changes later results.
  store.SetMaximisedQuery([&] { return maximised; });
  EXPECT_EQ(PageOfRow(store, kItemRoot, "网络游戏", false, ""), "http://hall");
  // An available row is found by its shown name in the catalogue.
  EXPECT_EQ(PageOfRow(store, kItemAvailable, "旗舰", false, ""), "http://home/PLM");
  // A web row is found by its value, the game code.
  EXPECT_EQ(PageOfRow(store, kItemWeb, "网页", true, "WEB"), "http://home/WEB");
  // "c:/A.EXE" finds the local entry "C:\a.exe": case and slash direction are ignored. Its code
  // "plm" then leads to catalogue PLM.
  EXPECT_EQ(PageOfRow(store, kItemInstalled, "甲", true, "c:/A.EXE"), "http://home/PLM");
  // An installed row with an empty value has no page.
  EXPECT_EQ(PageOfRow(store, kItemInstalled, "甲", true, ""), "");
  EXPECT_EQ(PageOfRow(store, kItemGroup, "运营中的游戏", false, ""), "");
  EXPECT_EQ(PageOfRow(store, kItemLoading, "", false, ""), "");
  maximised = true;
  EXPECT_EQ(PageOfRow(store, kItemRoot, "", false, ""), "http://hall_MAX");
  EXPECT_EQ(PageOfRow(store, kItemAvailable, "旗舰", false, ""), "http://home/PLM_MAX");
  // A name missing from the catalogue gives an empty page, even when maximised.
  EXPECT_EQ(PageOfRow(store, kItemAvailable, "没有", false, ""), "");
}

}  // namespace
}  // namespace vanto
