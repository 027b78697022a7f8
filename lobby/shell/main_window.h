// CVANTOLobbyShellDlg: the lobby's only top-level window, a borderless skinned dialog holding
// the title bar, four site tabs, the game list and the browser pane, all placed from skin
// rectangles on every size change. It runs the start-up catalogue download and completes the
// game store when the catalogue has come.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "common/ui/dialog.h"
#include "lobby/gamelist/game_list_actions.h"
#include "lobby/gamelist/game_list_wnd.h"
#include "lobby/browser/html_dlg.h"
#include "lobby/shell/resource.h"
#include "lobby/shell/window_placement.h"
#include "lobby/skin/button_ex.h"
#include "lobby/skin/skin_draw.h"
#include "lobby/skin/title_bar_wnd.h"
#include "lobby/browser/web_browse_wnd.h"

namespace vanto {

class CVANTOLobbyShellApp;
class CClientSkin;
class CCatalogueWorker;

// What the update flow and the skin chooser do for the main window. Unset hooks take the
// plain path: the catalogue is completed and the lobby goes on.
struct MainWindowHooks {
  // 21508: runs the update dialog; true when the new lobby is in place (the window then starts
  // "VantoGame.exe" and closes).
  std::function<bool(HWND mainWindow)> runUpdate;
  // 21510: the update-failed dialog; 1 ends the lobby.
  std::function<INT_PTR(HWND mainWindow)> showUpdateFailed;
  // 21512: the notice that no catalogue could be downloaded.
  std::function<void(HWND mainWindow)> showCatalogueFailed;
  // The skin chooser (CSkinChangeDlg when unset): returns 2 when cancelled, else fills the
  // chosen skin folder.
  std::function<INT_PTR(HWND mainWindow, std::string* folder)> chooseSkin;
  // Whether the window starts the catalogue worker (tests send the answers themselves).
  bool startCatalogueWorker = true;
  // The desktop the window sizes itself for, when not the screen (tests of other screen sizes).
  std::function<PlacementRect()> desktop;
};
MainWindowHooks& MainWindowHooksForProcess();

class CVANTOLobbyShellDlg : public ui::CDialogImpl<CVANTOLobbyShellDlg>, public IGameListHost {
 public:
  enum { IDD = IDD_VANTOGAME_DIALOG };
  enum : UINT { kGameListId = 129, kBrowserId = 130, kTitleBarId = 1013, kFirstTabId = 1020 };
  enum : UINT { kAboutCommand = 16 };
  static constexpr UINT kMsgCatalogueCurrent = WM_USER + 20483;         // 21507
  static constexpr UINT kMsgUpdateNeeded = WM_USER + 20484;             // 21508
  static constexpr UINT kMsgUpdateFailed = WM_USER + 20486;             // 21510
  static constexpr UINT kMsgCatalogueDownloadFailed = WM_USER + 20488;  // 21512
  // Posted by the application when the game list could not be written.
  static constexpr UINT kMsgListNotSaved = WM_APP + 1;

  explicit CVANTOLobbyShellDlg(CVANTOLobbyShellApp& app);
  ~CVANTOLobbyShellDlg() override;

  // IGameListHost
  void ShowPage(const std::string& url) override;
  void ClearNavigationHighlight() override;

  bool IsMaximised() const { return m_maximised; }
  int CurrentTab() const { return m_currentTab; }
  CGameListWnd& GameList() { return *m_gameList; }
  CGameListActions* ListActions() { return m_listActions.get(); }
  // Commands of the title bar's skin menu: 200 + index of the skin list.
  enum : int { kFirstSkinMenuCommand = 200, kLastSkinMenuCommand = 299 };
  CWebBrowseWnd& Browser() { return m_browser; }
  CButtonEx& Tab(int index) { return m_tabs[index]; }
  CTitleBarWnd& TitleBar() { return *m_titleBar; }
  CClientSkin& Skin() { return *m_skin; }
  bool IsActiveLook() const { return m_activeLook; }
  // Loads another skin folder and refreshes every part of the window (the skin chooser's end).
  bool ChangeSkin(const std::string& folder);
  void ToggleMaximise(bool switchPage);
  void PressTab(int index);
  // Catalogue completion: the store reads the catalogue and the list fills.
  void CompleteCatalogue();
  // Paints the whole client area (without the child windows) into `dc`.
  void Paint(HDC dc);

