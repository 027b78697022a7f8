// The page host on real windows: its message filter, the reports to the pane, the
// "startgame" click, the new-window request opened in a stand-in default browser, and the
// pane around it. No test depends on a page being drawn: these machines have no HTML engine.
#include <windows.h>
#include <exdispid.h>
#include <mshtmdid.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/program_folder.h"
#include "common/testing/test_files.h"
#include "common/ui/window.h"
#include "lobby/launch/start_statistics.h"
#include "lobby/browser/html_dlg.h"
#include "lobby/browser/new_window_catcher.h"
#include "lobby/browser/web_browse_wnd.h"

using namespace vanto;

namespace {

// Records the messages it receives (the main window, the pane, the game list, a page child).
class Recorder : public ui::CWindowImpl<Recorder> {
 public:
  static const char* GetWndClassName() { return "VantoTestRecorder"; }
  BEGIN_MSG_MAP(Recorder)
    MESSAGE_RANGE_HANDLER_EX(WM_MOUSEFIRST, WM_MOUSELAST, OnRecord)
    MESSAGE_RANGE_HANDLER_EX(WM_KEYFIRST, WM_KEYLAST, OnRecord)
    MESSAGE_RANGE_HANDLER_EX(WM_USER, 0x7FFF, OnRecord)
  END_MSG_MAP()
  LRESULT OnRecord(UINT msg, WPARAM wParam, LPARAM lParam) {
    received.push_back(msg);
    lastWParam = wParam;
    lastLParam = lParam;
    SetMsgHandled(msg >= WM_USER);
    return 0;
  }
  int Count(UINT msg) const {
    int n = 0;
    for (UINT m : received) n += m == msg;
    return n;
  }
  std::vector<UINT> received;
  WPARAM lastWParam = 0;
  LPARAM lastLParam = 0;
};

void PumpMessages() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

// A main window with a game list child (id 129) and a pane-like parent holding the page.
class PageHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(main.Create(nullptr, RECT{100, 100, 900, 700}, "main", WS_POPUP | WS_VISIBLE));
    ASSERT_TRUE(gameList.Create(main, RECT{0, 0, 100, 100}, "", WS_CHILD, 0, 129));
    ASSERT_TRUE(pane.Create(main, RECT{200, 0, 800, 600}, "", WS_CHILD | WS_VISIBLE, 0, 130));
    ASSERT_TRUE(page.Create(pane));
    ::MoveWindow(page, 0, 0, 600, 600, TRUE);
    ::ShowWindow(page, SW_SHOWNA);
    ASSERT_TRUE(inner.Create(page, RECT{0, 0, 600, 600}, "", WS_CHILD | WS_VISIBLE));
  }
  void TearDown() override {
    if (page.m_hWnd) page.DestroyWindow();
    main.DestroyWindow();
  }

  // Posts `msg` to the window inside the page and lets it through the message loop.
  void Post(UINT msg, WPARAM wParam, LPARAM lParam) {
    inner.received.clear();
    pane.received.clear();
    inner.PostMessage(msg, wParam, lParam);
    PumpMessages();
  }

  Recorder main, gameList, pane, inner;
  CVTHtmlDlg page;
};

