#include "lobby/browser/html_dlg.h"

#include <mshtml.h>

#include <algorithm>
#include <vector>

#include "common/ansi_text.h"
#include "common/win_handles.h"
#include "lobby/browser/browser_emulation.h"
#include "lobby/launch/default_browser.h"
#include "lobby/launch/start_statistics.h"

namespace vanto {

namespace {

// Releases a COM pointer on every path out of a scope.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { if (m_p) m_p->Release(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T* operator->() const { return m_p; }
  T* Get() const { return m_p; }
  T** Receive() { if (m_p) m_p->Release(); m_p = nullptr; return &m_p; }
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  T* m_p = nullptr;
};

// The pages of this thread whose messages go through the filter (window thread only).
std::vector<CVTHtmlDlg*> g_filteredPages;
HHOOK g_filterHook = nullptr;

const DWORD kFlagsWithPaneBars = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO;
const DWORD kFlagsWithOwnBars = DOCHOSTUIFLAG_NO3DBORDER;

std::string ReadStringValue(HKEY key, const char* name) {
  char value[64] = "";
  DWORD size = sizeof(value) - 1;
  DWORD type = 0;
  if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ)
    return std::string();
  value[size < sizeof(value) ? size : sizeof(value) - 1] = '\0';
  return value;
}

}  // namespace

void RegisterBrowserEmulation() {
  UniqueRegKey engine;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer", 0, KEY_READ,
                      engine.Receive()) != ERROR_SUCCESS)
    return;
  const DWORD mode = BrowserEmulationMode(ReadStringValue(engine.Get(), "svcVersion"),
                                          ReadStringValue(engine.Get(), "Version"));
  if (mode == 0) return;
  UniqueRegKey feature;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER,
                        "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\"
                        "FEATURE_BROWSER_EMULATION",
                        0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, feature.Receive(),
                        nullptr) != ERROR_SUCCESS)
    return;
  for (const char* image : kLobbyImageNames) {
    DWORD present = 0, size = sizeof(present), type = 0;
    if (::RegQueryValueExA(feature.Get(), image, nullptr, &type, reinterpret_cast<BYTE*>(&present),
                           &size) == ERROR_SUCCESS &&
        type == REG_DWORD && present == mode)
      continue;
    ::RegSetValueExA(feature.Get(), image, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode),
                     sizeof(mode));
  }
}

// ---- CVTHtmlDlg ----

CVTHtmlDlg::CVTHtmlDlg()
    : m_site(new CHtmlDlgSite(this)),
      m_startGameSink(new CStartGameSink(this)),
      m_hostFlags(kFlagsWithPaneBars) {}

CVTHtmlDlg::~CVTHtmlDlg() {
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  CloseBrowser();
  UnregisterFilter();
  // The control may still hold them: they stay until it lets go, without this dialog.
  m_site->Detach();
  m_site->Release();
  m_startGameSink->Detach();
  m_startGameSink->Release();
}

void CVTHtmlDlg::SetPaneScrollBars(bool paneDrawsBars) {
  // Read by the control when a document starts, through GetHostInfo.
  m_hostFlags = paneDrawsBars ? kFlagsWithPaneBars : kFlagsWithOwnBars;
}

BOOL CVTHtmlDlg::OnInitDialog(HWND, LPARAM) {
  RegisterFilter();
  return FALSE;
}

bool HtmlEngineAvailable() {
  // The HTML document class; MinGW's uuid library does not carry its identifier.
  static const CLSID kHtmlDocument = {0x25336920, 0x03f9, 0x11cf, {0x8f, 0xd0, 0x00, 0xaa, 0x00, 0x68, 0x6f, 0x13}};
  IUnknown* document = nullptr;
  if (FAILED(::CoCreateInstance(kHtmlDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(&document))) ||
      !document)
    return false;
  document->Release();
  return true;
}

