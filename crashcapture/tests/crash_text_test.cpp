/*
 * Unit tests for the text side of the crash capture, run entirely on in-memory values with no
 * processes or files. They cover: the choice among the description forms and the 1023-byte cut;
 * how the location is chosen; the layout of the big-info text; the frame-pointer stack walk; the
 * quoted reporter command line; and the order of the hand-off variables. The stack-walk tests
 * drive WalkCallStack through FakeMemory, a made-up address space whose readable ranges, code
 * ranges and modules each test can shape, and which flags any read the walk makes outside readable
 * memory.
 */
#include "crashcapture/crash_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vanto {
namespace {

// The form is chosen in order. A set expression wins whatever the code. Next, an access violation
// reads infoWord0 as the operation (1 gives Write, 0 gives Read) and infoWord1 as the address. Any
// other code gets the OTHER form with a Code line. LastError is always eight hex digits, so 0x57
// prints as 0x00000057.
TEST(CrashDescription, ChoosesItsFormInOrder) {
  CrashFacts expression;
  expression.expressionSet = true;
  expression.expression = "index < size";
  expression.code = kAccessViolationCode;  // the expression wins whatever the code

  CrashFacts write;
  write.code = kAccessViolationCode;
  write.infoWord0 = 1;
  write.infoWord1 = 0;
  write.lastError = 0x57;
  write.location = "C:\\Game\\VantoGame.exe";

  CrashFacts read = write;
  read.infoWord0 = 0;
  read.infoWord1 = 0xDEADBEEF;

  CrashFacts other;
  other.code = 0xE0564E54;
  other.lastError = 2;
  other.location = "0040ABCD";

  const struct {
    const CrashFacts& facts;
    const char* expected;
  } kCases[] = {
      {expression, "C++ Exception\n\nExpr:      index < size\n"},
      {write,
       "\t\tAccess violation\n\n@:         C:\\Game\\VantoGame.exe\nOperate:   Write\n"
       "Address:   0x00000000\nLastError: 0x00000057\n"},
      {read,
       "\t\tAccess violation\n\n@:         C:\\Game\\VantoGame.exe\nOperate:   Read\n"
       "Address:   0xDEADBEEF\nLastError: 0x00000057\n"},
      {other,
       "\t\tOTHER\n\n@:         0040ABCD\nCode:      0xE0564E54\nLastError: 0x00000002\n"},
  };
  for (const auto& c : kCases) EXPECT_EQ(FormatDescriptionBlock(c.facts), c.expected);
}

// The form "C++ Exception\n\nExpr:      " is 26 bytes, and the x's bring the text to 1006. Eight
// two-byte characters end at 1022, and a ninth would end at 1024, past the limit, so the cut lands
// at 1022 rather than splitting a character at 1023.
TEST(CrashDescription, IsCutTo1023BytesWithoutSplittingACharacter) {
  CrashFacts facts;
  facts.expressionSet = true;
  // 26 bytes of form, 980 of ASCII, then two-byte characters across the 1023-byte limit.
  facts.expression = std::string(980, 'x') + std::string(40, '\xB0');
  EXPECT_EQ(FormatDescriptionBlock(facts).size(), 1022u);
}

// With a module path, the location is that path, cut to 259 characters (300 becomes 259). Without
// one, it is the address as eight uppercase hex digits, so 0x1230 gives 00001230.
TEST(CrashLocation, IsTheModulePathOrTheAddress) {
  std::string module = "C:\\Game\\VantoGame.exe";
  EXPECT_EQ(FormatLocation(&module, 0x401000), module);
  EXPECT_EQ(FormatLocation(nullptr, 0x1230), "00001230");
  std::string longPath(300, 'p');
  EXPECT_EQ(FormatLocation(&longPath, 0).size(), 259u);
}

// The date is printed as zero-padded MM/DD/YYYY, so month 3, day 7, year 2012 gives 03/07/2012.
// Without a date that line is dropped. Without a found module, the Module line becomes Exception
// Addr with the faulting address. An empty stack text leaves "Call Stack:\n" as the last line.
TEST(BigInfo, HasItsSectionsInOrder) {
  const std::string separator(78, '-');
  FaultModule module;
  module.found = true;
  module.path = "C:\\Game\\VantoGame.exe";
  module.hasDate = true;
  module.month = 3;
  module.day = 7;
  module.year = 2012;
  EXPECT_EQ(FormatBigInfo("C:\\Game\\VantoGame.bin", 0x401234, module, "DESC\n", "STACK\n"),
            separator + "\nProcess:  C:\\Game\\VantoGame.bin\nModule:   C:\\Game\\VantoGame.exe\n"
                        "Date Modified:  03/07/2012\n" +
                separator + "\nDESC\n" + separator + "\nCall Stack:\nSTACK\n");

  module.hasDate = false;
  EXPECT_EQ(FormatBigInfo("P", 0x401234, module, "D\n", ""),
            separator + "\nProcess:  P\nModule:   C:\\Game\\VantoGame.exe\n" + separator +
                "\nD\n" + separator + "\nCall Stack:\n");

  EXPECT_EQ(FormatBigInfo("P", 0x1230, FaultModule(), "D\n", ""),
            separator + "\nProcess:  P\nException Addr:  00001230\n" + separator + "\nD\n" +
                separator + "\nCall Stack:\n");
}

// A made-up address space: words at addresses, readable ranges, code ranges and modules.
class FakeMemory : public StackMemory {
 public:
  std::map<uint32_t, uint32_t> words;
  // Ranges are half-open. CanRead holds only when the whole span lies inside a single range, so a
  // four-byte read at 0x1010E fails when the range ends at 0x10110.
  std::vector<std::pair<uint32_t, uint32_t>> readable;  // [from, to)
  std::vector<std::pair<uint32_t, uint32_t>> code;
  // A module covers the addresses from its base up to, but not including, base plus this size.
  std::vector<std::pair<StackModule, uint32_t>> modules;  // module and size

