// The rules of the game list that need no window: row kinds, the icon of a game, the rows the
// list is filled with, the selection after a fill and the page of a row.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lobby/store/game_records.h"

namespace vanto {

class CGameStore;

// Stored as the tree item data of every row.
enum GameItemKind {
  kItemLoading = 1,
  kItemGroup = 2,
  kItemRoot = 3,
  kItemAvailable = 4,
  kItemInstalled = 5,
  kItemWeb = 6,
};

// The lobby's own icon, which every row has until it is given a game icon.
constexpr int kDefaultGameIcon = 134;
// The icon of the web game coded exactly "HRV".
constexpr int kHrvWebIcon = 193;

// Icon of a client game by its code (compared by path key, in table order): the coloured one
// when installed, the grey one otherwise. 0 when the code is not in the table.
int GameIconForCode(const std::string& gameCode, bool installed);
// Every icon id of the table (for the resource check).
std::vector<int> AllGameIcons();

// One game row to insert, in catalogue order.
struct GameRowPlan {
  bool webRoot = false;    // under "网页游戏", else "网络游戏"
  bool testing = false;    // under "测试中的游戏", else "运营中的游戏"
  std::string text;
  GameItemKind kind = kItemAvailable;
  bool hasValue = false;   // the row has an entry in the item value map
  std::string value;       // local path (installed) or game code (web)
  int icon = 0;            // 0: keep the default icon
  bool installed = false;  // the tree's installed flag
  bool greyText = false;   // RGB(94,94,94) instead of black
};

// The game rows of a fill. Walks the local entries for each client game; an entry whose
// launcher does not exist (`exists`) is removed from `localGames` on the way (at the first
// client game, which walks them all; each launcher is looked for once). Linear in the number
// of catalogue games and local entries.
std::vector<GameRowPlan> PlanGameRows(const std::vector<CatalogueGame>& catalogue,
                                      std::vector<LocalGame>& localGames,
                                      const std::function<bool(const std::string&)>& exists);

// The selection after a fill: the first rule that applies.
enum class SelectionRule {
  kRequest,     // (a) the store's pending selection request
  kLastGame,    // (b) the pending last game, whose launcher exists
  kOwnPending,  // (c) the list's own pending selection (after an import)
  kLobbyPage,   // (d) nothing selected; the lobby page is shown
};

struct SelectionState {
  bool requestPending = false;
  std::string requestValue;
  bool lastGamePending = false;
  bool lastGameExists = false;
  std::string lastGame;
  bool ownPending = false;
  std::string ownValue;
};

// Applies the rules: `selectMatching` selects the first row whose stored value matches and
// says whether there was one. Clears the flags the rules consume or drop in `state`.
SelectionRule ApplySelectionRules(SelectionState& state,
                                  const std::function<bool(const std::string&)>& selectMatching);

// Page of a row shown in the browser pane (empty: none).
std::string PageOfRow(CGameStore& store, GameItemKind kind, const std::string& text,
                      bool hasValue, const std::string& value);

// Texts of the fixed rows.
extern const char* const kLoadingRowText;   // "正在下载游戏列表,请稍候..."
extern const char* const kClientRootText;   // "网络游戏"
extern const char* const kWebRootText;      // "网页游戏"
extern const char* const kRunningGroupText; // "运营中的游戏"
extern const char* const kTestingGroupText; // "测试中的游戏"

}  // namespace vanto
