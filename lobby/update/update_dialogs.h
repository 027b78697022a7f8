// CUpdateDlg: runs the update procedure on its thread and shows the download's progress.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/dialog.h"
#include "lobby/skin/button_ex.h"
#include "lobby/skin/skin_draw.h"
#include "lobby/update/auto_download.h"
#include "lobby/update/update_dialogs_resource.h"
#include "lobby/update/update_flow.h"
#include "lobby/update/we_progress_ctrl.h"

namespace vanto {

class CClientSkin;

constexpr UINT kMsgUpdateDlgFailed = WM_USER + 2000;      // 3024
constexpr UINT kMsgUpdateDlgSucceeded = WM_USER + 2001;   // 3025
constexpr UINT kMsgUpdateDlgProgress = WM_USER + 20487;   // 21511, wParam = percentage

class CUpdateDlg : public ui::CDialogImplRoot {
 public:
  enum { IDD = IDD_UPDATE_DIALOG };
  static constexpr int kCloseId = 1000;
  static constexpr int kCancelId = 1035;
  static constexpr UINT_PTR kProgressTimer = 101;
  static constexpr COLORREF kLabelColor = RGB(0, 153, 255);

  // `paths` names the program folder and the lobby's version; the mirrors (and the package
  // digest) are read from its catalogue when the dialog starts.
  explicit CUpdateDlg(const UpdatePaths& paths);
  ~CUpdateDlg() override;

  INT_PTR DoModal(HWND parent) { return DoModalTemplate(IDD, parent); }
  HWND Create(HWND parent) { return CreateTemplate(IDD, parent); }

  // The process-wide result: true once an update has succeeded.
  static bool Updated() { return s_updated; }
  static void SetUpdated(bool updated) { s_updated = updated; }

  CAutoDownload& Download() { return m_download; }
  CWEProgressCtrl& Progress() { return m_progress; }
  std::string PercentText() const;
  // Where the dialog draws the percentage (the hidden label's place).
  RECT PercentArea() const;
  const std::vector<std::string>& Mirrors() const { return m_order.mirrors; }
  void SetFault(UpdateFault fault) { m_fault = fault; }  // tests
  // The key the installed catalogue's signature is checked with: the built-in one, unless a
  // test names another; none (nullptr) in a lobby built without key.
  void SetPublisherKey(const PublisherPublicKey* key);
  void Paint(HDC dc);

  BEGIN_MSG_MAP(CUpdateDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_PAINT_AND_PRINTCLIENT(Paint)
    MSG_WM_ERASEBKGND(OnEraseBackground)
    MSG_WM_TIMER(OnTimer)
    MSG_WM_CLOSE(OnClose)
    MSG_WM_COMMAND(OnCommand)
    MESSAGE_HANDLER_EX(kMsgUpdateDlgFailed, OnUpdateFailed)
    MESSAGE_HANDLER_EX(kMsgUpdateDlgSucceeded, OnUpdateSucceeded)
    MESSAGE_HANDLER_EX(kMsgUpdateDlgProgress, OnProgress)
    MESSAGE_HANDLER_EX(kMsgTimerControl, OnTimerControl)
    MSG_WM_DESTROY(OnDestroy)
  END_MSG_MAP()

 private:
  // The update thread asks the window thread to start (wParam 1) or stop the progress timer.
  static constexpr UINT kMsgTimerControl = WM_USER + 2002;
  static unsigned __stdcall ThreadMain(void* self);

  BOOL OnInitDialog(HWND focus, LPARAM);
  BOOL OnEraseBackground(HDC) { return TRUE; }
  void OnTimer(UINT_PTR id);
  void OnClose();
  void OnCommand(UINT code, int id, HWND control);
  LRESULT OnUpdateFailed(UINT, WPARAM, LPARAM);
  LRESULT OnUpdateSucceeded(UINT, WPARAM, LPARAM);
  LRESULT OnProgress(UINT, WPARAM percent, LPARAM);
  LRESULT OnTimerControl(UINT, WPARAM start, LPARAM);
  void OnDestroy();
  void CancelUpdate();
  void WaitForThread();

  static bool s_updated;

  UpdatePaths m_paths;
  UpdateOrder m_order;
  bool m_hasKey;
  PublisherPublicKey m_key;
  CAutoDownload m_download;
  CWEProgressCtrl m_progress;
  CButtonEx m_closeButton, m_cancelButton;
  CClientSkin* m_skin;
  SkinPieceList m_frame;
  HFONT m_titleFont = nullptr;
  HANDLE m_thread = nullptr;
  std::atomic<bool> m_cancelled{false};
  UpdateFault m_fault = UpdateFault::kNone;
};

}  // namespace vanto