bool CVTHtmlDlg::CreateBrowser() {
  RegisterBrowserEmulation();
  const HRESULT ole = ::OleInitialize(nullptr);
  m_oleInitialized = SUCCEEDED(ole);
  if (!HtmlEngineAvailable()) return false;
  if (::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                         reinterpret_cast<void**>(&m_browserObject)) != S_OK ||
      !m_browserObject) {
    m_browserObject = nullptr;
    return false;
  }
  RECT client = GetClientRect();
  if (FAILED(m_browserObject->SetClientSite(m_site)) ||
      FAILED(m_browserObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_site, 0, m_hWnd,
                                     &client)) ||
      FAILED(m_browserObject->QueryInterface(IID_IWebBrowser2,
                                             reinterpret_cast<void**>(&m_browser)))) {
    CloseBrowser();
    return false;
  }
  ComPtr<IConnectionPointContainer> container;
  if (SUCCEEDED(m_browser->QueryInterface(IID_IConnectionPointContainer, container.ReceiveVoid())) &&
      SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &m_eventPoint)) &&
      m_eventPoint) {
    if (FAILED(m_eventPoint->Advise(static_cast<IDispatch*>(m_site), &m_eventCookie))) {
      m_eventPoint->Release();
      m_eventPoint = nullptr;
      m_eventCookie = 0;
    }
  }
  SetTopFrame(m_browser);
  // New windows are the default browser's business; dialogs would block the lobby.
  m_browser->put_Silent(VARIANT_TRUE);
  m_browser->put_RegisterAsBrowser(VARIANT_FALSE);
  return true;
}

void CVTHtmlDlg::CloseBrowser() {
  m_catcher.reset();
  DisconnectStartGame();
  if (m_eventPoint) {
    m_eventPoint->Unadvise(m_eventCookie);
    m_eventPoint->Release();
    m_eventPoint = nullptr;
    m_eventCookie = 0;
  }
  SetTopFrame(nullptr);
  if (m_browser) {
    m_browser->Stop();
    m_browser->Release();
    m_browser = nullptr;
  }
  if (m_browserObject) {
    m_browserObject->Close(OLECLOSE_NOSAVE);
    m_browserObject->SetClientSite(nullptr);
    m_browserObject->Release();
    m_browserObject = nullptr;
  }
  if (m_oleInitialized) {
    ::OleUninitialize();
    m_oleInitialized = false;
  }
}

void CVTHtmlDlg::OnDestroy() {
  CloseBrowser();
  UnregisterFilter();
  SetMsgHandled(false);
}

void CVTHtmlDlg::OnSize(UINT type, SIZE size) {
  if (type == SIZE_MINIMIZED || !m_browserObject) return;
  ComPtr<IOleInPlaceObject> inPlace;
  if (SUCCEEDED(m_browserObject->QueryInterface(IID_IOleInPlaceObject, inPlace.ReceiveVoid()))) {
    const RECT area{0, 0, size.cx, size.cy};
    inPlace->SetObjectRects(&area, &area);
  }
}

