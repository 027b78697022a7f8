/*
 * Installs the main window's default update hooks, each only if it is still empty, so a hook set
 * beforehand stays. runUpdate runs the modal update dialog and reports whether it updated; the
 * other two show modal failure dialogs.
 */
#include "lobby/shell/update_hooks.h"

#include "lobby/shell/lobby_app.h"
#include "lobby/update/update_dialogs.h"
#include "lobby/update/update_notices.h"

namespace vanto {

void InstallUpdateHooks(MainWindowHooks& hooks, const std::string& programFolder) {
  if (!hooks.runUpdate) {
    hooks.runUpdate = [programFolder](HWND mainWindow) {
      UpdatePaths paths;
      paths.folder = programFolder;
      paths.version = kLobbyVersion;
      // The flag is cleared before each run, so Updated() reports this dialog's outcome only.
      CUpdateDlg::SetUpdated(false);
      CUpdateDlg dialog(paths);
      dialog.DoModal(mainWindow);
      return CUpdateDlg::Updated();
    };
  }
  if (!hooks.showUpdateFailed) {
    hooks.showUpdateFailed = [](HWND mainWindow) {
      CUpdateFailDlg dialog;
      return dialog.DoModal(mainWindow);
    };
  }
  if (!hooks.showCatalogueFailed) {
    hooks.showCatalogueFailed = [](HWND mainWindow) {
      CConfigDownloadFailNoticedlg dialog;
      dialog.DoModal(mainWindow);
    };
  }
}

}  // namespace vanto