  // A frame record at `at`: saved frame pointer, return address, five arguments.
  void Frame(uint32_t at, uint32_t next, uint32_t returnAddress) {
    // Record layout: the saved frame pointer at `at`, the return address at at+4, then the words
    // A0 to A4 at at+8 through at+24, so a full record spans 28 bytes.
    words[at] = next;
    words[at + 4] = returnAddress;
    for (uint32_t i = 0; i < 5; ++i) words[at + 8 + 4 * i] = 0xA0 + i;
  }

  bool CanRead(uint32_t address, uint32_t size) override {
    for (const auto& range : readable)
      if (address >= range.first && uint64_t(address) + size <= range.second) return true;
    return false;
  }
  bool IsCode(uint32_t address) override {
    for (const auto& range : code)
      if (address >= range.first && address < range.second) return true;
    return false;
  }
  uint32_t ReadWord(uint32_t address) override {
    // Any read the walk makes without first checking CanRead fails the test. Words never written
    // read as 0.
    EXPECT_TRUE(CanRead(address, 4)) << std::hex << address;
    auto it = words.find(address);
    return it == words.end() ? 0 : it->second;
  }
  bool FindModule(uint32_t address, StackModule* module) override {
    for (const auto& entry : modules) {
      // The unsigned subtraction is checked only after address >= base, so it cannot wrap.
      if (address >= entry.first.base && address - entry.first.base < entry.second) {
        *module = entry.first;
        return true;
      }
    }
    return false;
  }
};

FakeMemory TwoModules() {
  FakeMemory memory;
  memory.readable = {{0x10000, 0x20000}};
  // The third code range belongs to no module, so return addresses in it must print as bare
  // addresses.
  memory.code = {{0x400000, 0x500000}, {0x7B000000, 0x7B100000}, {0x00900000, 0x00900100}};
  memory.modules = {{{0x400000, "C:\\Game\\VantoGame.exe"}, 0x100000},
                    {{0x7B000000, "C:\\windows\\system32\\kernel32.dll"}, 0x100000}};
  return memory;
}

// A module line is written only when the module differs from the previous named frame. Walking
// through it: 00900010 is in no module and prints bare. 0x402000 follows under the lobby's earlier
// header, so no new header. kernel32 gets its own header, and the final lobby frame gets a fresh
// one. Offsets are relative to the module base, so 0x401500 shows as +00001500.
TEST(CallStack, NamesModulesOncePerRunAndListsArguments) {
  FakeMemory memory = TwoModules();
  memory.Frame(0x10100, 0x10200, 0x401500);    // caller in the lobby
  memory.Frame(0x10200, 0x10300, 0x00900010);  // code outside every module
  memory.Frame(0x10300, 0x10400, 0x402000);    // back in the lobby: named again? no
  memory.Frame(0x10400, 0x10500, 0x7B001000);  // kernel32
  // The saved pointer 0x90000 lies outside readable memory, so the walk stops after this record's
  // return address.
  memory.Frame(0x10500, 0x90000, 0x401000);    // chain leaves readable memory next
  EXPECT_EQ(WalkCallStack(0x10100, 0x401234, memory),
            "00400000  C:\\Game\\VantoGame.exe\n"
            "  +00001234  Exception Offset\n"
            "  +00001500  (A0, A1, A2, A3, A4)\n"
            "00900010\n"
            "  +00002000  (A0, A1, A2, A3, A4)\n"
            "7B000000  C:\\windows\\system32\\kernel32.dll\n"
            "  +00001000  (A0, A1, A2, A3, A4)\n"
            "00400000  C:\\Game\\VantoGame.exe\n"
            "  +00001000  (A0, A1, A2, A3, A4)\n");
}

TEST(CallStack, NeverExceedsTwentyFrames) {
  FakeMemory memory = TwoModules();
  // A chain that loops on itself would go on for ever.
  memory.Frame(0x10100, 0x10100, 0x401500);
  std::string stack = WalkCallStack(0x10100, 0x401234, memory);
  size_t frames = 0;
  for (size_t at = stack.find("  +"); at != std::string::npos; at = stack.find("  +", at + 1))
    ++frames;
  EXPECT_EQ(frames, 20u);
}

TEST(CallStack, StopsWhereTheChainLeavesReadableMemoryOrCode) {
  FakeMemory memory = TwoModules();
  // Faulting address not executable (a jump to nowhere): nothing at all.
  EXPECT_EQ(WalkCallStack(0x10100, 0x1230, memory), "");
  // Frame pointer outside readable memory: only the faulting frame.
  EXPECT_EQ(WalkCallStack(0x90000, 0x401234, memory),
            "00400000  C:\\Game\\VantoGame.exe\n  +00001234  Exception Offset\n");
  // A record whose last word lies beyond readable memory: the line ends without arguments
  // and nothing past the end is read.
  memory.readable = {{0x10000, 0x10110}};
  memory.Frame(0x10100, 0x10100, 0x401500);
  EXPECT_EQ(WalkCallStack(0x10100, 0x401234, memory).rfind(
                "00400000  C:\\Game\\VantoGame.exe\n  +00001234  Exception Offset\n  +00001500\n  +", 0),
            0u);
  // A record with only its first word readable: stop before reading the return address.
  memory.readable = {{0x10000, 0x10104}};
  EXPECT_EQ(WalkCallStack(0x10100, 0x401234, memory),
            "00400000  C:\\Game\\VantoGame.exe\n  +00001234  Exception Offset\n");
}

TEST(ReporterCommandLine, QuotesTheReporterTheFilesAndTheTitle) {
  // Each of the five parts is quoted, including the title. A space-only dump argument still
  // becomes a quoted " ".
  EXPECT_EQ(FormatReporterCommandLine("C:\\Program Files\\Game\\Tellback.exe", "C:\\T\\SML104.TMP",
                                      "C:\\T\\DTL104.TMP", " "),
            "\"C:\\Program Files\\Game\\Tellback.exe\" \"C:\\T\\SML104.TMP\" \"C:\\T\\DTL104.TMP\" \" \" "
            "\"RazeDozo exception\"");
  // A 2000-character reporter path shows the whole line is cut to 1023 bytes.
  EXPECT_EQ(FormatReporterCommandLine(std::string(2000, 'r'), "s", "b", "d").size(), 1023u);
}

// The seven variables always come in this order, and the title and AttachResource never change.
// DisableSend is spelled "false" or "true", and it is entry 5.
TEST(HandOff, VariablesComeInTheirOrder) {
  HandOff handOff;
  handOff.smallInfo = "S";
  handOff.bigInfo = "B";
  handOff.dump = " ";
  handOff.userInfo = "VantoRazeDozo";
  std::vector<std::pair<std::string, std::string>> expected = {
      {"KXTellback_SmallInfo", "S"},
      {"KXTellback_BigInfo", "B"},
      {"KXTellback_DumpFile", " "},
      {"KXTellback_Title", "RazeDozo exception"},
      {"KXTellback_AttachResource", ""},
      {"KXTellback_DisableSend", "false"},
      {"KXTellback_UserInfo", "VantoRazeDozo"},
  };
  EXPECT_EQ(HandOffVariables(handOff), expected);
  handOff.disableSend = true;
  EXPECT_EQ(HandOffVariables(handOff)[5].second, "true");
}

}  // namespace
}  // namespace vanto
