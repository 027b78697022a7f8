// Crashes a program that links the crash capture in each way the lobby can fail, with a
// stand-in reporter beside it (or in the sibling "bin"), and checks the crash files, the
// hand-off variables and the reporter's command line and folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "common/ui/window.h"
#include "crashcapture/crash_capture.h"

namespace vanto {
namespace {

// Reads the file as raw bytes and drops every carriage return, so expectations can use plain "\n".
// A missing file yields an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string raw = text.str(), plain;
  for (char c : raw)
    if (c != '\r') plain.push_back(c);  // the crash files are written in text mode
  return plain;
}

// True for any existing file or folder. Only a path that cannot be queried gives
// INVALID_FILE_ATTRIBUTES.
bool Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Gives the 8.3 form that the reporter receives in its arguments and variables. If the call fails,
// the zeroed buffer comes back as an empty string, which ExpectHandOff asserts against.
std::string ShortPathOf(const std::string& path) {
  char shortPath[MAX_PATH] = {};
  ::GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
  return shortPath;
}

// Removes files and subfolders depth first, then the folder itself, because RemoveDirectoryA only
// removes empty folders. Failures are ignored, so a missing folder does nothing.
void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      // Without skipping these two entries, the recursion would revisit the folder itself and its
      // parent.
      if (name == "." || name == "..") continue;
      std::string path = folder + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        ::DeleteFileA(path.c_str());
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
  }
  ::RemoveDirectoryA(folder.c_str());
}

