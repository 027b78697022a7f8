// Every fixed text of Tellback's report dialog and of the boxes it shows, and the control ids
// the tools press, asserted on the running windows from the one table of both programs. The
// report is built and uploaded by stand-ins; message boxes, the folder chooser and the links are
// the real ones. (The English dialog is checked by the program's test in an English session.)
#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "common/testing/drawn_text.h"
#include "common/testing/fixed_texts.h"
#include "common/testing/modal_steps.h"
#include "common/testing/win_test_support.h"
#include "reporter/tellback_dlg.h"

namespace vanto {
namespace {

using fixed_texts::FixedText;
using fixed_texts::Shown;
using testing_support::ModalSteps;

std::string Folder() {
  char folder[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, folder);
  return folder;
}

std::string TextOf(HWND window) {
  char text[2048] = {};
  ::GetWindowTextA(window, text, sizeof(text));
  return text;
}

// The real dialog with only the report and the upload played by stand-ins.
class CRealBoxesTellbackDlg : public CTellbackDlg {
 public:
  using CTellbackDlg::CTellbackDlg;
  std::string zip;
  int bugNumber = 5;
  bool control = false;

 protected:
  std::string BuildReport(bool, std::string*) override { return zip; }
  std::function<int()> MakeUploader() override {
    const int bug = bugNumber;
    return [bug] { return bug; };
  }
  bool LeftControlHeld() override { return control; }
  void Wait(DWORD) override {}
  void EndReporter(INT_PTR) override {}
};

// A visible dialog of this process other than the report.
HWND OpenBox(HWND except) { return testing_support::VisibleProcessDialog(::GetCurrentProcessId(), except); }

class TellbackFixedTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    ::InitCommonControls();
    ::CoInitialize(nullptr);
    m_small = Folder() + "\\fixed_texts_sml.tmp";
    std::FILE* file = std::fopen(m_small.c_str(), "wb");
    std::fputs("Access violation\r\n", file);
    std::fclose(file);
    m_zip = Folder() + "\\fixed_texts.zip";
    file = std::fopen(m_zip.c_str(), "wb");
    std::fputs("PK", file);
    std::fclose(file);
    m_handOff.smallInfoPath = m_small;
    m_handOff.bigInfoPath = Folder() + "\\fixed_texts_dtl.tmp";
    m_handOff.dumpPath = Folder() + "\\fixed_texts.dmp";
    m_handOff.title = "RazeDozo exception";
    // A WinDbg that cannot start: its link is enabled and its failure box shows.
    ::SHSetValueA(HKEY_CURRENT_USER, "Software\\Microsoft\\DebuggingTools", "WinDbg", REG_SZ,
                  "C:\\no such debugger\\", 21);
  }
  void TearDown() override {
    ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\Microsoft\\DebuggingTools");
    ::DeleteFileA(m_small.c_str());
    ::DeleteFileA(m_zip.c_str());
    ::CoUninitialize();
  }

  // Opens `window` and asserts `rows` on it.
  void Check(const std::string& window, const std::vector<const FixedText*>& rows);
  void CheckRow(HWND window, const FixedText& row);

  std::string m_small, m_zip;
  TellbackHandOff m_handOff;
};

void TellbackFixedTexts::CheckRow(HWND window, const FixedText& row) {
  SCOPED_TRACE(std::string(row.window) + ": " + (row.text ? row.text : "") + " (" + std::to_string(row.id) + ")");
  switch (row.shown) {
    case Shown::kWindowText:
      EXPECT_EQ(TextOf(window), row.text);
      break;
    case Shown::kControlText:
      ASSERT_NE(::GetDlgItem(window, row.id), nullptr);
      EXPECT_EQ(TextOf(::GetDlgItem(window, row.id)), row.text);
      break;
    case Shown::kControl:
      EXPECT_NE(::GetDlgItem(window, row.id), nullptr);
      break;
    case Shown::kStaticText:
      EXPECT_NE(testing_support::StaticTexts(window).find(row.text), std::string::npos)
          << testing_support::StaticTexts(window);
      break;
    default:
      ADD_FAILURE() << "not a text this window shows";
  }
}

