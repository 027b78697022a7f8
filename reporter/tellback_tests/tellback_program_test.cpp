// The real Tellback.exe started with hand-off variables: no window without its inputs, the
// dialog in Chinese and in English (screenshots saved beside the test as tellback_*.bmp),
// the small-info text cut to 1023 bytes, and closing ends the program.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/testing/fixed_texts.h"
#include "common/testing/modal_steps.h"

namespace {

// Working directory of the test process, where the hand-off files and screenshots go; a failed
// call leaves the buffer zeroed, so the result is then an empty string.
std::string Folder() {
  char folder[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, folder);
  return folder;
}

// ASSERT_NE in a void helper returns only from this helper, so the calling test goes on with the
// file unwritten.
void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// Copies the screen area under the window's rectangle, so anything overlapping the dialog is
// captured too, and writes it as an uncompressed 24-bit bitmap file; returns false only if the
// file cannot be opened or closed.
bool SaveWindowShot(HWND window, const std::string& path) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  ::SelectObject(memory, old);
  // The bitmap is taken back out of the memory DC above because GetDIBits needs a bitmap not
  // selected into any DC; a positive biHeight makes the rows bottom-up.
  BITMAPINFOHEADER info{};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  // Each row is padded to a multiple of four bytes: a 101-pixel width needs 303 bytes, rounded up
  // to 304.
  int stride = (width * 3 + 3) & ~3;
  std::vector<char> pixels(static_cast<size_t>(stride) * height);
  ::GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
              DIB_RGB_COLORS);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  // Pixels follow the two headers directly; a 24-bit image has no color table.
  header.bfOffBits = sizeof(header) + sizeof(info);
  header.bfSize = header.bfOffBits + static_cast<DWORD>(pixels.size());
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  std::fwrite(&header, sizeof(header), 1, file);
  std::fwrite(&info, sizeof(info), 1, file);
  std::fwrite(pixels.data(), 1, pixels.size(), file);
  return std::fclose(file) == 0;
}