// Splits each line at its first '=', so a value may itself contain '='. Lines without '=' are
// skipped, and a repeated key keeps its last value. For example, "KXTellback_Title=RazeDozo
// exception" gives key KXTellback_Title and value "RazeDozo exception".
std::map<std::string, std::string> ReadRecord(const std::string& path) {
  std::map<std::string, std::string> record;
  std::istringstream lines(ReadText(path));
  for (std::string line; std::getline(lines, line);) {
    size_t equals = line.find('=');
    if (equals != std::string::npos) record[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return record;
}

enum class Layout { kBeside, kSiblingBin, kNoReporter };

struct CrashRun {
  // Starts nonzero, so a victim that could not be started fails the later check for exit code 0.
  DWORD exitCode = 1;
  std::map<std::string, std::string> observed;  // code and text the filter was given
  std::map<std::string, std::string> record;    // what the stand-in reporter saw
  std::string smallInfo, bigInfo;               // contents
  std::string smallPath, bigPath, dumpPath;     // long paths in the temporary folder
};

class CrashCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, folder);
    m_root = std::string(folder) + "\\crash_runs";
    // Leftovers from an aborted earlier run are removed first, so stale crash files or reporter
    // copies cannot satisfy this test's checks.
    RemoveTree(m_root);
    ::CreateDirectoryA(m_root.c_str(), nullptr);
    // Three folders: app holds the victim (and the reporter when it sits beside it), bin is its
    // sibling, and temp receives the crash files.
    m_app = m_root + "\\app";
    m_bin = m_root + "\\bin";
    m_temp = m_root + "\\temp";
    for (const std::string& f : {m_app, m_bin, m_temp}) ::CreateDirectoryA(f.c_str(), nullptr);
    m_victim = m_app + "\\crash_victim.exe";
    ASSERT_TRUE(::CopyFileA(VICTIM_EXE, m_victim.c_str(), FALSE));
  }
  void TearDown() override { RemoveTree(m_root); }

  void PlaceReporter(Layout layout) {
    ::DeleteFileA((m_app + "\\Tellback.exe").c_str());
    ::DeleteFileA((m_bin + "\\Tellback.exe").c_str());
    if (layout == Layout::kNoReporter) return;
    std::string folder = layout == Layout::kBeside ? m_app : m_bin;
    ASSERT_TRUE(::CopyFileA(STAND_IN_REPORTER_EXE, (folder + "\\Tellback.exe").c_str(), FALSE));
  }

  CrashRun Crash(const std::string& mode, Layout layout) {
    PlaceReporter(layout);
    CrashRun run;
    std::string observed = m_root + "\\observed.txt";
    std::string record = m_root + "\\record.txt";
    ::DeleteFileA(observed.c_str());
    ::DeleteFileA(record.c_str());
    ::SetEnvironmentVariableA("TMP", m_temp.c_str());
    ::SetEnvironmentVariableA("TEMP", m_temp.c_str());
    ::SetEnvironmentVariableA("VANTO_VICTIM_OBSERVED", observed.c_str());
    ::SetEnvironmentVariableA("VANTO_REPORTER_RECORD", record.c_str());

    // The victim path is quoted so that a path containing spaces, as in the Program Files test,
    // stays one argument.
    std::string commandLine = "\"" + m_victim + "\" " + mode;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                          m_root.c_str(), &startup, &process)) {
      ADD_FAILURE() << "cannot start the victim";
      return run;
    }
    // The victim gets 30 seconds. A hang fails here, but the rest of the run is still collected.
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0) << mode;
    ::GetExitCodeProcess(process.hProcess, &run.exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);

    // The reporter can still be writing after the victim exits. The record is re-read every 50 ms,
    // up to 300 times (15 s), until UserInfo, its last variable, appears.
    if (layout != Layout::kNoReporter) {
      // Until the record can be read whole (its last line is the last variable).
      for (int i = 0; i < 300; ++i) {
        run.record = ReadRecord(record);
        if (run.record.count("KXTellback_UserInfo")) break;
        ::Sleep(50);
      }
    }
    run.observed = ReadRecord(observed);
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    // The crash file names are fixed inside the temp folder. SecondCrashReusesTheNames depends on
    // this.
    run.smallPath = m_temp + "\\sml104.tmp";
    run.bigPath = m_temp + "\\dtl104.tmp";
    run.dumpPath = m_temp + "\\dmp104.tmp";
    run.smallInfo = ReadText(run.smallPath);
    run.bigInfo = ReadText(run.bigPath);
    return run;
  }

  // Checks everything that is the same for every crash that reaches the reporter.
  void ExpectHandOff(const CrashRun& run, Layout layout, bool withDump = true) {
    // CrashFilter ends the process with TerminateProcess and exit code 0, so a crash still exits
    // 0.
    EXPECT_EQ(run.exitCode, 0u);
    ASSERT_EQ(run.record.count("KXTellback_UserInfo"), 1u) << "no complete record from the reporter";
    std::string folder = layout == Layout::kBeside ? m_app : m_bin;
    // Without a dump, both the dump argument and the dump variable are a single space.
    std::string dump = withDump ? ShortPathOf(run.dumpPath) : " ";
    std::string smallShort = ShortPathOf(run.smallPath), bigShort = ShortPathOf(run.bigPath);
    ASSERT_FALSE(smallShort.empty());
    ASSERT_FALSE(bigShort.empty());
    EXPECT_EQ(run.record.at("image"), folder + "\\Tellback.exe");
    EXPECT_EQ(run.record.at("commandline"), "\"" + folder + "\\Tellback.exe\" \"" + smallShort +
                                                "\" \"" + bigShort + "\" \"" + dump +
                                                "\" \"RazeDozo exception\"");
    EXPECT_EQ(run.record.at("folder"), folder);
    EXPECT_EQ(run.record.at("KXTellback_SmallInfo"), smallShort);
    EXPECT_EQ(run.record.at("KXTellback_BigInfo"), bigShort);
    EXPECT_EQ(run.record.at("KXTellback_DumpFile"), dump);
    EXPECT_EQ(run.record.at("KXTellback_Title"), "RazeDozo exception");
    EXPECT_EQ(run.record.at("KXTellback_AttachResource"), "");
    EXPECT_EQ(run.record.at("KXTellback_DisableSend"), "false");
    EXPECT_EQ(run.record.at("KXTellback_UserInfo"), "VantoRazeDozo");
    if (withDump) {
      // A minidump file starts with the signature "MDMP".
      std::string header = ReadText(run.dumpPath).substr(0, 4);
      EXPECT_EQ(header, "MDMP");
    }
    // The big-info file: separator, process, module or address, the same description, stack.
    const std::string separator(78, '-');
    std::string expectedStart = separator + "\nProcess:  " + m_victim + "\n";
    EXPECT_EQ(run.bigInfo.compare(0, expectedStart.size(), expectedStart), 0) << run.bigInfo;
    // The small-info text must appear verbatim between two separators, just before the stack
    // heading.
    std::string middle = separator + "\n" + run.smallInfo + separator + "\nCall Stack:\n";
    EXPECT_NE(run.bigInfo.find(middle), std::string::npos) << run.bigInfo;
    EXPECT_LE(StackFrames(run), 20);
  }

  // Skips the 12 characters of "Call Stack:\n". Counts frame lines, such as "  +00001234
  // Exception Offset", and bare-address lines, such as "00900010", for frames outside every
  // module. Every other line must be a module header such as "00400000  C:\path".
  static int StackFrames(const CrashRun& run) {
    std::string stack = run.bigInfo.substr(run.bigInfo.find("Call Stack:\n") + 12);
    std::regex moduleLine("^[0-9A-F]{8}  .+$"), frameLine("^  \\+[0-9A-F]{8}.*$"),
        bareLine("^[0-9A-F]{8}$");
    int frames = 0;
    std::istringstream lines(stack);
    for (std::string line; std::getline(lines, line);) {
      if (std::regex_match(line, frameLine) || std::regex_match(line, bareLine))
        ++frames;
      else
        EXPECT_TRUE(std::regex_match(line, moduleLine)) << line;
    }
    return frames;
  }

  std::string m_root, m_app, m_bin, m_temp, m_victim;
};

