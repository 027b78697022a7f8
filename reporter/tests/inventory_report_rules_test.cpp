// Inventory text in three languages and the report assembly rules.
#include <gtest/gtest.h>

#include "reporter/inventory_text.h"
#include "reporter/report_rules.h"

namespace vanto {
namespace {

// Vietnamese texts live outside the test macros, whose stringified arguments are narrow GBK.
const wchar_t kVietnameseMemory[] = L"Memory: 2047.5 MB,Virtual Memory:2048.0 MB,Memory trống: 1023.2 MB";
const wchar_t kVietnameseCard[] = L"Card màn hình: NVIDIA";
const wchar_t kVietnameseVideo[] = L"VGA Video memory: 512.0 MB, VGA Video memory trống:300.0 MB";
const wchar_t kVietnameseUnknown[] = L"Chưa biết";
const wchar_t kVietnameseNoDirectDraw[] = L"NVIDIA GeForce 9600 GT\n dung lượng Video memory chưa biết";

// The values make every part of the text appear. 1023.25 MB free prints as 1023.2, one decimal.
// Driver version 0x00061234 prints as 4660, which is 0x1234, its low 16 bits here. 512u << 20
// bytes prints as 512.0 MB.
InventoryFacts SampleFacts() {
  InventoryFacts facts;
  facts.os = {2, 5, 1, L"Service Pack 3"};
  facts.processorName = L"Intel(R) Core(TM)2 Duo CPU E8400 @ 3.00GHz";
  facts.totalPhysicalMb = 2047.5;
  facts.totalVirtualMb = 2048.0;
  facts.availablePhysicalMb = 1023.25;
  // Device and vendor ids print as 0x followed by eight hex digits, so 0x0622 becomes 0x00000622.
  facts.adapter = {true, L"NVIDIA GeForce 9600 GT", L"nv4_disp.dll", 0x00061234u, 0x10DE, 0x0622};
  // All three flags are true, so both the video line and the AGP line appear. The four byte counts
  // show in the order they are given: 512, 300, 256, 255 MB.
  facts.video = {true, true, true, 512u << 20, 300u << 20, 256u << 20, 255u << 20};
  facts.directXVersion = L"4.09.00.0904";
  return facts;
}

TEST(InventoryText, SimplifiedChineseWithEveryPart) {
  std::wstring text = InventoryText(InventoryLanguage::SimplifiedChinese, SampleFacts());
  // The text starts with a newline. The memory line uses fullwidth commas, while the video lines
  // use ", ".
  EXPECT_EQ(text,
            L"\n"
            L"系统: Windows XP Service Pack 3\n"
            L"CPU: Intel(R) Core(TM)2 Duo CPU E8400 @ 3.00GHz\n"
            L"内存: 2047.5 MB，虚拟内存: 2048.0 MB，空闲内存: 1023.2 MB\n"
            L"显卡: NVIDIA GeForce 9600 GT\n显卡显存: 512.0 MB, 空闲显卡显存: 300.0 MB\n"
            L"AGP显存: 256.0 MB, 空闲AGP显存: 255.0 MB\n"
            L"驱动: nv4_disp.dll, Version: 4660\n"
            L"DeviceId: 0x00000622, VendorId: 0x000010DE\n"
            L"DirectX: 4.09.00.0904\n");
}

// The code page picks the label set: 950 gives the traditional labels, 1258 the Vietnamese ones,
// and 1252 gives SimplifiedChinese, as checked further down.
TEST(InventoryText, LabelsFollowTheCodePage) {
  InventoryFacts facts = SampleFacts();
  std::wstring traditional = InventoryText(InventoryLanguageForCodePage(950), facts);
  EXPECT_NE(traditional.find(L"系統: Windows XP"), std::wstring::npos);
  EXPECT_NE(traditional.find(L"內存: 2047.5 MB，虛擬內存: 2048.0 MB，空閒內存: "), std::wstring::npos);
  EXPECT_NE(traditional.find(L"顯卡: NVIDIA"), std::wstring::npos);
  EXPECT_NE(traditional.find(L"驅動: nv4_disp.dll"), std::wstring::npos);
  std::wstring vietnamese = InventoryText(InventoryLanguageForCodePage(1258), facts);
  EXPECT_NE(vietnamese.find(L"System: Windows XP"), std::wstring::npos);
  EXPECT_NE(vietnamese.find(kVietnameseMemory), std::wstring::npos);
  EXPECT_NE(vietnamese.find(kVietnameseCard), std::wstring::npos);
  EXPECT_NE(vietnamese.find(kVietnameseVideo), std::wstring::npos);
  EXPECT_NE(vietnamese.find(L"Driver: nv4_disp.dll"), std::wstring::npos);
  // "CPU: ", "DirectX: " and "PhysX: " are the same in every language.
  facts.physXVersion = 2080600;
  for (int codePage : {936, 950, 1258, 1252}) {
    std::wstring text = InventoryText(InventoryLanguageForCodePage(codePage), facts);
    EXPECT_NE(text.find(L"\nCPU: Intel"), std::wstring::npos) << codePage;
    EXPECT_NE(text.find(L"\nDirectX: 4.09.00.0904\nPhysX: 2080600\n"), std::wstring::npos) << codePage;
  }
  EXPECT_EQ(InventoryLanguageForCodePage(1252), InventoryLanguage::SimplifiedChinese);
  // Label 0 in Vietnamese is kVietnameseUnknown, and label 10 in SimplifiedChinese is an empty
  // string.
  EXPECT_STREQ(InventoryLabel(InventoryLanguage::Vietnamese, 0), kVietnameseUnknown);
  EXPECT_STREQ(InventoryLabel(InventoryLanguage::SimplifiedChinese, 10), L"");
}

TEST(InventoryText, MissingAdapterDirectDrawAndPhysX) {
  InventoryFacts facts = SampleFacts();
  // Default AdapterFacts and VideoMemoryFacts give UNKNOWN for the name, the driver and the ids.
  // Both memory lines are replaced by the single label for unknown video memory.
  facts.adapter = AdapterFacts{};
  facts.video = VideoMemoryFacts{};
  std::wstring text = InventoryText(InventoryLanguage::SimplifiedChinese, facts);
  // Without DirectDraw, label 9 follows the adapter name at once.
  EXPECT_NE(text.find(L"显卡: UNKNOWN\n显存容量未知\n驱动: UNKNOWN\nUNKNOWN\nDirectX: "), std::wstring::npos) << text.size();
  // No PhysX line appears when physXVersion keeps the value SampleFacts leaves it.
  EXPECT_EQ(text.find(L"PhysX"), std::wstring::npos);
  facts = SampleFacts();
  // With the other flag still set but both sizes unknown, the local part becomes UNKNOWN while the
  // AGP part gets its own label for unknown memory.
  facts.video.localKnown = false;
  facts.video.agpKnown = false;
  EXPECT_EQ(GraphicsText(InventoryLanguage::SimplifiedChinese, facts.adapter, facts.video),
            L"NVIDIA GeForce 9600 GT\nUNKNOWN\nAGP显存容量未知");
  // In Vietnamese the same case with default video facts gives the name, a newline and the
  // Vietnamese label for unknown video memory.
  EXPECT_EQ(GraphicsText(InventoryLanguage::Vietnamese, facts.adapter, VideoMemoryFacts{}),
            kVietnameseNoDirectDraw);
}

TEST(InventoryText, OperatingSystemNames) {
  // Each case gives platform, major, minor and service pack text. The name is followed by a space
  // and the service pack, so an empty service pack leaves a trailing space. Versions 6.2 and 10.0
  // print as bare numbers.
  const std::pair<OsVersionFacts, const wchar_t*> kCases[] = {
      {{0, 3, 10, L""}, L"Win32s on Windows 3.10 "},  {{1, 4, 0, L"B"}, L"Windows 95 B"},
      {{1, 4, 10, L"A"}, L"Windows 98 A"},            {{1, 4, 90, L""}, L"Windows ME "},
      {{2, 4, 0, L"Service Pack 6"}, L"Windows NT 4.0 Service Pack 6"},
      {{2, 5, 0, L""}, L"Windows 2000 "},             {{2, 5, 2, L""}, L"Windows Server 2003 "},
      {{2, 6, 0, L""}, L"Windows Vista "},            {{2, 6, 1, L"Service Pack 1"}, L"Windows 7 Service Pack 1"},
      {{2, 6, 2, L""}, L"Windows 6.2 "},              {{2, 10, 0, L""}, L"Windows 10.0 "},
  };
  for (const auto& [os, name] : kCases) EXPECT_EQ(OperatingSystemName(os), name);
}

TEST(InventoryText, ProcessorSpeedInIntegerArithmetic) {
  // Both cases match dividing the first argument by the second and then by 1000, truncating:
  // 2999999999 / 1001 / 1000 is 2997.003, giving 2997. A zero second argument returns 0.
  EXPECT_EQ(ProcessorSpeedMhz(3000000000ULL, 1000), 3000u);
  EXPECT_EQ(ProcessorSpeedMhz(2999999999ULL, 1001), 2997u);
  EXPECT_EQ(ProcessorSpeedMhz(5, 0), 0u);
}

TEST(ReportRules, AppendedSections) {
  // The third argument and the attach text choose the attach section. False with an empty text
  // leaves it out; true with an empty text fills in "Default Send!!!"; true with a text uses that
  // text. Each header starts with CRLF, and the system text is appended as given, with its own LF.
  ReportAppendix pressed = BuildReportAppendix("Orvanta 崩溃", "", false, "\nSYS\n");
  EXPECT_EQ(pressed.text,
            "\r\n--------------------TITLE-------------------------\r\nOrvanta 崩溃\r\n"
            "\r\n--------------------SYSTEM INFO-------------------------\r\n\nSYS\n");
  EXPECT_EQ(pressed.attachText, "");
  ReportAppendix cancelled = BuildReportAppendix("T", "", true, "S");
  EXPECT_EQ(cancelled.text,
            "\r\n--------------------TITLE-------------------------\r\nT\r\n"
            "\r\n--------------------ATTACH INFO-------------------------\r\nDefault Send!!!"
            "\r\n--------------------SYSTEM INFO-------------------------\r\nS");
  EXPECT_EQ(cancelled.attachText, "Default Send!!!");
  ReportAppendix comment = BuildReportAppendix("T", "qq 12345", true, "S");
  EXPECT_EQ(comment.attachText, "qq 12345");
  EXPECT_NE(comment.text.find("ATTACH INFO-------------------------\r\nqq 12345\r\n---"), std::string::npos);
  // The system section keeps at most 1023 bytes and never half a character.
  std::string longInfo = "xy" + std::string(1100, '\xB0');
  ReportAppendix cut = BuildReportAppendix("T", "", false, longInfo);
  // The long info holds no CRLF, so the last CRLF ends the system header and what follows it is
  // the system text alone.
  std::string section = cut.text.substr(cut.text.rfind("\r\n") + 2);
  EXPECT_EQ(section.size(), 1022u);
}

TEST(ReportRules, ArchiveNameAndGameRoot) {
  // Each of the four numbers is zero-padded to two digits.
  EXPECT_EQ(CrashArchiveName(3, 7, 9, 5), "crash03_07_09_05.zip");
  EXPECT_EQ(CrashArchiveName(12, 31, 23, 59), "crash12_31_23_59.zip");
  // Only these examples are fixed. "Bin" must match in case, since "bin" gives an empty root, and
  // a path without it gives an empty root too.
  EXPECT_EQ(GameRootOf("D:\\Game_Bin_Game\\Bin"), "D:\\Game\\Bin");
  EXPECT_EQ(GameRootOf("D:\\Game\\Bin"), "D:\\Game\\");
  EXPECT_EQ(GameRootOf("D:\\Game\\bin"), "");
  EXPECT_EQ(GameRootOf("C:\\Games\\Orvanta"), "");
  // A backslash is inserted only when the base does not already end with one.
  EXPECT_EQ(JoinPath("D:\\Game\\", "Accounts"), "D:\\Game\\Accounts");
  EXPECT_EQ(JoinPath("D:\\Game", "a.log"), "D:\\Game\\a.log");
}

TEST(ReportRules, EntriesInOrder) {
  // The third source, the current directory, supplies the four logs. The two cfg files come from
  // Accounts under the root found from it, D:\Game\, and the fourth source is stored in the
  // archive as CrashUser.cfg.
  ReportSources sources{"C:\\T\\dmp104.tmp", "C:\\T\\big.txt", "D:\\Game\\Bin\\", "user7.cfg", "C:\\x.ini"};
  std::vector<std::pair<std::string, std::string>> expected = {
      {"dump.dmp", "C:\\T\\dmp104.tmp"},
      {"info.txt", "C:\\T\\big.txt"},
      {"Zorvel.log", "D:\\Game\\Bin\\Zorvel.log"},
      {"CEGUI.log", "D:\\Game\\Bin\\CEGUI.log"},
      {"Game.log", "D:\\Game\\Bin\\Game.log"},
      {"DovuDave.log", "D:\\Game\\Bin\\DovuDave.log"},
      {"System.cfg", "D:\\Game\\Accounts\\System.cfg"},
      {"CrashUser.cfg", "D:\\Game\\Accounts\\user7.cfg"},
      {"ExtraInfo.ini", "C:\\x.ini"},
  };
  EXPECT_EQ(ReportEntries(sources), expected);
  // A current directory with no game root drops the two Accounts entries, leaving 7, while the
  // logs still come from that directory.
  sources.currentDirectory = "C:\\Orvanta\\";
  auto entries = ReportEntries(sources);
  ASSERT_EQ(entries.size(), 7u);
  EXPECT_EQ(entries[5].first, "DovuDave.log");
  EXPECT_EQ(entries[6].first, "ExtraInfo.ini");
}

}  // namespace
}  // namespace vanto
