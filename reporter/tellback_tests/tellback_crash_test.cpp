// End to end with the real programs: a copy of VantoGame.exe and Tellback.exe in a fresh
// program folder whose Servers.ini points at the local publisher server. The running lobby is
// made to fault from outside (a thread started at address 0), Tellback opens, and the report
// reaches the server: silently on cancel, with the bug number on send, and with the archive's
// path when the server fails. Then Tellback alone with broken hand-off files.
#include <windows.h>
#include <tlhelp32.h>
#include <shellapi.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "common/testing/shell_files.h"
#include "common/testing/test_files.h"
#include "common/version.h"
#include "publisher/testing/demo_publisher.h"
#include "reporter/kept_reports.h"

namespace {

using vanto::test_files::WindowsFolderFromEnv;

using vanto::test_files::ReadAll;
using vanto::test_files::ShellOperation;
using vanto::test_files::WriteAll;

const char kLobbyTitle[] = "Halvex大厅";
const char kSendCaption[] = "发送错误报告(&S)";
const char kTitleSection[] = "\r\n--------------------TITLE-------------------------\r\n";
const char kAttachSection[] = "\r\n--------------------ATTACH INFO-------------------------\r\n";
const char kSystemSection[] = "\r\n--------------------SYSTEM INFO-------------------------\r\n";

bool Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// ---- archives: the central directory read by hand, deflated entries through zlib

struct ZipEntry {
  std::string name, data;
};

unsigned Get16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
unsigned Get32(const std::string& b, size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

std::string InflateRaw(const std::string& packed, size_t size) {
  std::string out(size, '\0');
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::string();
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  int result = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  return result == Z_STREAM_END ? out : std::string("<inflate failed>");
}

std::vector<ZipEntry> ReadZip(const std::string& bytes) {
  std::vector<ZipEntry> entries;
  if (bytes.size() < 22) return entries;
  size_t end = bytes.size() - 22;
  while (end > 0 && Get32(bytes, end) != 0x06054b50) --end;
  if (Get32(bytes, end) != 0x06054b50) return entries;
  unsigned count = Get16(bytes, end + 10);
  size_t at = Get32(bytes, end + 16);
  for (unsigned i = 0; i < count && at + 46 <= bytes.size(); ++i) {
    if (Get32(bytes, at) != 0x02014b50) break;
    unsigned method = Get16(bytes, at + 10);
    size_t packedSize = Get32(bytes, at + 20), size = Get32(bytes, at + 24);
    size_t nameLength = Get16(bytes, at + 28), extra = Get16(bytes, at + 30),
           comment = Get16(bytes, at + 32);
    size_t local = Get32(bytes, at + 42);
    ZipEntry entry;
    entry.name = bytes.substr(at + 46, nameLength);
    size_t data = local + 30 + Get16(bytes, local + 26) + Get16(bytes, local + 28);
    std::string packed = bytes.substr(data, packedSize);
    entry.data = method == 0 ? packed : InflateRaw(packed, size);
    entries.push_back(entry);
    at += 46 + nameLength + extra + comment;
  }
  return entries;
}

std::vector<std::string> Names(const std::vector<ZipEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  return names;
}

const ZipEntry* Entry(const std::vector<ZipEntry>& entries, const std::string& name) {
  for (const auto& entry : entries)
    if (entry.name == name) return &entry;
  return nullptr;
}

// ---- windows and processes

struct DialogSearch {
  DWORD processId;
  const char* caption;  // null: any
  HWND found;
};

BOOL CALLBACK FindDialogOf(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<DialogSearch*>(parameter);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  char className[16] = {}, caption[256] = {};
  ::GetClassNameA(window, className, sizeof(className));
  ::GetWindowTextA(window, caption, sizeof(caption));
  if (owner == search->processId && std::string(className) == "#32770" &&
      ::IsWindowVisible(window) && (!search->caption || std::string(caption) == search->caption)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// A visible dialog of `processId` (with `caption` unless null), waiting up to `ms` while
// `process` runs.
HWND WaitForDialog(HANDLE process, DWORD processId, const char* caption, DWORD ms) {
  for (DWORD waited = 0; waited < ms; waited += 50) {
    DialogSearch search{processId, caption, nullptr};
    ::EnumWindows(FindDialogOf, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    if (::WaitForSingleObject(process, 50) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

BOOL CALLBACK CollectStaticText(HWND window, LPARAM parameter) {
  char className[16] = {}, text[2048] = {};
  ::GetClassNameA(window, className, sizeof(className));
  if (lstrcmpiA(className, "Static") == 0) {
    ::GetWindowTextA(window, text, sizeof(text));
    *reinterpret_cast<std::string*>(parameter) += text;
  }
  return TRUE;
}

// The text of a message box.
std::string MessageText(HWND box) {
  std::string text;
  ::EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&text));
  return text;
}

// The process started by `parent` from an executable named `exe`, waiting up to `ms`.
DWORD WaitForChildProcess(DWORD parent, const char* exe, DWORD ms) {
  for (DWORD waited = 0; waited < ms; waited += 100) {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot != INVALID_HANDLE_VALUE) {
      PROCESSENTRY32 entry{};
      entry.dwSize = sizeof(entry);
      DWORD found = 0;
      for (BOOL more = ::Process32First(snapshot, &entry); more && !found;
           more = ::Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID == parent && lstrcmpiA(entry.szExeFile, exe) == 0)
          found = entry.th32ProcessID;
      }
      ::CloseHandle(snapshot);
      if (found) return found;
    }
    ::Sleep(100);
  }
  return 0;
}

DWORD ExitCodeAfter(HANDLE process, DWORD ms) {
  EXPECT_EQ(::WaitForSingleObject(process, ms), WAIT_OBJECT_0);
  DWORD code = 12345;
  ::GetExitCodeProcess(process, &code);
  return code;
}

// ---- the fixture: one program folder, the publisher server around the whole run

class TellbackCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_publisher = WindowsFolderFromEnv("VANTO_PUBLISHER_ROOT_WIN");
    ASSERT_FALSE(m_publisher.empty()) << "run inside tools/publisher_server.py";
    ASSERT_EQ(::FindWindowA(nullptr, kLobbyTitle), nullptr) << "a lobby is still running";
    ::DeleteFileA((m_publisher + "faults.txt").c_str());

    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    m_base = std::string(temp) + "tellback_crash\\";
    ShellOperation(FO_DELETE, m_base.substr(0, m_base.size() - 1));
    // "_Bin_Game" in the program folder's name makes "Game" the game root of the accounts.
    m_folder = m_base + "Game_Bin_Game\\";
    m_temp = m_base + "temp\\";
    for (const std::string& folder :
         {m_base, m_folder, m_temp, m_base + "Game\\", m_base + "Game\\Accounts\\"})
      ::CreateDirectoryA(folder.c_str(), nullptr);

    const std::string program = WindowsFolderFromEnv("VANTO_PROGRAM_DIR");
    for (const char* file : {"VantoGame.exe", "Tellback.exe"})
      ASSERT_TRUE(::CopyFileA((program + file).c_str(), (m_folder + file).c_str(), FALSE)) << file;
    if (Exists(program + "Skin")) ShellOperation(FO_COPY, program + "Skin", m_folder + "Skin");

    std::string port = std::getenv("VANTO_PUBLISHER_PORT");
    std::string mirrors = std::getenv("VANTO_PUBLISHER_MIRRORS");
    std::string ini = "[Servers]\r\n";
    for (int i = 1; i <= 3; ++i) {
      std::string mirror = mirrors.substr(0, mirrors.find(','));
      mirrors = mirrors.find(',') == std::string::npos ? mirror : mirrors.substr(mirrors.find(',') + 1);
      ini += "CatalogueMirror" + std::to_string(i) + "=http://127.0.0.1:" + mirror + "\r\n";
    }
    for (const char* key : {"WebSite", "Statistics", "CrashServer1", "CrashServer2"})
      ini += std::string(key) + "=http://127.0.0.1:" + port + "\r\n";
    WriteAll(m_folder + "Servers.ini", ini);

    WriteAll(m_folder + "Game.log", "game log line\r\n");
    WriteAll(m_base + "Game\\Accounts\\System.cfg", "[Account]\r\nLast=player\r\n");
    WriteAll(m_base + "Game\\Accounts\\VantoRazeDozo", "crash user\r\n");
    WriteAll(m_base + "extra.ini", "[Extra]\r\nKey=1\r\n");

    // The crash files go to a folder of this test alone; the reporter inherits the lobby's
    // environment, so the extra-info file is named here.
    Set("TMP", m_temp);
    Set("TEMP", m_temp);
    Set("KXTellback_ExtraInfo", m_base + "extra.ini");
    for (const char* name : {"KXTellback_SmallInfo", "KXTellback_BigInfo", "KXTellback_DumpFile",
                             "KXTellback_Title", "KXTellback_AttachResource",
                             "KXTellback_DisableSend", "KXTellback_UserInfo"})
      ::SetEnvironmentVariableA(name, nullptr);
    m_lastBug = HighestBug();
    // Reports kept by an earlier run for this program folder would be sent by its lobby.
    m_kept = vanto::KeptReportFolder(m_folder);
    ASSERT_FALSE(m_kept.empty());
    ShellOperation(FO_DELETE, m_kept.substr(0, m_kept.size() - 1));
  }

  void TearDown() override {
    for (HANDLE* process : {&m_lobby, &m_reporter, &m_laterLobby}) {
      if (!*process) continue;
      if (::WaitForSingleObject(*process, 0) == WAIT_TIMEOUT) ::TerminateProcess(*process, 1);
      ::WaitForSingleObject(*process, 5000);
      ::CloseHandle(*process);
      *process = nullptr;
    }
    ::DeleteFileA((m_publisher + "faults.txt").c_str());
    ShellOperation(FO_DELETE, m_base.substr(0, m_base.size() - 1));
    ShellOperation(FO_DELETE, m_kept.substr(0, m_kept.size() - 1));
    ShellOperation(FO_DELETE, m_publisher + "mirror1\\plmtest");
    for (const char* name : {"TMP", "TEMP"}) ::SetEnvironmentVariableA(name, m_savedTemp.c_str());
  }

  // Files of the kept-report folder matching `pattern`.
  int KeptFiles(const char* pattern) { return static_cast<int>(vanto::test_files::FileNamesIn(m_kept, pattern).size()); }

  // The first mirror serves a catalogue of the lobby's own version: the start goes through
  // the catalogue step without an update or a notice.
  void ServeCatalogue() {
    std::string folder = m_publisher + "mirror1";
    for (const char* part : {"", "\\plmtest", "\\plmtest\\VantoGame"})
      ::CreateDirectoryA((folder + part).c_str(), nullptr);
    const std::string catalogue =
        "[PARAM]\r\nGameCount=0\r\n[Version]\r\nNewVTZoru=" VANTO_VERSION_TEXT "\r\nCatalogueSerial=1\r\n";
    WriteAll(folder + "\\plmtest\\VantoGame\\VTConfig.ini", catalogue);
    WriteAll(folder + "\\plmtest\\VantoGame\\VTConfig.ini.sig", vanto::test::DemoSignature(catalogue));
    vanto::test::ForgetAcceptedSerial();
  }

  // Starts the lobby in place (a later start of the test's); returns its process once its
  // window is there.
  HANDLE StartLobby() {
    DWORD id = 0;
    LaunchLobby(&m_laterLobby, &id);
    return m_laterLobby;
  }

  void CloseLobby(HANDLE process) {
    HWND window = ::FindWindowA(nullptr, kLobbyTitle);
    if (window) ::PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(::WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
    ::CloseHandle(process);
    if (process == m_laterLobby) m_laterLobby = nullptr;
  }

  static void Set(const char* name, const std::string& value) {
    ::SetEnvironmentVariableA(name, value.c_str());
  }

  void Fault(const std::string& line) { WriteAll(m_publisher + "faults.txt", line + "\n"); }

  // Highest upload folder under the server's crash/ (0 when none).
  int HighestBug() {
    int highest = 0;
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((m_publisher + "crash\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
      int number = std::atoi(data.cFileName);
      if (number > highest) highest = number;
    } while (::FindNextFileA(find, &data));
    ::FindClose(find);
    return highest;
  }

  // The archive of the upload folder `bug`, or empty.
  std::string UploadedArchive(int bug) {
    std::string folder = m_publisher + "crash\\" + std::to_string(bug) + "\\";
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((folder + "crash*.zip").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return std::string();
    ::FindClose(find);
    return ReadAll(folder + data.cFileName);
  }

  std::string UploadedQuery(int bug) {
    return ReadAll(m_publisher + "crash\\" + std::to_string(bug) + "\\query.txt");
  }

  // Starts the lobby in place into `process` (ended at the latest by TearDown); its window once
  // it is there, or null.
  HWND LaunchLobby(HANDLE* process, DWORD* id) {
    std::string commandLine = "\"" + m_folder + "VantoGame.exe\" -direct";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                          m_folder.c_str(), &startup, &info)) {
      ADD_FAILURE() << "lobby not started";
      return nullptr;
    }
    ::CloseHandle(info.hThread);
    *process = info.hProcess;
    *id = info.dwProcessId;
    for (DWORD waited = 0; waited < 20000; waited += 50) {
      HWND window = ::FindWindowA(nullptr, kLobbyTitle);
      DWORD owner = 0;
      if (window) ::GetWindowThreadProcessId(window, &owner);
      if (owner == info.dwProcessId) return window;
      if (::WaitForSingleObject(info.hProcess, 50) == WAIT_OBJECT_0) break;
    }
    return nullptr;
  }

  // Starts the lobby in place, waits for its window, makes it fault from a thread started
  // at address 0, and waits for the reporter's dialog.
  HWND CrashLobbyAndOpenReporter() {
    PROCESS_INFORMATION info{};
    HWND lobbyWindow = LaunchLobby(&m_lobby, &info.dwProcessId);
    if (!lobbyWindow) {
      ADD_FAILURE() << "no lobby window";
      return nullptr;
    }
    HANDLE thread = ::CreateRemoteThread(m_lobby, nullptr, 0, nullptr, nullptr, 0, nullptr);
    if (!thread) {
      ADD_FAILURE() << "no remote thread: " << ::GetLastError();
      return nullptr;
    }
    ::CloseHandle(thread);
    // The crash filter ends the lobby with exit code 0 once the reporter has been started.
    EXPECT_EQ(ExitCodeAfter(m_lobby, 20000), 0u);
    DWORD reporterId = WaitForChildProcess(info.dwProcessId, "Tellback.exe", 10000);
    if (!reporterId) {
      ADD_FAILURE() << "Tellback.exe not started";
      return nullptr;
    }
    m_reporter = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE,
                               reporterId);
    m_reporterId = reporterId;
    HWND dialog = WaitForDialog(m_reporter, reporterId, nullptr, 20000);
    EXPECT_NE(dialog, nullptr) << "no reporter dialog";
    return dialog;
  }

  // Starts Tellback.exe alone with the hand-off variables already set.
  void StartReporter() {
    std::string commandLine = "\"" + m_folder + "Tellback.exe\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                 m_folder.c_str(), &startup, &info));
    ::CloseHandle(info.hThread);
    m_reporter = info.hProcess;
    m_reporterId = info.dwProcessId;
  }

  HWND WaitForMessageBox(DWORD ms) {
    return WaitForDialog(m_reporter, m_reporterId, "Tellback", ms);
  }

  // The new upload after m_lastBug (waits a little: the server may still be writing it).
  int WaitForUpload(DWORD ms) {
    for (DWORD waited = 0; waited < ms; waited += 100) {
      int bug = HighestBug();
      if (bug > m_lastBug && !UploadedArchive(bug).empty()) return bug;
      ::Sleep(100);
    }
    return 0;
  }

  // The uploaded archive: the same bytes as the local copy under "Crash", the expected entries
  // in order, and an info.txt made of the lobby's description and the reporter's sections.
  void ExpectCrashArchive(int bug, const std::string& attachSection) {
    std::string archive = UploadedArchive(bug);
    ASSERT_FALSE(archive.empty());
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((m_folder + "Crash\\crash*.zip").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE) << "no local archive";
    ::FindClose(find);
    EXPECT_EQ(ReadAll(m_folder + "Crash\\" + data.cFileName), archive);

    std::vector<ZipEntry> entries = ReadZip(archive);
    std::vector<std::string> expected = {"info.txt", "Game.log", "System.cfg", "CrashUser.cfg",
                                         "ExtraInfo.ini"};
    std::string dump = ReadAll(m_temp + "dmp104.tmp");
    if (!dump.empty()) expected.insert(expected.begin(), "dump.dmp");
    EXPECT_EQ(Names(entries), expected);
    if (!dump.empty()) {
      EXPECT_EQ(Entry(entries, "dump.dmp")->data, dump);
    }
    if (const ZipEntry* log = Entry(entries, "Game.log")) {
      EXPECT_EQ(log->data, "game log line\r\n");
    }
    if (const ZipEntry* user = Entry(entries, "CrashUser.cfg")) {
      EXPECT_EQ(user->data, "crash user\r\n");
    }
    const ZipEntry* info = Entry(entries, "info.txt");
    ASSERT_NE(info, nullptr);
    const std::string& text = info->data;
    EXPECT_EQ(text, ReadAll(m_temp + "dtl104.tmp"));
    // The lobby's part, then the reporter's sections, in this order.
    const std::string parts[] = {std::string(78, '-'),
                                 "Process:  ",
                                 "VantoGame.exe",
                                 "Exception Addr:  00000000",
                                 "\t\tAccess violation",
                                 "@:         00000000",
                                 "Call Stack:",
                                 std::string(kTitleSection) + "RazeDozo exception\r\n",
                                 attachSection,
                                 kSystemSection};
    size_t at = 0;
    for (const std::string& part : parts) {
      if (part.empty()) continue;
      size_t found = text.find(part, at);
      EXPECT_NE(found, std::string::npos) << "missing or out of order: " << part << "\n" << text;
      if (found != std::string::npos) at = found + part.size();
    }
    EXPECT_GT(text.size(), at) << "empty inventory";
    if (attachSection.empty()) {
      EXPECT_EQ(text.find("ATTACH INFO"), std::string::npos);
    }
  }

  std::string m_publisher, m_base, m_folder, m_temp, m_kept;
  std::string m_savedTemp = std::getenv("TMP") ? std::getenv("TMP") : "";
  int m_lastBug = 0;
  HANDLE m_lobby = nullptr, m_reporter = nullptr, m_laterLobby = nullptr;
  DWORD m_reporterId = 0;
};

TEST_F(TellbackCrashTest, CancelSendsTheReportSilently) {
  HWND dialog = CrashLobbyAndOpenReporter();
  ASSERT_NE(dialog, nullptr);
  char text[2048] = {};
  ::GetDlgItemTextA(dialog, 1002, text, sizeof(text));
  EXPECT_EQ(std::string(text), ReadAll(m_temp + "sml104.tmp").substr(0, 1023));
  EXPECT_NE(std::string(text).find("Access violation"), std::string::npos) << text;

  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, 1)));  // "取消(&C)"
  EXPECT_EQ(ExitCodeAfter(m_reporter, 20000), 0u);
  EXPECT_EQ(WaitForMessageBox(0), nullptr);
  int bug = WaitForUpload(5000);
  ASSERT_GT(bug, 0) << "nothing uploaded";
  std::string query = UploadedQuery(bug);
  EXPECT_NE(query.find("attach_text=Default Send!!!\n"), std::string::npos) << query;
  EXPECT_NE(query.find("short_desc=" + std::string(text) + "\n"), std::string::npos) << query;
  ExpectCrashArchive(bug, std::string(kAttachSection) + "Default Send!!!");
}

