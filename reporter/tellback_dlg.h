// The reporter's dialog: shows the crash, takes the player's comment, sends the report (or
// saves a copy), and sends it silently when the player cancels.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "common/ui/dialog.h"
#include "common/win_handles.h"
#include "reporter/resource.h"
#include "reporter/tellback_report_calls.h"
#include "reporter/tellback_rules.h"

namespace vanto {

// Paints a link: its caption at the top-left in blue, on the dialog's background.
void PaintLink(HDC dc, const RECT& client, const std::string& caption, HFONT font);
// Paints the comment box's placeholder: window colour, one grey centred line.
void PaintPlaceholder(HDC dc, const RECT& client, const std::string& text, HFONT font);

// A static control turned into a link: blue text, hand cursor, click runs its command.
class CLinkCtrl : public ui::CWindowImpl<CLinkCtrl> {
 public:
  std::string m_caption;  // read from the control, at most 64 bytes
  std::string m_command;
  bool m_hover = false;
  HFONT m_font = nullptr;
  std::function<void(const std::string& command)> m_onClick;

  BOOL Attach(HWND control, const char* command, HFONT font);

  BEGIN_MSG_MAP(CLinkCtrl)
    MSG_WM_PAINT(OnPaint)
    MSG_WM_PRINTCLIENT(OnPrintClient)
    MSG_WM_ERASEBKGND(OnEraseBackground)
    MSG_WM_SETCURSOR(OnSetCursor)
    MSG_WM_MOUSEMOVE(OnMouseMove)
    MSG_WM_MOUSELEAVE(OnMouseLeave)
    MSG_WM_LBUTTONUP(OnLButtonUp)
  END_MSG_MAP()

 private:
  void OnPaint(HDC);
  void OnPrintClient(HDC dc, UINT);
  BOOL OnEraseBackground(HDC) { return TRUE; }
  BOOL OnSetCursor(HWND, UINT, UINT);
  void OnMouseMove(UINT, POINT);
  void OnMouseLeave();
  void OnLButtonUp(UINT, POINT);
};

// A multi-line edit box of the dialog that keeps Esc to itself: such a box would otherwise
// close its dialog on Esc, and Esc is meant to do nothing.
class CEscapeProofEdit : public ui::CWindowImpl<CEscapeProofEdit> {
 public:
  BEGIN_MSG_MAP(CEscapeProofEdit)
    MESSAGE_HANDLER_EX(WM_GETDLGCODE, OnGetDlgCode)
    MESSAGE_HANDLER_EX(WM_KEYDOWN, OnKey)
    MESSAGE_HANDLER_EX(WM_CHAR, OnKey)
  END_MSG_MAP()

 private:
  LRESULT OnGetDlgCode(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnKey(UINT msg, WPARAM wParam, LPARAM lParam);
};

// The grey hint laid over the empty comment box.
class CPlaceholderCtrl : public ui::CWindowImpl<CPlaceholderCtrl> {
 public:
  std::string m_text;

  BEGIN_MSG_MAP(CPlaceholderCtrl)
    MSG_WM_PAINT(OnPaint)
    MSG_WM_PRINTCLIENT(OnPrintClient)
    MSG_WM_ERASEBKGND(OnEraseBackground)
  END_MSG_MAP()

 private:
  HFONT Font() const;
  void OnPaint(HDC);
  void OnPrintClient(HDC dc, UINT);
  BOOL OnEraseBackground(HDC) { return TRUE; }
};

class CTellbackDlg : public ui::CDialogImpl<CTellbackDlg> {
 public:
  enum { IDD = IDD_TELLBACK };
  static constexpr UINT_PTR kProgressTimer = 101;
  static constexpr UINT kProgressInterval = 800;
  static constexpr UINT_PTR kPlaceholderTimer = 102;
  static constexpr UINT kPlaceholderInterval = 100;
  static constexpr UINT kSilentSendWait = 1000;
  static constexpr int kRepairToolId = 10010;

  CTellbackDlg(const TellbackHandOff& handOff, const std::string& extraInfoPath, int codePage);
  ~CTellbackDlg() override;

  BEGIN_MSG_MAP(CTellbackDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_TIMER(OnTimer)
    MSG_WM_CLOSE(OnClose)
    COMMAND_ID_HANDLER_EX(IDC_SEND, OnSend)
    COMMAND_ID_HANDLER_EX(IDC_CANCEL_SEND, OnCancel)
  END_MSG_MAP()

  // State the tests look at.
  const std::string& ZipPath() const { return m_zipPath; }
  const std::string& SmallInfoText() const { return m_smallInfoText; }
  const std::string& AttachText() const { return m_attachText; }
  bool SilentMode() const { return m_silent; }
  bool Uploading() const { return m_uploadThread != nullptr; }
  HWND Placeholder() const { return m_placeholder.m_hWnd; }
  HWND Tooltip() const { return m_tooltip; }
  HFONT LinkFont() const { return m_linkFont.Get(); }

 protected:
  // Seams for the tests; the defaults do the real work.
  virtual std::string BuildReport(bool silent, std::string* attachText);
  // Made on the dialog thread, run on the upload thread: must not touch the dialog.
  virtual std::function<int()> MakeUploader();
  // A copy of the built archive kept until it is delivered (null: not kept). Not called when
  // the player's settings say reports are not to be sent.
  virtual std::shared_ptr<CKeptReport> KeepReport();
  virtual void ShowMessage(const std::string& text, const char* caption, UINT flags);
  virtual void StartLinkCommand(const std::string& command);
  // The folder chosen for a saved copy, or empty.
  virtual std::string BrowseForFolder();
  virtual bool LeftControlHeld();
  virtual void Wait(DWORD milliseconds) { ::Sleep(milliseconds); }
  virtual void EndReporter(INT_PTR result);

 private:
  BOOL OnInitDialog(HWND, LPARAM);
  void OnTimer(UINT_PTR id);
  void OnClose();
  void OnSend(UINT, int, HWND);
  void OnCancel(UINT, int, HWND);

  void MakeLinkFont();
  void CentreTopmost();
  void LoadSmallInfo();
  void SetUpLinks();
  void SetUpPlaceholder();
  void SetUpRepairTooltip();
  void BuildReportIfNeeded();
  // Starts the upload thread; false when it could not be created.
  bool StartUpload();
  void SaveCopy();
  void OnProgressTimer();
  void SilentSendAndEnd();
  std::string ReadAttachText() const;

  TellbackHandOff m_handOff;
  std::string m_extraInfoPath;
  int m_codePage;
  std::string m_smallInfoText;
  std::string m_attachText;
  std::string m_zipPath;
  bool m_silent = true;
  std::string m_sendCaption;
  unsigned m_spinner = 0;
  std::string m_winDbgPath;

  struct UploadJob {
    std::function<int()> upload;
    std::atomic<int> bugNumber{-1};
  };
  std::shared_ptr<UploadJob> m_uploadJob;
  std::shared_ptr<CKeptReport> m_kept;
  bool m_keptAttemptCounted = false;
  HANDLE m_uploadThread = nullptr;

  UniqueFont m_linkFont;
  CLinkCtrl m_detailLink, m_winDbgLink, m_repairLink;
  CPlaceholderCtrl m_placeholder;
  CEscapeProofEdit m_smallInfoEdit, m_attachEdit;
  HWND m_tooltip = nullptr;
};

}  // namespace vanto
