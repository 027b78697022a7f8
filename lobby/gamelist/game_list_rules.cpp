/*
 * Holds the game list rules that need no window. PlanGameRows turns the catalogue and the local
 * entries into ordered row plans, pruning local entries whose launcher is missing. GameIconForCode
 * maps a game code to its icon ids. ApplySelectionRules picks the selection after a fill from a
 * SelectionState and clears the flags it uses. PageOfRow asks the store for a row's page. Outside
 * the store lookups, the functions act only through the callbacks the caller passes in.
 */
#include "lobby/gamelist/game_list_rules.h"

#include <algorithm>
#include <unordered_map>

#include "common/gbk_text.h"
#include "lobby/store/game_store.h"

namespace vanto {

const char* const kLoadingRowText = "正在下载游戏列表,请稍候...";
const char* const kClientRootText = "网络游戏";
const char* const kWebRootText = "网页游戏";
const char* const kRunningGroupText = "运营中的游戏";
const char* const kTestingGroupText = "测试中的游戏";

namespace {
struct GameIconEntry {
  const char* code;
  int available;
  int installed;
};
// Codes are compared through PathKey. The last two codes share one icon pair.
constexpr GameIconEntry kGameIcons[] = {
    {"PLM", 149, 150},  {"RWTS", 171, 170}, {"KSKS", 157, 156},    {"NFPA", 159, 158},
    {"MVRT", 161, 160}, {"QH", 163, 162},   {"WB", 165, 164},      {"TPVN", 167, 166},
    {"FZ", 169, 168},   {"SOLK", 175, 174}, {"SOLKQEU", 175, 174},
};
}  // namespace

// Scans in table order, and the first entry whose key matches wins. A code not in the table gives
// 0, which row plans treat as keeping the default icon.
int GameIconForCode(const std::string& gameCode, bool installed) {
  const std::string key = PathKey(gameCode);
  for (const GameIconEntry& entry : kGameIcons)
    if (key == PathKey(entry.code)) return installed ? entry.installed : entry.available;
  return 0;
}

// Gives two ids per entry, available then installed, so 11 entries yield 22 ids, with the shared
// pair repeated.
std::vector<int> AllGameIcons() {
  std::vector<int> ids;
  for (const GameIconEntry& entry : kGameIcons) {
    ids.push_back(entry.available);
    ids.push_back(entry.installed);
  }
  return ids;
}

std::vector<GameRowPlan> PlanGameRows(const std::vector<CatalogueGame>& catalogue,
                                      std::vector<LocalGame>& localGames,
                                      const std::function<bool(const std::string&)>& exists) {
  std::vector<GameRowPlan> rows;
  rows.reserve(catalogue.size() + localGames.size());
  // The local entries of each game code, in list order. The walk of the first client game
  // drops every entry whose launcher is gone, so each launcher is looked for once, there,
  // and the later games find the entries of their code without walking the list again.
  bool walked = false;
  std::unordered_map<std::string, std::vector<std::size_t>> entriesByCode;
  for (const CatalogueGame& game : catalogue) {
    GameRowPlan base;
    // Any group other than kGroupClient counts as web. A web game always gets exactly one row,
    // whatever local entries exist.
    base.webRoot = game.Group != kGroupClient;
    base.testing = game.Testing;
    if (base.webRoot) {
      GameRowPlan row = base;
      row.text = game.Name;
      row.kind = kItemWeb;
      row.hasValue = true;
      row.value = game.Type;
      // Exact bytes on purpose: only this spelling has its own icon.
      if (game.Type == "HRV") {
        row.icon = kHrvWebIcon;
        row.installed = true;
      }
      rows.push_back(std::move(row));
      continue;
    }
    // The pruning runs only when the catalogue holds at least one client game. With only web
    // games, localGames is left untouched.
    if (!walked) {
      walked = true;
      localGames.erase(std::remove_if(localGames.begin(), localGames.end(),
                                      [&](const LocalGame& local) { return !exists(local.Path); }),
                       localGames.end());
      // Indices are taken after the erase, so they point into the pruned vector.
      for (std::size_t i = 0; i < localGames.size(); ++i) entriesByCode[PathKey(localGames[i].Type)].push_back(i);
    }
    const auto entries = entriesByCode.find(PathKey(game.Type));
    // A client game with local entries gives one installed row per entry, in local list order,
    // named after the entry. For example, two entries of code X give two installed rows and no
    // available row. A game with no entries gives one grey available row with the catalogue name
    // and no value. Local entries whose code matches no catalogue game give no row.
    if (entries != entriesByCode.end()) {
      const int icon = GameIconForCode(game.Type, true);
      for (std::size_t i : entries->second) {
        const LocalGame& local = localGames[i];
        GameRowPlan row = base;
        row.text = local.Name;
        row.kind = kItemInstalled;
        row.hasValue = true;
        row.value = local.Path;
        row.icon = icon;
        row.installed = true;
        rows.push_back(std::move(row));
      }
    } else {
      GameRowPlan row = base;
      row.text = game.Name;
      row.kind = kItemAvailable;
      row.icon = GameIconForCode(game.Type, false);
      row.greyText = true;
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

// Each rule is tried in priority order, and the first that applies returns.
SelectionRule ApplySelectionRules(SelectionState& state,
                                  const std::function<bool(const std::string&)>& selectMatching) {
  if (state.requestPending) {
    state.requestPending = false;
    // A request that matched a row also drops the last game and the own pending selection. An
    // unmatched request still returns kRequest, leaving nothing selected and both of the others
    // pending.
    if (selectMatching(state.requestValue)) {
      state.lastGamePending = false;
      state.ownPending = false;
    }
    return SelectionRule::kRequest;
  }
  if (state.lastGamePending) {
    state.lastGamePending = false;  // asked once per start, whether or not it is still there
    // When the last game's launcher is missing, the flag is cleared anyway and control falls
    // through to the own pending selection.
    if (state.lastGameExists) {
      if (selectMatching(state.lastGame)) state.ownPending = false;
      // kLastGame is returned even when no row matched.
      return SelectionRule::kLastGame;
    }
  }
  if (state.ownPending) {
    state.ownPending = false;
    // The result is ignored, so kOwnPending is returned whether or not a row matched.
    selectMatching(state.ownValue);
    return SelectionRule::kOwnPending;
  }
  return SelectionRule::kLobbyPage;
}

// Root rows give the hall site. Available and web rows look up their type by the shown name, and
// installed rows by their stored path. Groups, the loading row and unknown kinds give an empty
// page.
std::string PageOfRow(CGameStore& store, GameItemKind kind, const std::string& text,
                      bool hasValue, const std::string& value) {
  switch (kind) {
    case kItemRoot:
      return store.GetSiteURL(kSiteHall);
    case kItemAvailable:
    case kItemWeb:
      return store.GetHomePage(store.GetTypeByGameName(text));
    case kItemInstalled:
      if (!hasValue || value.empty()) return std::string();
      return store.GetHomePage(store.GetLocalGameType(value));
    default:
      return std::string();
  }
}

}  // namespace vanto