TEST_F(TellbackCrashTest, SendWithACommentShowsTheBugNumber) {
  HWND dialog = CrashLobbyAndOpenReporter();
  ASSERT_NE(dialog, nullptr);
  const std::string comment = "邮箱 player@example.com";
  DWORD_PTR ignored = 0;
  ASSERT_TRUE(::SendMessageTimeoutA(::GetDlgItem(dialog, 1006), WM_SETTEXT, 0,
                                    reinterpret_cast<LPARAM>(comment.c_str()), SMTO_BLOCK, 5000,
                                    &ignored));
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, 1001)));
  HWND box = WaitForMessageBox(30000);
  ASSERT_NE(box, nullptr) << "no message box";
  std::string message = MessageText(box);
  const std::string prefix = "发送成功!\n您提交的BUG序列号为: ";
  ASSERT_EQ(message.substr(0, prefix.size()), prefix) << message;
  int bug = std::atoi(message.c_str() + prefix.size());
  EXPECT_GT(bug, m_lastBug);
  ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(ExitCodeAfter(m_reporter, 10000), 0u);

  EXPECT_EQ(HighestBug(), bug);  // one upload, and it is the one announced
  std::string query = UploadedQuery(bug);
  EXPECT_NE(query.find("attach_text=" + comment + "\n"), std::string::npos) << query;
  ExpectCrashArchive(bug, std::string(kAttachSection) + comment);
}

