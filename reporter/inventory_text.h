// The system inventory text appended to crash descriptions: labels in three languages and the
// formatting of the facts HardwareInfoSystem gathers.
#pragma once

#include <cstdint>
#include <string>

namespace vanto {

enum class InventoryLanguage { SimplifiedChinese, TraditionalChinese, Vietnamese };

// 950 = Traditional Chinese, 1258 = Vietnamese, any other code page = Simplified Chinese.
InventoryLanguage InventoryLanguageForCodePage(int codePage);

// Label `number` (0, 2 to 9, 11 to 14) in `language`; empty for other numbers.
const wchar_t* InventoryLabel(InventoryLanguage language, int number);

struct OsVersionFacts {
  unsigned platformId = 2;  // 0 Win32s, 1 Windows 9x, 2 NT
  unsigned major = 0, minor = 0;
  std::wstring servicePack;
};

// "Windows XP Service Pack 3" and the like.
std::wstring OperatingSystemName(const OsVersionFacts& os);

struct AdapterFacts {
  bool available = false;
  std::wstring description, driver;
  std::uint32_t driverVersionLow = 0;  // low part of the driver version
  std::uint32_t vendorId = 0, deviceId = 0;
};

struct VideoMemoryFacts {
  bool directDrawCreated = false;
  bool localKnown = false, agpKnown = false;
  std::uint32_t localTotal = 0, localFree = 0, agpTotal = 0, agpFree = 0;  // bytes
};

struct InventoryFacts {
  OsVersionFacts os;
  std::wstring processorName;
  double totalPhysicalMb = 0, totalVirtualMb = 0, availablePhysicalMb = 0;
  AdapterFacts adapter;
  VideoMemoryFacts video;
  std::wstring directXVersion;
  std::uint32_t physXVersion = 0;
};

std::wstring MemoryText(InventoryLanguage language, double totalPhysicalMb, double totalVirtualMb,
                        double availablePhysicalMb);
std::wstring GraphicsText(InventoryLanguage language, const AdapterFacts& adapter, const VideoMemoryFacts& video);
std::wstring DriverText(const AdapterFacts& adapter);
std::wstring IdentificationText(const AdapterFacts& adapter);

// The whole text, each part followed by "\n", starting with an empty line.
std::wstring InventoryText(InventoryLanguage language, const InventoryFacts& facts);

// Processor speed in MHz from time-stamp counter ticks over `elapsedMs` milliseconds.
unsigned ProcessorSpeedMhz(std::uint64_t ticks, unsigned elapsedMs);

}  // namespace vanto