  BEGIN_MSG_MAP(CVANTOLobbyShellDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_COPYDATA(OnCopyData)
    MSG_WM_CLOSE(OnClose)
    MSG_WM_PAINT_AND_PRINTCLIENT(Paint)
    MSG_WM_ERASEBKGND(OnEraseBackground)
    MSG_WM_SIZE(OnSize)
    MSG_WM_WINDOWPOSCHANGED(OnWindowPosChanged)
    MSG_WM_GETMINMAXINFO(OnGetMinMaxInfo)
    MSG_WM_NCHITTEST(OnNcHitTest)
    MSG_WM_NCLBUTTONDBLCLK(OnNcDoubleClick)
    MSG_WM_NCRBUTTONUP(OnNcRightButtonUp)
    MSG_WM_LBUTTONDBLCLK(OnDoubleClick)
    MSG_WM_ACTIVATEAPP(OnActivateApp)
    MSG_WM_SYSCOMMAND(OnSysCommand)
    MSG_WM_QUERYENDSESSION(OnQueryEndSession)
    MSG_WM_ENDSESSION(OnEndSession)
    MESSAGE_HANDLER_EX(kMsgListNotSaved, OnListNotSaved)
    MESSAGE_HANDLER_EX(CTitleBarWnd::kCloseMessage, OnTitleMessage)
    MESSAGE_HANDLER_EX(CTitleBarWnd::kMaximiseMessage, OnTitleMessage)
    MESSAGE_HANDLER_EX(CTitleBarWnd::kMinimiseMessage, OnTitleMessage)
    MESSAGE_HANDLER_EX(kMsgCatalogueCurrent, OnCatalogueMessage)
    MESSAGE_HANDLER_EX(kMsgUpdateNeeded, OnCatalogueMessage)
    MESSAGE_HANDLER_EX(kMsgUpdateFailed, OnCatalogueMessage)
    MESSAGE_HANDLER_EX(kMsgCatalogueDownloadFailed, OnCatalogueMessage)
    MSG_WM_COMMAND(OnCommand)
    MSG_WM_DESTROY(OnDestroy)
  END_MSG_MAP()

 private:
  BOOL OnInitDialog(HWND focus, LPARAM initParam);
  BOOL OnCopyData(HWND sender, PCOPYDATASTRUCT data);
  void OnClose();
  BOOL OnEraseBackground(HDC) { return TRUE; }
  void OnSize(UINT type, SIZE size);
  void OnWindowPosChanged(const WINDOWPOS* position);
  void OnGetMinMaxInfo(MINMAXINFO* info);
  UINT OnNcHitTest(POINT screen);
  void OnNcDoubleClick(UINT hitTest, POINT) { ToggleMaximise(true); }
  void OnNcRightButtonUp(UINT hitTest, POINT screen);
  void OnDoubleClick(UINT, POINT) { ToggleMaximise(true); }
  void OnActivateApp(BOOL active, DWORD threadId);
  void OnSysCommand(UINT id, POINT point);
  BOOL OnQueryEndSession(UINT source, UINT logOff);
  void OnEndSession(BOOL ending, UINT logOff);
  LRESULT OnListNotSaved(UINT, WPARAM, LPARAM);
  LRESULT OnTitleMessage(UINT msg, WPARAM, LPARAM);
  LRESULT OnCatalogueMessage(UINT msg, WPARAM, LPARAM);
  void OnCommand(UINT code, int id, HWND control);
  void OnDestroy();

  PlacementRect EnlargedDesktop() const;
  void MoveTo(const PlacementRect& rect);
  void Relayout();
  void SetUpTabs();
  void ShapeWindow();
  void OnSkinButton();
  void StartNewLobbyAndClose();
  // Ends the lobby's loop with `result`, first closing the dialogs (and the menu) it shows: a
  // close from outside (the taskbar) must not leave a notice behind with nobody to answer it.
  void CloseLobby(INT_PTR result);

  CVANTOLobbyShellApp& m_app;
  CClientSkin* m_skin = nullptr;
  std::unique_ptr<CClientSkin> m_ownSkin;  // only when the application has loaded none
  std::unique_ptr<CTitleBarWnd> m_titleBar;
  std::unique_ptr<CGameListWnd> m_gameList;
  std::unique_ptr<CGameListActions> m_listActions;  // goes before the list it is bound to
  std::unique_ptr<CCatalogueWorker> m_worker;
  CVTHtmlDlg m_page;  // hosted by the pane; outlives it
  CWebBrowseWnd m_browser;
  CButtonEx m_tabs[4];
  int m_currentTab = 0;
  bool m_maximised = false;
  PlacementRect m_normalRect;
  bool m_activeLook = true;
  bool m_initialised = false;
  bool m_catalogueCompleted = false;
  bool m_closing = false;  // no new dialog opens while the lobby closes
  SkinPieceList m_framePieces;
};

}  // namespace vanto