TEST_F(TellbackCrashTest, FailingServerShowsTheArchiveAndEnablesSendAgain) {
  Fault("main:/crash/crash_upload.asp=500");
  HWND dialog = CrashLobbyAndOpenReporter();
  ASSERT_NE(dialog, nullptr);
  HWND send = ::GetDlgItem(dialog, 1001);
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), reinterpret_cast<LPARAM>(send));
  HWND box = WaitForMessageBox(30000);
  ASSERT_NE(box, nullptr) << "no message box";
  std::string message = MessageText(box);
  const std::string prefix = "未能成功提交, 请联系我们并将下面的文件提交, 感谢您的参与!\n\n";
  ASSERT_EQ(message.substr(0, prefix.size()), prefix) << message;
  std::string zipPath = message.substr(prefix.size());
  EXPECT_NE(zipPath.find("\\Crash\\crash"), std::string::npos) << zipPath;
  EXPECT_FALSE(ReadAll(zipPath).empty()) << zipPath;  // the player can hand it in otherwise
  EXPECT_FALSE(::IsWindowEnabled(send));
  ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  bool enabled = false;
  for (int i = 0; i < 100 && !enabled; ++i) {
    ::Sleep(50);
    enabled = ::IsWindowEnabled(send) != FALSE;
  }
  EXPECT_TRUE(enabled);
  char caption[256] = {};
  ::GetWindowTextA(send, caption, sizeof(caption));
  EXPECT_STREQ(caption, kSendCaption);
  EXPECT_EQ(HighestBug(), m_lastBug);  // the server stored nothing

  ::PostMessageA(dialog, WM_CLOSE, 0, 0);
  EXPECT_EQ(ExitCodeAfter(m_reporter, 15000), 0u);
}