TEST(PageFilterRules, Table) {
  using A = CVTHtmlDlg::FilterAction;
  const RECT window{100, 100, 700, 500};
  struct Case { UINT msg; POINT point; bool complete, owner; A expected; };
  const Case cases[] = {
      {WM_MBUTTONDOWN, {300, 300}, true, true, A::kSwallow},
      {WM_MOUSEMOVE, {300, 300}, false, false, A::kPass},
      {WM_MOUSEMOVE, {110, 110}, true, true, A::kPass},        // just inside the margin
      {WM_MOUSEMOVE, {109, 300}, true, true, A::kReleaseCaptureAndSwallow},
      {WM_MOUSEMOVE, {300, 490}, true, true, A::kReleaseCaptureAndSwallow},
      {WM_MOUSEMOVE, {689, 489}, true, true, A::kPass},
      {WM_MOUSEMOVE, {690, 300}, true, true, A::kReleaseCaptureAndSwallow},
      {WM_MOUSEMOVE, {-5, -5}, true, true, A::kReleaseCaptureAndSwallow},
      {WM_MOUSEWHEEL, {300, 300}, true, true, A::kForwardWheel},
      {WM_MOUSEWHEEL, {300, 300}, false, true, A::kSwallow},    // still loading
      {WM_MOUSEWHEEL, {300, 300}, true, false, A::kSwallow},    // nobody to scroll
      {WM_LBUTTONDOWN, {300, 300}, true, true, A::kPass},
      {WM_KEYDOWN, {0, 0}, false, false, A::kKeyToPage},
      {WM_CHAR, {0, 0}, true, true, A::kKeyToPage},
      {WM_SYSKEYDOWN, {0, 0}, true, false, A::kKeyToPage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "message " << c.msg << " at " << c.point.x << "," << c.point.y);
    EXPECT_EQ(CVTHtmlDlg::ChooseFilterAction(c.msg, c.point, window, c.complete, c.owner), c.expected);
  }
}

TEST_F(PageHost, FilterActsOnMessagesForWindowsInsideThePage) {
  // The middle button never reaches the page; other buttons do.
  Post(WM_MBUTTONDOWN, 0, MAKELPARAM(300, 300));
  EXPECT_EQ(inner.Count(WM_MBUTTONDOWN), 0);
  Post(WM_LBUTTONDOWN, 0, MAKELPARAM(300, 300));
  EXPECT_EQ(inner.Count(WM_LBUTTONDOWN), 1);
  Post(WM_LBUTTONUP, 0, MAKELPARAM(300, 300));

  // Moves near the edge are taken away and end a capture.
  Post(WM_MOUSEMOVE, 0, MAKELPARAM(300, 300));
  EXPECT_EQ(inner.Count(WM_MOUSEMOVE), 1);
  ::SetCapture(inner);
  Post(WM_MOUSEMOVE, 0, MAKELPARAM(595, 300));
  EXPECT_EQ(inner.Count(WM_MOUSEMOVE), 0);
  EXPECT_NE(::GetCapture(), inner.m_hWnd);

  // Wheel: nothing while no document has completed, then forwarded to the owner.
  page.SetPageOwner(pane);
  const WPARAM down = MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA));
  Post(WM_MOUSEWHEEL, down, MAKELPARAM(500, 300));
  EXPECT_EQ(inner.Count(WM_MOUSEWHEEL), 0);
  EXPECT_EQ(pane.Count(kPageWheelMessage), 0);
  page.OnDocumentComplete(nullptr);
  EXPECT_TRUE(page.DocumentComplete());
  Post(WM_MOUSEWHEEL, down, MAKELPARAM(500, 300));
  EXPECT_EQ(inner.Count(WM_MOUSEWHEEL), 0);
  ASSERT_EQ(pane.Count(kPageWheelMessage), 1);
  EXPECT_EQ(pane.lastWParam, down);
  EXPECT_EQ(pane.lastLParam, MAKELPARAM(500, 300));
  page.OnBeforeNavigate(nullptr);
  Post(WM_MOUSEWHEEL, down, MAKELPARAM(500, 300));
  EXPECT_EQ(pane.Count(kPageWheelMessage), 0);

  // Windows outside the page are not filtered.
  gameList.received.clear();
  gameList.PostMessage(WM_MBUTTONDOWN, 0, 0);
  PumpMessages();
  EXPECT_EQ(gameList.Count(WM_MBUTTONDOWN), 1);

  // Once the page is gone, its filter is too.
  page.DestroyWindow();
  Recorder other;
  ASSERT_TRUE(other.Create(main, RECT{0, 0, 10, 10}, "", WS_CHILD));
  other.PostMessage(WM_MBUTTONDOWN, 0, 0);
  PumpMessages();
  EXPECT_EQ(other.Count(WM_MBUTTONDOWN), 1);
}

