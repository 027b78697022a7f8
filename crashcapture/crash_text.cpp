/*
 * Builds every text of a crash report from plain values: the fault location, the description
 * block, the big-info file, the frame-pointer call stack, the reporter's command line and the
 * hand-off variables. A private printf-style Format fills std::strings for all of them, and GbkCut
 * trims each text to its hand-off buffer size. The stack walk reads memory only through the
 * StackMemory interface, so it can run over the live process or over memory a test supplies. No
 * Win32 call is made here.
 */
#include "crashcapture/crash_text.h"

#include <cstdarg>
#include <cstdio>

#include "common/gbk_text.h"

namespace vanto {

const char kReporterTitle[] = "RazeDozo exception";
const char kLobbyUserInfo[] = "VantoRazeDozo";
const char kReportSeparator[] =
    "------------------------------------------------------------------------------\n";

namespace {
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The measuring call consumes a va_list, so it gets a copy and the original is kept for the
  // write; a negative length, an encoding error, yields an empty string.
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // Size plus one lets vsnprintf write its terminating NUL into the slot std::string keeps after
  // the last character.
  if (length > 0) std::vsnprintf(&text[0], text.size() + 1, format, args);
  va_end(args);
  return text;
}
}  // namespace

std::string FormatLocation(const std::string* modulePath, uint32_t exceptionAddress) {
  if (modulePath) return GbkCut(*modulePath, kLocationMax);
  return Format("%08X", exceptionAddress);
}

std::string FormatDescriptionBlock(const CrashFacts& facts) {
  std::string block;
  // A set C++ expression outranks the exception code. For an access violation with infoWord0 1 and
  // infoWord1 0x10 the block reads Operate Write and Address 0x00000010.
  if (facts.expressionSet) {
    block = "C++ Exception\n\nExpr:      " + facts.expression + "\n";
  } else if (facts.code == kAccessViolationCode) {
    block = Format("\t\tAccess violation\n\n@:         %s\nOperate:   %s\nAddress:   0x%08X\n"
                   "LastError: 0x%08X\n",
                   facts.location.c_str(), facts.infoWord0 ? "Write" : "Read", facts.infoWord1,
                   facts.lastError);
  } else {
    block = Format("\t\tOTHER\n\n@:         %s\nCode:      0x%08X\nLastError: 0x%08X\n",
                   facts.location.c_str(), facts.code, facts.lastError);
  }
  return GbkCut(block, kDescriptionMax);
}

std::string FormatBigInfo(const std::string& processPath, uint32_t exceptionAddress,
                          const FaultModule& module, const std::string& description,
                          const std::string& callStack) {
  std::string text = kReportSeparator;
  text += "Process:  " + processPath + "\n";
  if (module.found) {
    text += "Module:   " + GbkCut(module.path, kModulePathMax) + "\n";
    if (module.hasDate)
      text += Format("Date Modified:  %02d/%02d/%d\n", module.month, module.day, module.year);
  } else {
    text += Format("Exception Addr:  %08X\n", exceptionAddress);
  }
  text += kReportSeparator;
  text += description;
  text += kReportSeparator;
  text += "Call Stack:\n";
  text += callStack;
  return text;
}

std::string WalkCallStack(uint32_t framePointer, uint32_t exceptionAddress, StackMemory& memory) {
  std::string text;
  uint32_t previousBase = 0;
  bool havePrevious = false;
  // The first record comes from the faulting context; later ones are read from the stack:
  // [saved frame pointer][return address][five stack arguments].
  uint32_t savedFramePointer = framePointer;
  uint32_t returnAddress = exceptionAddress;
  uint32_t recordAddress = 0;
  for (int frame = 0; frame < kMaxStackFrames; ++frame) {
    if (frame > 0) {
      // Each later record sits at the frame pointer read from the one before, so the walk follows
      // the saved-EBP chain until a record is unreadable or a return address is not code.
      recordAddress = savedFramePointer;
      // Both words of the record are read, so both must be readable.
      if (!memory.CanRead(recordAddress, 8)) break;
      savedFramePointer = memory.ReadWord(recordAddress);
      returnAddress = memory.ReadWord(recordAddress + 4);
    }
    if (!memory.IsCode(returnAddress)) break;
    StackModule module;
    if (!memory.FindModule(returnAddress, &module)) {
      text += Format("%08X\n", returnAddress);
      // An address outside every module is printed bare and still counts against the frame limit.
      continue;
    }
    // A module header is printed only when the module changes, so a run of frames in one module
    // shares it; a return address 0x00401234 in a module based at 0x00400000 prints +00001234.
    if (!havePrevious || module.base != previousBase)
      text += Format("%08X  %s\n", module.base, GbkCut(module.path, kModulePathMax).c_str());
    text += Format("  +%08X", returnAddress - module.base);
    if (frame == 0) {
      text += "  Exception Offset\n";
    } else if (memory.CanRead(recordAddress, 28)) {
      uint32_t args[5];
      for (int i = 0; i < 5; ++i) args[i] = memory.ReadWord(recordAddress + 8 + 4 * i);
      text += Format("  (%X, %X, %X, %X, %X)\n", args[0], args[1], args[2], args[3], args[4]);
    } else {
      text += "\n";
    }
    previousBase = module.base;
    havePrevious = true;
  }
  return text;
}

std::string FormatReporterCommandLine(const std::string& reporterPath, const std::string& smallInfo,
                                      const std::string& bigInfo, const std::string& dump) {
  // Quoted: in a folder with a space ("C:\Program Files (x86)\...") an unquoted path makes
  // Windows try "C:\Program.exe" first, and a program planted there would run in its place.
  std::string line = "\"" + reporterPath + "\" \"" + smallInfo + "\" \"" + bigInfo + "\" \"" + dump +
                     "\" \"" + kReporterTitle + "\"";
  return GbkCut(line, kCommandLineMax);
}

std::vector<std::pair<std::string, std::string>> HandOffVariables(const HandOff& handOff) {
  return {
      {"KXTellback_SmallInfo", handOff.smallInfo},
      {"KXTellback_BigInfo", handOff.bigInfo},
      {"KXTellback_DumpFile", handOff.dump},
      {"KXTellback_Title", kReporterTitle},
      {"KXTellback_AttachResource", handOff.attachResource},
      {"KXTellback_DisableSend", handOff.disableSend ? "true" : "false"},
      {"KXTellback_UserInfo", handOff.userInfo},
  };
}

}  // namespace vanto