BOOL CVTHtmlDlg::OnEraseBackground(HDC dc) {
  // Until a page shows, the pane's background shows through (also when no engine can draw).
  HWND parent = GetParent();
  if (!parent) return FALSE;
  POINT origin{0, 0};
  ::MapWindowPoints(m_hWnd, parent, &origin, 1);
  POINT previous{};
  ::OffsetViewportOrgEx(dc, -origin.x, -origin.y, &previous);
  ::SendMessageA(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  ::SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
  return TRUE;
}

void CVTHtmlDlg::Navigate(const std::string& url) {
  if (url.empty()) return;
  // The control is made when the first page is wanted, and only once the windows have painted:
  // loading it takes a while (hundreds of milliseconds), and the filled game list should not
  // wait for it. A timer comes after painting; later addresses replace the waiting one.
  // Without a control the dialog still lives and the pane shows its background.
  if (!m_browserAttempted) {
    m_firstUrl = url;
    if (m_hWnd) SetTimer(kCreateBrowserTimer, 1);
    return;
  }
  NavigateNow(url);
}

void CVTHtmlDlg::OnTimer(UINT_PTR id) {
  if (id != kCreateBrowserTimer) {
    SetMsgHandled(false);
    return;
  }
  KillTimer(kCreateBrowserTimer);
  if (m_browserAttempted) return;
  m_browserAttempted = true;
  if (!CreateBrowser()) {
    // Nothing here can show the page: the pane says so instead.
    if (HWND parent = GetParent()) ::SendMessageA(parent, kPageUnavailableMessage, 0, 0);
    return;
  }
  NavigateNow(m_firstUrl);
}

void CVTHtmlDlg::NavigateNow(const std::string& url) {
  if (!m_browser || url.empty()) return;
  BSTR address = ::SysAllocString(WidenAnsi(url).c_str());
  if (!address) return;
  VARIANT empty;
  ::VariantInit(&empty);
  m_browser->Navigate(address, &empty, &empty, &empty, &empty);
  ::SysFreeString(address);
}

IHTMLDocument2* CVTHtmlDlg::CurrentDocument() {
  if (!m_browser) return nullptr;
  ComPtr<IDispatch> document;
  if (FAILED(m_browser->get_Document(document.Receive())) || !document) return nullptr;
  IHTMLDocument2* html = nullptr;
  if (FAILED(document->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&html))))
    return nullptr;
  return html;
}

void CVTHtmlDlg::ScrollTo(int x, int y) {
  IHTMLDocument2* document = CurrentDocument();
  if (!document) return;
  ComPtr<IHTMLWindow2> window;
  if (SUCCEEDED(document->get_parentWindow(window.Receive())) && window) window->scrollTo(x, y);
  document->Release();
}

void CVTHtmlDlg::OnBeforeNavigate(IDispatch* frame) {
  // Frames inside a page navigate on their own (an advertisement reloading); the page stays
  // complete and the wheel keeps scrolling it.
  if (IsInnerFrame(frame)) return;
  m_documentComplete = false;
}

void CVTHtmlDlg::SetTopFrame(IUnknown* frame) {
  if (m_topFrame) m_topFrame->Release();
  m_topFrame = nullptr;
  if (frame) frame->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&m_topFrame));
}

bool CVTHtmlDlg::IsInnerFrame(IDispatch* frame) {
  if (!frame || !m_topFrame) return false;
  ComPtr<IUnknown> frameUnknown;
  frame->QueryInterface(IID_IUnknown, frameUnknown.ReceiveVoid());
  return frameUnknown.Get() != m_topFrame;
}

void CVTHtmlDlg::OnNavigateComplete(IDispatch* frame) {
  // Frames inside a page navigate and complete too; only the page itself has the size the
  // pane shows, so a frame (an advertisement reloading, say) leaves the bars alone.
  if (IsInnerFrame(frame)) return;
  if (HWND parent = GetParent()) ::SendMessageA(parent, kPageNavigatedMessage, 0, 0);
}

void CVTHtmlDlg::OnDocumentComplete(IDispatch* frame) {
  if (IsInnerFrame(frame)) return;
  m_documentComplete = true;
  ConnectStartGame();
  if (!::IsWindowVisible(m_hWnd)) ShowWindow(SW_SHOWNA);
  SendPageSize();
}

void CVTHtmlDlg::SendPageSize() {
  long width = 0;
  long height = 0;
  if (IHTMLDocument2* document = CurrentDocument()) {
    ComPtr<IHTMLElement> body;
    ComPtr<IHTMLElement2> body2;
    if (SUCCEEDED(document->get_body(body.Receive())) && body &&
        SUCCEEDED(body->QueryInterface(IID_IHTMLElement2, body2.ReceiveVoid())) && body2) {
      if (FAILED(body2->get_scrollWidth(&width))) width = 0;
      if (FAILED(body2->get_scrollHeight(&height))) height = 0;
    }
    document->Release();
  }
  if (HWND parent = GetParent())
    ::SendMessageA(parent, kPageSizeMessage, static_cast<WPARAM>(width), static_cast<LPARAM>(height));
}

