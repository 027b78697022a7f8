/*
 * Runs the reporter dialog. It shows the crash summary, takes the player's comment, and offers
 * link controls that open the description in Notepad, the dump in WinDbg, or a shell command. The
 * report is built once, on the first send, save or silent end, and is kept before any upload. Each
 * upload runs on its own thread and shares an UploadJob with the dialog; a progress timer polls
 * that thread and reports the bug number. Cancel and close start a silent upload if none is
 * running, wait, and end the dialog.
 */
#include "reporter/tellback_dlg.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>
#include <vector>

#include "reporter/kept_reports.h"

namespace vanto {

namespace {

const COLORREF kLinkColour = RGB(0, 0, 255);
const size_t kLinkCaptionMax = 64;
const size_t kAttachTextMax = 1023;

std::string WindowText(HWND window, size_t maxBytes) {
  // The buffer is zero-filled and one byte longer than `maxBytes`, so the text comes back cut to
  // at most `maxBytes` bytes and always terminated.
  std::vector<char> text(maxBytes + 1, '\0');
  ::GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
  return text.data();
}

bool StartProcess(const std::string& commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  // CreateProcessA may write into its command line, so a mutable copy is passed. Both handles are
  // closed at once, because the started program is never waited on.
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE,
                        nullptr, nullptr, &startup, &process))
    return false;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

struct LinkJob {
  std::string command, bigInfoPath, dumpPath, winDbgPath;
};

DWORD WINAPI LinkThread(void* parameter) {
  // The thread owns the job from here; `unique_ptr` frees it on every path. The catch keeps any
  // exception from leaving the thread function.
  std::unique_ptr<LinkJob> job(static_cast<LinkJob*>(parameter));
  try {
    // Any command other than the detail and WinDbg ones goes to ShellExecuteA; the repair link
    // gives such a command.
    if (job->command == kLinkCommandDetail) {
      char windows[MAX_PATH] = {};
      ::GetWindowsDirectoryA(windows, MAX_PATH);
      if (!StartProcess(NotepadCommandLine(windows, job->bigInfoPath)))
        ::MessageBoxA(nullptr, "无法启动记事本!", nullptr, MB_ICONERROR);
    } else if (job->command == kLinkCommandWinDbg) {
      if (!StartProcess(WinDbgCommandLine(job->winDbgPath, job->dumpPath)))
        ::MessageBoxA(nullptr, "无法启动WinDbg!", nullptr, MB_ICONERROR);
    } else {
      ::ShellExecuteA(::GetDesktopWindow(), "open", job->command.c_str(), nullptr, nullptr,
                      SW_SHOW);
    }
  } catch (...) {
  }
  return 0;
}

}  // namespace

void PaintLink(HDC dc, const RECT& client, const std::string& caption, HFONT font) {
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  // When no font was given, the stock GUI font is used. The caption is drawn once at the top-left,
  // unclipped and without wrapping.
  SelectObjectScope selectFont(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, kLinkColour);
  ::TextOutA(dc, 0, 0, caption.c_str(), static_cast<int>(caption.size()));
}

