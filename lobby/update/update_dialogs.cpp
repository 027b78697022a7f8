/*
 * Runs the update procedure on a worker thread while a skinned dialog shows the download's
 * progress. OnInitDialog places the buttons, the progress bar and the hidden percentage label from
 * the skin. It then reads the update order from the catalogue, checked against the publisher key
 * when there is one, and starts ThreadMain. The thread drives a CUpdateFlow and reports back only
 * by SendMessage: kMsgTimerControl starts or stops a 200 ms timer that reads the downloader's
 * sizes, and the success or failure message ends the dialog and sets s_updated. Cancelling sets
 * the atomic flag and cancels the downloader, and the destructor waits for the thread.
 */
#include "lobby/update/update_dialogs.h"

#include <process.h>

#include <cstdio>

#include "lobby/skin/client_skin.h"
#include "lobby/update/built_in_key.h"
#include "lobby/update/download_status.h"
#include "lobby/update/update_flow.h"

namespace vanto {

namespace {
PieceRect ToPiece(const RECT& r) { return PieceRect{r.left, r.top, r.right, r.bottom}; }

// Each of the seven named skin rectangles fills its piece; a piece the skin lacks keeps its
// default value.
ProgressPieces PiecesFromSkin(const CClientSkin& skin) {
  ProgressPieces pieces;
  struct Entry { const char* name; PieceRect* piece; } entries[] = {
      {"ProgressBackgroundLeft", &pieces.backgroundLeft},
      {"ProgressBackgroundMid", &pieces.backgroundMid},
      {"ProgressBackgroundRight", &pieces.backgroundRight},
      {"ProgressForegroundLeft", &pieces.foregroundLeft},
      {"ProgressForegroundMid", &pieces.foregroundMid},
      {"ProgressForegroundRightInMid", &pieces.foregroundRightInMid},
      {"ProgressForegroundRight", &pieces.foregroundRight},
  };
  for (const Entry& entry : entries) {
    RECT rect{};
    if (skin.FindRect(entry.name, rect)) *entry.piece = ToPiece(rect);
  }
  return pieces;
}

// Progress bar and label inside the update dialog's client area.
constexpr int kBarMargin = 24;
constexpr int kBarTop = 62;
}  // namespace

bool CUpdateDlg::s_updated = false;

// m_skin may be null here; OnInitDialog checks it before any use.
CUpdateDlg::CUpdateDlg(const UpdatePaths& paths)
    : m_paths(paths), m_hasKey(HasBuiltInPublisherKey()), m_key(BuiltInPublisherKey()),
      m_skin(CClientSkin::Current()) {}

// Takes effect only before OnInitDialog, which reads the order with the key. A null key clears
// m_hasKey but leaves the previous m_key in place.
void CUpdateDlg::SetPublisherKey(const PublisherPublicKey* key) {
  m_hasKey = key != nullptr;
  if (key) m_key = *key;
}

CUpdateDlg::~CUpdateDlg() {
  // The update thread works on this object's downloader and paths: it must be over first.
  m_cancelled = true;
  m_download.Cancel();
  WaitForThread();
  if (m_titleFont) ::DeleteObject(m_titleFont);
}

void CUpdateDlg::WaitForThread() {
  if (!m_thread) return;
  // The thread may be sending to a window of this thread: handle sent messages meanwhile.
  for (;;) {
    // WAIT_OBJECT_0 + 1 means a message was sent to this thread while the worker still runs. The
    // worker's SendMessage calls block until they are handled, so without this the wait could
    // deadlock.
    DWORD woken = ::MsgWaitForMultipleObjects(1, &m_thread, FALSE, INFINITE, QS_SENDMESSAGE);
    // Thread end or a failed wait both leave the loop.
    if (woken != WAIT_OBJECT_0 + 1) break;
    // PeekMessage delivers pending sent messages even with PM_NOREMOVE, which is all this needs.
    MSG msg;
    ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
  ::CloseHandle(m_thread);
  m_thread = nullptr;
}

BOOL CUpdateDlg::OnInitDialog(HWND, LPARAM) {
  s_updated = false;
  HBITMAP buttons = m_skin ? m_skin->FindPicture("ButtonUI") : nullptr;
  if (!buttons) {
    // Without the skin's buttons nothing can be shown or cancelled: fail at once rather than
    // leave a dialog that never ends.
    PostMessage(kMsgUpdateDlgFailed);
    return TRUE;
  }
  // Centred over the lobby, as its notices are.
  RECT size{};
  // An empty or missing MsgBoxInWnd rectangle falls back to the template's own window size.
  if (m_skin->FindRect("MsgBoxInWnd", size) && size.right > size.left && size.bottom > size.top) {
    CentreOverOwner(size.right - size.left, size.bottom - size.top);
  } else {
    const RECT window = GetWindowRect();
    CentreOverOwner(window.right - window.left, window.bottom - window.top);
  }
  const RECT client = GetClientRect();

  // Rectangles the skin lacks stay all zero.
  RECT place{}, strip{};
  m_skin->FindRect("MsgCloseBtnInTitle", place);
  m_skin->FindRect("CloseBtnInPic", strip);
  m_closeButton.Create(m_hWnd, place, kCloseId);
  m_closeButton.SetUp(buttons, strip, "关闭");
  m_closeButton.MoveTo(place.left, place.top);
  place = strip = RECT{};
  m_skin->FindRect("MsgCancelBtnInWnd", place);
  m_skin->FindRect("MsgBoxCancelInPic", strip);
  m_cancelButton.Create(m_hWnd, place, kCancelId);
  m_cancelButton.SetUp(buttons, strip, "取消更新");
  m_cancelButton.MoveTo(place.left, place.top);
  m_cancelButton.SetWindowText("取消更新");

  ProgressPieces pieces = PiecesFromSkin(*m_skin);
  // For a 12-pixel middle piece the control spans y 62 to 76 (62 + 12 + 2).
  const int barHeight = pieces.backgroundMid.Height() > 0 ? pieces.backgroundMid.Height() : 14;
  // The frame is drawn outside the client area, one pixel on each side.
  m_progress.Create(m_hWnd, RECT{kBarMargin, kBarTop, client.right - kBarMargin, kBarTop + barHeight + 2},
                    0);
  m_progress.SetRange(0, 100);
  m_progress.SetPicture(buttons);
  m_progress.SetPieces(pieces);
  // The label holds the percentage; the dialog draws it. A see-through static cannot work in a
  // dialog that clips its children: nothing would be painted under it.
  if (HWND label = GetDlgItem(IDC_UPDATE_PERCENT)) {
    ::MoveWindow(label, client.right / 2 - 30, kBarTop + barHeight + 10, 60, 16, FALSE);
    ::ShowWindow(label, SW_HIDE);
  }

  m_titleFont = CreateWindowFont(m_hWnd, FW_BOLD);

  m_frame = NinePieceFrame(*m_skin, "MsgBox", "BkgInWnd");
  if (HBITMAP frame = m_skin->FindPicture("DlgBkgUI"))
    ApplyWindowShape(m_hWnd, frame, TopCornerPieces(*m_skin, "MsgBox", "BkgInWnd"));

  // Only the catalogue whose signature holds tells where the package is and what it must be.
  m_order = ReadUpdateOrder(m_paths.Catalogue(), m_hasKey ? &m_key : nullptr);
  unsigned id = 0;
  // The thread holds this pointer, so the object must outlive it; the destructor guarantees this
  // through WaitForThread.
  m_thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CUpdateDlg::ThreadMain, this, 0, &id));
  if (!m_thread) PostMessage(kMsgUpdateDlgFailed);
  return TRUE;
}

