// Rules of the crash report that need no Win32: the sections appended to the long crash
// description, the archive's name, its entries and their order, and the game root.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vanto {

// Attach text of a silent send (cancel or close) when the player wrote nothing.
extern const char kDefaultAttachText[];
// Longest part of the converted inventory text written into the description.
constexpr std::size_t kMaxSystemInfoBytes = 1023;

struct ReportAppendix {
  std::string text;        // appended to the big-info file
  std::string attachText;  // sent with the upload
};

// Title section, attach section (the player's comment; "Default Send!!!" for a silent send
// without one; none when the player pressed send with an empty comment) and system section
// (`systemInfo` in the system code page, cut to 1023 bytes without splitting a character).
ReportAppendix BuildReportAppendix(const std::string& title, const std::string& attachText, bool silent,
                                   const std::string& systemInfo);

// "crash%02d_%02d_%02d_%02d.zip" of month, day, hour and minute.
std::string CrashArchiveName(int month, int day, int hour, int minute);

// The current directory without the first "_Bin_Game", or else without the first "Bin"
// (case-sensitive); empty when it holds neither (then there is no game root).
std::string GameRootOf(const std::string& currentDirectory);

// `folder` and `name` joined by exactly one backslash.
std::string JoinPath(const std::string& folder, const std::string& name);

struct ReportSources {
  std::string dumpPath, bigInfoPath;
  std::string currentDirectory;  // where the game's logs are
  std::string userInfo;          // account file name under the game root's "Accounts"
  std::string extraInfoPath;
};

// Entry names and source paths in archive order; the two account entries only with a game root.
std::vector<std::pair<std::string, std::string>> ReportEntries(const ReportSources& sources);

}  // namespace vanto