void CVTHtmlDlg::ConnectStartGame() {
  DisconnectStartGame();
  IHTMLDocument2* document = CurrentDocument();
  if (!document) return;
  ComPtr<IHTMLDocument3> document3;
  ComPtr<IHTMLElement> element;
  ComPtr<IConnectionPointContainer> container;
  BSTR id = ::SysAllocString(L"startgame");
  if (id && SUCCEEDED(document->QueryInterface(IID_IHTMLDocument3, document3.ReceiveVoid())) &&
      SUCCEEDED(document3->getElementById(id, element.Receive())) && element &&
      SUCCEEDED(element->QueryInterface(IID_IConnectionPointContainer, container.ReceiveVoid())) &&
      SUCCEEDED(container->FindConnectionPoint(kHtmlElementEvents2, &m_clickPoint)) &&
      m_clickPoint) {
    if (FAILED(m_clickPoint->Advise(m_startGameSink, &m_clickCookie))) {
      m_clickPoint->Release();
      m_clickPoint = nullptr;
      m_clickCookie = 0;
    }
  }
  if (id) ::SysFreeString(id);
  document->Release();
}

void CVTHtmlDlg::DisconnectStartGame() {
  if (!m_clickPoint) return;
  m_clickPoint->Unadvise(m_clickCookie);
  m_clickPoint->Release();
  m_clickPoint = nullptr;
  m_clickCookie = 0;
}

bool CVTHtmlDlg::OnNewWindowRequest(const std::string& url) {
  return !url.empty() && OpenInDefaultBrowser(url);
}

void CVTHtmlDlg::OnAddresslessNewWindowRequest(IDispatch** newWindow) {
  // Without a default browser, or with a window already chosen, the control goes its own way.
  if (*newWindow || DefaultBrowserCommand().empty()) return;
  const NewWindowCatcherFactory& factory = m_catcherFactory ? m_catcherFactory : MakeNewWindowCatcher;
  std::unique_ptr<INewWindowCatcher> catcher =
      factory([this](const std::string& url) { return OnCaughtAddress(url); });
  if (!catcher || !catcher->Browser()) return;
  m_catcher = std::move(catcher);
  *newWindow = m_catcher->Browser();
  (*newWindow)->AddRef();
}

bool CVTHtmlDlg::OnCaughtAddress(const std::string& url) {
  const bool opened = OnNewWindowRequest(url);
  if (m_hWnd) PostMessage(kDropCatcherMessage);
  return opened;
}

LRESULT CVTHtmlDlg::OnDropCatcher(UINT, WPARAM, LPARAM) {
  m_catcher.reset();
  return 0;
}

HRESULT CVTHtmlDlg::OnStartGameClick() {
  StatButtonParam = kStartGameButtonParam;
  HWND main = m_hWnd ? ::GetAncestor(m_hWnd, GA_ROOT) : nullptr;
  HWND gameList = main ? ::GetDlgItem(main, kGameListId) : nullptr;
  if (gameList) ::SendMessageA(gameList, kStartGameMessage, 0, 0);
  // A failure tells the page that its own click handling goes no further.
  return E_FAIL;
}

// ---- message filter ----