// Expects the Module line to name the victim and a Date Modified line in MM/DD/20YY form. The
// final [^]* matches the rest of the text, newlines included.
const std::regex kOwnModuleHeader(
    "-{78}\nProcess:  .*\nModule:   .*crash_victim\\.exe\nDate Modified:  [01][0-9]/[0-3][0-9]/"
    "20[0-9][0-9]\n-{78}\n[^]*");

TEST_F(CrashCaptureTest, WriteToAddressZeroInOwnModule) {
  CrashRun run = Crash("write0", Layout::kBeside);
  ExpectHandOff(run, Layout::kBeside);
  // C0000005 is the access-violation code; the small info then shows a write to address
  // 0x00000000.
  EXPECT_EQ(run.observed["code"], "C0000005");
  std::string expected = "\t\tAccess violation\n\n@:         " + m_victim +
                         "\nOperate:   Write\nAddress:   0x00000000\nLastError: 0x";
  EXPECT_EQ(run.smallInfo.compare(0, expected.size(), expected), 0) << run.smallInfo;
  EXPECT_TRUE(std::regex_match(run.bigInfo, kOwnModuleHeader)) << run.bigInfo;
  // The walk starts at the fault, inside the program.
  EXPECT_NE(run.bigInfo.find("Call Stack:\n00400000  " + m_victim + "\n  +"), std::string::npos);
  EXPECT_NE(run.bigInfo.find("  Exception Offset\n"), std::string::npos);
}

TEST_F(CrashCaptureTest, JumpOutsideEveryModule) {
  CrashRun run = Crash("jump", Layout::kBeside);
  ExpectHandOff(run, Layout::kBeside);
  // The 44 characters run up to "Oper". The location is printed as an address, because no module
  // contains 00001230.
  EXPECT_EQ(run.smallInfo.compare(0, 44, "\t\tAccess violation\n\n@:         00001230\nOper"), 0)
      << run.smallInfo;
  EXPECT_NE(run.smallInfo.find("Address:   0x00001230\n"), std::string::npos);
  EXPECT_NE(run.bigInfo.find("\nException Addr:  00001230\n"), std::string::npos);
  // The faulting address is no code: the walk writes nothing.
  EXPECT_EQ(StackFrames(run), 0);
}

TEST_F(CrashCaptureTest, ExpressionSetBeforeTheCrashWins) {
  CrashRun run = Crash("expression", Layout::kBeside);
  ExpectHandOff(run, Layout::kBeside);
  EXPECT_EQ(run.observed["code"], "C0000005");
  // An expression set before the fault replaces the access-violation form entirely, even though
  // the code is still C0000005.
  EXPECT_EQ(run.smallInfo, "C++ Exception\n\nExpr:      index < size\n");
}

