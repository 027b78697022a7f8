#include "lobby/launch/browser_command.h"

namespace vanto {

namespace {
bool StartsWithIgnoreCase(const std::string& text, const char* prefix) {
  std::size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size()) return false;
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}
}  // namespace

bool MakeSafeBrowserAddress(const std::string& url, std::string* safe) {
  if (!StartsWithIgnoreCase(url, "http://") && !StartsWithIgnoreCase(url, "https://")) return false;
  std::string out;
  for (char c : url) {
    if (c == ' ') out += "%20";
    else if (c == '"') out += "%22";
    else if (c == '\t') out += "%09";
    else if (c == '\r' || c == '\n') return false;  // never part of an address
    else out += c;
  }
  *safe = out;
  return true;
}

bool BuildBrowserCommandLine(const std::string& registeredCommand, const std::string& url,
                             std::string* commandLine) {
  std::string address;
  if (!MakeSafeBrowserAddress(url, &address)) return false;
  std::string command = registeredCommand;
  std::size_t cut = command.find("\"%1\"");
  if (cut == std::string::npos) cut = command.find("%1");
  if (cut != std::string::npos) command.erase(cut);
  // The "--" that ends a browser's options (a word of its own, not the start of an option such
  // as "--single-argument"); an address may hold "--" too and stays untouched.
  std::size_t dashes = command.find("--");
  while (dashes != std::string::npos &&
         !(dashes != 0 && command[dashes - 1] == ' ' &&
           (dashes + 2 == command.size() || command[dashes + 2] == ' ')))
    dashes = command.find("--", dashes + 2);
  if (dashes != std::string::npos) command.replace(dashes, 2, " ");
  std::string line = command + " " + address;
  if (line.size() + 1 > kBrowserCommandBufferBytes) return false;
  *commandLine = line;
  return true;
}

}  // namespace vanto
