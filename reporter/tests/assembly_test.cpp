// Hardware inventory and report assembly on a real Windows system (Wine).
#include <windows.h>
#include <shlwapi.h>

#include <cpuid.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "reporter/hardware_info.h"
#include "reporter/report_builder.h"
#include "reporter/tests/test_corpus.h"
#include "reporter/tests/zip_test_util.h"

namespace vanto {
namespace {

// Every registry value the tests write lives under this HKEY_CURRENT_USER key, which the fixture
// deletes before and after each test.
const char kTestKey[] = "Software\\VantoGameTests\\Reporter";

// EAX of CPUID leaf 1, the processor signature stored beside the cached speed; if the leaf is
// unavailable eax stays 0.
DWORD Signature() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __get_cpuid(1, &eax, &ebx, &ecx, &edx);
  return eax;
}

void SetDword(const std::string& key, const char* name, DWORD value) {
  HKEY handle;
  // Creates the key and any missing parents; ASSERT_EQ here returns only from this helper, so the
  // test goes on.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr), ERROR_SUCCESS);
  RegSetValueExA(handle, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(handle);
}

bool GetDword(const std::string& key, const char* name, DWORD* value) {
  DWORD size = sizeof(*value), type = 0;
  // True only when the value exists and is typed REG_DWORD, so a string of the same name is not
  // read as a number.
  return SHGetValueA(HKEY_CURRENT_USER, key.c_str(), name, &type, value, &size) == ERROR_SUCCESS && type == REG_DWORD;
}

class HardwareInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { SHDeleteKeyA(HKEY_CURRENT_USER, kTestKey); }
  void TearDown() override { SHDeleteKeyA(HKEY_CURRENT_USER, kTestKey); }
  // Registry facts from a test key, with a cached speed so that no second is spent measuring.
  HardwareInfoSources TestSources() {
    // Only the speed cache gets values; the processor, DirectX and PhysX keys stay absent unless a
    // test writes them.
    HardwareInfoSources sources;
    sources.root = HKEY_CURRENT_USER;
    sources.speedCacheKey = std::string(kTestKey) + "\\PLM";
    sources.processorKey = std::string(kTestKey) + "\\Processor";
    sources.directXKey = std::string(kTestKey) + "\\DirectX";
    sources.physXKey = std::string(kTestKey) + "\\AGEIA";
    SetDword(sources.speedCacheKey, "CPUId", Signature());
    SetDword(sources.speedCacheKey, "CPUSpeed", 2400);
    return sources;
  }
};

// Default sources read the real machine, so only labels and separators are checked, not the
// values.
TEST_F(HardwareInfoTest, InventoryOfThisMachine) {
  HardwareInfoSystem info(936);
  HardwareInfoSources sources;
  std::wstring text = info.BuildInventory();
  // rfind from position 0 returning 0 means the text starts with this line.
  EXPECT_EQ(text.rfind(L"\n系统: Windows", 0), 0u);
  EXPECT_NE(text.find(L"\nCPU: "), std::wstring::npos);
  EXPECT_NE(text.find(L"\n内存: "), std::wstring::npos);
  EXPECT_NE(text.find(L" MB，虚拟内存: "), std::wstring::npos);
  EXPECT_NE(text.find(L"\n显卡: "), std::wstring::npos);
  EXPECT_NE(text.find(L"\n驱动: "), std::wstring::npos);
  EXPECT_NE(text.find(L"\nDirectX: "), std::wstring::npos);
  EXPECT_EQ(text.back(), L'\n');
  EXPECT_GT(info.ProcessorSpeed(), 0u);
  std::string ansi = InventoryTextAnsi(text);
  EXPECT_NE(ansi.find("\xCF\xB5\xCD\xB3: Windows"), std::string::npos);  // "系统" in GBK
}

TEST_F(HardwareInfoTest, LabelsOfTheThreeLanguages) {
  HardwareInfoSources sources = TestSources();
  // The same sources under three code pages: 936 and 950 give simplified and traditional Chinese
  // labels, and 1258 gives English ones.
  std::wstring simplified = HardwareInfoSystem(936, sources).BuildInventory();
  std::wstring traditional = HardwareInfoSystem(950, sources).BuildInventory();
  std::wstring vietnamese = HardwareInfoSystem(1258, sources).BuildInventory();
  EXPECT_NE(simplified.find(L"\n内存: "), std::wstring::npos);
  EXPECT_NE(traditional.find(L"\n系統: "), std::wstring::npos);
  EXPECT_NE(traditional.find(L"\n內存: "), std::wstring::npos);
  EXPECT_NE(vietnamese.find(L"\nSystem: "), std::wstring::npos);
  EXPECT_NE(vietnamese.find(L"\nMemory: "), std::wstring::npos);
  for (const std::wstring* text : {&simplified, &traditional, &vietnamese}) {
    EXPECT_NE(text->find(L"\nCPU: \n"), std::wstring::npos);        // no processor name in the test key
    EXPECT_NE(text->find(L"\nDirectX: \n"), std::wstring::npos);    // no DirectX version either
    // With no PhysX version in the test key, no PhysX line is written.
    EXPECT_EQ(text->find(L"PhysX"), std::wstring::npos);
  }
}

TEST_F(HardwareInfoTest, MissingLibrariesPhysXAndRegistryValues) {
  HardwareInfoSources sources = TestSources();
  // Libraries that do not exist, so both loads fail and are logged.
  sources.direct3DLibrary = "no_such_d3d9.dll";
  sources.directDrawLibrary = "no_such_ddraw.dll";
  SetDword(sources.physXKey, "PhysX Version", 2080600);
  HKEY key;
  RegCreateKeyExA(HKEY_CURRENT_USER, sources.directXKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  // 26 bytes: the 12 characters of the version plus the terminating null, two bytes each.
  RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"4.09.00.0904"), 26);
  RegCloseKey(key);
  RegCreateKeyExA(HKEY_CURRENT_USER, sources.processorKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  // 38 bytes: 18 characters plus the null, two bytes each.
  RegSetValueExW(key, L"ProcessorNameString", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"Test CPU @ 2.40GHz"), 38);
  RegCloseKey(key);

