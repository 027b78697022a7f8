// Rules of the reporter's start-up and dialog that need no Win32: the hand-off values, the
// texts it shows and the command lines of the developer links.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace vanto {

// Buffer sizes of the hand-off values (a value must fit with its terminating NUL).
constexpr size_t kHandOffPathSize = 260;
constexpr size_t kDisableSendSize = 32;
constexpr size_t kSmallInfoTextMax = 1023;

struct TellbackHandOff {
  std::string smallInfoPath, bigInfoPath, dumpPath, title, attachResource, userInfo;
  bool disableSend = false;
};

// Reads one variable: returns false when it is not set.
using VariableReader = std::function<bool(const char* name, std::string* value)>;

// The seven hand-off variables. A value that does not fit its buffer is taken as empty: a cut
// path would name another file.
TellbackHandOff ReadTellbackHandOff(const VariableReader& read);

// Extra-info path, read when the dialog opens (same size rule).
std::string ReadExtraInfoPath(const VariableReader& read);

// The reporter runs only with the small-info, big-info and dump paths and the title.
bool HasRequiredHandOff(const TellbackHandOff& handOff);

// The small-info text shown and sent: the file's first bytes, at most 1023.
std::string SmallInfoText(const std::string& fileBytes);

// Send button caption while the upload runs: the saved caption and a turning bar.
std::string SpinnerCaption(const std::string& caption, unsigned counter);

std::string UploadFailedMessage(const std::string& zipPath);
std::string UploadSucceededMessage(int bugNumber);
std::string PlaceholderText(int codePage);

// Commands of the three links.
constexpr const char* kLinkCommandDetail = "1";
constexpr const char* kLinkCommandWinDbg = "2";
constexpr const char* kLinkCommandRepair = "3";

std::string NotepadCommandLine(const std::string& windowsFolder, const std::string& bigInfoPath);
std::string WinDbgCommandLine(const std::string& winDbgPath, const std::string& dumpPath);

extern const char kRepairTooltip[];
extern const char kReporterCaption[];  // "Tellback", caption of every message box

}  // namespace vanto
