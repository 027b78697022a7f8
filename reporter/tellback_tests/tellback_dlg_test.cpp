// The reporter's dialog on a real window: set-up, send, failure and retry, spinner, cancel,
// saving a copy, links and painting. Report building, upload, message boxes and the folder
// chooser are replaced by recorders.
#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "reporter/tellback_dlg.h"

namespace vanto {
namespace {

// Replaces the dialog's outside effects with recorders: building the report, making the uploader,
// message boxes, link commands, the folder chooser, the left Control key, waiting and ending. The
// fields below are what the tests set beforehand or read afterwards.
class CTestTellbackDlg : public CTellbackDlg {
 public:
  using CTellbackDlg::CTellbackDlg;

  // The path BuildReport hands back. An empty value means the archive could not be built; the
  // dialog then uploads nothing and builds again on the next press.
  std::string zipToReturn;
  int builds = 0;
  bool lastSilent = false;
  std::string lastAttach;
  // MakeUploader returns this function. Its result is the upload outcome: 1234 and 7 appear as bug
  // numbers in the success messages, and -1 leads to UploadFailedMessage.
  std::function<int()> uploader = [] { return 1234; };
  int uploads = 0;
  std::vector<std::string> messages;
  std::vector<UINT> messageFlags;
  std::vector<std::string> linkCommands;
  std::string folder;
  bool control = false;
  // Stays -99 until EndReporter is called, so a test can tell that the dialog did not end, as
  // after a failed upload.
  INT_PTR ended = -99;

 protected:
  // Records whether the send was silent and the comment passed in, and counts the calls so tests
  // can see whether an archive is reused.
  std::string BuildReport(bool silent, std::string* attachText) override {
    ++builds;
    lastSilent = silent;
    lastAttach = *attachText;
    return zipToReturn;
  }
  std::function<int()> MakeUploader() override {
    ++uploads;
    return uploader;
  }
  void ShowMessage(const std::string& text, const char* caption, UINT flags) override {
    EXPECT_STREQ(caption, "Tellback");
    messages.push_back(text);
    messageFlags.push_back(flags);
  }
  void StartLinkCommand(const std::string& command) override { linkCommands.push_back(command); }
  std::string BrowseForFolder() override { return folder; }
  bool LeftControlHeld() override { return control; }
  // Returns at once, so nothing the dialog waits on slows the tests.
  void Wait(DWORD) override {}
  void EndReporter(INT_PTR result) override { ended = result; }
};

// The current directory, without a trailing backslash; callers append "\\name".
std::string Folder() {
  char folder[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, folder);
  return folder;
}

// ASSERT_NE in a void helper only leaves this helper on failure; the calling test goes on.
void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string Text(HWND window) {
  char text[2048] = {};
  ::GetWindowTextA(window, text, sizeof(text));
  return text;
}

// Each test opens a fresh dialog over a hand-off whose small-info file holds a short
// access-violation description.
class TellbackDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::InitCommonControls();
    m_smallInfo = Folder() + "\\sml_test.tmp";
    WriteFile(m_smallInfo, "\t\tAccess violation\r\n\r\n@:         C:\\Game\\VantoGame.exe\r\n");
    m_handOff.smallInfoPath = m_smallInfo;
    m_handOff.bigInfoPath = Folder() + "\\dtl_test.tmp";
    m_handOff.dumpPath = " ";
    m_handOff.title = "RazeDozo exception";
    m_handOff.userInfo = "VantoRazeDozo";
    ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\Microsoft\\DebuggingTools");
  }
  void TearDown() override {
    if (m_dialog && m_dialog->IsWindow()) m_dialog->DestroyWindow();
    m_dialog.reset();
    ::DeleteFileA(m_smallInfo.c_str());
  }