  HardwareInfoSystem info(936, sources);
  std::wstring text = info.BuildInventory();
  EXPECT_NE(text.find(L"\nCPU: Test CPU @ 2.40GHz\n"), std::wstring::npos);
  // No DirectDraw: label 9 right after the adapter name.
  EXPECT_NE(text.find(L"\n显卡: UNKNOWN\n显存容量未知\n驱动: UNKNOWN\nUNKNOWN\nDirectX: 4.09.00.0904\nPhysX: 2080600\n"),
            std::wstring::npos);
  // Failures are logged in the order the inventory meets them, Direct3D before DirectDraw, each
  // with the function where it happened.
  EXPECT_EQ(info.FailureLog(),
            "Can't find the d3d9.dll! HardwareInfoSystem::_initD3D\n"
            "Can't find the ddraw.dll! HardwareInfoSystem::_getVideoCardInfo\n");

  // Libraries without the entry points.
  sources.direct3DLibrary = "kernel32.dll";
  // kernel32.dll loads but exports neither entry point, so the lookups fail instead of the loads.
  sources.directDrawLibrary = "kernel32.dll";
  HardwareInfoSystem other(936, sources);
  other.BuildInventory();
  EXPECT_EQ(other.FailureLog(),
            "GetProcAddress Direct3DCreate9 Failed! HardwareInfoSystem::_initD3D\n"
            "GetProcAddress DirectDrawCreateEx Failed! HardwareInfoSystem::_getVideoCardInfo\n");
}

