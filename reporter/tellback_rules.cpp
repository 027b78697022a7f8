/*
 * Pure logic, free of Win32, for the reporter's start-up and dialog. The hand-off is read through
 * a VariableReader, so tests can supply values without touching the environment. Every value
 * passes one size rule: too long counts as absent. The remaining functions derive captions,
 * messages and command lines from their arguments alone and hold no state.
 */
#include "reporter/tellback_rules.h"

#include <cstdio>

#include "common/gbk_text.h"

namespace vanto {

const char kRepairTooltip[] =
    "我们建议您在下一次启动游戏时使用\"修复\"功能修复可能被损坏的资源文件";
const char kReporterCaption[] = "Tellback";

namespace {
// An unset value, or one of `size` bytes or more, gives empty; with kHandOffPathSize 260, a
// 259-byte path is kept and a 260-byte one dropped.
std::string ReadSized(const VariableReader& read, const char* name, size_t size) {
  std::string value;
  if (!read(name, &value) || value.size() >= size) return std::string();
  return value;
}
}  // namespace

TellbackHandOff ReadTellbackHandOff(const VariableReader& read) {
  TellbackHandOff handOff;
  handOff.smallInfoPath = ReadSized(read, "KXTellback_SmallInfo", kHandOffPathSize);
  handOff.bigInfoPath = ReadSized(read, "KXTellback_BigInfo", kHandOffPathSize);
  handOff.dumpPath = ReadSized(read, "KXTellback_DumpFile", kHandOffPathSize);
  handOff.title = ReadSized(read, "KXTellback_Title", kHandOffPathSize);
  handOff.attachResource = ReadSized(read, "KXTellback_AttachResource", kHandOffPathSize);
  // True only for "true" in any ASCII case; an absent or over-long value leaves sending enabled.
  handOff.disableSend = EqualsIgnoreAsciiCase(
      ReadSized(read, "KXTellback_DisableSend", kDisableSendSize), "true");
  handOff.userInfo = ReadSized(read, "KXTellback_UserInfo", kHandOffPathSize);
  return handOff;
}

std::string ReadExtraInfoPath(const VariableReader& read) {
  return ReadSized(read, "KXTellback_ExtraInfo", kHandOffPathSize);
}

bool HasRequiredHandOff(const TellbackHandOff& handOff) {
  return !handOff.smallInfoPath.empty() && !handOff.bigInfoPath.empty() &&
         !handOff.dumpPath.empty() && !handOff.title.empty();
}

std::string SmallInfoText(const std::string& fileBytes) {
  // Input shorter than 1023 bytes comes back whole.
  return fileBytes.substr(0, kSmallInfoTextMax);
}

std::string SpinnerCaption(const std::string& caption, unsigned counter) {
  static const char kBar[] = "-\\|/";
  // The counter picks one of four characters in turn; for example counter 5 gives a backslash, and
  // the counter may wrap without harm.
  return caption + kBar[counter % 4];
}

std::string UploadFailedMessage(const std::string& zipPath) {
  return "未能成功提交, 请联系我们并将下面的文件提交, 感谢您的参与!\n\n" + zipPath;
}

std::string UploadSucceededMessage(int bugNumber) {
  char text[128];
  // The bug number is printed in decimal into a 128-byte buffer.
  std::snprintf(text, sizeof(text), "发送成功!\n您提交的BUG序列号为: %d", bugNumber);
  return text;
}

std::string PlaceholderText(int codePage) {
  // Only code page 1258 gets the English hint; every other code page gets the Chinese one.
  if (codePage == 1258) return "Please write your email to help us!";
  return "为了更快的解决您的问题，请留下您的E-Mail或者其他联系方式";
}

std::string NotepadCommandLine(const std::string& windowsFolder, const std::string& bigInfoPath) {
  std::string notepad = windowsFolder;
  // A separator is added only when missing; an empty folder leaves the bare program name.
  if (!notepad.empty() && notepad.back() != '\\') notepad += '\\';
  return notepad + "notepad.exe " + bigInfoPath;
}

std::string WinDbgCommandLine(const std::string& winDbgPath, const std::string& dumpPath) {
  // The debugger path is used as given, followed by the dump to open and the .ecxr command to run
  // on load.
  return winDbgPath + " -z " + dumpPath + " -c\".ecxr\"";
}

}  // namespace vanto
