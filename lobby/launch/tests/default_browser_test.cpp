// Opening pages in the default browser and the start statistics, with real processes and the
// prefix's registry (a stand-in browser records how it was started).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/program_folder.h"
#include "lobby/launch/default_browser.h"
#include "lobby/launch/start_statistics.h"
#include "common/testing/test_files.h"

using namespace vanto;

namespace {

using vanto::test_files::ReadAll;
using vanto::test_files::WriteAll;

// Waits until `path` has content (the started program runs on its own).
std::string WaitForFile(const std::string& path, DWORD timeoutMs = 8000) {
  // Polls every 50 ms, so the default 8000 ms allows 160 reads; an empty result means the file
  // stayed empty or missing until the timeout.
  for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
    std::string text = ReadAll(path);
    if (!text.empty()) return text;
    Sleep(50);
  }
  return std::string();
}

// Sets (or, with value null, deletes) the default value of a key; remembers the old one.
struct SavedDefault {
  HKEY root;
  std::string subKey;
  // False when the key or its default value could not be read; TearDown then deletes the default
  // value instead of restoring one.
  bool existed = false;
  std::string value;
};

// Creates the key when it is missing. With a null value only the default value is deleted and the
// key itself remains; strlen + 1 stores the final zero along with the REG_SZ text.
void SetDefault(HKEY root, const std::string& subKey, const char* value) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(root, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  if (value) RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), strlen(value) + 1);
  else RegDeleteValueA(key, nullptr);
  RegCloseKey(key);
}

// Reads at most 1024 bytes of the default value.
SavedDefault Save(HKEY root, const std::string& subKey) {
  SavedDefault saved{root, subKey};
  HKEY key;
  if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char buffer[1024] = "";
    DWORD size = sizeof(buffer);
    if (RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS) {
      saved.existed = true;
      saved.value = buffer;
    }
    RegCloseKey(key);
  }
  return saved;
}

// These are the key paths that default_browser.cpp reads, so each test steers which command
// OpenInDefaultBrowser finds.
const char kClients[] = "Software\\Clients\\StartMenuInternet";
const char kHttpCommand[] = "http\\shell\\open\\command";
const char kIeCommand[] = "Software\\Clients\\StartMenuInternet\\IEXPLORE.EXE\\shell\\open\\command";

class DefaultBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    // All four defaults the tests change are saved before any test touches them, and the old log
    // is removed so WaitForFile sees only this test's run.
    saved = {Save(HKEY_CURRENT_USER, kClients), Save(HKEY_LOCAL_MACHINE, kClients),
             Save(HKEY_CLASSES_ROOT, kHttpCommand), Save(HKEY_LOCAL_MACHINE, kIeCommand)};
    recorder = ExecutableFolder() + "command_recorder.exe";
    log = ExecutableFolder() + "command_recorder.log";
    DeleteFileA(log.c_str());
  }
  void TearDown() override {
    for (const SavedDefault& s : saved) SetDefault(s.root, s.subKey, s.existed ? s.value.c_str() : nullptr);
    DeleteFileA(log.c_str());
  }
  std::vector<SavedDefault> saved;
  std::string recorder, log;
};

}  // namespace

TEST_F(DefaultBrowser, UserChoiceWithTheHttpCommand) {
  // Navigator.exe is neither iexplore.exe nor safari.exe, so the fallback also reads the http key.
  SetDefault(HKEY_CURRENT_USER, kClients, "Navigator.exe");
  const std::string command = "\"" + recorder + "\" -- \"%1\"";
  SetDefault(HKEY_CLASSES_ROOT, kHttpCommand, command.c_str());
  EXPECT_TRUE(OpenInDefaultBrowser("http://127.0.0.1/games/a page.html"));
  std::string recorded = WaitForFile(log);
  // Cutting at "\"%1\"" leaves "... -- ". The standalone "--" becomes one blank and the joining
  // blank adds a fourth, while the space in the address is sent as %20.
  EXPECT_EQ(recorded.substr(0, recorded.find('\n')),
            "\"" + recorder + "\"    http://127.0.0.1/games/a%20page.html");
}

// The shell's answer for "http" comes first: on Windows 8 and later it is the only one that
// knows the user's choice. Wine's shell answers with the http key.
TEST_F(DefaultBrowser, TheShellsHttpCommandComesFirst) {
  // The IE command sits under the clients key, so a recorded -from-clients-key would show that the
  // fallback had won over the shell's answer.
  SetDefault(HKEY_CURRENT_USER, kClients, "IEXPLORE.EXE");
  const std::string ie = "\"" + recorder + "\" -from-clients-key";
  SetDefault(HKEY_LOCAL_MACHINE, kIeCommand, ie.c_str());
  const std::string http = "\"" + recorder + "\" --single-argument %1";
  SetDefault(HKEY_CLASSES_ROOT, kHttpCommand, http.c_str());
  EXPECT_TRUE(OpenInDefaultBrowser("http://127.0.0.1/a"));
  std::string recorded = WaitForFile(log);
  // The bare %1 is cut, and --single-argument stays whole because a letter follows its dashes.
  EXPECT_EQ(recorded.substr(0, recorded.find('\n')),
            "\"" + recorder + "\" --single-argument  http://127.0.0.1/a");
}