void PaintPlaceholder(HDC dc, const RECT& client, const std::string& text, HFONT font) {
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
  SelectObjectScope selectFont(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
  RECT area = client;
  ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &area,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// ---- links

BOOL CLinkCtrl::Attach(HWND control, const char* command, HFONT font) {
  // The caption is read from the static control's own text (at most 64 bytes) before subclassing
  // takes over its painting.
  m_caption = WindowText(control, kLinkCaptionMax);
  m_command = command;
  m_font = font;
  return SubclassWindow(control);
}

void CLinkCtrl::OnPaint(HDC) {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  PaintLink(dc, GetClientRect(), m_caption, m_font);
  ::EndPaint(m_hWnd, &paint);
}

void CLinkCtrl::OnPrintClient(HDC dc, UINT) { PaintLink(dc, GetClientRect(), m_caption, m_font); }

BOOL CLinkCtrl::OnSetCursor(HWND, UINT, UINT) {
  ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  return TRUE;
}

void CLinkCtrl::OnMouseMove(UINT, POINT) {
  // `m_hover` makes sure TrackMouseEvent is asked once per entry into the control; OnMouseLeave
  // clears it so the next entry asks again.
  if (!m_hover) {
    m_hover = true;
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&track);
  }
  SetMsgHandled(false);
}

void CLinkCtrl::OnMouseLeave() {
  m_hover = false;
  SetMsgHandled(false);
}

void CLinkCtrl::OnLButtonUp(UINT, POINT) {
  // Fires on button release. The handler gets the command string that Attach was given.
  if (m_onClick) m_onClick(m_command);
  SetMsgHandled(false);  // the static control still sees the click
}

// ---- placeholder

HFONT CPlaceholderCtrl::Font() const {
  // The placeholder is a child of the comment edit box, so the edit box is the parent asked for
  // its font.
  HWND parent = ::GetParent(m_hWnd);
  return reinterpret_cast<HFONT>(::SendMessageA(parent, WM_GETFONT, 0, 0));
}

void CPlaceholderCtrl::OnPaint(HDC) {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  PaintPlaceholder(dc, GetClientRect(), m_text, Font());
  ::EndPaint(m_hWnd, &paint);
}

void CPlaceholderCtrl::OnPrintClient(HDC dc, UINT) {
  PaintPlaceholder(dc, GetClientRect(), m_text, Font());
}

// ---- edit boxes that keep Esc

LRESULT CEscapeProofEdit::OnGetDlgCode(UINT, WPARAM, LPARAM lParam) {
  // The dialog manager may pass a null MSG, so the key is checked only when one is present.
  const MSG* key = reinterpret_cast<const MSG*>(lParam);
  // Asked about Esc, the box takes it itself (and drops it) rather than closing the dialog.
  if (key && (key->message == WM_KEYDOWN || key->message == WM_CHAR) && key->wParam == VK_ESCAPE)
    return DLGC_WANTMESSAGE;
  SetMsgHandled(false);
  return 0;
}

LRESULT CEscapeProofEdit::OnKey(UINT, WPARAM wParam, LPARAM) {
  // Esc is marked handled and returns 0, so it is swallowed. Every other key goes on to the edit
  // box's default handling.
  if (wParam != VK_ESCAPE) SetMsgHandled(false);
  return 0;
}

// ---- the dialog

CTellbackDlg::CTellbackDlg(const TellbackHandOff& handOff, const std::string& extraInfoPath,
                           int codePage)
    : m_handOff(handOff), m_extraInfoPath(extraInfoPath), m_codePage(codePage) {}

CTellbackDlg::~CTellbackDlg() {
  // An upload still running keeps its own job; only the handle is ours.
  if (m_uploadThread) ::CloseHandle(m_uploadThread);
  if (m_tooltip && ::IsWindow(m_tooltip)) ::DestroyWindow(m_tooltip);
}

BOOL CTellbackDlg::OnInitDialog(HWND, LPARAM) {
  HINSTANCE instance = ui::ResourceInstance();
  auto loadIcon = [instance](int size) {
    return static_cast<HICON>(::LoadImageA(instance, MAKEINTRESOURCEA(IDI_TELLBACK), IMAGE_ICON,
                                           size, size, LR_DEFAULTCOLOR));
  };
  SendMessage(WM_SETICON, ICON_BIG,
              reinterpret_cast<LPARAM>(loadIcon(::GetSystemMetrics(SM_CXICON))));
  SendMessage(WM_SETICON, ICON_SMALL,
              reinterpret_cast<LPARAM>(loadIcon(::GetSystemMetrics(SM_CXSMICON))));
  // The link font must exist before SetUpLinks and SetUpRepairTooltip attach links with it. The
  // send caption is saved before any spinner text replaces it, so OnProgressTimer can restore it.
  MakeLinkFont();
  CentreTopmost();
  m_sendCaption = WindowText(GetDlgItem(IDC_SEND), 259);
  LoadSmallInfo();
  ::SetDlgItemTextA(m_hWnd, IDC_TITLE, m_handOff.title.c_str());
  SetUpLinks();
  SetUpPlaceholder();
  m_smallInfoEdit.SubclassWindow(GetDlgItem(IDC_SMALL_INFO));
  m_attachEdit.SubclassWindow(GetDlgItem(IDC_ATTACH));
  SetTimer(kPlaceholderTimer, kPlaceholderInterval);
  SetUpRepairTooltip();
  ::SetFocus(GetDlgItem(IDC_ATTACH));
  // With sending disabled the button stays off. BuildReportIfNeeded then also keeps no copy,
  // though cancel or close may still build and upload.
  if (m_handOff.disableSend) ::EnableWindow(GetDlgItem(IDC_SEND), FALSE);
  return FALSE;  // the focus is set
}

void CTellbackDlg::MakeLinkFont() {
  // The dialog's own font is copied and underlined. If the dialog has none, or it cannot be read,
  // the stock GUI font is the base instead.
  HFONT dialogFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  LOGFONTA font{};
  if (!dialogFont || !::GetObjectA(dialogFont, sizeof(font), &font))
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
  font.lfUnderline = TRUE;
  m_linkFont.Reset(::CreateFontIndirectA(&font));
}

void CTellbackDlg::CentreTopmost() {
  RECT window = GetWindowRect();
  int width = window.right - window.left, height = window.bottom - window.top;
  // The dialog is centred in the size of a maximized window, not in the monitor's work area. The
  // position is made topmost and shown without resizing.
  int x = (::GetSystemMetrics(SM_CXMAXIMIZED) - width) / 2;
  int y = (::GetSystemMetrics(SM_CYMAXIMIZED) - height) / 2;
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CTellbackDlg::LoadSmallInfo() {
  std::string bytes;
  if (FILE* file = std::fopen(m_handOff.smallInfoPath.c_str(), "rb")) {
    // At most kSmallInfoTextMax + 1 bytes are read. A missing file gives SmallInfoText an empty
    // string rather than skipping the call.
    char buffer[kSmallInfoTextMax + 1];
    size_t read = std::fread(buffer, 1, sizeof(buffer), file);
    std::fclose(file);
    bytes.assign(buffer, read);
  }
  m_smallInfoText = vanto::SmallInfoText(bytes);
  ::SetDlgItemTextA(m_hWnd, IDC_SMALL_INFO, m_smallInfoText.c_str());
}

void CTellbackDlg::SetUpLinks() {
  auto onClick = [this](const std::string& command) { StartLinkCommand(command); };
  m_detailLink.Attach(GetDlgItem(IDC_LINK_DETAIL), kLinkCommandDetail, m_linkFont.Get());
  m_detailLink.m_onClick = onClick;

  char folder[MAX_PATH] = {};
  DWORD type = 0, size = sizeof(folder);
  // The WinDbg folder comes from a per-user registry value. If it is absent or empty, the link is
  // disabled and never attached, so it gets no click handler and no link painting.
  if (::SHGetValueA(HKEY_CURRENT_USER, "Software\\Microsoft\\DebuggingTools", "WinDbg", &type,
                    folder, &size) != ERROR_SUCCESS ||
      folder[0] == '\0') {
    ::EnableWindow(GetDlgItem(IDC_LINK_WINDBG), FALSE);
  } else {
    // A value that fills the buffer may arrive without a terminator, so the last byte is forced to
    // zero before the string is copied.
    folder[MAX_PATH - 1] = '\0';
    m_winDbgPath = folder;
    if (m_winDbgPath.back() != '\\') m_winDbgPath += '\\';
    m_winDbgPath += "windbg.exe";
    m_winDbgLink.Attach(GetDlgItem(IDC_LINK_WINDBG), kLinkCommandWinDbg, m_linkFont.Get());
    m_winDbgLink.m_onClick = onClick;
  }
}

void CTellbackDlg::SetUpPlaceholder() {
  HWND edit = GetDlgItem(IDC_ATTACH);
  RECT area{};
  ::GetClientRect(edit, &area);
  // The static child covers the edit box's client area at creation. It is not resized later, and
  // the timer only shows or hides it.
  HWND placeholder = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0,
                                       area.right, area.bottom, edit, nullptr,
                                       ::GetModuleHandleA(nullptr), nullptr);
  m_placeholder.m_text = PlaceholderText(m_codePage);
  m_placeholder.SubclassWindow(placeholder);
}

void CTellbackDlg::SetUpRepairTooltip() {
  HWND link = GetDlgItem(IDC_LINK_REPAIR);
  m_repairLink.Attach(link, kLinkCommandRepair, m_linkFont.Get());
  m_repairLink.m_onClick = [this](const std::string& command) { StartLinkCommand(command); };
  // TTF_SUBCLASS lets the tooltip see the link's mouse messages by itself. If the tooltip cannot
  // be created, the repair link still works without a tip.
  m_tooltip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                                WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                                ::GetModuleHandleA(nullptr), nullptr);
  if (!m_tooltip) return;
  TTTOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = link;
  tool.uId = kRepairToolId;
  ::GetClientRect(link, &tool.rect);
  tool.lpszText = const_cast<char*>(kRepairTooltip);
  ::SendMessageA(m_tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  ::SendMessageA(m_tooltip, TTM_SETMAXTIPWIDTH, 0, 200);
  ::SendMessageA(m_tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(16960, 0));
  ::SendMessageA(m_tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(0, 0));
}

void CTellbackDlg::OnTimer(UINT_PTR id) {
  if (id == kPlaceholderTimer) {
    // The placeholder follows the edit box by polling rather than by change notifications; it
    // shows only while the comment is empty.
    bool empty = ::GetWindowTextLengthA(GetDlgItem(IDC_ATTACH)) == 0;
    if (m_placeholder.m_hWnd) ::ShowWindow(m_placeholder.m_hWnd, empty ? SW_SHOW : SW_HIDE);
  } else if (id == kProgressTimer) {
    OnProgressTimer();
  } else {
    SetMsgHandled(false);
  }
}

std::string CTellbackDlg::ReadAttachText() const {
  return WindowText(GetDlgItem(IDC_ATTACH), kAttachTextMax);
}

void CTellbackDlg::BuildReportIfNeeded() {
  // The report is built at most once. Later sends reuse the same archive and the comment read at
  // that first build, so later edits are not sent. A failed build leaves `m_zipPath` empty, so the
  // next call tries again.
  if (!m_zipPath.empty()) return;
  m_attachText = ReadAttachText();
  // `m_silent` at the moment of the first build decides whether an empty comment gets the default
  // attach text.
  m_zipPath = BuildReport(m_silent, &m_attachText);
  // Kept before anything is sent: whatever happens to the upload or to this program, the
  // next lobby start delivers it.
  if (!m_zipPath.empty() && !m_handOff.disableSend) m_kept = KeepReport();
}

std::shared_ptr<CKeptReport> CTellbackDlg::KeepReport() {
  // A shared pointer, because each upload job holds the kept report too and may outlive the
  // dialog.
  return KeepTellbackReport(m_zipPath, m_attachText, m_smallInfoText, m_codePage);
}

std::string CTellbackDlg::BuildReport(bool silent, std::string* attachText) {
  TellbackReportInputs inputs;
  inputs.handOff = m_handOff;
  inputs.extraInfoPath = m_extraInfoPath;
  inputs.smallInfoText = m_smallInfoText;
  inputs.codePage = m_codePage;
  return BuildTellbackReport(inputs, silent, attachText);
}

std::function<int()> CTellbackDlg::MakeUploader() {
  // Everything is captured by value so the upload never reads the dialog, which may be destroyed
  // first.
  std::string zip = m_zipPath, attach = m_attachText, smallInfo = m_smallInfoText;
  int codePage = m_codePage;
  return [zip, attach, smallInfo, codePage]() {
    return UploadTellbackReport(zip, attach, smallInfo, codePage);
  };
}

namespace {
// Owns its job: the dialog may be gone before the upload ends.
DWORD WINAPI UploadThread(void* parameter) {
  auto* job = static_cast<std::function<void()>*>(parameter);
  try {
    (*job)();
  } catch (...) {
  }
  // The thread frees the heap job it was given; StartUpload frees it only when the thread cannot
  // be created.
  delete job;
  return 0;
}
}  // namespace

bool CTellbackDlg::StartUpload() {
  // UploadJob is shared so the thread can store the bug number while the dialog reads it after the
  // thread ends.
  auto job = std::make_shared<UploadJob>();
  std::function<int()> upload = MakeUploader();
  std::shared_ptr<CKeptReport> kept = m_kept;
  // The player's retries in this dialog count as one attempt of the kept report.
  const bool countAttempt = !m_keptAttemptCounted;
  m_keptAttemptCounted = true;
  job->upload = [upload, kept, countAttempt]() {
    if (kept && countAttempt) kept->MarkAttempt(KeptReportClock());
    const int bugNumber = upload();
    // Delivered: the kept copy goes, and is never sent again.
    if (bugNumber >= 0 && kept) kept->MarkDelivered(bugNumber);
    return bugNumber;
  };
  // Any exception from the upload leaves the stored bug number at -1, which OnProgressTimer treats
  // as a failure.
  auto* run = new std::function<void()>([job]() {
    int bugNumber = -1;
    try {
      bugNumber = job->upload();
    } catch (...) {
    }
    job->bugNumber = bugNumber;
  });
  DWORD id = 0;
  // The thread is created suspended so `m_uploadThread` and `m_uploadJob` are set before it can
  // run; ResumeThread starts it afterwards.
  HANDLE thread = ::CreateThread(nullptr, 0, UploadThread, run, CREATE_SUSPENDED, &id);
  if (!thread) {
    delete run;
    return false;
  }
  // A thread that finished earlier still has its handle here; it is closed before the new one
  // replaces it.
  if (m_uploadThread) ::CloseHandle(m_uploadThread);
  m_uploadThread = thread;
  m_uploadJob = job;
  ::ResumeThread(thread);
  return true;
}

void CTellbackDlg::OnSend(UINT, int, HWND) {
  // Cleared first, so a build started by this press gets no silent default text.
  m_silent = false;
  // Holding left Ctrl turns the press into saving a copy of the archive, without uploading.
  if (LeftControlHeld()) {
    SaveCopy();
    return;
  }
  if (Uploading()) return;  // one upload at a time
  BuildReportIfNeeded();
  if (m_zipPath.empty()) return;  // the player has been told; the next press tries again
  if (!StartUpload()) {
    ShowMessage("Create send thread error!", kReporterCaption, MB_ICONERROR);
    return;
  }
  ::EnableWindow(GetDlgItem(IDC_SEND), FALSE);
  SetTimer(kProgressTimer, kProgressInterval);
}

void CTellbackDlg::SaveCopy() {
  BuildReportIfNeeded();
  if (m_zipPath.empty()) return;
  std::string folder = BrowseForFolder();
  if (folder.empty()) return;
  char target[MAX_PATH] = {};
  // The folder is copied into a MAX_PATH buffer, cut if longer, and the archive's own file name is
  // appended. An existing file of that name is overwritten.
  std::snprintf(target, sizeof(target), "%s", folder.c_str());
  ::PathAppendA(target, ::PathFindFileNameA(m_zipPath.c_str()));
  ::CopyFileA(m_zipPath.c_str(), target, FALSE);
}

void CTellbackDlg::OnProgressTimer() {
  ::SetDlgItemTextA(m_hWnd, IDC_SEND, SpinnerCaption(m_sendCaption, m_spinner++).c_str());
  // A zero-timeout wait only tests whether the thread has ended; while it runs, the spinner is all
  // that changes.
  if (m_uploadThread && ::WaitForSingleObject(m_uploadThread, 0) == WAIT_TIMEOUT) return;
  KillTimer(kProgressTimer);
  if (m_uploadThread) ::CloseHandle(m_uploadThread);
  m_uploadThread = nullptr;
  int bugNumber = m_uploadJob ? m_uploadJob->bugNumber.load() : -1;
  // Silent ends show nothing. SilentSendAndEnd closes the dialog itself, and a send pressed
  // earlier also goes quiet once `m_silent` is set.
  if (m_silent) return;
  if (bugNumber < 0) {
    // On failure the caption is restored and the button re-enabled, so the player can retry. That
    // retry does not count as a new kept-report attempt.
    ShowMessage(UploadFailedMessage(m_zipPath), kReporterCaption, MB_ICONERROR);
    ::SetDlgItemTextA(m_hWnd, IDC_SEND, m_sendCaption.c_str());
    ::EnableWindow(GetDlgItem(IDC_SEND), TRUE);
    return;
  }
  ShowMessage(UploadSucceededMessage(bugNumber), kReporterCaption, MB_ICONINFORMATION);
  EndReporter(IDOK);
}

void CTellbackDlg::SilentSendAndEnd() {
  // If an upload is already running, it is simply waited for. Otherwise one starts if an archive
  // can be built. The dialog ends after kSilentSendWait whatever the upload's state, and the kept
  // copy covers an unfinished upload.
  m_silent = true;
  if (!Uploading()) {
    BuildReportIfNeeded();
    if (!m_zipPath.empty()) StartUpload();
  }
  Wait(kSilentSendWait);
  EndReporter(IDCANCEL);
}

void CTellbackDlg::OnCancel(UINT, int, HWND) { SilentSendAndEnd(); }

void CTellbackDlg::OnClose() { SilentSendAndEnd(); }

void CTellbackDlg::ShowMessage(const std::string& text, const char* caption, UINT flags) {
  ::MessageBoxA(m_hWnd, text.c_str(), caption, flags);
}

void CTellbackDlg::StartLinkCommand(const std::string& command) {
  // Each click gets its own thread and a copy of the paths it needs. The handle is closed at once;
  // if the thread cannot start, the job is deleted here.
  auto* job = new LinkJob{command, m_handOff.bigInfoPath, m_handOff.dumpPath, m_winDbgPath};
  HANDLE thread = ::CreateThread(nullptr, 0, LinkThread, job, 0, nullptr);
  if (thread)
    ::CloseHandle(thread);
  else
    delete job;
}

std::string CTellbackDlg::BrowseForFolder() {
  BROWSEINFOA browse{};
  browse.hwndOwner = m_hWnd;
  browse.lpszTitle = "选择一个目录用以保存数据文件";
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  // Null means the player cancelled. A choice that is not a file-system folder makes
  // SHGetPathFromIDListA fail, and then an empty string is returned too.
  LPITEMIDLIST chosen = ::SHBrowseForFolderA(&browse);
  if (!chosen) return std::string();
  char folder[MAX_PATH] = {};
  bool ok = ::SHGetPathFromIDListA(chosen, folder) != FALSE;
  ::CoTaskMemFree(chosen);
  return ok ? folder : std::string();
}

// The high bit of GetAsyncKeyState is set while the key is down now; only the left Ctrl key
// counts.
bool CTellbackDlg::LeftControlHeld() { return (::GetAsyncKeyState(VK_LCONTROL) & 0x8000) != 0; }

void CTellbackDlg::EndReporter(INT_PTR result) { EndDialog(result); }

}  // namespace vanto