unsigned __stdcall CUpdateDlg::ThreadMain(void* context) {
  auto* self = static_cast<CUpdateDlg*>(context);
  try {
    CUpdateFlow flow(self->m_paths, self->m_download);
    flow.mirrors = self->m_order.mirrors;
    flow.expectedSha256 = self->m_order.expectedSha256;
    flow.announcedVersion = self->m_order.announcedVersion;
    flow.digestRequired = self->m_hasKey;
    flow.fault = self->m_fault;
    HWND window = self->m_hWnd;
    // SendMessageA blocks the worker until the window thread runs the handler.
    flow.onDownloadStart = [window] { ::SendMessageA(window, kMsgTimerControl, 1, 0); };
    flow.onDownloadEnd = [window] { ::SendMessageA(window, kMsgTimerControl, 0, 0); };
    flow.isCancelled = [self] { return self->m_cancelled.load(); };
    UpdateResult result = flow.Run();
    // A cancelled result sends nothing, since CancelUpdate has already ended the dialog.
    if (result == UpdateResult::kSucceeded) ::SendMessageA(window, kMsgUpdateDlgSucceeded, 0, 0);
    else if (result == UpdateResult::kFailed) ::SendMessageA(window, kMsgUpdateDlgFailed, 0, 0);
  } catch (...) {
  }
  return 0;
}

