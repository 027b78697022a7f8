// The actions on game rows: import, rename, change of path, delete, add to favourites and the
// start of the selected game. They work on the game store in memory (the list file is written
// at exit) and reach the game list window, the dialogs and the system only through the two
// interfaces below, so the rules need no Win32 and tests can drive every path.
#pragma once

#include <string>

#include "lobby/gamelist/game_list_rules.h"
#include "lobby/store/game_store.h"

namespace vanto {

// Context-menu commands of the game rows (WM_COMMAND ids).
enum GameRowCommand {
  kCommandRename = 300,
  kCommandImport = 301,
  kCommandStart = 302,
  kCommandChangePath = 303,
  kCommandDelete = 304,
  kCommandAddFavourite = 305,
};

// Results of the notices.
constexpr int kNoticeOk = 1;
constexpr int kNoticeCancel = 2;
constexpr int kNoticeImport = 6;  // the no-game notice's "导入"

// Names of the local game list hold at most 19 bytes (a Chinese character counts two).
enum class NameCheck { kAccepted, kTooLong, kTakenByOther };
// The rename dialog's check of an entered name: 20 bytes or more are too long; a name that
// another entry (one whose path does not match `path`) has exactly is taken. An empty name
// passes.
NameCheck CheckGameName(const CGameStore& store, const std::string& name, const std::string& path);

// The file dialog's filter that lists only files named `launchName`: "N|N|".
std::string LauncherFilter(const std::string& launchName);
// The filter in the form the file dialog takes: every '|' that is not the second byte of a
// two-byte character becomes a zero byte (the result holds the zero bytes; ends with two).
std::string FilterForDialog(const std::string& filter);

// The folder of a path: the path without its last component ("C:\a\b.exe" -> "C:\a",
// "C:\b.exe" -> "C:\"); two-byte characters whose second byte is '\' are not cut.
std::string FolderOfPath(const std::string& path);

// The selected row of the game list as the actions see it.
struct SelectedRow {
  bool exists = false;
  GameItemKind kind = kItemLoading;
  std::string text;
  bool hasValue = false;  // an Installed (launcher path) or Web (game code) row
  std::string value;
};

// What the actions need of the game list window.
class IGameRows {
 public:
  virtual ~IGameRows() = default;
  virtual SelectedRow Selected() = 0;
  virtual void SetSelectedText(const std::string& text) = 0;
  virtual void SetSelectedValue(const std::string& value) = 0;
  // The path to select after the next fill (an imported game).
  virtual void SetPendingSelection(const std::string& value) = 0;
  virtual void RebuildList() = 0;
};

// What the actions need of dialogs and the system.
class IGameActionsHost {
 public:
  virtual ~IGameActionsHost() = default;
  // The file-open dialog titled `title` listing only files named `launchName`, starting at
  // `initialFile` (may be empty). False when cancelled.
  virtual bool ChooseLauncherFile(const std::string& title, const std::string& launchName,
                                  const std::string& initialFile, std::string* chosen) = 0;
  // The rename dialog with `initial` as text; `path` is the entry's own path for the name
  // check (empty when the entry is new). False when cancelled.
  virtual bool AskGameName(const std::string& initial, const std::string& path, std::string* name) = 0;
  virtual void ShowSamePathNotice() = 0;
  virtual void ShowChangePathFailNotice() = 0;
  virtual int ShowDeleteNotice() = 0;
  virtual int ShowNoGameNotice() = 0;
  virtual void SetCurrentFolder(const std::string& folder) = 0;
  virtual std::string ProgramFolder() = 0;
  virtual bool PathExists(const std::string& path) = 0;
  virtual void AddFavourite(const std::string& url, const std::string& title) = 0;
  // Today's launch token input (strftime "%Y%B%d" of the local date).
  virtual std::string LaunchTokenInput() = 0;
  // Opens the launcher `path` with `parameters`, in the current folder.
  virtual void OpenLauncher(const std::string& path, const std::string& parameters) = 0;
  // Which control asks for the start (the statistics button parameter: 1 the page, 2 a row's
  // quick button, 3 the context menu).
  virtual void SetStartButton(int button) = 0;
  // Sends the start statistics on a thread of its own (with the button parameter).
  virtual void StartStatistics() = 0;
  // Has the browser pane repainted at once.
  virtual void RepaintBrowserPane() = 0;
  // Ends the lobby half a second after a game was started.
  virtual void EndLobby() = 0;
};

class CGameActions {
 public:
  // While it lives, the store's path-taken notice goes to the host.
  CGameActions(CGameStore& store, IGameRows& rows, IGameActionsHost& host);
  ~CGameActions();
  CGameActions(const CGameActions&) = delete;
  CGameActions& operator=(const CGameActions&) = delete;

  void ImportGame();
  void RenameGame();
  void ChangeGamePath();
  void DeleteGame();
  void AddToFavourites();
  void StartSelectedGame();

  // Runs one of the context-menu commands; false for other ids.
  bool RunCommand(int commandId);

 private:
  CGameStore& m_store;
  IGameRows& m_rows;
  IGameActionsHost& m_host;
};

// Texts of the file dialog titles.
extern const char* const kImportGameTitle;   // "导入游戏"
extern const char* const kChangePathTitle;   // "修改路径"

}  // namespace vanto