TEST_F(HardwareInfoTest, ProcessorSpeedCacheReadAndWritten) {
  HardwareInfoSources sources = TestSources();
  SetDword(sources.speedCacheKey, "CPUSpeed", 1234);
  auto start = std::chrono::steady_clock::now();
  // A matching signature returns the cached 1234 at once, well under the half second a measurement
  // would exceed.
  EXPECT_EQ(HardwareInfoSystem(936, sources).DetermineProcessorSpeed(), 1234u);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);

  // Another processor's signature: measured for a second, then both values stored.
  SetDword(sources.speedCacheKey, "CPUId", Signature() ^ 1);
  start = std::chrono::steady_clock::now();
  unsigned measured = HardwareInfoSystem(936, sources).DetermineProcessorSpeed();
  // At least 0.95 s shows the speed was measured rather than read.
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.95);
  EXPECT_GT(measured, 10u);
  DWORD id = 0, speed = 0;
  EXPECT_TRUE(GetDword(sources.speedCacheKey, "CPUId", &id));
  EXPECT_TRUE(GetDword(sources.speedCacheKey, "CPUSpeed", &speed));
  // The cache is rewritten with this processor's signature and the measured value, so a later run
  // reads it back.
  EXPECT_EQ(id, Signature());
  EXPECT_EQ(speed, measured);
}

class ReportBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Root folder derived from the current test's name, with a trailing backslash so relative
    // paths can be appended.
    root = testing::TestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    root += "\\";
  }
  // Creates any missing parent folders, then writes text in binary mode so line endings stay as
  // given; returns the full path.
  std::string Make(const std::string& relative, const std::string& text) {
    std::string path = root + relative;
    std::string folder = path.substr(0, path.rfind('\\'));
    SHCreateDirectory(folder);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static void SHCreateDirectory(const std::string& folder) {
    // The search starts at index 3 to pass a drive prefix; each backslash creates the prefix
    // before it, e.g. C:\a\b gives C:\a then C:\a\b, and the npos round creates the whole path.
    // Errors for existing folders are ignored.
    for (std::size_t at = folder.find('\\', 3); ; at = folder.find('\\', at + 1)) {
      CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
      if (at == std::string::npos) break;
    }
  }
  std::string root;
};

TEST_F(ReportBuilderTest, SectionsAndEntriesInOrder) {
  // The current directory contains _Bin_Game, so the builder has a game-root suffix to drop.
  std::string bin = root + "Game_Bin_Game\\Bin\\";
  CrashReportInputs inputs;
  inputs.title = "《Orvanta》出现了错误";
  inputs.bigInfoPath = Make("Temp\\big104.tmp", "Exception 0xC0000005\r\n");
  inputs.dumpPath = Make("Temp\\dmp104.tmp", std::string("MDMP\0\0dump", 10));
  inputs.userInfo = "user7.cfg";
  inputs.extraInfoPath = Make("Temp\\extra.ini", "[Extra]\r\nA=1\r\n");
  inputs.attachText = "";
  // Silent with an empty comment makes the builder fill in its default attach text.
  inputs.silent = true;
  inputs.systemInfo = L"\n系统: Windows XP \nCPU: x\n";
  inputs.currentDirectory = bin;
  Make("Game_Bin_Game\\Bin\\Game.log", "game log");
  Make("Game_Bin_Game\\Bin\\Zorvel.log", "zorvel log");
  // The game root drops "_Bin_Game" from the current directory.
  std::string accounts = root + "Game\\Bin\\Accounts\\";
  Make("Game\\Bin\\Accounts\\System.cfg", "[Variable]\r\nSystem_CodePage=936\r\n");
  Make("Game\\Bin\\Accounts\\user7.cfg", "account");

  std::vector<std::string> messages;
  // Collects each message the builder reports; none is expected when every file exists.
  CrashReportResult result = BuildCrashReport(inputs, [&](const char* m) { messages.push_back(m); });
  EXPECT_TRUE(messages.empty());
  ASSERT_FALSE(result.zipPath.empty());
  EXPECT_EQ(result.attachText, "Default Send!!!");
  SYSTEMTIME now;
  GetLocalTime(&now);
  EXPECT_EQ(result.zipPath.rfind(bin + "Crash\\crash", 0), 0u) << result.zipPath;
  char month[8];
  // The archive name carries the two-digit month followed by an underscore, e.g. 03_ in March.
  std::snprintf(month, sizeof(month), "%02d_", now.wMonth);
  EXPECT_NE(result.zipPath.find(std::string("crash") + month), std::string::npos);

  std::string info = testing::ReadTextFile(inputs.bigInfoPath);
  // The builder appends the title, attach and system sections to the existing big-info text,
  // turning the system info's bare newlines into CRLF.
  EXPECT_EQ(info,
            "Exception 0xC0000005\r\n"
            "\r\n--------------------TITLE-------------------------\r\n《Orvanta》出现了错误\r\n"
            "\r\n--------------------ATTACH INFO-------------------------\r\nDefault Send!!!"
            "\r\n--------------------SYSTEM INFO-------------------------\r\n\r\n系统: Windows XP \r\nCPU: x\r\n");
  // Each archive entry name maps to the file it must match; an empty result from CheckWithReaders
  // means all matched.
  EXPECT_EQ(testing::CheckWithReaders(result.zipPath, {{"dump.dmp", inputs.dumpPath},
                                                       {"info.txt", inputs.bigInfoPath},
                                                       {"Zorvel.log", bin + "Zorvel.log"},
                                                       {"Game.log", bin + "Game.log"},
                                                       {"System.cfg", accounts + "System.cfg"},
                                                       {"CrashUser.cfg", accounts + "user7.cfg"},
                                                       {"ExtraInfo.ini", inputs.extraInfoPath}}),
            "");
}