LRESULT CUpdateDlg::OnTimerControl(UINT, WPARAM start, LPARAM) {
  if (start) {
    SetTimer(kProgressTimer, 200);
  } else {
    // One last reading, so the bar and the label end on the downloaded size.
    OnTimer(kProgressTimer);
    KillTimer(kProgressTimer);
  }
  return 0;
}

RECT CUpdateDlg::PercentArea() const {
  RECT area{};
  if (HWND label = GetDlgItem(IDC_UPDATE_PERCENT)) {
    ::GetWindowRect(label, &area);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
  }
  return area;
}

std::string CUpdateDlg::PercentText() const {
  char text[32] = "";
  if (HWND label = GetDlgItem(IDC_UPDATE_PERCENT)) ::GetWindowTextA(label, text, sizeof(text));
  return text;
}

void CUpdateDlg::OnTimer(UINT_PTR id) {
  if (id != kProgressTimer) {
    SetMsgHandled(false);
    return;
  }
  DWORD total = 0, received = 0;
  m_download.GetSizeInfo(nullptr, &total, &received);
  // The bar takes the truncated percentage through OnProgress; the label shows the rounded one.
  SendMessage(kMsgUpdateDlgProgress, static_cast<WPARAM>(TruncatedPercent(total, received)));
  char text[16];
  std::snprintf(text, sizeof(text), "%d%%", RoundedPercent(total, received));
  if (HWND label = GetDlgItem(IDC_UPDATE_PERCENT)) {
    ::SetWindowTextA(label, text);
    // The label is hidden and the dialog paints its text, so its area must be repainted.
    InvalidateRect(PercentArea(), TRUE);
  }
}

LRESULT CUpdateDlg::OnProgress(UINT, WPARAM percent, LPARAM) {
  // Sets the position only on a change, so a steady reading does not redraw the bar.
  if (static_cast<int>(percent) != m_progress.GetPos()) m_progress.SetPos(static_cast<int>(percent));
  return 0;
}

void CUpdateDlg::Paint(HDC dc) {
  const RECT client = GetClientRect();
  CMemDC memory(dc, client);
  ::FillRect(memory, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  if (m_skin) DrawSkinPieces(memory, m_skin->FindPicture("DlgBkgUI"), m_frame);
  ::SetBkMode(memory, TRANSPARENT);
  // The system font stands in when CreateWindowFont returned null; the previous font is selected
  // back at the end.
  HGDIOBJ previous = ::SelectObject(memory, m_titleFont ? m_titleFont : ::GetStockObject(SYSTEM_FONT));
  RECT title{10, 8, 150, 26};
  ::DrawTextA(memory, "游戏大厅更新", -1, &title, DT_LEFT | DT_TOP | DT_NOPREFIX);
  if (HWND label = GetDlgItem(IDC_UPDATE_PERCENT)) {
    RECT area = PercentArea();
    ::SelectObject(memory, reinterpret_cast<HFONT>(::SendMessageA(label, WM_GETFONT, 0, 0)));
    ::SetTextColor(memory, kLabelColor);
    // The percentage is read back from the hidden label, which OnTimer keeps current.
    const std::string percent = PercentText();
    ::DrawTextA(memory, percent.c_str(), -1, &area, DT_CENTER | DT_TOP | DT_NOPREFIX | DT_SINGLELINE);
  }
  ::SelectObject(memory, previous);
}

// Does not wait for the thread; the flow sees m_cancelled through isCancelled, and the destructor
// joins.
void CUpdateDlg::CancelUpdate() {
  s_updated = false;
  m_cancelled = true;
  m_download.Cancel();
  EndDialog(IDCANCEL);
}

void CUpdateDlg::OnClose() { CancelUpdate(); }

void CUpdateDlg::OnCommand(UINT, int id, HWND) {
  // The close button, the cancel button and Escape (IDCANCEL) all cancel; other commands go to the
  // default handling.
  if (id == kCloseId || id == kCancelId || id == IDCANCEL) {
    CancelUpdate();
    return;
  }
  SetMsgHandled(false);
}

LRESULT CUpdateDlg::OnUpdateFailed(UINT, WPARAM, LPARAM) {
  s_updated = false;
  EndDialog(IDCANCEL);
  return 0;
}

LRESULT CUpdateDlg::OnUpdateSucceeded(UINT, WPARAM, LPARAM) {
  s_updated = true;
  EndDialog(IDOK);
  return 0;
}

// Stops the timer even when the thread never sent the stop request.
void CUpdateDlg::OnDestroy() { KillTimer(kProgressTimer); }

}  // namespace vanto