// The server refuses the silent send: the report is kept, and the next lobby start delivers it,
// once; the start after that sends nothing.
TEST_F(TellbackCrashTest, RefusedReportIsDeliveredOnceByTheNextStart) {
  Fault("main:/crash/crash_upload.asp=500");
  HWND dialog = CrashLobbyAndOpenReporter();
  ASSERT_NE(dialog, nullptr);
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, 1)));  // "取消(&C)"
  EXPECT_EQ(ExitCodeAfter(m_reporter, 20000), 0u);
  EXPECT_EQ(HighestBug(), m_lastBug);  // refused: nothing stored
  EXPECT_EQ(KeptFiles("*.report"), 1);
  EXPECT_EQ(KeptFiles("*.zip"), 1);

  ::DeleteFileA((m_publisher + "faults.txt").c_str());
  ServeCatalogue();
  HANDLE lobby = StartLobby();
  ASSERT_NE(lobby, nullptr);
  int bug = WaitForUpload(30000);
  ASSERT_GT(bug, 0) << "the kept report was not sent";
  std::string query = UploadedQuery(bug);
  EXPECT_NE(query.find("attach_text=Default Send!!!\n"), std::string::npos) << query;
  ExpectCrashArchive(bug, std::string(kAttachSection) + "Default Send!!!");
  for (int i = 0; i < 100 && KeptFiles("*") > 0; ++i) ::Sleep(100);
  EXPECT_EQ(KeptFiles("*"), 0) << "the folder did not empty";
  CloseLobby(lobby);

  lobby = StartLobby();
  ASSERT_NE(lobby, nullptr);
  ::Sleep(3000);  // time for a pass that must send nothing
  CloseLobby(lobby);
  EXPECT_EQ(HighestBug(), bug) << "sent twice";
}

