/*
 * Win32-free string rules behind the crash report: the sections appended to the description, the
 * archive's timestamped name, the game root derived from the working folder, and the ordered
 * archive entries with their source paths.
 */
#include "reporter/report_rules.h"

#include <cstdio>

#include "common/gbk_text.h"

namespace vanto {

const char kDefaultAttachText[] = "Default Send!!!";

ReportAppendix BuildReportAppendix(const std::string& title, const std::string& attachText, bool silent,
                                   const std::string& systemInfo) {
  ReportAppendix appendix;
  appendix.attachText = attachText;
  appendix.text = "\r\n--------------------TITLE-------------------------\r\n" + title + "\r\n";
  // A silent send with no text gets the default, so a silent send always has an attach section. A
  // press of the send button with empty text gets none.
  if (appendix.attachText.empty() && silent) appendix.attachText = kDefaultAttachText;
  if (!appendix.attachText.empty())
    appendix.text += "\r\n--------------------ATTACH INFO-------------------------\r\n" + appendix.attachText;
  appendix.text += "\r\n--------------------SYSTEM INFO-------------------------\r\n" + GbkCut(systemInfo, kMaxSystemInfoBytes);
  return appendix;
}

std::string CrashArchiveName(int month, int day, int hour, int minute) {
  char name[64];
  // Example: March 7 at 09:05 gives "crash03_07_09_05.zip". The name holds no year or seconds, so
  // two reports made in the same minute share it.
  std::snprintf(name, sizeof(name), "crash%02d_%02d_%02d_%02d.zip", month, day, hour, minute);
  return name;
}

std::string GameRootOf(const std::string& currentDirectory) {
  for (const char* marker : {"_Bin_Game", "Bin"}) {
    // The first match anywhere in the path is cut, not only a whole folder name. "D:\Game\Bin\"
    // gives "D:\Game\\", whose doubled backslash JoinPath trims later.
    std::string::size_type at = currentDirectory.find(marker);
    if (at != std::string::npos) return std::string(currentDirectory).erase(at, std::char_traits<char>::length(marker));
  }
  return std::string();
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string path = folder;
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path + "\\" + name;
}

std::vector<std::pair<std::string, std::string>> ReportEntries(const ReportSources& sources) {
  std::vector<std::pair<std::string, std::string>> entries = {
      {"dump.dmp", sources.dumpPath},
      {"info.txt", sources.bigInfoPath},
      {"Zorvel.log", JoinPath(sources.currentDirectory, "Zorvel.log")},
      {"CEGUI.log", JoinPath(sources.currentDirectory, "CEGUI.log")},
      {"Game.log", JoinPath(sources.currentDirectory, "Game.log")},
      {"DovuDave.log", JoinPath(sources.currentDirectory, "DovuDave.log")},
  };
  std::string root = GameRootOf(sources.currentDirectory);
  if (!root.empty()) {
    std::string accounts = JoinPath(root, "Accounts");
    entries.emplace_back("System.cfg", JoinPath(accounts, "System.cfg"));
    entries.emplace_back("CrashUser.cfg", JoinPath(accounts, sources.userInfo));
  }
  entries.emplace_back("ExtraInfo.ini", sources.extraInfoPath);
  return entries;
}

}  // namespace vanto
