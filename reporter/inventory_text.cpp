/*
 * Turns InventoryFacts into the localized inventory text. Each section pairs a label from the
 * three-language table with numbers formatted as narrow text and widened to wchar_t. InventoryText
 * calls the section builders in a fixed order and ends each section with a line break. Labels are
 * looked up by number, and the language's enum value picks the column.
 */
#include "reporter/inventory_text.h"

#include <cstdio>

namespace vanto {

namespace {

// text is indexed by the InventoryLanguage value, so the column order must match the enum order.
struct LabelRow {
  int number;
  const wchar_t* text[3];  // Simplified, Traditional, Vietnamese
};

const LabelRow kLabels[] = {
    {0, {L"未知", L"未知", L"Chưa biết"}},
    {2, {L"，虚拟内存: ", L"，虛擬內存: ", L",Virtual Memory:"}},
    {3, {L"，空闲内存: ", L"，空閒內存: ", L",Memory trống: "}},
    {4, {L"显卡显存: ", L"顯卡顯存: ", L"VGA Video memory: "}},
    {5, {L", 空闲显卡显存: ", L", 空閒顯卡顯存: ", L", VGA Video memory trống:"}},
    {6, {L"AGP显存: ", L"AGP顯存: ", L"AGP Video memory: "}},
    {7, {L", 空闲AGP显存: ", L", 空閒AGP顯存: ", L", AGP Video memory trống: "}},
    {8, {L"AGP显存容量未知", L"AGP顯存容量未知", L"Dung lượng AGP Video memory chưa biết"}},
    {9, {L"\n显存容量未知", L"\n顯存容量未知", L"\n dung lượng Video memory chưa biết"}},
    {11, {L"系统: ", L"系統: ", L"System: "}},
    {12, {L"内存: ", L"內存: ", L"Memory: "}},
    {13, {L"显卡: ", L"顯卡: ", L"Card màn hình: "}},
    {14, {L"驱动: ", L"驅動: ", L"Driver: "}},
};

// Numbers and hexadecimal are ASCII: formatted narrow, then widened byte by byte (the wide
// printf functions disagree between C libraries on what %S means).
std::wstring Widen(const char* ascii) {
  std::wstring out;
  // Each byte becomes one wchar_t of the same value, which is right for the ASCII that snprintf
  // produces here.
  for (const char* p = ascii; *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  return out;
}

std::wstring Megabytes(double mb) {
  char text[64];
  // One decimal place: 1536 gives "1536.0 MB".
  std::snprintf(text, sizeof(text), "%.1f MB", mb);
  return Widen(text);
}

// 268435456 bytes give 256.0.
double BytesToMb(std::uint32_t bytes) { return bytes / 1024.0 / 1024.0; }

}  // namespace

InventoryLanguage InventoryLanguageForCodePage(int codePage) {
  if (codePage == 950) return InventoryLanguage::TraditionalChinese;
  if (codePage == 1258) return InventoryLanguage::Vietnamese;
  return InventoryLanguage::SimplifiedChinese;
}

// Linear search. Numbers absent from the table (1, 10, or anything past 14) give an empty string,
// so the text simply lacks that label.
const wchar_t* InventoryLabel(InventoryLanguage language, int number) {
  for (const LabelRow& row : kLabels)
    if (row.number == number) return row.text[static_cast<int>(language)];
  return L"";
}

std::wstring OperatingSystemName(const OsVersionFacts& os) {
  char text[64];
  std::snprintf(text, sizeof(text), "Windows %u.%u", os.major, os.minor);
  std::string name = text;
  // Starts from the generic "Windows major.minor" and replaces it only for known pairs. For
  // example, NT 6.2 stays "Windows 6.2", and so does a 9x version other than 4.0, 4.10 or 4.90.
  if (os.platformId == 0) {
    name = "Win32s on " + name;
  } else if (os.platformId == 1 && os.major == 4) {
    if (os.minor == 0) name = "Windows 95";
    else if (os.minor == 10) name = "Windows 98";
    else if (os.minor == 90) name = "Windows ME";
  } else if (os.platformId == 2) {
    if (os.major <= 4) {
      std::snprintf(text, sizeof(text), "Windows NT %u.%u", os.major, os.minor);
      name = text;
    } else if (os.major == 5 && os.minor == 0) name = "Windows 2000";
    else if (os.major == 5 && os.minor == 1) name = "Windows XP";
    else if (os.major == 5 && os.minor == 2) name = "Windows Server 2003";
    else if (os.major == 6 && os.minor == 0) name = "Windows Vista";
    else if (os.major == 6 && os.minor == 1) name = "Windows 7";
  }
  // The service pack is appended after a space even when it is empty, which leaves a trailing
  // space.
  return Widen(name.c_str()) + L" " + os.servicePack;
}

std::wstring MemoryText(InventoryLanguage language, double totalPhysicalMb, double totalVirtualMb,
                        double availablePhysicalMb) {
  return Megabytes(totalPhysicalMb) + InventoryLabel(language, 2) + Megabytes(totalVirtualMb) +
         InventoryLabel(language, 3) + Megabytes(availablePhysicalMb);
}

std::wstring GraphicsText(InventoryLanguage language, const AdapterFacts& adapter, const VideoMemoryFacts& video) {
  std::wstring text = adapter.available ? adapter.description : L"UNKNOWN";
  // When DirectDraw was not created, label 9 follows the name; it starts with its own line break,
  // and no memory lines appear.
  if (!video.directDrawCreated) return text + InventoryLabel(language, 9);
  if (video.localKnown) {
    text += L"\n";
    text += InventoryLabel(language, 4) + Megabytes(BytesToMb(video.localTotal)) + InventoryLabel(language, 5) +
            Megabytes(BytesToMb(video.localFree));
  } else {
    text += L"\nUNKNOWN";
  }
  text += L"\n";
  // Local and AGP memory each fill one line, or an unknown text when their query failed.
  if (video.agpKnown) {
    text += InventoryLabel(language, 6) + Megabytes(BytesToMb(video.agpTotal)) + InventoryLabel(language, 7) +
            Megabytes(BytesToMb(video.agpFree));
  } else {
    text += InventoryLabel(language, 8);
  }
  return text;
}

std::wstring DriverText(const AdapterFacts& adapter) {
  if (!adapter.available) return L"UNKNOWN";
  char version[32];
  // Only the low 16 bits of the version's low part are printed: 0x00011A2B gives ", Version:
  // 6699".
  std::snprintf(version, sizeof(version), ", Version: %d", static_cast<int>(adapter.driverVersionLow & 0xFFFF));
  return adapter.driver + Widen(version);
}

std::wstring IdentificationText(const AdapterFacts& adapter) {
  if (!adapter.available) return L"UNKNOWN";
  char text[64];
  std::snprintf(text, sizeof(text), "DeviceId: 0x%08X, VendorId: 0x%08X", adapter.deviceId, adapter.vendorId);
  return Widen(text);
}

std::wstring InventoryText(InventoryLanguage language, const InventoryFacts& facts) {
  std::wstring text = L"\n";
  text += InventoryLabel(language, 11) + OperatingSystemName(facts.os) + L"\n";
  text += L"CPU: " + facts.processorName + L"\n";
  text += InventoryLabel(language, 12) +
          MemoryText(language, facts.totalPhysicalMb, facts.totalVirtualMb, facts.availablePhysicalMb) + L"\n";
  text += InventoryLabel(language, 13) + GraphicsText(language, facts.adapter, facts.video) + L"\n";
  text += InventoryLabel(language, 14) + DriverText(facts.adapter) + L"\n";
  text += IdentificationText(facts.adapter) + L"\n";
  text += L"DirectX: " + facts.directXVersion + L"\n";
  // The PhysX line appears only for a nonzero version, since ReadPhysXVersion uses 0 for unknown.
  if (facts.physXVersion != 0) text += L"PhysX: " + Widen(std::to_string(facts.physXVersion).c_str()) + L"\n";
  return text;
}

unsigned ProcessorSpeedMhz(std::uint64_t ticks, unsigned elapsedMs) {
  // Zero elapsed time gives 0 instead of a division by zero. Ticks per millisecond divided by 1000
  // is ticks per microsecond, which is MHz: 2400000000 ticks in 1000 ms give 2400, and the
  // division truncates.
  if (elapsedMs == 0) return 0;
  return static_cast<unsigned>(ticks / elapsedMs / 1000);
}

}  // namespace vanto
