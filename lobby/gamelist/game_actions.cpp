/*
 * Carries out the game-row commands. Each action reads the selected row from IGameRows, reads or
 * changes CGameStore, and asks IGameActionsHost for dialogs, notices, the working folder and the
 * launch. The constructor sends the store's path-taken notice to the host and the destructor
 * removes it again, so the store must outlive the actions. The free helpers check names, build
 * file-dialog filters and cut folders from paths. They treat text as GBK, stepping over the second
 * byte of each two-byte character.
 */
#include "lobby/gamelist/game_actions.h"

#include "common/gbk_text.h"
#include "lobby/launch/launch_token.h"

namespace vanto {

const char* const kImportGameTitle = "导入游戏";
const char* const kChangePathTitle = "修改路径";

NameCheck CheckGameName(const CGameStore& store, const std::string& name, const std::string& path) {
  // The length test comes first, so a name that is both too long and taken reports kTooLong.
  if (name.size() >= kMaxLocalNameBytes) return NameCheck::kTooLong;
  if (store.IsNameTakenByOther(name, path)) return NameCheck::kTakenByOther;
  return NameCheck::kAccepted;
}

std::string LauncherFilter(const std::string& launchName) {
  return launchName + "|" + launchName + "|";
}

std::string FilterForDialog(const std::string& filter) {
  std::string result;
  result.reserve(filter.size() + 2);
  for (std::size_t i = 0; i < filter.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(filter[i]);
    // A lead byte takes its next byte with it, so a second byte equal to '|' is kept rather than
    // turned into a zero.
    if (IsGbkLeadByte(c) && i + 1 < filter.size()) {
      result += filter[i];
      result += filter[++i];
    } else {
      result += c == '|' ? '\0' : filter[i];
    }
  }
  // The dialog's filter list ends in an empty string, so "N|N|" becomes "N\0N\0" followed by two
  // more zeros.
  result.append(2, '\0');
  return result;
}

std::string FolderOfPath(const std::string& path) {
  // Position of the last separator, stepping over two-byte characters.
  std::size_t last = std::string::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsGbkLeadByte(c) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/') last = i;
  }
  if (last == std::string::npos) return std::string();
  // A drive root keeps its separator ("C:\"), as does the root of a rooted path ("\x.exe").
  if (last == 0 || (last == 2 && path[1] == ':')) return path.substr(0, last + 1);
  return path.substr(0, last);
}

CGameActions::CGameActions(CGameStore& store, IGameRows& rows, IGameActionsHost& host)
    : m_store(store), m_rows(rows), m_host(host) {
  // The lambda captures this; the destructor clears it so the store never calls into destroyed
  // actions.
  m_store.SetPathTakenNotice([this] { m_host.ShowChangePathFailNotice(); });
}

CGameActions::~CGameActions() { m_store.SetPathTakenNotice(nullptr); }

void CGameActions::ImportGame() {
  const SelectedRow row = m_rows.Selected();
  // Only Available and Installed rows can be imported. An Available row's code is looked up by its
  // text, an Installed row's code by its path.
  if (!row.exists || (row.kind != kItemAvailable && row.kind != kItemInstalled)) return;
  const std::string code = row.kind == kItemAvailable ? m_store.GetTypeByGameName(row.text)
                                                      : m_store.GetLocalGameType(row.value);
  const std::string name = m_store.GetGameName(code);
  const std::string launchName = m_store.GetLaunchName(code);
  const CatalogueGame* record = m_store.FindCatalogueGame(code);
  // A code with no catalogue record is imported into kGroupClient.
  const int group = record ? record->Group : kGroupClient;

  std::string chosen;
  std::string entered;
  // Both dialogs must be confirmed. The empty path makes the name check treat the entry as new.
  // Cancelling either dialog adds nothing, but the folder is still reset at the end.
  if (m_host.ChooseLauncherFile(kImportGameTitle, launchName, std::string(), &chosen) &&
      m_host.AskGameName(name, std::string(), &entered)) {
    // A launcher path already in the list is not added a second time; the notice is shown instead.
    if (m_store.FindLocalGame(chosen)) {
      m_host.ShowSamePathNotice();
    } else {
      LocalGame game;
      game.Name = entered;
      game.Type = code;
      game.Group = group;
      game.Path = chosen;
      m_store.AddLocalGame(game);
    }
    // Also after a duplicate: the list then selects the entry that already has the path.
    m_rows.SetPendingSelection(chosen);
    m_rows.RebuildList();
  }
  m_host.SetCurrentFolder(m_host.ProgramFolder());
}