class TellbackProgramTest : public ::testing::Test {
 protected:
  // Writes the small and big info files and sets each hand-off variable in this process's
  // environment for the child to inherit; the missing-inputs test calls this again per case to
  // restore the full set.
  void SetUp() override {
    const char* programs = std::getenv("VANTO_PROGRAM_DIR");
    ASSERT_NE(programs, nullptr);
    m_program = std::string(programs) + "/Tellback.exe";
    m_small = Folder() + "\\program_sml.tmp";
    m_big = Folder() + "\\program_dtl.tmp";
    WriteFile(m_small, "\t\tAccess violation\r\n\r\n@:         C:\\Game\\VantoGame.exe\r\n");
    WriteFile(m_big, "big\r\n");
    Set("KXTellback_SmallInfo", m_small);
    Set("KXTellback_BigInfo", m_big);
    Set("KXTellback_DumpFile", " ");
    Set("KXTellback_Title", "RazeDozo exception");
    Set("KXTellback_DisableSend", "false");
    Set("KXTellback_UserInfo", "VantoRazeDozo");
  }
  // Kills a program a failed test left running, removes the two files, and sets LC_ALL to the
  // Chinese locale so the English one set by one test does not carry into the next.
  void TearDown() override {
    if (m_process) {
      ::TerminateProcess(m_process, 1);
      ::CloseHandle(m_process);
    }
    ::DeleteFileA(m_small.c_str());
    ::DeleteFileA(m_big.c_str());
    ::SetEnvironmentVariableA("LC_ALL", "zh_CN.UTF-8");
  }
  static void Set(const char* name, const std::string& value) {
    ::SetEnvironmentVariableA(name, value.c_str());
  }
  void Start() {
    // The path is quoted so a folder with spaces stays one argument; the string must be writable
    // because CreateProcessA may change the command-line buffer.
    std::string commandLine = "\"" + m_program + "\" ignored arguments";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // A null environment makes the child inherit this process's variables, which is how the values
    // set in SetUp reach the program.
    ASSERT_TRUE(::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &process));
    ::CloseHandle(process.hThread);
    m_process = process.hProcess;
    m_processId = process.dwProcessId;
  }
  // The program's top-level dialog, waiting up to `ms`.
  HWND FindDialog(DWORD ms) {
    // Polls in 50 ms steps, so 10000 ms is at most 200 checks; the wait on the process doubles as
    // the sleep and ends the search early once the program has exited.
    for (DWORD waited = 0; waited < ms; waited += 50) {
      HWND found = vanto::testing_support::VisibleProcessDialog(m_processId);
      if (found) return found;
      if (::WaitForSingleObject(m_process, 50) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }
  DWORD WaitForExit(DWORD ms) {
    EXPECT_EQ(::WaitForSingleObject(m_process, ms), WAIT_OBJECT_0);
    // Starts at 1 so a failed GetExitCodeProcess never reads as a clean exit of 0; a process still
    // running reports STILL_ACTIVE.
    DWORD code = 1;
    ::GetExitCodeProcess(m_process, &code);
    return code;
  }

  std::string m_program, m_small, m_big;
  // Owned handle of the started program; null when none is held, which TearDown checks before
  // terminating.
  HANDLE m_process = nullptr;
  DWORD m_processId = 0;
};

// Each case removes one required variable or gives the big-info path 300 bytes, beyond its
// 260-byte limit; the program must exit with 0 without showing a dialog.
TEST_F(TellbackProgramTest, MissingOrOverlongInputsShowNoWindow) {
  const struct {
    const char* name;
    std::string value;
  } kCases[] = {
      {"KXTellback_Title", ""},
      {"KXTellback_SmallInfo", ""},
      {"KXTellback_DumpFile", ""},
      {"KXTellback_BigInfo", std::string(300, 'b')},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // An empty case value means the variable is deleted: passing null removes it from the
    // environment.
    if (c.value.empty())
      ::SetEnvironmentVariableA(c.name, nullptr);
    else
      Set(c.name, c.value);
    Start();
    EXPECT_EQ(FindDialog(10000), nullptr);
    EXPECT_EQ(WaitForExit(10000), 0u);
    ::CloseHandle(m_process);
    m_process = nullptr;
  }
}

TEST_F(TellbackProgramTest, ChineseDialogWithTheCutSmallInfo) {
  // 1500 bytes of small info, of which the dialog's control 1002 must hold only the first 1023.
  WriteFile(m_small, std::string(1500, 'k'));
  Start();
  HWND dialog = FindDialog(20000);
  ASSERT_NE(dialog, nullptr);
  char text[2048] = {};
  ::GetWindowTextA(dialog, text, sizeof(text));
  EXPECT_STREQ(text, "《Orvanta》出现了错误");
  EXPECT_EQ(::SendMessageA(::GetDlgItem(dialog, 1002), WM_GETTEXTLENGTH, 0, 0), 1023);
  ::GetDlgItemTextA(dialog, 1007, text, sizeof(text));
  EXPECT_STREQ(text, "RazeDozo exception");
  WriteFile(m_small, "\t\tAccess violation\r\n\r\n@:         C:\\Game\\VantoGame.exe\r\n");
  ::Sleep(300);  // let the placeholder timer run once
  EXPECT_TRUE(SaveWindowShot(dialog, Folder() + "\\tellback_zh.bmp"));
  ::PostMessageA(dialog, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(15000), 0u);
}

TEST_F(TellbackProgramTest, EnglishDialogForAnEnglishUser) {
  // Inherited by the child only; TearDown resets it.
  Set("LC_ALL", "en_US.UTF-8");
  Start();
  HWND dialog = FindDialog(20000);
  ASSERT_NE(dialog, nullptr);
  char text[256] = {};
  ::GetWindowTextA(dialog, text, sizeof(text));
  if (std::string(text) != "OOPS!" && !std::getenv("VANTO_ENGLISH_SESSION")) {
    // Wine takes a child's UI language from its session, not from the child's variables: the
    // test "tellback_english_dialog" runs this case again in an English Wine session.
    ::PostMessageA(dialog, WM_CLOSE, 0, 0);
    // Closed first so the skipped test leaves no program for TearDown to kill.
    WaitForExit(15000);
    GTEST_SKIP() << "UI language not switchable from here";
  }
  EXPECT_STREQ(text, "OOPS!");
  // The English dialog has no control 1007 for the title.
  EXPECT_EQ(::GetDlgItem(dialog, 1007), nullptr);
  // Every text of the English dialog from the table of fixed texts.
  int rows = 0;
  // Every row of the fixed-text table for the English report window is checked in the way that row
  // says it is shown.
  for (const vanto::fixed_texts::FixedText& row : vanto::fixed_texts::kReporterTexts) {
    if (std::string(row.window) != "report (English)") continue;
    SCOPED_TRACE(row.text);
    ++rows;
    using vanto::fixed_texts::Shown;
    if (row.shown == Shown::kWindowText) {
      ::GetWindowTextA(dialog, text, sizeof(text));
      EXPECT_STREQ(text, row.text);
    } else if (row.shown == Shown::kControlText) {
      ASSERT_NE(::GetDlgItem(dialog, row.id), nullptr);
      ::GetDlgItemTextA(dialog, row.id, text, sizeof(text));
      EXPECT_STREQ(text, row.text);
    } else if (row.shown == Shown::kStaticText) {
      EXPECT_NE(vanto::testing_support::StaticTexts(dialog).find(row.text), std::string::npos);
    } else {
      ADD_FAILURE() << "not a text this window shows";
    }
  }
  // Fails if the filter matched no row, which would otherwise let the loop pass with nothing
  // checked.
  EXPECT_GT(rows, 0);
  ::Sleep(300);
  EXPECT_TRUE(SaveWindowShot(dialog, Folder() + "\\tellback_en.bmp"));
  // The cancel button is control 1 in every language.
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0);
  EXPECT_EQ(WaitForExit(15000), 0u);
}

}  // namespace