TEST_F(ReportBuilderTest, SendPressedWithoutCommentAndMissingFiles) {
  CrashReportInputs inputs;
  inputs.title = "T";
  inputs.bigInfoPath = root + "missing-big.txt";
  inputs.dumpPath = Make("dump.dmp", "dump");
  // Not silent and without a comment, the attach text stays empty instead of the default.
  inputs.silent = false;
  inputs.currentDirectory = root + "Orvanta\\";
  CreateDirectoryA(inputs.currentDirectory.c_str(), nullptr);
  CrashReportResult result = BuildCrashReport(inputs, nullptr);
  ASSERT_FALSE(result.zipPath.empty());
  EXPECT_EQ(result.attachText, "");
  // A missing big-info file is neither created nor archived, so the zip holds only the dump.
  EXPECT_EQ(GetFileAttributesA(inputs.bigInfoPath.c_str()), INVALID_FILE_ATTRIBUTES);  // not created
  EXPECT_EQ(testing::CheckWithReaders(result.zipPath, {{"dump.dmp", inputs.dumpPath}}), "");

  // Pressing send with a comment writes it, without the default text.
  inputs.bigInfoPath = Make("big.txt", "");
  inputs.attachText = "qq 12345";
  result = BuildCrashReport(inputs, nullptr);
  EXPECT_EQ(result.attachText, "qq 12345");
  EXPECT_NE(testing::ReadTextFile(inputs.bigInfoPath).find("ATTACH INFO-------------------------\r\nqq 12345\r\n"), std::string::npos);
}

TEST_F(ReportBuilderTest, ArchiveThatCannotBeCreated) {
  CrashReportInputs inputs;
  inputs.title = "T";
  inputs.bigInfoPath = Make("big.txt", "x");
  inputs.dumpPath = Make("dump.dmp", "dump");
  inputs.currentDirectory = root;
  // A file named Crash where the archive folder belongs makes the zip impossible to create.
  Make("Crash", "a file where the folder should be");
  std::vector<std::string> messages;
  CrashReportResult result = BuildCrashReport(inputs, [&](const char* m) { messages.push_back(m); });
  EXPECT_TRUE(result.zipPath.empty());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Create Crash zip file error!");
  // A second try appends the sections again.
  BuildCrashReport(inputs, [](const char*) {});
  std::string info = testing::ReadTextFile(inputs.bigInfoPath);
  // find and rfind differ only if TITLE occurs at least twice, showing the second call appended to
  // the same file again.
  EXPECT_NE(info.find("TITLE"), info.rfind("TITLE"));
}

}  // namespace
}  // namespace vanto