// Tellback alone, with hand-off files that are missing, too long or locked: it still shows its
// dialog and sends what it can; a crashing reporter would lose the report.
TEST_F(TellbackCrashTest, BrokenHandOffFilesStillSendWhatExists) {
  enum class Big { kMissing, kFolder, kLocked };
  const struct {
    const char* name;
    bool smallExists;
    Big big;
  } kCases[] = {
      {"all files missing", false, Big::kMissing},
      {"big info is a folder", true, Big::kFolder},
      {"big info held open by another program", true, Big::kLocked},
  };
  const std::string small = m_temp + "sml104.tmp", big = m_temp + "dtl104.tmp";
  const std::string original = "description only\r\n";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ::DeleteFileA(big.c_str());
    ::DeleteFileA(small.c_str());
    ShellOperation(FO_DELETE, m_folder + "Crash");
    if (c.smallExists) WriteAll(small, std::string(1500, 's'));
    ::RemoveDirectoryA(big.c_str());
    if (c.big == Big::kLocked) WriteAll(big, original);
    if (c.big == Big::kFolder) ::CreateDirectoryA(big.c_str(), nullptr);
    HANDLE lock = INVALID_HANDLE_VALUE;
    if (c.big == Big::kLocked)
      lock = ::CreateFileA(big.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    Set("KXTellback_SmallInfo", small);
    Set("KXTellback_BigInfo", big);
    Set("KXTellback_DumpFile", m_temp + "dmp104.tmp");  // never written here
    Set("KXTellback_Title", "RazeDozo exception");
    Set("KXTellback_UserInfo", std::string(300, 'u'));  // too long: no account file
    m_lastBug = HighestBug();

    StartReporter();
    HWND dialog = WaitForDialog(m_reporter, m_reporterId, nullptr, 20000);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(::SendMessageA(::GetDlgItem(dialog, 1002), WM_GETTEXTLENGTH, 0, 0),
              c.smallExists ? 1023 : 0);
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, 1)));  // "取消(&C)"
    EXPECT_EQ(ExitCodeAfter(m_reporter, 20000), 0u);
    ::CloseHandle(m_reporter);
    m_reporter = nullptr;
    if (lock != INVALID_HANDLE_VALUE) ::CloseHandle(lock);

    int bug = WaitForUpload(5000);
    ASSERT_GT(bug, 0) << "nothing uploaded";
    std::vector<ZipEntry> entries = ReadZip(UploadedArchive(bug));
    std::vector<std::string> expected = {"Game.log", "System.cfg", "ExtraInfo.ini"};
    EXPECT_EQ(Names(entries), expected);
    // A big-info file that cannot be appended to is left as it was.
    if (c.big == Big::kLocked) {
      EXPECT_EQ(ReadAll(big), original);
    }
    std::string query = UploadedQuery(bug);
    EXPECT_NE(query.find("short_desc=" + (c.smallExists ? std::string(1023, 's') : "")), std::string::npos);
  }
}

}  // namespace