// The lobby's dialogs run their messages through the dialog manager, which takes Tab, Enter and
// Esc for itself: keys for the page must reach it first (its fields, Tab between them, Enter
// in a form), and must not close or move anything around it.
TEST_F(PageHost, KeysForThePageGetPastTheDialogManager) {
  auto pumpLikeADialog = [this] {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (::IsDialogMessageA(page, &msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  };
  for (WPARAM key : {WPARAM(VK_TAB), WPARAM(VK_RETURN), WPARAM(VK_ESCAPE), WPARAM(VK_DELETE)}) {
    SCOPED_TRACE(key);
    inner.received.clear();
    inner.PostMessage(WM_KEYDOWN, key, 1);
    pumpLikeADialog();
    EXPECT_EQ(inner.Count(WM_KEYDOWN), 1);
  }
  // Typing reaches the page's window as characters.
  inner.received.clear();
  inner.PostMessage(WM_KEYDOWN, 'A', 1);
  pumpLikeADialog();
  EXPECT_EQ(inner.Count(WM_CHAR), 1);
  EXPECT_TRUE(::IsWindow(page));
}

TEST_F(PageHost, ReportsToThePaneAndStartsTheGameOnStartgame) {
  // A completed document without body (or without an engine) reports 0 x 0.
  page.OnDocumentComplete(nullptr);
  ASSERT_EQ(pane.Count(kPageSizeMessage), 1);
  EXPECT_EQ(pane.lastWParam, 0u);
  EXPECT_EQ(pane.lastLParam, 0);
  page.OnNavigateComplete(nullptr);
  EXPECT_EQ(pane.Count(kPageNavigatedMessage), 1);

  // Through the control's event interface, a frame inside the page reports nothing.
  EXPECT_FALSE(page.HasBrowser());  // made for the first page only
  page.Navigate("about:blank");
  EXPECT_FALSE(page.HasBrowser());  // and only after the windows have painted
  for (int i = 0; i < 10; ++i) {
    PumpMessages();
    ::Sleep(20);
  }
  if (page.HasBrowser()) {
    pane.received.clear();
    VARIANT args[2];
    ::VariantInit(&args[0]);
    ::VariantInit(&args[1]);
    args[1].vt = VT_DISPATCH;
    args[1].pdispVal = page.StartGameEvents();  // any object other than the control
    DISPPARAMS params{args, nullptr, 2, 0};
    for (DISPID id : {DISPID_NAVIGATECOMPLETE2, DISPID_DOCUMENTCOMPLETE})
      page.BrowserEvents()->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    EXPECT_TRUE(pane.received.empty());
  }

  // The click event of "startgame" (DISPID -600) asks the game list to start the game and
  // answers the page with a failure so that its own handling stops.
  StatButtonParam = 0;
  EXPECT_EQ(DISPID_HTMLELEMENTEVENTS2_ONCLICK, -600);
  DISPPARAMS none{};
  EXPECT_EQ(page.StartGameEvents()->Invoke(DISPID_HTMLELEMENTEVENTS2_ONCLICK, IID_NULL, 0,
                                           DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            E_FAIL);
  EXPECT_EQ(StatButtonParam, 1);
  EXPECT_EQ(gameList.Count(WM_USER + 3), 1);
  // Other events of the element change nothing.
  EXPECT_EQ(page.StartGameEvents()->Invoke(DISPID_HTMLELEMENTEVENTS2_ONMOUSEOVER, IID_NULL, 0,
                                           DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(gameList.Count(WM_USER + 3), 1);

  // Host flags: without the pane's bars the page shows its own.
  EXPECT_EQ(page.HostFlags(), DWORD(DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO));
  page.SetPaneScrollBars(false);
  EXPECT_EQ(page.HostFlags(), DWORD(DOCHOSTUIFLAG_NO3DBORDER));

  // Navigation to nothing, and scrolling without a document, do nothing and never fail.
  page.Navigate("");
  page.ScrollTo(0, 100);
  page.ScrollTo(-5, 1 << 30);
}

// The control holds the site and the click receiver as long as it pleases: after the dialog
// has gone they live on and answer without it, until the control lets go of them.
TEST(PageSite, LivesAsLongAsTheControlHoldsIt) {
  Recorder parent;
  ASSERT_TRUE(parent.Create(nullptr, RECT{0, 0, 300, 300}, "parent", WS_POPUP));
  auto* page = new CVTHtmlDlg;
  ASSERT_TRUE(page->Create(parent));
  IDispatch* events = page->BrowserEvents();
  IOleInPlaceSite* inPlace = nullptr;
  ASSERT_EQ(events->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)), S_OK);
  IDispatch* click = page->StartGameEvents();
  click->AddRef();
  HWND window = nullptr;
  EXPECT_EQ(inPlace->GetWindow(&window), S_OK);
  EXPECT_EQ(window, page->m_hWnd);

  delete page;
  window = reinterpret_cast<HWND>(1);
  EXPECT_EQ(inPlace->GetWindow(&window), E_FAIL);
  EXPECT_EQ(window, nullptr);
  IOleInPlaceFrame* frame = nullptr;
  RECT position{}, clip{};
  OLEINPLACEFRAMEINFO info{};
  info.cb = sizeof(info);
  EXPECT_EQ(inPlace->GetWindowContext(&frame, nullptr, &position, &clip, &info), E_FAIL);
  EXPECT_EQ(frame, nullptr);
  DISPPARAMS none{};
  EXPECT_EQ(events->Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr,
                           nullptr, nullptr),
            S_OK);
  EXPECT_EQ(click->Invoke(DISPID_HTMLELEMENTEVENTS2_ONCLICK, IID_NULL, 0, DISPATCH_METHOD, &none,
                          nullptr, nullptr, nullptr),
            S_OK);
  // The control's references were the last ones.
  EXPECT_EQ(inPlace->Release(), 0u);
  EXPECT_EQ(click->Release(), 0u);
  parent.DestroyWindow();
}

// The page control is told the engine's mode for both names the lobby runs under.
TEST(BrowserEngine, BothImagesAreNamedWithTheInstalledEnginesMode) {
  const char kEngine[] = "Software\\Microsoft\\Internet Explorer";
  const char kFeature[] =
      "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
  auto readString = [&](const char* name) {
    bool existed = false;
    std::string value;
    HKEY key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEngine, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      char buffer[64] = "";
      DWORD size = sizeof(buffer);
      existed = ::RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) ==
                ERROR_SUCCESS;
      value = buffer;
      ::RegCloseKey(key);
    }
    return std::make_pair(existed, value);
  };
  auto writeString = [&](const char* name, const std::pair<bool, std::string>& value) {
    HKEY key;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kEngine, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &key, nullptr),
              ERROR_SUCCESS);
    if (value.first)
      ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.second.c_str()),
                       static_cast<DWORD>(value.second.size() + 1));
    else
      ::RegDeleteValueA(key, name);
    ::RegCloseKey(key);
  };
  auto modeOf = [&](const char* image) {
    DWORD mode = 0, size = sizeof(mode);
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, kFeature, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0ul;
    if (::RegQueryValueExA(key, image, nullptr, nullptr, reinterpret_cast<BYTE*>(&mode), &size) !=
        ERROR_SUCCESS)
      mode = 0;
    ::RegCloseKey(key);
    return static_cast<unsigned long>(mode);
  };
  auto forget = [&] {
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, kFeature, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    ::RegDeleteValueA(key, "VantoGame.exe");
    ::RegDeleteValueA(key, "VantoGame.bin");
    ::RegCloseKey(key);
  };
  const auto service = readString("svcVersion");
  const auto version = readString("Version");

  forget();
  writeString("svcVersion", {true, "11.0.9600.18697"});
  writeString("Version", {true, "9.11.9600.18697"});
  RegisterBrowserEmulation();
  EXPECT_EQ(modeOf("VantoGame.exe"), 11000ul);
  EXPECT_EQ(modeOf("VantoGame.bin"), 11000ul);

  // An engine older than 8 has nothing better than the control's default.
  forget();
  writeString("svcVersion", {false, ""});
  writeString("Version", {true, "6.0.2900.5512"});
  RegisterBrowserEmulation();
  EXPECT_EQ(modeOf("VantoGame.exe"), 0ul);

  forget();
  writeString("svcVersion", service);
  writeString("Version", version);
}

