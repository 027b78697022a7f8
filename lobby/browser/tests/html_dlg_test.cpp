// The page host on real windows: its message filter, the reports to the pane, the
// "startgame" click, the new-window request opened in a stand-in default browser, and the
// pane around it. No test depends on a page being drawn: these machines have no HTML engine.
#include <windows.h>
#include <exdispid.h>
#include <mshtmdid.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/program_folder.h"
#include "common/ui/window.h"
#include "lobby/launch/start_statistics.h"
#include "lobby/browser/html_dlg.h"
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
  page.OnBeforeNavigate();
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
  bool clientsExisted = false, commandExisted = false;
  const std::string oldClients = ReadDefault(HKEY_CURRENT_USER, kClients, &clientsExisted);
  const std::string oldCommand = ReadDefault(HKEY_CLASSES_ROOT, kHttpCommand, &commandExisted);

  // The stand-in browser is a copy of the recorder of its own name, so its log is ours alone.
  const std::string folder = ExecutableFolder();
  const std::string browser = folder + "page_browser_stand_in.exe";
  const std::string log = folder + "page_browser_stand_in.log";
  const char* binary = std::getenv("VANTO_BINARY_DIR");
  ASSERT_TRUE(binary);
  std::string recorder = std::string(binary) + "\\lobby\\launch\\tests\\command_recorder.exe";
  for (char& c : recorder) if (c == '/') c = '\\';
  ASSERT_TRUE(::CopyFileA(recorder.c_str(), browser.c_str(), FALSE)) << recorder;
  ::DeleteFileA(log.c_str());

  const std::string name = "Navigator.exe";
  const std::string command = "\"" + browser + "\" -- \"%1\"";
  WriteDefault(HKEY_CURRENT_USER, kClients, &name);
  WriteDefault(HKEY_CLASSES_ROOT, kHttpCommand, &command);

  EXPECT_TRUE(FireNewWindow(page.BrowserEvents(), L"http://127.0.0.1/news/page 1.html"));
  const std::string recorded = WaitForFile(log);
  // The registered command cut at "%1", its "--" made a blank, the address encoded.
  EXPECT_EQ(recorded.rfind("\"" + browser + "\" ", 0), 0u) << recorded;
  EXPECT_NE(recorded.find(" http://127.0.0.1/news/page%201.html\n"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("--"), std::string::npos) << recorded;

  // An address the browser is not given, and no browser registered: the control goes on.
  ::DeleteFileA(log.c_str());
  EXPECT_FALSE(FireNewWindow(page.BrowserEvents(), L"file:///C:/windows/win.ini"));
  EXPECT_FALSE(FireNewWindow(page.BrowserEvents(), L""));
  WriteDefault(HKEY_CLASSES_ROOT, kHttpCommand, nullptr);
  EXPECT_FALSE(FireNewWindow(page.BrowserEvents(), L"http://127.0.0.1/"));

  WriteDefault(HKEY_CURRENT_USER, kClients, clientsExisted ? &oldClients : nullptr);
  WriteDefault(HKEY_CLASSES_ROOT, kHttpCommand, commandExisted ? &oldCommand : nullptr);
  ::DeleteFileA(log.c_str());
  ::DeleteFileA(browser.c_str());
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

}  // namespace
