#include "lobby/launch/default_browser.h"

#include <windows.h>
#include <shlwapi.h>

#include "common/win_handles.h"
#include "lobby/launch/browser_command.h"

namespace vanto {

namespace {
// Default value of `subKey` under `root`, at most 260 bytes; false when it cannot be read.
bool ReadDefaultValue(HKEY root, const char* subKey, std::string* value) {
  UniqueRegKey key;
  if (::RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS) return false;
  char buffer[261] = "";
  LONG size = 260;
  if (::RegQueryValueA(key.Get(), nullptr, buffer, &size) != ERROR_SUCCESS) return false;
  buffer[260] = '\0';
  *value = buffer;
  return true;
}
// The shell's own answer for "http": on Windows 8 and later the browser the user chose is kept
// under the UrlAssociations keys, which the lookup below never reads. (Windows XP has
// AssocQueryStringA too; there it reads the http key.)
std::string ShellHttpCommand() {
  char command[1024] = "";
  DWORD size = sizeof(command);
  if (::AssocQueryStringA(0, ASSOCSTR_COMMAND, "http", "open", command, &size) != S_OK) return {};
  command[sizeof(command) - 1] = '\0';
  return command;
}

// Where Windows kept the default browser before: the StartMenuInternet choice and its command.
std::string RegisteredBrowserCommand() {
  const char kClients[] = "Software\\Clients\\StartMenuInternet";
  std::string browser;
  if (!ReadDefaultValue(HKEY_CURRENT_USER, kClients, &browser) || browser.empty()) {
    if (!ReadDefaultValue(HKEY_LOCAL_MACHINE, kClients, &browser)) return std::string();
  }
  std::string command;
  bool read;
  if (::lstrcmpiA(browser.c_str(), "iexplore.exe") == 0) {
    read = ReadDefaultValue(HKEY_LOCAL_MACHINE,
                            "Software\\Clients\\StartMenuInternet\\IEXPLORE.EXE\\shell\\open\\command", &command);
  } else if (::lstrcmpiA(browser.c_str(), "safari.exe") == 0) {
    read = ReadDefaultValue(HKEY_LOCAL_MACHINE,
                            "Software\\Clients\\StartMenuInternet\\Safari.EXE\\shell\\open\\command", &command);
  } else {
    read = ReadDefaultValue(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", &command);
  }
  return read ? command : std::string();
}
}  // namespace

std::string DefaultBrowserCommand() {
  std::string command = ShellHttpCommand();
  return command.empty() ? RegisteredBrowserCommand() : command;
}

bool OpenInDefaultBrowser(const std::string& url) {
  try {
    const std::string registered = DefaultBrowserCommand();
    if (registered.empty()) return false;
    std::string line;
    if (!BuildBrowserCommandLine(registered, url, &line)) return false;
    char commandLine[kBrowserCommandBufferBytes] = "";
    lstrcpynA(commandLine, line.c_str(), sizeof(commandLine));
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
      return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace vanto