// ---- the new-window request opens the default browser ----

const char kClients[] = "Software\\Clients\\StartMenuInternet";
const char kHttpCommand[] = "http\\shell\\open\\command";

std::string ReadDefault(HKEY root, const char* subKey, bool* existed) {
  *existed = false;
  HKEY key;
  std::string value;
  if (::RegOpenKeyExA(root, subKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char buffer[1024] = "";
    DWORD size = sizeof(buffer);
    if (::RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS) {
      *existed = true;
      value = buffer;
    }
    ::RegCloseKey(key);
  }
  return value;
}

void WriteDefault(HKEY root, const char* subKey, const std::string* value) {
  HKEY key;
  if (::RegCreateKeyExA(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
  if (value) ::RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()), value->size() + 1);
  else ::RegDeleteValueA(key, nullptr);
  ::RegCloseKey(key);
}

std::string WaitForFile(const std::string& path) {
  for (int i = 0; i < 160; ++i) {
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      char buffer[4096];
      const size_t n = std::fread(buffer, 1, sizeof(buffer), f);
      std::fclose(f);
      if (n > 0) return std::string(buffer, n);
    }
    ::Sleep(50);
  }
  return std::string();
}

// A stand-in default browser for the length of a test: a copy of the recorder of its own name
// (so its log is ours alone), registered as the machine's browser; the registry is put back.
class StandInBrowser {
 public:
  StandInBrowser() {
    oldClients = ReadDefault(HKEY_CURRENT_USER, kClients, &clientsExisted);
    oldCommand = ReadDefault(HKEY_CLASSES_ROOT, kHttpCommand, &commandExisted);
    const std::string folder = ExecutableFolder();
    browser = folder + "page_browser_stand_in.exe";
    log = folder + "page_browser_stand_in.log";
    const char* binary = std::getenv("VANTO_BINARY_DIR");
    std::string recorder = std::string(binary ? binary : "") + "\\lobby\\launch\\tests\\command_recorder.exe";
    for (char& c : recorder) if (c == '/') c = '\\';
    copied = ::CopyFileA(recorder.c_str(), browser.c_str(), FALSE) != FALSE;
    ::DeleteFileA(log.c_str());
    const std::string name = "Navigator.exe";
    const std::string command = "\"" + browser + "\" -- \"%1\"";
    WriteDefault(HKEY_CURRENT_USER, kClients, &name);
    WriteDefault(HKEY_CLASSES_ROOT, kHttpCommand, &command);
  }
  ~StandInBrowser() {
    WriteDefault(HKEY_CURRENT_USER, kClients, clientsExisted ? &oldClients : nullptr);
    WriteDefault(HKEY_CLASSES_ROOT, kHttpCommand, commandExisted ? &oldCommand : nullptr);
    ::DeleteFileA(log.c_str());
    ::DeleteFileA(browser.c_str());
  }
  void Unregister() { WriteDefault(HKEY_CLASSES_ROOT, kHttpCommand, nullptr); }
  // The command line the stand-in was started with (waits for it), then forgets it.
  std::string Recorded() {
    const std::string recorded = WaitForFile(log);
    ::DeleteFileA(log.c_str());
    return recorded;
  }