TEST_F(CrashCaptureTest, RunTimeFaultsAndEscapingExceptionsBecomeStructuredExceptions) {
  const struct {
    const char* mode;
    const char* what;
  } kCases[] = {
      {"pure", "pure function"},
      {"alloc", "Bad allocation\t2147418112"},
      {"invalid", "CrtInvalidParameterHandler"},
      {"throw", "nobody catches this"},
      {"window", "window handler failed"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mode);
    CrashRun run = Crash(c.mode, Layout::kBeside);
    ExpectHandOff(run, Layout::kBeside);
    // Every mode ends in CrashNow with the same code. The text comes from the handler: the
    // logic_error message, OnFailedAllocation's "Bad allocation\t%d", OnInvalidParameter's
    // literal, or the exception's what().
    EXPECT_EQ(run.observed["code"], "E0564E54");
    EXPECT_EQ(run.observed["what"], c.what);
    // The 20 characters are the OTHER heading, the blank line and "@:" with its padding.
    EXPECT_EQ(run.smallInfo.compare(0, 20, "\t\tOTHER\n\n@:         "), 0) << run.smallInfo;
    EXPECT_NE(run.smallInfo.find("\nCode:      0xE0564E54\nLastError: 0x"), std::string::npos)
        << run.smallInfo;
    // The crash is described where it was caught, inside the program.
    EXPECT_NE(run.bigInfo.find("Call Stack:\n00400000  " + m_victim), std::string::npos)
        << run.bigInfo;
  }
}

TEST_F(CrashCaptureTest, DeepStackStopsAtTwentyFrames) {
  CrashRun run = Crash("deep", Layout::kBeside);
  ExpectHandOff(run, Layout::kBeside);
  EXPECT_EQ(StackFrames(run), 20);
}

// After a stack overflow the faulting thread has only a few KB of stack left: the report is
// written by the reporting thread, the dump and both descriptions as for any other fault.
TEST_F(CrashCaptureTest, StackOverflowInAWorkerThread) {
  CrashRun run = Crash("overflow", Layout::kBeside);
  ExpectHandOff(run, Layout::kBeside);
  // C00000FD is the stack-overflow code. It takes the OTHER form, and the walk still reaches the
  // full 20 frames.
  EXPECT_EQ(run.observed["code"], "C00000FD");
  EXPECT_EQ(run.smallInfo.compare(0, 20, "\t\tOTHER\n\n@:         "), 0) << run.smallInfo;
  EXPECT_NE(run.smallInfo.find("\nCode:      0xC00000FD\nLastError: 0x"), std::string::npos)
      << run.smallInfo;
  EXPECT_EQ(StackFrames(run), 20);
}

TEST_F(CrashCaptureTest, ReporterInSiblingBinFolder) {
  CrashRun run = Crash("write0", Layout::kSiblingBin);
  // ExpectHandOff then checks that the image, folder and command line all name the bin folder.
  ExpectHandOff(run, Layout::kSiblingBin);
}

// In a folder with a space ("C:\Program Files\..."), an unquoted reporter path would make
// Windows try the path's first word first: a program planted as "C:\Program.exe" would run
// instead of the reporter, with the lobby's rights.
TEST_F(CrashCaptureTest, FolderWithSpaceStartsTheReporterNotAPlantedProgram) {
  ASSERT_TRUE(::CreateDirectoryA((m_root + "\\Program Files").c_str(), nullptr));
  m_app = m_root + "\\Program Files\\Vanto";
  ASSERT_TRUE(::CreateDirectoryA(m_app.c_str(), nullptr));
  m_victim = m_app + "\\crash_victim.exe";
  ASSERT_TRUE(::CopyFileA(VICTIM_EXE, m_victim.c_str(), FALSE));
  // The planted copy would record its own path as the image, so launching it instead of the
  // reporter fails the image check in ExpectHandOff.
  const std::string planted = m_root + "\\Program.exe";
  ASSERT_TRUE(::CopyFileA(STAND_IN_REPORTER_EXE, planted.c_str(), FALSE));
  CrashRun run = Crash("write0", Layout::kBeside);
  ExpectHandOff(run, Layout::kBeside);
}

TEST_F(CrashCaptureTest, WithoutDumpWriterTheDumpVariableIsOneSpace) {
  ::DeleteFileA((m_temp + "\\dmp104.tmp").c_str());
  // In this mode the victim runs without a dump writer. The file is deleted first, so its absence
  // is shown by this run alone.
  CrashRun run = Crash("nodbghelp", Layout::kBeside);
  ExpectHandOff(run, Layout::kBeside, /*withDump=*/false);
  EXPECT_FALSE(Exists(run.dumpPath));
}