void CGameActions::RenameGame() {
  const SelectedRow row = m_rows.Selected();
  // Without a selected row that has a value, the list is only rebuilt.
  if (!row.exists || !row.hasValue) {
    m_rows.RebuildList();
    return;
  }
  std::string name;
  if (!m_host.AskGameName(row.text, row.value, &name)) return;
  // The row's visible text changes at once; the store is renamed and the list rebuilt after it.
  m_rows.SetSelectedText(name);
  m_store.RenameLocalGame(row.value, name);
  m_rows.RebuildList();
}

void CGameActions::ChangeGamePath() {
  const SelectedRow row = m_rows.Selected();
  if (!row.exists || !row.hasValue) {
    m_rows.RebuildList();
    return;
  }
  const std::string oldPath = row.value;
  const std::string launchName = m_store.GetLaunchName(m_store.GetLocalGameType(oldPath));
  // The file dialog opens in the old launcher's folder, and the program folder is restored
  // afterwards in every case.
  m_host.SetCurrentFolder(FolderOfPath(oldPath));
  std::string newPath;
  if (m_host.ChooseLauncherFile(kChangePathTitle, launchName, oldPath, &newPath)) {
    // The store shows the path-failed notice itself when another entry has the new path.
    if (m_store.ChangeLocalGamePath(oldPath, newPath)) m_rows.SetSelectedValue(newPath);
  }
  m_host.SetCurrentFolder(m_host.ProgramFolder());
}

void CGameActions::DeleteGame() {
  const SelectedRow row = m_rows.Selected();
  if (!row.exists || !row.hasValue) {
    m_rows.RebuildList();
    return;
  }
  // Only kNoticeOk deletes; any other result leaves the entry in place.
  if (m_host.ShowDeleteNotice() != kNoticeOk) return;
  m_store.DeleteLocalGame(row.value);
  m_rows.RebuildList();
}

void CGameActions::AddToFavourites() {
  const SelectedRow row = m_rows.Selected();
  if (!row.exists) return;
  // The game code comes from the row's text, so this also works for rows without a value.
  const std::string url = m_store.GetHomePage(m_store.GetTypeByGameName(row.text));
  m_host.AddFavourite(url, row.text);
}

void CGameActions::StartSelectedGame() {
  const SelectedRow row = m_rows.Selected();
  if (!row.exists || !row.hasValue) {
    // Choosing import in the notice runs the whole import first, then the browser pane is
    // repainted.
    if (m_host.ShowNoGameNotice() == kNoticeImport) ImportGame();
    m_host.RepaintBrowserPane();
    return;
  }
  const std::string path = row.value;
  // A stored path that no longer exists on disk gives the same notice, and the list is then
  // rebuilt.
  if (!m_host.PathExists(path)) {
    if (m_host.ShowNoGameNotice() == kNoticeImport) ImportGame();
    m_rows.RebuildList();
    return;
  }
  const std::string token = MakeLaunchToken(m_host.LaunchTokenInput());
  // The launcher is opened in the current folder, so the folder is set to the game's folder before
  // OpenLauncher.
  m_host.SetCurrentFolder(FolderOfPath(path));
  // Exactly the flagship's code: a code written in another letter case sends nothing.
  if (m_store.GetLocalGameType(path) == kFlagshipType) m_host.StartStatistics();
  m_host.OpenLauncher(path, token);
  m_store.SetLastGame(path);
  m_host.EndLobby();
}

bool CGameActions::RunCommand(int commandId) {
  switch (commandId) {
    case kCommandRename: RenameGame(); return true;
    case kCommandImport: ImportGame(); return true;
    case kCommandStart:
      // Set before the start so that any statistics sent carry this button value.
      m_host.SetStartButton(3);  // the menu item "开始游戏"
      StartSelectedGame();
      return true;
    case kCommandChangePath: ChangeGamePath(); return true;
    case kCommandDelete: DeleteGame(); return true;
    case kCommandAddFavourite: AddToFavourites(); return true;
    // Ids outside GameRowCommand are left to the caller.
    default: return false;
  }
}

}  // namespace vanto
