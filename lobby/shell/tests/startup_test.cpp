// Lobby start-up end to end: the real VantoGame.exe in a fresh program folder, real processes.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include "common/testing/shell_files.h"
#include "common/testing/test_files.h"
#include "publisher/testing/demo_publisher.h"

namespace {

using vanto::test_files::WindowsFolderFromEnv;

using vanto::test_files::ReadAll;
using vanto::test_files::ShellOperation;
using vanto::test_files::WriteAll;

const char kTitle[] = "Halvex大厅";

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The lobby's main window once it is shown (found by its title, as a second lobby finds it).
HWND WaitForWindow(DWORD timeoutMs, HWND except = nullptr) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
    HWND hwnd = FindWindowA(nullptr, kTitle);
    if (hwnd && hwnd != except && IsWindowVisible(hwnd)) return hwnd;
    Sleep(50);
  }
  return nullptr;
}

BOOL CALLBACK CountLobbyWindow(HWND hwnd, LPARAM counter) {
  char title[64] = "";
  GetWindowTextA(hwnd, title, sizeof(title));
  if (std::string(title) == kTitle) ++*reinterpret_cast<int*>(counter);
  return TRUE;
}

int CountLobbyWindows() {
  int count = 0;
  EnumWindows(CountLobbyWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

std::string ImageOfWindowProcess(HWND hwnd, HANDLE* process) {
  DWORD id = 0;
  GetWindowThreadProcessId(hwnd, &id);
  *process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE, FALSE, id);
  char image[MAX_PATH] = "";
  if (*process) GetModuleFileNameExA(*process, nullptr, image, MAX_PATH);
  return image;
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    // No lobby of an earlier test may still be around.
    ASSERT_EQ(FindWindowA(nullptr, kTitle), nullptr);
    // Nor the lobby's registry values of another test's run: "ConfigPath" would make the lobby
    // take over that run's game list.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Halvex\\VantoLobby");
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder = std::string(temp) + "vanto_startup_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
    ShellOperation(FO_DELETE, folder.substr(0, folder.size() - 1));
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string program = WindowsFolderFromEnv("VANTO_PROGRAM_DIR");
    ASSERT_TRUE(CopyFileA((program + "VantoGame.exe").c_str(), (folder + "VantoGame.exe").c_str(), FALSE));
    if (Exists(program + "Skin")) ShellOperation(FO_COPY, program + "Skin", folder + "Skin");
    ServeCurrentCatalogue();
  }

  // The lobby downloads its catalogue at every start: the local publisher server hands out a
  // current one, so no update starts and no failure notice waits for the player.
  void ServeCurrentCatalogue() {
    const char* root = std::getenv("VANTO_PUBLISHER_ROOT_WIN");
    const char* mirrors = std::getenv("VANTO_PUBLISHER_MIRRORS");
    ASSERT_TRUE(root && mirrors) << "runs inside tools/publisher_server.py";
    std::string servers = "[Servers]\r\n";
    std::string list = mirrors;
    for (int i = 1; i <= 3; ++i) {
      std::string port = list.substr(0, list.find(','));
      list = list.find(',') == std::string::npos ? port : list.substr(list.find(',') + 1);
      servers += "CatalogueMirror" + std::to_string(i) + "=http://127.0.0.1:" + port + "\r\n";
      vanto::test::ServeSignedCatalogue(std::string(root) + "\\", i,
                                        "[PARAM]\r\nGameCount=0\r\n[Version]\r\nNewVTZoru=1.0.4.8\r\nCatalogueSerial=1\r\n");
    }
    WriteAll(folder + "Servers.ini", servers);
  }

  void TearDown() override {
    // Close whatever this test left open, then remove its folder.
    for (int i = 0; i < 20; ++i) {
      HWND hwnd = FindWindowA(nullptr, kTitle);
      if (!hwnd) break;
      HANDLE process = nullptr;
      ImageOfWindowProcess(hwnd, &process);
      PostMessageA(hwnd, WM_CLOSE, 0, 0);
      if (process) {
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
      }
    }
    ShellOperation(FO_DELETE, folder.substr(0, folder.size() - 1));
  }

  HANDLE Start(const std::string& exe, const std::string& arguments = "", DWORD flags = 0) {
    std::string commandLine = "\"" + folder + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, flags, nullptr,
                        folder.c_str(), &startup, &info))
      return nullptr;
    CloseHandle(info.hThread);
    return info.hProcess;
  }

  // Closes the lobby through its window and waits for the process to end.
  void CloseLobby(HWND hwnd) {
    HANDLE process = nullptr;
    ImageOfWindowProcess(hwnd, &process);
    ASSERT_NE(process, nullptr);
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    CloseHandle(process);
  }

  std::string folder;
};

}  // namespace

TEST_F(Startup, RunsFromACopyAndSavesTheListAtExit) {
  HANDLE launcher = Start("VantoGame.exe");
  ASSERT_NE(launcher, nullptr);
  // The first process only makes the copy and starts it.
  EXPECT_EQ(WaitForSingleObject(launcher, 10000), WAIT_OBJECT_0);
  CloseHandle(launcher);
  HWND hwnd = WaitForWindow(15000);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_TRUE(Exists(folder + "VantoGame.bin"));
  HANDLE process = nullptr;
  std::string image = ImageOfWindowProcess(hwnd, &process);
  CloseHandle(process);
  EXPECT_EQ(lstrcmpiA(image.c_str(), (folder + "VantoGame.bin").c_str()), 0) << image;

  DeleteFileA((folder + "LocalConfig.ini").c_str());  // written anew at exit
  CloseLobby(hwnd);
  std::string list = ReadAll(folder + "LocalConfig.ini");
  EXPECT_NE(list.find("LocalGameCount=0"), std::string::npos) << list;
  EXPECT_NE(list.find("DefSkin=VoverezOdazor"), std::string::npos) << list;
}

