// CVTHtmlDlg: the page host inside the browser pane. A borderless dialog that holds the
// platform's web browser control, reports page sizes and finished navigations to the pane,
// turns a click on the page element "startgame" into a game start, and opens pages that ask
// for a new window in the player's default browser.
#pragma once

#include <windows.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <mshtml.h>
#include <ole2.h>

#include <memory>
#include <string>

#include "common/ui/dialog.h"
#include "lobby/browser/html_dlg_resource.h"
#include "lobby/browser/html_dlg_site.h"
#include "lobby/browser/new_window_catcher.h"
#include "lobby/browser/web_browse_wnd.h"

namespace vanto {

// Names the lobby's images (VantoGame.exe and VantoGame.bin) under FEATURE_BROWSER_EMULATION
// of the current user with the installed engine's mode, so that the page control draws pages as
// that engine does rather than as Internet Explorer 7. Read by the control when it is first
// made in the process.
void RegisterBrowserEmulation();

// Whether this machine has an engine that draws HTML: without one (Wine without its Gecko
// package) the browser control may still be made but shows nothing at all. COM must be
// initialised on the calling thread.
bool HtmlEngineAvailable();

class CVTHtmlDlg : public ui::CDialogImpl<CVTHtmlDlg>, public CBrowserPageHost {
 public:
  enum { IDD = IDD_HTML_DIALOG };
  static constexpr const char* kStartGameElement = "startgame";
  // The main window's child that takes the start request (WM_USER + 3).
  static constexpr int kGameListId = 129;
  static constexpr UINT kStartGameMessage = WM_USER + 3;
  static constexpr int kStartGameButtonParam = 1;
  // Mouse moves closer than this to the dialog's edge are not given to the page.
  static constexpr int kMouseMargin = 10;

  CVTHtmlDlg();
  ~CVTHtmlDlg() override;

  // CBrowserPageHost
  HWND CreatePage(HWND parent) override { return Create(parent); }
  void SetPageOwner(HWND owner) override { m_owner = owner; }
  void NavigatePage(const std::string& url) override { Navigate(url); }
  void ScrollPageTo(int x, int y) override { ScrollTo(x, y); }
  void SetPaneScrollBars(bool paneDrawsBars) override;

  // Loads `url` (GBK text); an empty address is ignored. The browser control is made for the
  // first address, a moment later (after the windows have painted), and loads the latest
  // address given until then.
  void Navigate(const std::string& url);
  // Scrolls the current document's window to (x, y).
  void ScrollTo(int x, int y);

  bool HasBrowser() const { return m_browser != nullptr; }
  // The control itself, as its events name it (set when the control is made; tests give a
  // stand-in): events about any other frame are about frames inside the page.
  void SetTopFrame(IUnknown* frame);
  // How browser objects for the older new-window event are made (tests give stand-ins).
  void SetNewWindowCatcherFactory(NewWindowCatcherFactory factory) { m_catcherFactory = std::move(factory); }
  bool DocumentComplete() const { return m_documentComplete; }
  HWND Owner() const { return m_owner; }
  DWORD HostFlags() const { return m_hostFlags; }
  // The receiver of the control's events, as the control calls it.
  IDispatch* BrowserEvents() { return static_cast<IDispatch*>(m_site); }
  IDispatch* StartGameEvents() { return m_startGameSink; }

  // What the message filter does with a message for the dialog or a window inside it.
  // kKeyToPage: a key goes to the page's control first (Tab, Delete, Ctrl+C and Ctrl+V in a
  // page's form) and then straight to its window, never to the dialog manager, which would take
  // Tab, Enter and Esc for the dialogs around the page.
  enum class FilterAction { kPass, kSwallow, kReleaseCaptureAndSwallow, kForwardWheel, kKeyToPage };
  static FilterAction ChooseFilterAction(UINT message, POINT screenPoint, const RECT& windowRect,
                                         bool documentComplete, bool hasOwner);

  // Event handling, called by the site and the sinks.
  // `frame` is the control or a frame inside its page (null: the page itself).
  void OnBeforeNavigate(IDispatch* frame);
  // `frame` is the control or a frame inside its page (null: the page itself).
  void OnNavigateComplete(IDispatch* frame);
  void OnDocumentComplete(IDispatch* frame);
  // Opens `url` in the default browser; true when the control's new window is to be cancelled.
  bool OnNewWindowRequest(const std::string& url);
  // The older new-window event: hands the control a catcher (when a default browser is
  // registered) whose first navigation goes to the default browser.
  void OnAddresslessNewWindowRequest(IDispatch** newWindow);
  HRESULT OnStartGameClick();

  BEGIN_MSG_MAP(CVTHtmlDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_SIZE(OnSize)
    MSG_WM_ERASEBKGND(OnEraseBackground)
    MSG_WM_DESTROY(OnDestroy)
    MSG_WM_TIMER(OnTimer)
    MESSAGE_HANDLER_EX(kDropCatcherMessage, OnDropCatcher)
  END_MSG_MAP()

 private:
  friend class CHtmlDlgSite;
  BOOL OnInitDialog(HWND focus, LPARAM initParam);
  void OnSize(UINT type, SIZE size);
  BOOL OnEraseBackground(HDC dc);
  void OnDestroy();
  void OnTimer(UINT_PTR id);
  LRESULT OnDropCatcher(UINT, WPARAM, LPARAM);
  // The catcher's navigation: true when the address went to the default browser.
  bool OnCaughtAddress(const std::string& url);

  static constexpr UINT_PTR kCreateBrowserTimer = 1;
  // Posted when the catcher has given its address away: it goes once its event has returned.
  static constexpr UINT kDropCatcherMessage = WM_APP + 1;
  bool CreateBrowser();
  void NavigateNow(const std::string& url);
  void CloseBrowser();
  void ConnectStartGame();
  void DisconnectStartGame();
  void SendPageSize();
  IHTMLDocument2* CurrentDocument();  // AddRef'ed, or null
  bool IsInnerFrame(IDispatch* frame);

  static LRESULT CALLBACK MessageFilterHook(int code, WPARAM wParam, LPARAM lParam);
  // Returns whether the message was taken away from the page.
  bool FilterMessage(MSG& msg);
  // Offers a key to the control, else dispatches it to its window.
  void GiveKeyToPage(MSG& msg);
  void RegisterFilter();
  void UnregisterFilter();

  // Made with this dialog's reference; the control holds its own (see html_dlg_site.h).
  CHtmlDlgSite* m_site;
  CStartGameSink* m_startGameSink;
  IOleObject* m_browserObject = nullptr;
  IWebBrowser2* m_browser = nullptr;
  IConnectionPoint* m_eventPoint = nullptr;
  DWORD m_eventCookie = 0;
  IConnectionPoint* m_clickPoint = nullptr;
  DWORD m_clickCookie = 0;
  bool m_browserAttempted = false;
  std::string m_firstUrl;  // waits for the control
  bool m_oleInitialized = false;
  bool m_documentComplete = false;
  HWND m_owner = nullptr;
  DWORD m_hostFlags;
  IUnknown* m_topFrame = nullptr;
  NewWindowCatcherFactory m_catcherFactory;
  std::unique_ptr<INewWindowCatcher> m_catcher;
};

}  // namespace vanto