  bool copied = false;
  std::string browser, log;

 private:
  bool clientsExisted = false, commandExisted = false;
  std::string oldClients, oldCommand;
};

// Fires the control's new-window event for `url` as the control would; returns the cancel flag.
bool FireNewWindow(IDispatch* events, const wchar_t* url) {
  VARIANT_BOOL cancel = VARIANT_FALSE;
  IDispatch* newWindow = nullptr;
  VARIANT args[5];
  for (VARIANT& v : args) ::VariantInit(&v);
  BSTR address = ::SysAllocString(url);
  BSTR referrer = ::SysAllocString(L"http://127.0.0.1/page.html");
  args[0].vt = VT_BSTR; args[0].bstrVal = address;
  args[1].vt = VT_BSTR; args[1].bstrVal = referrer;
  args[2].vt = VT_I4; args[2].lVal = 0;
  args[3].vt = VT_BYREF | VT_BOOL; args[3].pboolVal = &cancel;
  args[4].vt = VT_BYREF | VT_DISPATCH; args[4].ppdispVal = &newWindow;
  DISPPARAMS params{args, nullptr, 5, 0};
  events->Invoke(DISPID_NEWWINDOW3, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  ::SysFreeString(address);
  ::SysFreeString(referrer);
  return cancel == VARIANT_TRUE;
}

TEST_F(PageHost, NewWindowRequestOpensTheDefaultBrowserAndCancelsTheControlsWindow) {
  StandInBrowser stand;
  ASSERT_TRUE(stand.copied);
  EXPECT_TRUE(FireNewWindow(page.BrowserEvents(), L"http://127.0.0.1/news/page 1.html"));
  const std::string recorded = stand.Recorded();
  // The registered command cut at "%1", its "--" made a blank, the address encoded.
  EXPECT_EQ(recorded.rfind("\"" + stand.browser + "\" ", 0), 0u) << recorded;
  EXPECT_NE(recorded.find(" http://127.0.0.1/news/page%201.html\n"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("--"), std::string::npos) << recorded;

  // An address the browser is not given, and no browser registered: the control goes on.
  EXPECT_FALSE(FireNewWindow(page.BrowserEvents(), L"file:///C:/windows/win.ini"));
  EXPECT_FALSE(FireNewWindow(page.BrowserEvents(), L""));
  stand.Unregister();
  EXPECT_FALSE(FireNewWindow(page.BrowserEvents(), L"http://127.0.0.1/"));
}

// A COM object standing for a frame of a page, the control itself or a browser object.
class StandInDispatch : public IDispatch {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
  STDMETHODIMP_(ULONG) Release() override { return --references; }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override { *count = 0; return S_OK; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return S_OK; }
  ULONG references = 1;
};

// The control's "before navigation" event for `frame`, as the control fires it.
void FireBeforeNavigate(IDispatch* events, IDispatch* frame) {
  VARIANT args[7];
  for (VARIANT& v : args) ::VariantInit(&v);
  VARIANT url, flags, target, post, headers;
  for (VARIANT* v : {&url, &flags, &target, &post, &headers}) ::VariantInit(v);
  url.vt = VT_BSTR;
  url.bstrVal = ::SysAllocString(L"http://127.0.0.1/frame.html");
  VARIANT_BOOL cancel = VARIANT_FALSE;
  args[6].vt = VT_DISPATCH; args[6].pdispVal = frame;
  args[5].vt = VT_BYREF | VT_VARIANT; args[5].pvarVal = &url;
  args[4].vt = VT_BYREF | VT_VARIANT; args[4].pvarVal = &flags;
  args[3].vt = VT_BYREF | VT_VARIANT; args[3].pvarVal = &target;
  args[2].vt = VT_BYREF | VT_VARIANT; args[2].pvarVal = &post;
  args[1].vt = VT_BYREF | VT_VARIANT; args[1].pvarVal = &headers;
  args[0].vt = VT_BYREF | VT_BOOL; args[0].pboolVal = &cancel;
  DISPPARAMS params{args, nullptr, 7, 0};
  events->Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  ::VariantClear(&url);
}

void FireDocumentComplete(IDispatch* events, IDispatch* frame) {
  VARIANT args[2];
  ::VariantInit(&args[0]);
  ::VariantInit(&args[1]);
  args[1].vt = VT_DISPATCH;
  args[1].pdispVal = frame;
  DISPPARAMS params{args, nullptr, 2, 0};
  events->Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

// A frame inside the page that navigates (an advertisement reloading, say) leaves the page
// complete: the wheel goes on scrolling the pane. The page's own navigation stops it.
TEST_F(PageHost, AFramesNavigationLeavesTheWheelWorking) {
  StandInDispatch control, frame;
  page.SetTopFrame(&control);
  page.SetPageOwner(pane);
  const WPARAM down = MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA));
  FireDocumentComplete(page.BrowserEvents(), &control);
  ASSERT_TRUE(page.DocumentComplete());
  FireBeforeNavigate(page.BrowserEvents(), &frame);
  FireDocumentComplete(page.BrowserEvents(), &frame);
  EXPECT_TRUE(page.DocumentComplete());
  Post(WM_MOUSEWHEEL, down, MAKELPARAM(500, 300));
  EXPECT_EQ(pane.Count(kPageWheelMessage), 1);
  FireBeforeNavigate(page.BrowserEvents(), &control);
  EXPECT_FALSE(page.DocumentComplete());
  Post(WM_MOUSEWHEEL, down, MAKELPARAM(500, 300));
  EXPECT_EQ(pane.Count(kPageWheelMessage), 0);
  page.SetTopFrame(nullptr);
}

// A browser object handed out for a new window; the test plays the control navigating it.
class StandInCatcher : public INewWindowCatcher {
 public:
  explicit StandInCatcher(StandInDispatch& object) : m_object(object) {}
  IDispatch* Browser() override { return &m_object; }

 private:
  StandInDispatch& m_object;
};

// The older new-window event carries no address: the control gets a browser object whose first
// navigation gives the address, which then goes to the default browser.
TEST_F(PageHost, OlderNewWindowRequestReachesTheDefaultBrowserThroughACatcher) {
  StandInBrowser stand;
  ASSERT_TRUE(stand.copied);
  StandInDispatch catcher;
  std::function<bool(const std::string&)> onAddress;
  page.SetNewWindowCatcherFactory([&](std::function<bool(const std::string&)> address) {
    onAddress = std::move(address);
    return std::unique_ptr<INewWindowCatcher>(new StandInCatcher(catcher));
  });
  auto fire = [&](IDispatch** newWindow, VARIANT_BOOL* cancel) {
    VARIANT args[2];
    ::VariantInit(&args[0]);
    ::VariantInit(&args[1]);
    args[1].vt = VT_BYREF | VT_DISPATCH; args[1].ppdispVal = newWindow;
    args[0].vt = VT_BYREF | VT_BOOL; args[0].pboolVal = cancel;
    DISPPARAMS params{args, nullptr, 2, 0};
    page.BrowserEvents()->Invoke(DISPID_NEWWINDOW2, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  };
  IDispatch* newWindow = nullptr;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  fire(&newWindow, &cancel);
  EXPECT_EQ(newWindow, static_cast<IDispatch*>(&catcher));
  EXPECT_EQ(cancel, VARIANT_FALSE);
  ASSERT_TRUE(onAddress);
  EXPECT_TRUE(onAddress("http://127.0.0.1/popup page.html")) << "the catcher's navigation is cancelled";
  EXPECT_NE(stand.Recorded().find(" http://127.0.0.1/popup%20page.html\n"), std::string::npos);
  if (newWindow) newWindow->Release();
  PumpMessages();

  // No browser registered: the control's own handling goes on.
  stand.Unregister();
  newWindow = nullptr;
  onAddress = nullptr;
  fire(&newWindow, &cancel);
  EXPECT_EQ(newWindow, nullptr);
  EXPECT_EQ(cancel, VARIANT_FALSE);
}

// ---- the real page inside the real pane ----

TEST(PageInPane, PaneKeepsWorkingWhateverTheBrowserControlDoes) {
  Recorder main;
  ASSERT_TRUE(main.Create(nullptr, RECT{0, 0, 1000, 700}, "main", WS_POPUP | WS_VISIBLE));
  CVTHtmlDlg page;
  CWebBrowseWnd pane;
  ASSERT_TRUE(pane.Create(main, RECT{200, 0, 1000, 600}, 130, page, nullptr));
  ASSERT_TRUE(page.m_hWnd);
  EXPECT_EQ(page.Owner(), pane.m_hWnd);
  pane.Navigate("about:blank");
  pane.Navigate("");
  // Whether the control could be made depends on the machine; both ways the pane works.
  std::printf("browser control created: %s\n", page.HasBrowser() ? "yes" : "no");
  for (int i = 0; i < 10; ++i) {
    PumpMessages();
    ::Sleep(20);
  }
  pane.SendMessage(kPageSizeMessage, 800, 2000);
  EXPECT_TRUE(pane.State().layout.verticalNeeded);
  RECT pageRect{};
  ::GetClientRect(page, &pageRect);
  EXPECT_EQ(pageRect.right, 800);  // no skin: the page keeps its own bars and the whole width
  pane.SendMessage(kPageWheelMessage, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(pane.State().scrollY, 50);
  pane.SendMessage(kPageNavigatedMessage, 0, 0);
  EXPECT_FALSE(pane.State().layout.verticalNeeded);
  pane.DestroyWindow();
  EXPECT_FALSE(page.m_hWnd);
  main.DestroyWindow();
}

// Without an HTML engine (as on these machines) the pane says so, shows the address and offers
// it to the default browser; where an engine exists the page shows as before.
TEST(PageInPane, WithoutAnEngineThePaneOffersTheDefaultBrowser) {
  StandInBrowser stand;
  ASSERT_TRUE(stand.copied);
  Recorder main;
  ASSERT_TRUE(main.Create(nullptr, RECT{0, 0, 1000, 700}, "main", WS_POPUP | WS_VISIBLE));
  CVTHtmlDlg page;
  CWebBrowseWnd pane;
  ASSERT_TRUE(pane.Create(main, RECT{200, 0, 1000, 600}, 130, page, nullptr));
  pane.Navigate("http://127.0.0.1/game page.html");
  for (int i = 0; i < 100 && !pane.PageUnavailable() && !page.HasBrowser(); ++i) {
    PumpMessages();
    ::Sleep(20);
  }
  // Whether this machine has an engine that draws HTML (the control itself may exist anyway).
  ::OleInitialize(nullptr);
  const bool engine = HtmlEngineAvailable();
  ::OleUninitialize();
  if (engine) {
    EXPECT_FALSE(pane.PageUnavailable());
    main.DestroyWindow();
    GTEST_SKIP() << "this machine has an HTML engine";
  }
  ASSERT_TRUE(pane.PageUnavailable());
  EXPECT_FALSE(page.HasBrowser());
  EXPECT_FALSE(::IsWindowVisible(page));
  const RECT link = pane.MessageRect(2);
  ASSERT_LT(link.left, link.right);
  const LPARAM centre = MAKELPARAM((link.left + link.right) / 2, (link.top + link.bottom) / 2);
  pane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, centre);
  pane.SendMessage(WM_LBUTTONUP, 0, centre);
  EXPECT_NE(stand.Recorded().find(" http://127.0.0.1/game%20page.html\n"), std::string::npos);
  // Beside the link nothing opens.
  pane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  pane.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  ::Sleep(300);
  EXPECT_EQ(test_files::ReadAll(stand.log), "");
  main.DestroyWindow();
}

}  // namespace