CVTHtmlDlg::FilterAction CVTHtmlDlg::ChooseFilterAction(UINT message, POINT screenPoint,
                                                        const RECT& windowRect,
                                                        bool documentComplete, bool hasOwner) {
  switch (message) {
    case WM_MBUTTONDOWN:
      return FilterAction::kSwallow;
    case WM_MOUSEMOVE: {
      RECT inner = windowRect;
      ::InflateRect(&inner, -kMouseMargin, -kMouseMargin);
      return ::PtInRect(&inner, screenPoint) ? FilterAction::kPass
                                             : FilterAction::kReleaseCaptureAndSwallow;
    }
    case WM_MOUSEWHEEL:
      // During loading a wheel turn does nothing at all.
      return documentComplete && hasOwner ? FilterAction::kForwardWheel : FilterAction::kSwallow;
    default:
      return message >= WM_KEYFIRST && message <= WM_KEYLAST ? FilterAction::kKeyToPage
                                                             : FilterAction::kPass;
  }
}

bool CVTHtmlDlg::FilterMessage(MSG& msg) {
  const bool key = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
  if (msg.message != WM_MBUTTONDOWN && msg.message != WM_MOUSEMOVE &&
      msg.message != WM_MOUSEWHEEL && !key)
    return false;
  // Keys for the dialog itself (no window of the page has the focus) stay with it.
  if (key && msg.hwnd == m_hWnd) return false;
  // The cursor position the message itself carries, for a move in the target's client area.
  POINT point{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  if (msg.message == WM_MOUSEMOVE) ::ClientToScreen(msg.hwnd, &point);
  const FilterAction action = ChooseFilterAction(msg.message, point, GetWindowRect(),
                                                 m_documentComplete, m_owner != nullptr);
  switch (action) {
    case FilterAction::kPass:
      return false;
    case FilterAction::kReleaseCaptureAndSwallow:
      ::ReleaseCapture();
      return true;
    case FilterAction::kForwardWheel:
      ::SendMessageA(m_owner, kPageWheelMessage, msg.wParam, msg.lParam);
      return true;
    case FilterAction::kSwallow:
      return true;
    case FilterAction::kKeyToPage:
      GiveKeyToPage(msg);
      return true;
  }
  return false;
}

void CVTHtmlDlg::GiveKeyToPage(MSG& msg) {
  if (m_browserObject) {
    ComPtr<IOleInPlaceActiveObject> active;
    if (SUCCEEDED(m_browserObject->QueryInterface(IID_IOleInPlaceActiveObject,
                                                  active.ReceiveVoid())) &&
        active && active->TranslateAccelerator(&msg) == S_OK)
      return;  // the page has acted on it
  }
  // As a message loop of the page's own would: the characters of a key come back through the
  // filter as messages of their own.
  ::TranslateMessage(&msg);
  ::DispatchMessageA(&msg);
}

LRESULT CALLBACK CVTHtmlDlg::MessageFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    try {
      for (CVTHtmlDlg* page : g_filteredPages) {
        if (!page->m_hWnd || !msg->hwnd) continue;
        if (msg->hwnd != page->m_hWnd && !::IsChild(page->m_hWnd, msg->hwnd)) continue;
        // A message taken away becomes one that nobody acts on.
        if (page->FilterMessage(*msg)) msg->message = WM_NULL;
        break;
      }
    } catch (...) {
    }
  }
  return ::CallNextHookEx(g_filterHook, code, wParam, lParam);
}

void CVTHtmlDlg::RegisterFilter() {
  if (std::find(g_filteredPages.begin(), g_filteredPages.end(), this) != g_filteredPages.end())
    return;
  g_filteredPages.push_back(this);
  if (!g_filterHook)
    g_filterHook = ::SetWindowsHookExA(WH_GETMESSAGE, MessageFilterHook, nullptr,
                                       ::GetCurrentThreadId());
}

void CVTHtmlDlg::UnregisterFilter() {
  auto it = std::find(g_filteredPages.begin(), g_filteredPages.end(), this);
  if (it == g_filteredPages.end()) return;
  g_filteredPages.erase(it);
  if (g_filteredPages.empty() && g_filterHook) {
    ::UnhookWindowsHookEx(g_filterHook);
    g_filterHook = nullptr;
  }
}

}  // namespace vanto