  // Creates the dialog as a real window with code page 936 by default. Creating it again through
  // reset destroys the previous C++ object.
  CTestTellbackDlg& Open(int codePage = 936) {
    m_dialog.reset(new CTestTellbackDlg(m_handOff, "", codePage));
    m_dialog->zipToReturn = Folder() + "\\crash_test.zip";
    EXPECT_NE(m_dialog->Create(nullptr), nullptr);
    return *m_dialog;
  }
  HWND Item(int id) { return m_dialog->GetDlgItem(id); }
  // SendMessage runs the command handler before returning. Its lParam is 0, so there is no control
  // handle.
  void Press(int id) { m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // Runs the progress timer until the upload has ended (bounded).
  void FinishUpload() {
    // Sends at most 200 progress ticks with 10 ms between them, about two seconds in all. Only a
    // tick lets the dialog notice that the upload has ended and show its message.
    for (int i = 0; i < 200 && m_dialog->Uploading(); ++i) {
      ::Sleep(10);
      m_dialog->SendMessage(WM_TIMER, CTellbackDlg::kProgressTimer);
    }
    EXPECT_FALSE(m_dialog->Uploading());
  }

  std::string m_smallInfo;
  TellbackHandOff m_handOff;
  std::unique_ptr<CTestTellbackDlg> m_dialog;
};

TEST_F(TellbackDlgTest, SetUpShowsTheHandOff) {
  CTestTellbackDlg& dialog = Open();
  EXPECT_EQ(Text(Item(IDC_SMALL_INFO)), "\t\tAccess violation\r\n\r\n@:         C:\\Game\\VantoGame.exe\r\n");
  EXPECT_EQ(Text(Item(IDC_TITLE)), "RazeDozo exception");
  EXPECT_EQ(Text(dialog), "《Orvanta》出现了错误");
  EXPECT_TRUE(::IsWindowEnabled(Item(IDC_SEND)));
  EXPECT_EQ(::GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
  EXPECT_EQ(::GetFocus(), Item(IDC_ATTACH));
  LOGFONTA font{};
  ASSERT_TRUE(::GetObjectA(dialog.LinkFont(), sizeof(font), &font));
  EXPECT_TRUE(font.lfUnderline);
  // No WinDbg registered: its link is disabled.
  EXPECT_FALSE(::IsWindowEnabled(Item(IDC_LINK_WINDBG)));
  // The repair link's tooltip.
  ASSERT_NE(dialog.Tooltip(), nullptr);
  // Only the repair link has a tooltip.
  EXPECT_EQ(::SendMessageA(dialog.Tooltip(), TTM_GETTOOLCOUNT, 0, 0), 1);
  char tip[256] = {};
  TTTOOLINFOA tool{};
  // The V2 size is used for the query, with lpszText pointing at the buffer that TTM_GETTEXTA
  // fills.
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.hwnd = Item(IDC_LINK_REPAIR);
  tool.uId = CTellbackDlg::kRepairToolId;
  tool.lpszText = tip;
  ::SendMessageA(dialog.Tooltip(), TTM_GETTEXTA, sizeof(tip), reinterpret_cast<LPARAM>(&tool));
  EXPECT_STREQ(tip, kRepairTooltip);
  EXPECT_EQ(::SendMessageA(dialog.Tooltip(), TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 16960);
}

TEST_F(TellbackDlgTest, PlaceholderFollowsTheCommentBox) {
  CTestTellbackDlg& dialog = Open();
  HWND placeholder = dialog.Placeholder();
  ASSERT_NE(placeholder, nullptr);
  // The placeholder is a child of the comment box, not of the dialog.
  EXPECT_EQ(::GetParent(placeholder), Item(IDC_ATTACH));
  EXPECT_TRUE(::IsWindowVisible(placeholder));
  ::SetWindowTextA(Item(IDC_ATTACH), "qq 12345");
  // Visibility is only updated on a placeholder timer tick, so the test sends one after each text
  // change.
  dialog.SendMessage(WM_TIMER, CTellbackDlg::kPlaceholderTimer);
  EXPECT_FALSE(::IsWindowVisible(placeholder));
  ::SetWindowTextA(Item(IDC_ATTACH), "");
  dialog.SendMessage(WM_TIMER, CTellbackDlg::kPlaceholderTimer);
  EXPECT_TRUE(::IsWindowVisible(placeholder));
}

// Paints into a memory bitmap and counts pixels of one colour.
int CountPixels(HWND window, COLORREF colour) {
  RECT client{};
  ::GetClientRect(window, &client);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  int count = 0;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x)
      if (::GetPixel(memory, x, y) == colour) ++count;
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return count;
}

TEST_F(TellbackDlgTest, LinksAreBlueWithAHandAndRunTheirCommands) {
  CTestTellbackDlg& dialog = Open();
  // More than 10 pure-blue pixels shows that the link text was painted in blue.
  EXPECT_GT(CountPixels(Item(IDC_LINK_DETAIL), RGB(0, 0, 255)), 10);
  EXPECT_GT(CountPixels(Item(IDC_LINK_REPAIR), RGB(0, 0, 255)), 10);
  EXPECT_GT(CountPixels(dialog.Placeholder(), ::GetSysColor(COLOR_GRAYTEXT)), 10);
  // A true result means the link handled WM_SETCURSOR itself; the next check shows that it set the
  // hand cursor.
  EXPECT_TRUE(::SendMessageA(Item(IDC_LINK_DETAIL), WM_SETCURSOR,
                             reinterpret_cast<WPARAM>(Item(IDC_LINK_DETAIL)),
                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_HAND));
  ::SendMessageA(Item(IDC_LINK_DETAIL), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  ::SendMessageA(Item(IDC_LINK_REPAIR), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  // The clicks are recorded in order: the detail link gives "1" and the repair link gives "3".
  EXPECT_EQ(dialog.linkCommands, (std::vector<std::string>{"1", "3"}));
}

TEST_F(TellbackDlgTest, WinDbgLinkWhenRegistered) {
  ::SHSetValueA(HKEY_CURRENT_USER, "Software\\Microsoft\\DebuggingTools", "WinDbg", REG_SZ,
                "C:\\Dbg\\", 8);
  CTestTellbackDlg& dialog = Open();
  EXPECT_TRUE(::IsWindowEnabled(Item(IDC_LINK_WINDBG)));
  ::SendMessageA(Item(IDC_LINK_WINDBG), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(dialog.linkCommands, (std::vector<std::string>{"2"}));
  ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\Microsoft\\DebuggingTools");
}

// 1500 characters are cut to 1023, both in the control and in SmallInfoText.
TEST_F(TellbackDlgTest, SmallInfoIsCutAndMissingFilesAreHarmless) {
  WriteFile(m_smallInfo, std::string(1500, 'k'));
  Open();
  EXPECT_EQ(Text(Item(IDC_SMALL_INFO)).size(), 1023u);
  EXPECT_EQ(m_dialog->SmallInfoText().size(), 1023u);
  // The old window is destroyed before Open replaces the object.
  m_dialog->DestroyWindow();
  m_handOff.smallInfoPath = Folder() + "\\no_such_file.tmp";
  Open();
  EXPECT_EQ(Text(Item(IDC_SMALL_INFO)), "");
}

// Disabling Send does not disable the silent send: cancel still uploads once and ends with
// IDCANCEL.
TEST_F(TellbackDlgTest, DisableSendDisablesTheButtonButCancelStillSends) {
  m_handOff.disableSend = true;
  CTestTellbackDlg& dialog = Open();
  EXPECT_FALSE(::IsWindowEnabled(Item(IDC_SEND)));
  Press(IDC_CANCEL_SEND);
  EXPECT_EQ(dialog.uploads, 1);
  EXPECT_EQ(dialog.ended, IDCANCEL);
}

TEST_F(TellbackDlgTest, SendShowsTheBugNumberAndEnds) {
  CTestTellbackDlg& dialog = Open();
  std::string caption = Text(Item(IDC_SEND));
  ::SetWindowTextA(Item(IDC_ATTACH), "qq 12345");
  Press(IDC_SEND);
  EXPECT_EQ(dialog.builds, 1);
  EXPECT_FALSE(dialog.lastSilent);
  EXPECT_EQ(dialog.lastAttach, "qq 12345");
  EXPECT_FALSE(::IsWindowEnabled(Item(IDC_SEND)));
  FinishUpload();
  ASSERT_EQ(dialog.messages.size(), 1u);
  EXPECT_EQ(dialog.messages[0], "发送成功!\n您提交的BUG序列号为: 1234");
  EXPECT_EQ(dialog.messageFlags[0], static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(dialog.ended, IDOK);
  // Only the start is compared, so a spinner character left after the caption does not fail the
  // test.
  EXPECT_EQ(Text(Item(IDC_SEND)).substr(0, caption.size()), caption);
}

TEST_F(TellbackDlgTest, FailedUploadRestoresTheButtonAndRetriesWithTheSameArchive) {
  CTestTellbackDlg& dialog = Open();
  dialog.uploader = [] { return -1; };
  std::string caption = Text(Item(IDC_SEND));
  Press(IDC_SEND);
  FinishUpload();
  ASSERT_EQ(dialog.messages.size(), 1u);
  // On failure the message names the archive's path. The button is re-enabled with its plain
  // caption, and the dialog stays open.
  EXPECT_EQ(dialog.messages[0], UploadFailedMessage(dialog.zipToReturn));
  EXPECT_EQ(dialog.messageFlags[0], static_cast<UINT>(MB_ICONERROR));
  EXPECT_TRUE(::IsWindowEnabled(Item(IDC_SEND)));
  EXPECT_EQ(Text(Item(IDC_SEND)), caption);
  EXPECT_EQ(dialog.ended, -99);
  Press(IDC_SEND);
  FinishUpload();
  // The retry reuses the path from the first build instead of calling BuildReport again.
  EXPECT_EQ(dialog.builds, 1);  // built once, sent twice
  EXPECT_EQ(dialog.uploads, 2);
}

TEST_F(TellbackDlgTest, SpinnerTurnsWhileUploading) {
  CTestTellbackDlg& dialog = Open();
  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The upload blocks on a manual-reset event, which keeps it running while the ticks below are
  // sent.
  dialog.uploader = [release] {
    ::WaitForSingleObject(release, 10000);
    return 7;
  };
  std::string caption = Text(Item(IDC_SEND));
  Press(IDC_SEND);
  dialog.SendMessage(WM_TIMER, CTellbackDlg::kProgressTimer);
  // Each tick adds the next spinner character after the caption: first "-", then "\\".
  EXPECT_EQ(Text(Item(IDC_SEND)), caption + "-");
  dialog.SendMessage(WM_TIMER, CTellbackDlg::kProgressTimer);
  EXPECT_EQ(Text(Item(IDC_SEND)), caption + "\\");
  EXPECT_TRUE(dialog.messages.empty());
  // Pressing again while the upload runs starts nothing new.
  Press(IDC_SEND);
  EXPECT_EQ(dialog.uploads, 1);
  ::SetEvent(release);
  FinishUpload();
  EXPECT_EQ(dialog.messages.back(), UploadSucceededMessage(7));
  ::CloseHandle(release);
}

TEST_F(TellbackDlgTest, CancelAndCloseSendSilently) {
  // Case 0 presses the cancel button and case 1 closes the window. Both must build a silent report
  // and upload it once.
  for (UINT how : {0u, 1u}) {
    SCOPED_TRACE(how);
    CTestTellbackDlg& dialog = Open();
    if (how == 0)
      Press(IDC_CANCEL_SEND);
    else
      dialog.SendMessage(WM_CLOSE);
    EXPECT_EQ(dialog.builds, 1);
    EXPECT_TRUE(dialog.lastSilent);
    EXPECT_EQ(dialog.uploads, 1);
    EXPECT_EQ(dialog.ended, IDCANCEL);
    EXPECT_TRUE(dialog.messages.empty());
    // The window is destroyed before the next iteration's Open replaces the object.
    dialog.DestroyWindow();
  }
}

TEST_F(TellbackDlgTest, ArchiveThatCannotBeBuiltIsBuiltAgainOnTheNextPress) {
  CTestTellbackDlg& dialog = Open();
  // An empty path means the build failed: nothing is uploaded, and Send stays enabled.
  dialog.zipToReturn = "";
  Press(IDC_SEND);
  EXPECT_EQ(dialog.uploads, 0);
  EXPECT_TRUE(::IsWindowEnabled(Item(IDC_SEND)));
  Press(IDC_SEND);
  EXPECT_EQ(dialog.builds, 2);
}

// While Control is held, Send copies the archive into the chosen folder instead of uploading it.
TEST_F(TellbackDlgTest, ControlSendSavesACopyAndUploadsNothing) {
  CTestTellbackDlg& dialog = Open();
  std::string saved = Folder() + "\\saved_copies";
  ::CreateDirectoryA(saved.c_str(), nullptr);
  ::DeleteFileA((saved + "\\crash_test.zip").c_str());
  // The archive file must exist for the copy to have something to copy.
  WriteFile(dialog.zipToReturn, "PK-archive");
  dialog.control = true;
  dialog.folder = saved;
  Press(IDC_SEND);
  EXPECT_EQ(dialog.uploads, 0);
  EXPECT_TRUE(::IsWindowEnabled(Item(IDC_SEND)));
  EXPECT_TRUE(::PathFileExistsA((saved + "\\crash_test.zip").c_str()));
  // Cancelled folder choice: nothing copied, nothing sent.
  dialog.folder = "";
  Press(IDC_SEND);
  EXPECT_EQ(dialog.uploads, 0);
  ::DeleteFileA((saved + "\\crash_test.zip").c_str());
  ::RemoveDirectoryA(saved.c_str());
  ::DeleteFileA(dialog.zipToReturn.c_str());
}

}  // namespace
}  // namespace vanto
