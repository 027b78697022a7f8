// The texts of a crash report: description block, big-info layout, call stack, the reporter's
// command line and the hand-off variables. Plain data in, text out; the Win32 side gathers the
// facts (crash_capture.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vanto {

constexpr uint32_t kAccessViolationCode = 0xC0000005;
constexpr int kMaxStackFrames = 20;
// Buffer sizes of the hand-off: texts are cut to one byte less.
constexpr size_t kLocationMax = 259;
constexpr size_t kDescriptionMax = 1023;
constexpr size_t kCommandLineMax = 1023;
constexpr size_t kModulePathMax = 259;

extern const char kReporterTitle[];     // "RazeDozo exception"
extern const char kLobbyUserInfo[];     // "VantoRazeDozo"
extern const char kReportSeparator[];   // 78 '-' and a newline

struct CrashFacts {
  bool expressionSet = false;
  std::string expression;
  uint32_t code = 0;
  uint32_t infoWord0 = 0;  // access violation: non-zero for a write
  uint32_t infoWord1 = 0;  // access violation: the data address
  uint32_t lastError = 0;
  std::string location;  // see FormatLocation
};

// The module path holding the fault (cut to 259 bytes), or the address as "%08X" when no
// module holds it (`modulePath` null).
std::string FormatLocation(const std::string* modulePath, uint32_t exceptionAddress);

// One of the three description forms, cut to 1023 bytes.
std::string FormatDescriptionBlock(const CrashFacts& facts);

struct FaultModule {
  bool found = false;
  std::string path;
  bool hasDate = false;  // the file's last-write time could be read
  int month = 0, day = 0, year = 0;
};

// The whole big-info file: process, module (or address), description block and call stack.
std::string FormatBigInfo(const std::string& processPath, uint32_t exceptionAddress,
                          const FaultModule& module, const std::string& description,
                          const std::string& callStack);

struct StackModule {
  uint32_t base = 0;
  std::string path;
};

// What the stack walk may ask about the crashed process's memory.
class StackMemory {
 public:
  virtual ~StackMemory() = default;
  virtual bool CanRead(uint32_t address, uint32_t size) = 0;
  virtual bool IsCode(uint32_t address) = 0;
  // Only called for addresses that CanRead approved.
  virtual uint32_t ReadWord(uint32_t address) = 0;
  virtual bool FindModule(uint32_t address, StackModule* module) = 0;
};

// Frame-pointer chain walk from the faulting frame, at most kMaxStackFrames lines of frames.
std::string WalkCallStack(uint32_t framePointer, uint32_t exceptionAddress, StackMemory& memory);

// ""<reporter>" "<small>" "<big>" "<dump>" "RazeDozo exception"", cut to 1023 bytes.
std::string FormatReporterCommandLine(const std::string& reporterPath, const std::string& smallInfo,
                                      const std::string& bigInfo, const std::string& dump);

struct HandOff {
  std::string smallInfo, bigInfo, dump;  // short paths; dump " " when none was written
  std::string attachResource;
  bool disableSend = false;
  std::string userInfo;
};

// The seven variables in the order they are set.
std::vector<std::pair<std::string, std::string>> HandOffVariables(const HandOff& handOff);

}  // namespace vanto