// Without an answer from the shell, the StartMenuInternet keys decide.
TEST_F(DefaultBrowser, MachineChoiceWhenTheUserHasNone) {
  SetDefault(HKEY_CLASSES_ROOT, kHttpCommand, nullptr);
  // An empty user choice counts as none, so the machine's IEXPLORE.EXE entry is read; it matches
  // iexplore.exe because the comparison ignores case.
  SetDefault(HKEY_CURRENT_USER, kClients, "");
  SetDefault(HKEY_LOCAL_MACHINE, kClients, "IEXPLORE.EXE");
  const std::string command = "\"" + recorder + "\" -nohome";
  SetDefault(HKEY_LOCAL_MACHINE, kIeCommand, command.c_str());
  EXPECT_TRUE(OpenInDefaultBrowser("https://127.0.0.1/x"));
  std::string recorded = WaitForFile(log);
  // The command holds no %1, so the address simply follows one blank.
  EXPECT_EQ(recorded.substr(0, recorded.find('\n')), "\"" + recorder + "\" -nohome https://127.0.0.1/x");
}

TEST_F(DefaultBrowser, NothingStartsWithoutABrowserOrForOtherAddresses) {
  SetDefault(HKEY_CURRENT_USER, kClients, "Navigator.exe");
  const std::string command = "\"" + recorder + "\" %1";
  SetDefault(HKEY_CLASSES_ROOT, kHttpCommand, command.c_str());
  // Both addresses are refused before any command line is built.
  EXPECT_FALSE(OpenInDefaultBrowser("file:///C:/windows/notepad.exe"));
  EXPECT_FALSE(OpenInDefaultBrowser("\"C:\\x.exe\""));
  SetDefault(HKEY_CLASSES_ROOT, kHttpCommand, nullptr);  // no command registered
  // With the http key gone and Navigator.exe not matched, no browser command is found.
  EXPECT_FALSE(OpenInDefaultBrowser("http://127.0.0.1/"));
  // Gives a wrongly started recorder time to write its log before the log is checked to be empty.
  Sleep(300);
  EXPECT_EQ(ReadAll(log), "");
}

TEST(StartStatistics, ReachesTheStatisticsServer) {
  const char* port = std::getenv("VANTO_PUBLISHER_PORT");
  const char* root = std::getenv("VANTO_PUBLISHER_ROOT_WIN");
  // The port and folder come from the environment of the local publisher server the test runs
  // under.
  ASSERT_TRUE(port && root) << "runs inside tools/publisher_server.py";
  const std::string servers = ExecutableFolder() + "Servers.ini";
  const std::string base = std::string("http://127.0.0.1:") + port;
  WritePrivateProfileStringA("Servers", "Statistics", base.c_str(), servers.c_str());
  // A call with every argument null flushes the cached profile file, so the new Statistics entry
  // is written out before the request is sent.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, servers.c_str());
  EXPECT_EQ(StartStatisticsUrl(base, 2), base + "/stat.html?BtnParam=2&gametype=plm");
  // Called directly rather than on a thread, so the request has finished when it returns.
  SendStartStatistics(reinterpret_cast<void*>(static_cast<INT_PTR>(3)));
  EXPECT_EQ(WaitForFile(std::string(root) + "\\stat.log"), "BtnParam=3&gametype=plm\n");

  // Over HTTPS with the certificate checked: a certificate from an unknown CA gets nothing sent.
  const char* tlsPort = std::getenv("VANTO_PUBLISHER_TLS_PORT");
  ASSERT_TRUE(tlsPort) << "the server has no HTTPS ports (tools/test-ca.sh)";
  const std::string secure = std::string("https://127.0.0.1:") + tlsPort;
  WritePrivateProfileStringA("Servers", "Statistics", secure.c_str(), servers.c_str());
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, servers.c_str());
  const std::string faults = std::string(root) + "\\faults.txt";
  // The first pass makes the server present a certificate from an unknown CA and expects nothing
  // logged; the second pass, with an empty faults file, expects the request to arrive.
  for (const char* fault : {"tls=unknownca\n", ""}) {
    WriteAll(faults, fault);
    DeleteFileA((std::string(root) + "\\stat.log").c_str());
    SendStartStatistics(reinterpret_cast<void*>(static_cast<INT_PTR>(1)));
    EXPECT_EQ(ReadAll(std::string(root) + "\\stat.log"), *fault ? "" : "BtnParam=1&gametype=plm\n") << fault;
  }
  EXPECT_NE(ReadAll(std::string(root) + "\\requests.log").find("main TLS"), std::string::npos);
  // Removes Servers.ini from the executable's folder.
  DeleteFileA(servers.c_str());
}
