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

#include <string>

#include "common/ui/dialog.h"
#include "lobby/browser/html_dlg_resource.h"
#include "lobby/browser/web_browse_wnd.h"

namespace vanto {

class CVTHtmlDlg;

// The control's container: client site, in-place site and frame, document host (host
// flags) and receiver of the control's events. Lives inside its dialog; the counts only
// follow the control's calls, the dialog ends the control before it goes.
class CHtmlDlgSite : public IOleClientSite,
                     public IOleInPlaceSite,
                     public IOleInPlaceFrame,
                     public IDocHostUIHandler,
                     public IDispatch {
 public:
  explicit CHtmlDlgSite(CVTHtmlDlg& dialog) : m_dialog(dialog) {}
  virtual ~CHtmlDlgSite() = default;

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
  STDMETHODIMP_(ULONG) Release() override { return --m_references; }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetContainer(IOleContainer** container) override;
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (of the in-place site and the frame)
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                LPRECT position, LPRECT clip,
                                LPOLEINPLACEFRAMEINFO info) override;
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow and IOleInPlaceFrame
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IDocHostUIHandler
  STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_FALSE; }
  STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override;
  STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                      IOleInPlaceUIWindow*) override { return S_OK; }
  STDMETHODIMP HideUI() override { return S_OK; }
  STDMETHODIMP UpdateUI() override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
  STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD) override;
  STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget**) override { return E_NOTIMPL; }
  STDMETHODIMP GetExternal(IDispatch** external) override;
  STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) override;
  STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** result) override;

  // IDispatch: the control's events (DWebBrowserEvents2)
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO*, UINT*) override;

 private:
  CVTHtmlDlg& m_dialog;
  ULONG m_references = 0;
};

// Receives the click event of the page element "startgame".
class CStartGameSink : public IDispatch {
 public:
  explicit CStartGameSink(CVTHtmlDlg& dialog) : m_dialog(dialog) {}
  virtual ~CStartGameSink() = default;
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
  STDMETHODIMP_(ULONG) Release() override { return --m_references; }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                      UINT*) override;

 private:
  CVTHtmlDlg& m_dialog;
  ULONG m_references = 0;
};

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
  bool DocumentComplete() const { return m_documentComplete; }
  HWND Owner() const { return m_owner; }
  DWORD HostFlags() const { return m_hostFlags; }
  // The receiver of the control's events, as the control calls it.
  IDispatch* BrowserEvents() { return static_cast<IDispatch*>(&m_site); }
  IDispatch* StartGameEvents() { return &m_startGameSink; }

  // What the message filter does with a message for the dialog or a window inside it.
  enum class FilterAction { kPass, kSwallow, kReleaseCaptureAndSwallow, kForwardWheel };
  static FilterAction ChooseFilterAction(UINT message, POINT screenPoint, const RECT& windowRect,
                                         bool documentComplete, bool hasOwner);

  // Event handling, called by the site and the sinks.
  void OnBeforeNavigate();
  // `frame` is the control or a frame inside its page (null: the page itself).
  void OnNavigateComplete(IDispatch* frame);
  void OnDocumentComplete(IDispatch* frame);
  // Opens `url` in the default browser; true when the control's new window is to be cancelled.
  bool OnNewWindowRequest(const std::string& url);
  HRESULT OnStartGameClick();

  BEGIN_MSG_MAP(CVTHtmlDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_SIZE(OnSize)
    MSG_WM_ERASEBKGND(OnEraseBackground)
    MSG_WM_DESTROY(OnDestroy)
    MSG_WM_TIMER(OnTimer)
  END_MSG_MAP()

 private:
  friend class CHtmlDlgSite;
  BOOL OnInitDialog(HWND focus, LPARAM initParam);
  void OnSize(UINT type, SIZE size);
  BOOL OnEraseBackground(HDC dc);
  void OnDestroy();
  void OnTimer(UINT_PTR id);

  static constexpr UINT_PTR kCreateBrowserTimer = 1;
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
  void RegisterFilter();
  void UnregisterFilter();

  CHtmlDlgSite m_site;
  CStartGameSink m_startGameSink;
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
};

}  // namespace vanto