TEST_F(Startup, DirectRunsInPlace) {
  HANDLE lobby = Start("VantoGame.exe", "-direct");
  ASSERT_NE(lobby, nullptr);
  HWND hwnd = WaitForWindow(15000);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_FALSE(Exists(folder + "VantoGame.bin"));
  HANDLE process = nullptr;
  std::string image = ImageOfWindowProcess(hwnd, &process);
  CloseHandle(process);
  EXPECT_EQ(lstrcmpiA(image.c_str(), (folder + "VantoGame.exe").c_str()), 0) << image;
  CloseLobby(hwnd);
  CloseHandle(lobby);
}

TEST_F(Startup, SecondStartOnlyWakesTheFirst) {
  HANDLE first = Start("VantoGame.exe", "-direct");
  HWND hwnd = WaitForWindow(15000);
  ASSERT_NE(hwnd, nullptr);
  // The lobby may still be finishing its first show on a loaded machine; minimise until it stays so.
  for (int tries = 0; tries < 50 && !IsIconic(hwnd); ++tries) {
    ShowWindow(hwnd, SW_MINIMIZE);
    Sleep(100);
  }
  ASSERT_TRUE(IsIconic(hwnd));

  HANDLE second = Start("VantoGame.exe", "-direct");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(WaitForSingleObject(second, 10000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(second, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(second);
  EXPECT_EQ(WaitForSingleObject(first, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // still running
  EXPECT_EQ(CountLobbyWindows(), 1);
  EXPECT_FALSE(IsIconic(hwnd));  // brought back by the wake-up message
  CloseLobby(hwnd);
  CloseHandle(first);
}

// After an update the old lobby starts the new one while its own window still shows: the new
// lobby waits for the old one to end rather than wake its dying window and end.
TEST_F(Startup, UpdatedLobbyWaitsForTheOldOneToEnd) {
  std::string commandLine = "\"" + WindowsFolderFromEnv("VANTO_BINARY_DIR") +
                            "lobby\\shell\\tests\\dying_lobby.exe\" \"" +
                            folder.substr(0, folder.size() - 1) + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION old{};
  ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                             folder.c_str(), &startup, &old));
  CloseHandle(old.hThread);
  ASSERT_EQ(WaitForSingleObject(old.hProcess, 15000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(old.hProcess, &code);
  CloseHandle(old.hProcess);
  ASSERT_EQ(code, 0u) << "the stand-in could not start the new lobby";
  HWND hwnd = WaitForWindow(15000);
  ASSERT_NE(hwnd, nullptr) << "the new lobby ended instead of waiting";
  HANDLE process = nullptr;
  std::string image = ImageOfWindowProcess(hwnd, &process);
  CloseHandle(process);
  EXPECT_EQ(lstrcmpiA(image.c_str(), (folder + "VantoGame.bin").c_str()), 0) << image;
  CloseLobby(hwnd);
}

TEST_F(Startup, StaleCopyWithoutWindowIsEnded) {
  HANDLE stale = Start("VantoGame.exe", "-direct");
  HWND staleWindow = WaitForWindow(15000);
  ASSERT_NE(staleWindow, nullptr);
  // A copy whose window can no longer be found, as a hung one would be.
  SetWindowTextA(staleWindow, "hung");

  HANDLE fresh = Start("VantoGame.exe", "-direct");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(WaitForSingleObject(stale, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(stale, &code);
  EXPECT_EQ(code, 0xFFFFFFFFu);  // terminated, not closed
  HWND hwnd = WaitForWindow(15000);
  ASSERT_NE(hwnd, nullptr);
  CloseLobby(hwnd);
  CloseHandle(stale);
  CloseHandle(fresh);
}

TEST_F(Startup, LockedCopyEndsTheNewStartAfterItsRetries) {
  HANDLE launcher = Start("VantoGame.exe");
  ASSERT_EQ(WaitForSingleObject(launcher, 10000), WAIT_OBJECT_0);
  CloseHandle(launcher);
  HWND running = WaitForWindow(15000);
  ASSERT_NE(running, nullptr);
  SetWindowTextA(running, "hidden");  // so the next start does not just wake it

  DWORD began = GetTickCount();
  HANDLE second = Start("VantoGame.exe");
  ASSERT_EQ(WaitForSingleObject(second, 15000), WAIT_OBJECT_0);
  DWORD took = GetTickCount() - began;
  CloseHandle(second);
  // 21 attempts 100 ms apart to remove the running copy, then the start gives up.
  EXPECT_GE(took, 1800u);
  EXPECT_EQ(FindWindowA(nullptr, kTitle), nullptr);
  EXPECT_TRUE(Exists(folder + "VantoGame.bin"));
  SetWindowTextA(running, kTitle);
  CloseLobby(running);
}