// Both runs share the same temp folder. The second must get the same short names, and contents
// with no trace of the first crash's expression.
TEST_F(CrashCaptureTest, SecondCrashReusesTheNames) {
  CrashRun first = Crash("expression", Layout::kBeside);
  CrashRun second = Crash("write0", Layout::kBeside);
  ExpectHandOff(second, Layout::kBeside);
  ASSERT_EQ(first.record.count("KXTellback_UserInfo"), 1u) << "no complete record from the reporter";
  EXPECT_EQ(first.record.at("KXTellback_SmallInfo"), second.record.at("KXTellback_SmallInfo"));
  EXPECT_EQ(first.record.at("KXTellback_BigInfo"), second.record.at("KXTellback_BigInfo"));
  EXPECT_EQ(first.record.at("KXTellback_DumpFile"), second.record.at("KXTellback_DumpFile"));
  EXPECT_EQ(second.smallInfo.find("C++ Exception"), std::string::npos);
  EXPECT_EQ(second.bigInfo.find("C++ Exception"), std::string::npos);
}

TEST_F(CrashCaptureTest, WithoutReporterOnlyTheDumpIsWritten) {
  CrashRun run = Crash("write0", Layout::kNoReporter);
  // The victim still exits 0 when no reporter is found, and it leaves only the dump behind.
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(Exists(run.dumpPath));
  EXPECT_FALSE(Exists(run.smallPath));
  EXPECT_FALSE(Exists(run.bigPath));
}

// The three entry points are exported under our compiler's names, and the two whose types
// allow it also under the Microsoft compiler's names.
TEST(CrashCaptureExports, NamesLeadToTheFunctions) {
  // Looks up the exports in the test executable itself. Each name must resolve to the same address
  // as the function it stands for.
  HMODULE self = ::GetModuleHandleA(nullptr);
  auto address = [self](const char* name) {
    return reinterpret_cast<void*>(::GetProcAddress(self, name));
  };
  void* setExpression = reinterpret_cast<void*>(&tSetCPPException);
  void* process = reinterpret_cast<void*>(&tProcessException);
  EXPECT_EQ(address("?tSetCPPException@@YAXPBD@Z"), setExpression);
  EXPECT_EQ(address("_Z16tSetCPPExceptionPKc"), setExpression);
  EXPECT_EQ(address("?tProcessException@@YAXPAU_EXCEPTION_POINTERS@@_NPBD2@Z"), process);
  EXPECT_EQ(address("_Z17tProcessExceptionP19_EXCEPTION_POINTERSbPKcS2_"), process);
  using Md5String = std::string (*)(const char*);
  // The MD5 function is reached only through its exported name, so the lookup is asserted before
  // it is called.
  auto md5 = reinterpret_cast<Md5String>(address("_Z13KXU_MD5StringB5cxx11PKc"));
  ASSERT_NE(md5, nullptr);
  EXPECT_EQ(md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(KXU_MD5String(""), "d41d8cd98f00b204e9800998ecf8427e");
}

// Without starting the reporter only the dump is written, and an empty exception is ignored.
TEST(CrashCaptureDirect, DumpOnlyWhenNotStartingTheReporter) {
  char folder[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, folder);
  std::string temp = std::string(folder) + "\\direct_temp";
  ::CreateDirectoryA(temp.c_str(), nullptr);
  ::SetEnvironmentVariableA("TMP", temp.c_str());
  ::SetEnvironmentVariableA("TEMP", temp.c_str());
  // With null exception pointers, nothing is written, even though the flag is true.
  tProcessException(nullptr, true, "1.0.4.8", "VantoRazeDozo");
  EXPECT_FALSE(Exists(temp + "\\dmp104.tmp"));

  CONTEXT context{};
  context.ContextFlags = CONTEXT_FULL;
  ::RtlCaptureContext(&context);
  EXCEPTION_RECORD record{};
  // A hand-made exception at the current instruction, processed with the flag false. A dump
  // appears only when a minidump writer is available, and neither text file is written.
  record.ExceptionCode = 0xE0000001;
  record.ExceptionAddress = reinterpret_cast<void*>(static_cast<uintptr_t>(context.Eip));
  EXCEPTION_POINTERS pointers{&record, &context};
  tProcessException(&pointers, false, "1.0.4.8", "VantoRazeDozo");
  EXPECT_EQ(Exists(temp + "\\dmp104.tmp"), HasMinidumpWriter());
  EXPECT_FALSE(Exists(temp + "\\sml104.tmp"));
  EXPECT_FALSE(Exists(temp + "\\dtl104.tmp"));
  RemoveTree(temp);
}

}  // namespace
}  // namespace vanto