TEST_F(TellbackFixedTexts, EveryTextAndIdOnTheRunningWindows) {
  std::map<std::string, std::vector<const FixedText*>> byWindow;
  for (const FixedText& row : fixed_texts::kReporterTexts)
    if (std::string(row.window) != "report (English)") byWindow[row.window].push_back(&row);
  std::set<std::string> checked;

  CRealBoxesTellbackDlg dialog(m_handOff, "", 936);
  dialog.zip = m_zip;
  ASSERT_NE(dialog.Create(nullptr), nullptr);
  HWND report = dialog.m_hWnd;

  // The dialog itself, its tooltip and its placeholder.
  for (const FixedText* row : byWindow["report"]) {
    if (row->shown != Shown::kTooltip) {
      CheckRow(report, *row);
      continue;
    }
    char tip[512] = "";
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = ::GetDlgItem(report, row->id);
    tool.uId = CTellbackDlg::kRepairToolId;
    tool.lpszText = tip;
    ::SendMessageA(dialog.Tooltip(), TTM_GETTEXTA, sizeof(tip), reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(tip, row->text);
  }
  checked.insert("report");
  for (const FixedText* row : byWindow["placeholder"]) {
    HWND placeholder = dialog.Placeholder();
    ASSERT_NE(placeholder, nullptr);
    testing_support::CPaintedWindow painted(placeholder);
    HFONT font = testing_support::WindowTextFont(::GetParent(placeholder), row->weight);
    const RECT client{0, 0, painted.Width(), painted.Height()};
    EXPECT_TRUE(testing_support::IsTextDrawn(painted.Dc(), client, row->text, font,
                                             ::GetSysColor(COLOR_GRAYTEXT), row->format))
        << row->text;
    ::DeleteObject(font);
  }
  checked.insert("placeholder");

  // The boxes after an upload: pressing send, the upload ends, the box shows; its OK closes it.
  for (const auto& box : {std::make_pair(std::string("upload failed box"), -1),
                          std::make_pair(std::string("upload succeeded box"), 7)}) {
    dialog.bugNumber = box.second;
    bool seen = false;
    ModalSteps().push_back([&] {
      HWND shown = OpenBox(report);
      if (!shown) return false;
      for (const FixedText* row : byWindow[box.first]) CheckRow(shown, *row);
      seen = true;
      ::PostMessageA(shown, WM_COMMAND, IDOK, 0);
      return true;
    });
    testing_support::CModalStepTimer timer;
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEND, BN_CLICKED), 0);
    for (int i = 0; i < 200 && !seen; ++i) {
      testing_support::PumpMessages(10);
      dialog.SendMessage(WM_TIMER, CTellbackDlg::kProgressTimer);
    }
    EXPECT_TRUE(seen) << box.first;
    ModalSteps().clear();
    checked.insert(box.first);
  }

  // The WinDbg link whose debugger cannot start: a box of the link's own thread.
  HWND winDbgBox = nullptr;
  ::SendMessageA(::GetDlgItem(report, IDC_LINK_WINDBG), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  for (int i = 0; i < 200 && !winDbgBox; ++i) {
    testing_support::PumpMessages(20);
    winDbgBox = OpenBox(report);
  }
  ASSERT_NE(winDbgBox, nullptr);
  for (const FixedText* row : byWindow["WinDbg failure box"]) CheckRow(winDbgBox, *row);
  ::PostMessageA(winDbgBox, WM_COMMAND, IDOK, 0);
  checked.insert("WinDbg failure box");

  // Left Ctrl and send: the folder chooser, cancelled.
  dialog.control = true;
  bool chooserSeen = false;
  ModalSteps().push_back([&] {
    HWND chooser = OpenBox(report);
    if (!chooser || ::GetWindow(chooser, GW_OWNER) != report) return false;
    for (const FixedText* row : byWindow["folder chooser"]) CheckRow(chooser, *row);
    chooserSeen = true;
    ::PostMessageA(chooser, WM_COMMAND, IDCANCEL, 0);
    return true;
  });
  {
    testing_support::CModalStepTimer timer;
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEND, BN_CLICKED), 0);
  }
  ModalSteps().clear();
  EXPECT_TRUE(chooserSeen);
  checked.insert("folder chooser");

  // Every window of the table was opened here.
  for (const auto& window : byWindow) EXPECT_EQ(checked.count(window.first), 1u) << window.first;
  dialog.DestroyWindow();
}

// Enter presses the send button (the default button); Esc does nothing; the cancel button (id 1)
// sends silently and ends.
TEST_F(TellbackFixedTexts, EnterSendsEscDoesNothingCancelEnds) {
  struct CCountingDlg : CRealBoxesTellbackDlg {
    using CRealBoxesTellbackDlg::CRealBoxesTellbackDlg;
    int uploads = 0;
    INT_PTR ended = -99;
    std::function<int()> MakeUploader() override {
      ++uploads;
      return [] { return -1; };
    }
    void ShowMessage(const std::string&, const char*, UINT) override {}
    void EndReporter(INT_PTR result) override { ended = result; }
  };
  CCountingDlg dialog(m_handOff, "", 936);
  dialog.zip = m_zip;
  ASSERT_NE(dialog.Create(nullptr), nullptr);
  // A key pressed in the window with the focus (the comment box), through a dialog's loop.
  auto key = [&](UINT vk) {
    ::PostMessageA(::GetFocus(), WM_KEYDOWN, vk, 0);
    const DWORD end = ::GetTickCount() + 100;
    while (static_cast<LONG>(end - ::GetTickCount()) > 0) {
      MSG msg;
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (::IsDialogMessageA(dialog.m_hWnd, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
      ::Sleep(1);
    }
  };
  ASSERT_EQ(::GetFocus(), dialog.GetDlgItem(IDC_ATTACH));
  key(VK_ESCAPE);
  EXPECT_EQ(dialog.ended, -99);
  EXPECT_EQ(dialog.uploads, 0);
  key(VK_RETURN);
  EXPECT_EQ(dialog.uploads, 1);
  EXPECT_EQ(dialog.ended, -99);
  for (int i = 0; i < 200 && dialog.Uploading(); ++i) {
    ::Sleep(10);
    dialog.SendMessage(WM_TIMER, CTellbackDlg::kProgressTimer);
  }
  HWND cancel = dialog.GetDlgItem(1);
  ASSERT_NE(cancel, nullptr);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
  EXPECT_EQ(dialog.ended, IDCANCEL);
  dialog.DestroyWindow();
}

}  // namespace
}  // namespace vanto
