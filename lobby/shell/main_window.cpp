#include "lobby/shell/main_window.h"

#include <utility>
#include <vector>

#include "common/gbk_text.h"
#include "common/startup_timeline.h"
#include "lobby/shell/about_dlg.h"
#include "lobby/shell/lobby_app.h"
#include "lobby/skin/client_skin.h"
#include "lobby/skin/skin_change_dlg.h"
#include "lobby/skin/skin_choice.h"
#include "lobby/update/catalogue_check.h"
#include "lobby/update/update_flow.h"

namespace vanto {

namespace {
struct TabSpec {
  const char* piece;
  const char* greyPiece;
  const char* place;
  const char* tip;
  int siteKey;
};
constexpr TabSpec kTabs[4] = {
    {"VTGameBtnInPic", "VTGameBtnGrayInPic", "VTGameBtnInWnd", "Halvex大厅", kSiteGame},
    {"KFBtnInPic", "KFBtnGrayInPic", "KFBtnInWnd", "客服在线", kSiteCustomerService},
    {"VTBtnInPic", "VTBtnGrayInPic", "VTBtnInWnd", "Halvex网", kSiteHome},
    {"AccountBtnInPic", "AccountBtnGrayInPic", "AccountBtnInWnd", "账号设置", kSiteAccount},
};

// Areas of the frame that change with the activation.
constexpr const char* kActivationAreas[] = {"TitleBarInWnd", "ClientBottomLeftInWnd",
                                            "ClientBottomMidInWnd", "ClientBottomRightInWnd",
                                            "ClientRightEdgeInWnd"};

RECT FindRectOrEmpty(const CClientSkin& skin, const char* name) {
  RECT rect{};
  if (!skin.FindRect(name, rect)) rect = RECT{};
  return rect;
}

void MoveChild(HWND child, const RECT& rect) {
  if (child)
    ::MoveWindow(child, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

// The lobby runs elevated; a second start from Explorer does not, and Windows drops messages
// from a lower integrity level: let the wake-up message through. Windows 7 and later filter per
// window, Vista per process, and XP has no such barrier (neither function exists there).
void AllowWakeUpFromLowerIntegrity(HWND window) {
  HMODULE user32 = ::GetModuleHandleA("user32.dll");
  if (!user32) return;
  constexpr DWORD kAllow = 1;  // MSGFLT_ALLOW and MSGFLT_ADD
  using PerWindow = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
  using PerProcess = BOOL(WINAPI*)(UINT, DWORD);
  if (auto perWindow = reinterpret_cast<PerWindow>(
          reinterpret_cast<void*>(::GetProcAddress(user32, "ChangeWindowMessageFilterEx")))) {
    perWindow(window, WM_COPYDATA, kAllow, nullptr);
  } else if (auto perProcess = reinterpret_cast<PerProcess>(
                 reinterpret_cast<void*>(::GetProcAddress(user32, "ChangeWindowMessageFilter")))) {
    perProcess(WM_COPYDATA, kAllow);
  }
}
}  // namespace

MainWindowHooks& MainWindowHooksForProcess() {
  static MainWindowHooks hooks;
  return hooks;
}

CVANTOLobbyShellDlg::CVANTOLobbyShellDlg(CVANTOLobbyShellApp& app) : m_app(app) {}

CVANTOLobbyShellDlg::~CVANTOLobbyShellDlg() = default;

BOOL CVANTOLobbyShellDlg::OnInitDialog(HWND, LPARAM) {
  m_app.SetMainWindow(m_hWnd);
  CGameStore& store = m_app.Store();
  m_skin = CClientSkin::Current();
  if (!m_skin) {
    // Start-up has loaded no skin: the window loads the configured one itself.
    m_ownSkin = std::make_unique<CClientSkin>(m_app.ProgramFolder());
    m_ownSkin->SelectSkin(store.DefSkin, &store.DefSkin);
    m_ownSkin->LoadSkin(m_ownSkin->CurrentSkinName());
    m_skin = m_ownSkin.get();
  }
  store.SetMaximisedQuery([this] { return m_maximised; });

  // Styles and the system-menu entry.
  ::SetWindowLongA(m_hWnd, GWL_STYLE, ::GetWindowLongA(m_hWnd, GWL_STYLE) | WS_SYSMENU | WS_MINIMIZEBOX);
  if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) {
    char text[260] = "";
    ::LoadStringA(ui::ResourceInstance(), IDS_ABOUTBOX, text, sizeof(text));
    ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(menu, MF_STRING, kAboutCommand, text);
  }
  HICON big = static_cast<HICON>(::LoadImageA(ui::ResourceInstance(), MAKEINTRESOURCEA(IDI_LOBBY),
                                              IMAGE_ICON, 32, 32, 0));
  HICON small = static_cast<HICON>(::LoadImageA(ui::ResourceInstance(), MAKEINTRESOURCEA(IDI_LOBBY),
                                                IMAGE_ICON, 16, 16, 0));
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  SetWindowText(CVANTOLobbyShellApp::kWindowTitle);
  AllowWakeUpFromLowerIntegrity(m_hWnd);

  // The first size; the position stays.
  const InitialSize size = ComputeInitialSize(EnlargedDesktop());
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_maximised = size.maximised;
  const RECT client = GetClientRect();
  m_skin->SetClientSize(client.right, client.bottom);
  m_skin->Recalculate();

  m_gameList = std::make_unique<CGameListWnd>(store, *m_skin, *this);
  if (m_gameList->Create(m_hWnd)) {
    ::SetWindowLongPtrA(m_gameList->m_hWnd, GWLP_ID, kGameListId);
    MoveChild(m_gameList->m_hWnd, FindRectOrEmpty(*m_skin, "GameListBarInWnd"));
    m_gameList->ShowWindow(SW_SHOW);
    m_listActions = std::make_unique<CGameListActions>(store, *m_skin, *m_gameList, m_hWnd);
    m_listActions->Host().SetBrowserPaneRepaint([this] {
      if (m_browser.m_hWnd) ::UpdateWindow(m_browser.m_hWnd);
    });
  }
  m_browser.Create(m_hWnd, FindRectOrEmpty(*m_skin, "BrowserInWnd"), kBrowserId, m_page, m_skin);

  const MainWindowHooks& hooks = MainWindowHooksForProcess();
  if (hooks.startCatalogueWorker) {
    m_worker = std::make_unique<CCatalogueWorker>();
    m_worker->Start(m_hWnd, m_app.ProgramFolder(), CatalogueMirrorUrls(m_app.ProgramFolder()),
                    kLobbyVersion, CatalogueTrustSettings::BuiltIn(store.RegistryKey()));
  }

  m_titleBar = std::make_unique<CTitleBarWnd>(*m_skin);
  m_titleBar->Create(m_hWnd, kTitleBarId);
  m_titleBar->SetMaximised(m_maximised);
  m_titleBar->SetSkinButtonHandler([this](const RECT&) { OnSkinButton(); });
  // The tabs lie over the title bar: they stay above it and the bar never paints over them.
  ::SetWindowLongA(m_titleBar->m_hWnd, GWL_STYLE,
                   ::GetWindowLongA(m_titleBar->m_hWnd, GWL_STYLE) | WS_CLIPSIBLINGS);
  for (int i = 0; i < 4; ++i) {
    m_tabs[i].Create(m_hWnd, RECT{}, kFirstTabId + i);
    ::SetWindowPos(m_tabs[i].m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  SetUpTabs();
  m_initialised = true;
  Relayout();
  MarkStartup(StartupStep::WindowCreated);
  return TRUE;
}

PlacementRect CVANTOLobbyShellDlg::EnlargedDesktop() const {
  const MainWindowHooks& hooks = MainWindowHooksForProcess();
  if (hooks.desktop) return hooks.desktop();
  RECT desktop{};
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  // Enlarged by the frame, so that the client area could cover the screen.
  ::AdjustWindowRectEx(&desktop, static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)));
  return PlacementRect{desktop.left, desktop.top, desktop.right, desktop.bottom};
}

void CVANTOLobbyShellDlg::MoveTo(const PlacementRect& rect) {
  ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void CVANTOLobbyShellDlg::ToggleMaximise(bool switchPage) {
  CGameStore& store = m_app.Store();
  if (m_maximised) {
    if (switchPage) ShowPage(store.CurrentPage);
    const PlacementRect desktop = EnlargedDesktop();
    m_maximised = false;
    MoveTo(ComputeRestoredRect(desktop, m_normalRect));
  } else {
    if (switchPage) ShowPage(store.CurrentPageMax);
    const RECT window = GetWindowRect();
    m_normalRect = PlacementRect{window.left, window.top, window.right, window.bottom};
    m_maximised = true;
    MoveTo(ComputeMaximisedRect(EnlargedDesktop()));
  }
  if (m_titleBar) m_titleBar->SetMaximised(m_maximised);
  Invalidate();
}

void CVANTOLobbyShellDlg::SetUpTabs() {
  HBITMAP picture = m_skin->FindPicture(m_activeLook ? "ButtonUI" : "DlgBkgUILost");
  for (int i = 0; i < 4; ++i) {
    const RECT strip = FindRectOrEmpty(*m_skin, m_activeLook ? kTabs[i].piece : kTabs[i].greyPiece);
    m_tabs[i].SetUp(picture, strip, kTabs[i].tip);
    const RECT place = FindRectOrEmpty(*m_skin, kTabs[i].place);
    m_tabs[i].MoveTo(place.left, place.top);
    m_tabs[i].SetLatched(m_currentTab == i + 1);
  }
}

void CVANTOLobbyShellDlg::Relayout() {
  if (!m_initialised) return;
  const RECT client = GetClientRect();
  m_skin->SetClientSize(client.right, client.bottom);
  m_skin->Recalculate();
  if (m_titleBar) {
    MoveChild(m_titleBar->m_hWnd, FindRectOrEmpty(*m_skin, "TitleBarInWnd"));
    m_titleBar->Relayout();
  }
  for (int i = 0; i < 4; ++i) {
    const RECT place = FindRectOrEmpty(*m_skin, kTabs[i].place);
    m_tabs[i].MoveTo(place.left, place.top);
  }
  if (m_gameList) MoveChild(m_gameList->m_hWnd, FindRectOrEmpty(*m_skin, "GameListBarInWnd"));
  MoveChild(m_browser.m_hWnd, FindRectOrEmpty(*m_skin, "BrowserInWnd"));

  m_framePieces.clear();
  AddSkinPiece(m_framePieces, *m_skin, "ClientRightEdgeInWnd", "ClientRightEdgeInPic", true);
  AddSkinPiece(m_framePieces, *m_skin, "ClientBottomLeftInWnd", "ClientBottomLeftInPic", false);
  AddSkinPiece(m_framePieces, *m_skin, "ClientBottomMidInWnd", "ClientBottomMidInPic", true);
  AddSkinPiece(m_framePieces, *m_skin, "ClientBottomRightInWnd", "ClientBottomRightInPic", false);
  AddSkinPiece(m_framePieces, *m_skin, "BrowseEdgeMidLeftInWnd", "BrowseEdgeMidLeftInPic", true);
  AddSkinPiece(m_framePieces, *m_skin, "BrowseEdgeMidMidInWnd", "BrowseEdgeMidMidInPic", true);
  AddSkinPiece(m_framePieces, *m_skin, "BrowseEdgeMidRightInWnd", "BrowseEdgeMidRightInPic", true);
  AddSkinPiece(m_framePieces, *m_skin, "BrowseEdgeDownLeftInWnd", "BrowseEdgeDownLeftInPic", false);
  AddSkinPiece(m_framePieces, *m_skin, "BrowseEdgeDownMidInWnd", "BrowseEdgeDownMidInPic", true);
  AddSkinPiece(m_framePieces, *m_skin, "BrowseEdgeDownRightInWnd", "BrowseEdgeDownRightInPic", false);
  ShapeWindow();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Rounded top corners cut from the title bar's corner pieces.
void CVANTOLobbyShellDlg::ShapeWindow() {
  HBITMAP main = m_skin->FindPicture("MainUI");
  if (!main) return;
  SkinPieceList corners;
  AddSkinPiece(corners, *m_skin, "TitleBarLeftInWnd", "TitleBarLeftInPic", false);
  AddSkinPiece(corners, *m_skin, "TitleBarRightInWnd", "TitleBarRightInPic", false);
  ApplyWindowShape(m_hWnd, main, corners);
}

void CVANTOLobbyShellDlg::Paint(HDC dc) {
  const RECT client = GetClientRect();
  CMemDC memory(dc, client);
  HBRUSH fill = ::CreateSolidBrush(RGB(255, 255, 255));
  ::FillRect(memory, &client, fill);
  ::DeleteObject(fill);
  HBITMAP frame = m_skin ? m_skin->FindPicture(m_activeLook ? "DlgBkgUI" : "DlgBkgUILost") : nullptr;
  if (frame) DrawSkinPieces(memory, frame, m_framePieces);
  MarkStartup(StartupStep::FirstPaint);
}

void CVANTOLobbyShellDlg::OnSize(UINT type, SIZE) {
  if (type != SIZE_MINIMIZED) Relayout();
}

void CVANTOLobbyShellDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
  info->ptMinTrackSize = POINT{kMainMinWidth, kMainMinHeight};
  info->ptMaxTrackSize = POINT{kMainMaxWidth, kMainMaxHeight};
}

UINT CVANTOLobbyShellDlg::OnNcHitTest(POINT screen) {
  POINT point = screen;
  ::ScreenToClient(m_hWnd, &point);
  RECT title{};
  if (m_skin && m_skin->FindRect("TitleBarInWnd", title) && ::PtInRect(&title, point)) return HTCAPTION;
  return HTCLIENT;
}

// A second lobby asks this one to come to the front.
BOOL CVANTOLobbyShellDlg::OnCopyData(HWND, PCOPYDATASTRUCT) {
  SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  ShowWindow(SW_SHOWNORMAL);
  ::SetForegroundWindow(m_hWnd);
  return TRUE;
}

void CVANTOLobbyShellDlg::OnActivateApp(BOOL active, DWORD) {
  SetMsgHandled(false);
  m_activeLook = active != FALSE;
  if (!m_initialised) return;
  SetUpTabs();
  for (const char* area : kActivationAreas) {
    RECT rect{};
    if (m_skin->FindRect(area, rect)) ::InvalidateRect(m_hWnd, &rect, FALSE);
  }
  if (m_titleBar) m_titleBar->Invalidate();
  if (m_gameList) m_gameList->OnMainActivated(!m_activeLook);
}

// Painted as soon as it shows: the catalogue's answer may already wait, and a sent message is
// handled before any paint, so the window would stay blank while the list is being filled.
void CVANTOLobbyShellDlg::OnWindowPosChanged(const WINDOWPOS* position) {
  SetMsgHandled(false);  // the default handling sends WM_SIZE and WM_MOVE
  if (position && (position->flags & SWP_SHOWWINDOW))
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// A right click on the title bar opens the window menu (with the About entry), as it would on a
// system caption: the system does not do it for a frame the skin draws.
void CVANTOLobbyShellDlg::OnNcRightButtonUp(UINT hitTest, POINT screen) {
  HMENU menu = hitTest == HTCAPTION ? ::GetSystemMenu(m_hWnd, FALSE) : nullptr;
  if (!menu) {
    SetMsgHandled(false);
    return;
  }
  // Sizing and the system's maximise do not apply to this window (its own maximise is the
  // title bar's button); restore only to a minimised one.
  const bool minimised = ::IsIconic(m_hWnd) != FALSE;
  ::EnableMenuItem(menu, SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
  ::EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
  ::EnableMenuItem(menu, SC_RESTORE, MF_BYCOMMAND | (minimised ? MF_ENABLED : MF_GRAYED));
  ::EnableMenuItem(menu, SC_MOVE, MF_BYCOMMAND | (minimised ? MF_GRAYED : MF_ENABLED));
  ::EnableMenuItem(menu, SC_MINIMIZE, MF_BYCOMMAND | (minimised ? MF_GRAYED : MF_ENABLED));
  ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  const UINT command = static_cast<UINT>(::TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0, m_hWnd, nullptr));
  if (command) PostMessage(WM_SYSCOMMAND, command, MAKELPARAM(screen.x, screen.y));
}

void CVANTOLobbyShellDlg::OnSysCommand(UINT id, POINT) {
  if (id == kAboutCommand) {
    CAboutDlg about(*m_skin);
    about.DoModal(m_hWnd);
    return;
  }
  SetMsgHandled(false);
}

LRESULT CVANTOLobbyShellDlg::OnTitleMessage(UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case CTitleBarWnd::kCloseMessage:
      CloseLobby(IDCANCEL);
      break;
    case CTitleBarWnd::kMaximiseMessage:
      ToggleMaximise(true);
      break;
    case CTitleBarWnd::kMinimiseMessage:
      ShowWindow(SW_MINIMIZE);
      break;
  }
  return 0;
}

void CVANTOLobbyShellDlg::CompleteCatalogue() {
  CGameStore& store = m_app.Store();
  store.LoadCatalogue();
  store.EnsureFlagshipEntry();
  store.RegisterInstalledGame();
  if (m_gameList) m_gameList->RebuildList();
  MarkStartup(StartupStep::ListFilled);
  store.DeleteInstallerMarker();
  m_catalogueCompleted = true;
  // The catalogue step has ended (with or without a new catalogue): the network is the
  // reports' now.
  m_app.StartKeptReportSender();
}

void CVANTOLobbyShellDlg::StartNewLobbyAndClose() {
  StartNewLobby(m_app.ProgramFolder());
  EndDialog(IDCANCEL);
}

LRESULT CVANTOLobbyShellDlg::OnCatalogueMessage(UINT msg, WPARAM, LPARAM) {
  MarkStartup(StartupStep::CatalogueAnswer);
  const MainWindowHooks& hooks = MainWindowHooksForProcess();
  // A lobby that is closing shows no more dialogs (an update cancelled by the close would
  // otherwise offer the download page).
  if (m_closing) return 0;
  switch (msg) {
    case kMsgCatalogueCurrent:
      CompleteCatalogue();
      break;
    case kMsgUpdateNeeded:
      if (hooks.runUpdate) {
        if (hooks.runUpdate(m_hWnd))
          StartNewLobbyAndClose();
        else if (!m_closing)
          SendMessage(kMsgUpdateFailed);  // offers the download page or the local version
      } else {
        CompleteCatalogue();
      }
      break;
    case kMsgUpdateFailed:
      if (hooks.showUpdateFailed && hooks.showUpdateFailed(m_hWnd) == 1) {
        EndDialog(IDCANCEL);
        break;
      }
      CompleteCatalogue();
      break;
    case kMsgCatalogueDownloadFailed:
      if (hooks.showCatalogueFailed) hooks.showCatalogueFailed(m_hWnd);
      CompleteCatalogue();
      break;
  }
  return 0;
}

void CVANTOLobbyShellDlg::ShowPage(const std::string& url) {
  if (!url.empty()) m_browser.Navigate(url);
}

void CVANTOLobbyShellDlg::ClearNavigationHighlight() {
  for (CButtonEx& tab : m_tabs) tab.SetLatched(false);
  m_currentTab = 0;
}

void CVANTOLobbyShellDlg::PressTab(int index) {
  if (index < 0 || index > 3) return;
  ClearNavigationHighlight();
  m_tabs[index].SetLatched(true);
  m_currentTab = index + 1;
  const std::string url = m_app.Store().GetSiteURL(kTabs[index].siteKey);
  if (url.empty()) return;
  m_browser.Navigate(url);
  if (m_gameList) m_gameList->SetPageElsewhere();
}

void CVANTOLobbyShellDlg::OnCommand(UINT, int id, HWND control) {
  if (id >= static_cast<int>(kFirstTabId) && id < static_cast<int>(kFirstTabId) + 4) {
    PressTab(id - kFirstTabId);
    return;
  }
  if (id >= kFirstSkinMenuCommand && id <= kLastSkinMenuCommand) {
    // A skin chosen from the skin menu is applied as one confirmed in the chooser.
    const std::vector<SkinEntry>& skins = m_skin->SkinList();
    const std::size_t index = static_cast<std::size_t>(id - kFirstSkinMenuCommand);
    if (index < skins.size() && ChoiceChangesSkin(skins[index].folderName, m_app.Store().DefSkin))
      ChangeSkin(skins[index].folderName);
    return;
  }
  // Enter and Esc from the keyboard do not close the lobby.
  if ((id == IDOK || id == IDCANCEL) && !control) return;
  SetMsgHandled(false);
}

void CVANTOLobbyShellDlg::OnSkinButton() {
  if (m_closing) return;
  const MainWindowHooks& hooks = MainWindowHooksForProcess();
  std::string folder;
  const INT_PTR result = hooks.chooseSkin ? hooks.chooseSkin(m_hWnd, &folder)
                                          : RunSkinChooser(*m_skin, m_app.Store().DefSkin, m_hWnd, &folder);
  if (result == IDCANCEL) return;
  if (!ChoiceChangesSkin(folder, m_app.Store().DefSkin)) return;
  ChangeSkin(folder);
}

bool CVANTOLobbyShellDlg::ChangeSkin(const std::string& folder) {
  if (!m_skin->LoadSkin(folder)) return false;
  m_app.Store().SetDefSkin(folder);
  // What the pane shows comes back in the new layout: the pressed tab's page, else the page
  // it showed (the selected game's, as a rebuilt list selects it again).
  const int tab = m_currentTab;
  const std::string page = m_browser.Url();
  const int navigations = m_browser.Navigations();
  const RECT client = GetClientRect();
  m_skin->SetClientSize(client.right, client.bottom);
  m_skin->Recalculate();
  if (m_titleBar) m_titleBar->ApplySkin();
  SetUpTabs();
  if (m_gameList) {
    m_gameList->OnSkinChanged();
    m_gameList->OnMainActivated(!m_activeLook);
  }
  m_browser.RefreshSkin();
  // Before the catalogue has come the list keeps its placeholder row.
  if (m_gameList && m_catalogueCompleted) m_gameList->RebuildKeepingSelection();
  Relayout();
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  if (tab) {
    PressTab(tab - 1);
  } else if (!page.empty() && (m_browser.Url() != page || m_browser.Navigations() == navigations)) {
    // A page other than the selected row's (its download page, say) stays where it was.
    const bool elsewhere = m_browser.Url() != page;
    m_browser.Navigate(page);
    if (elsewhere && m_gameList) m_gameList->SetPageElsewhere();
  }
  return true;
}

namespace {
// Visible dialogs of this thread owned, directly or through other windows, by `owner`, the
// innermost (topmost) first.
BOOL CALLBACK CollectOwnedDialog(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<std::pair<HWND, std::vector<HWND>>*>(data);
  char name[16] = "";
  ::GetClassNameA(window, name, sizeof(name));
  if (!::IsWindowVisible(window) || std::string(name) != "#32770") return TRUE;
  for (HWND owner = ::GetWindow(window, GW_OWNER); owner; owner = ::GetWindow(owner, GW_OWNER)) {
    if (owner == found->first) {
      found->second.push_back(window);
      break;
    }
  }
  return TRUE;
}
}  // namespace

void CVANTOLobbyShellDlg::CloseLobby(INT_PTR result) {
  m_closing = true;
  ::EndMenu();
  std::pair<HWND, std::vector<HWND>> owned{m_hWnd, {}};
  ::EnumThreadWindows(::GetCurrentThreadId(), CollectOwnedDialog, reinterpret_cast<LPARAM>(&owned));
  for (HWND dialog : owned.second) {
    // Closing is each dialog's close button; one that ignores it is ended all the same.
    if (::IsWindow(dialog)) ::SendMessageA(dialog, WM_CLOSE, 0, 0);
    if (::IsWindow(dialog) && ::IsWindowVisible(dialog)) ::EndDialog(dialog, IDCANCEL);
  }
  EndDialog(result);
}

void CVANTOLobbyShellDlg::OnClose() { CloseLobby(IDCANCEL); }

// Windows is logging off or shutting down: the process may end without the save at exit.
BOOL CVANTOLobbyShellDlg::OnQueryEndSession(UINT, UINT) {
  m_app.SaveGameList();
  return TRUE;
}

void CVANTOLobbyShellDlg::OnEndSession(BOOL ending, UINT) {
  if (ending) m_app.SaveGameList();
}

LRESULT CVANTOLobbyShellDlg::OnListNotSaved(UINT, WPARAM, LPARAM) {
  m_app.ShowListNotSavedNotice(m_hWnd);
  return 0;
}

void CVANTOLobbyShellDlg::OnDestroy() {
  // The worker may be sending its answer: waiting handles it before the window goes.
  m_worker.reset();
  m_app.SetMainWindow(nullptr);
  SetMsgHandled(false);
}

}  // namespace vanto
