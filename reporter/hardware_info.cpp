/*
 * Collects the machine facts for the crash inventory from Win32, Direct3D 9, DirectDraw and the
 * registry, and formats them with InventoryText. BuildInventory drives the order: it reads the
 * default adapter through InitDirect3D, then the system version, processor name and speed, memory,
 * video memory, DirectX and PhysX versions, and stores the result in m_text. The adapter, DirectX
 * and PhysX results stay cached on the object behind read flags, so later builds reuse them. Video
 * memory and processor speed are fetched again on each build, the speed possibly from its registry
 * cache. Failures are appended to m_log and leave the matching fact at its default.
 */
#include "reporter/hardware_info.h"

#include <cpuid.h>
#include <d3d9.h>
#include <ddraw.h>
#include <mmsystem.h>
#include <x86intrin.h>

#include "common/win_handles.h"

namespace vanto {

namespace {

// IID_IDirectDraw7, spelled out so that no GUID library is needed.
const GUID kIidDirectDraw7 = {0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};

// With length -1 the first call counts the terminator, so n of 1 means an empty input and 0 means
// a failure; both give an empty string. The buffer holds n characters for the second call, then
// the terminator is cut off. For example, "GPU" gives n = 4 and a 3-character result.
std::wstring WidenAnsi(const char* text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 1) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], n);
  wide.resize(static_cast<std::size_t>(n - 1));
  return wide;
}

// Releases the held COM interface when it leaves scope, so every early return after creation still
// releases it; a null pointer is skipped.
template <class T>
struct ComReleaser {
  T* object;
  ~ComReleaser() {
    if (object) object->Release();
  }
};

// Returns EAX of CPUID leaf 1, the processor signature that keys the speed cache, or 0 when leaf 1
// cannot be queried.
std::uint32_t ProcessorSignature() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
  return eax;
}

// Runs `work` bound to the first processor; the previous affinity is restored afterwards.
template <class F>
auto OnFirstProcessor(F&& work) {
  // Keeps the old mask so it can be restored; a zero return means the call failed and nothing is
  // restored. Binding to one processor keeps both time-stamp counter readings on the same
  // processor.
  DWORD_PTR previous = SetThreadAffinityMask(GetCurrentThread(), 1);
  auto result = work();
  if (previous) SetThreadAffinityMask(GetCurrentThread(), previous);
  return result;
}

// True only when the key opens, the value reads and its type is REG_DWORD. The size starts at four
// bytes, so a larger value fails the query.
bool ReadDword(HKEY root, const std::string& key, const char* name, DWORD* value) {
  UniqueRegKey handle;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, handle.Receive()) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = sizeof(*value);
  return RegQueryValueExA(handle.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
         type == REG_DWORD;
}

}  // namespace

HardwareInfoSystem::HardwareInfoSystem(int codePage, HardwareInfoSources sources)
    : m_language(InventoryLanguageForCodePage(codePage)), m_sources(std::move(sources)) {}

void HardwareInfoSystem::Log(const char* text) {
  m_log += text;
  m_log += "\n";
}

void HardwareInfoSystem::InitDirect3D() {
  // The flag is set before any step, so a failure is not retried on later builds and m_adapter
  // keeps its defaults with available false.
  if (m_adapterRead) return;
  m_adapterRead = true;
  HMODULE library = LoadLibraryA(m_sources.direct3DLibrary.c_str());
  if (!library) return Log("Can't find the d3d9.dll! HardwareInfoSystem::_initD3D");
  // Locals end in reverse order, so the COM releaser below runs before this holder is destroyed
  // and the interface is released while the library is still held.
  UniqueModule holder(library);
  using Create = IDirect3D9*(WINAPI*)(UINT);
  auto create = reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate9")));
  if (!create) return Log("GetProcAddress Direct3DCreate9 Failed! HardwareInfoSystem::_initD3D");
  IDirect3D9* direct3D = create(D3D_SDK_VERSION);
  if (!direct3D) return Log("Create IDirect3D9 interface Failed! HardwareInfoSystem::_initD3D");
  ComReleaser<IDirect3D9> release{direct3D};
  D3DADAPTER_IDENTIFIER9 identifier{};
  if (FAILED(direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier)))
    return Log("Get d3d device info Failed! HardwareInfoSystem::_initD3D");
  // Terminates both fixed arrays at their last byte, so WidenAnsi never reads past them even if
  // they were filled completely.
  identifier.Description[sizeof(identifier.Description) - 1] = '\0';
  identifier.Driver[sizeof(identifier.Driver) - 1] = '\0';
  // available is set only after the identifier is read; GraphicsText, DriverText and
  // IdentificationText print UNKNOWN while it is false.
  m_adapter.available = true;
  m_adapter.description = WidenAnsi(identifier.Description);
  m_adapter.driver = WidenAnsi(identifier.Driver);
  m_adapter.driverVersionLow = identifier.DriverVersion.LowPart;
  m_adapter.vendorId = identifier.VendorId;
  m_adapter.deviceId = identifier.DeviceId;
}

// Queries DirectDraw 7 twice, once for local video memory and once for non-local (AGP) memory. A
// failed query only logs and leaves its known flag false. directDrawCreated records that the
// object itself was made, and GraphicsText uses it to choose between the unknown-size text and the
// two memory lines. Not cached: each call loads the library and creates the object again.
VideoMemoryFacts HardwareInfoSystem::ReadVideoMemory() {
  VideoMemoryFacts video;
  HMODULE library = LoadLibraryA(m_sources.directDrawLibrary.c_str());
  if (!library) {
    Log("Can't find the ddraw.dll! HardwareInfoSystem::_getVideoCardInfo");
    return video;
  }
  UniqueModule holder(library);
  using Create = HRESULT(WINAPI*)(GUID*, LPVOID*, REFIID, IUnknown*);
  auto create = reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(library, "DirectDrawCreateEx")));
  if (!create) {
    Log("GetProcAddress DirectDrawCreateEx Failed! HardwareInfoSystem::_getVideoCardInfo");
    return video;
  }
  IDirectDraw7* directDraw = nullptr;
  if (FAILED(create(nullptr, reinterpret_cast<void**>(&directDraw), kIidDirectDraw7, nullptr)) || !directDraw) {
    Log("DirectDrawCreateEx Failed! HardwareInfoSystem::_getVideoCardInfo");
    return video;
  }
  ComReleaser<IDirectDraw7> release{directDraw};
  video.directDrawCreated = true;
  DDSCAPS2 caps{};
  DWORD total = 0, free = 0;
  caps.dwCaps = DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
  if (SUCCEEDED(directDraw->GetAvailableVidMem(&caps, &total, &free))) {
    video.localKnown = true;
    video.localTotal = total;
    video.localFree = free;
  } else {
    Log("GetAvailableVidMem Failed! HardwareInfoSystem::_getVideoCardInfo");
  }
  caps.dwCaps = DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM;
  total = free = 0;
  if (SUCCEEDED(directDraw->GetAvailableVidMem(&caps, &total, &free))) {
    video.agpKnown = true;
    video.agpTotal = total;
    video.agpFree = free;
  } else {
    Log("GetAvailableVidMem Failed! HardwareInfoSystem::_getVideoCardInfo");
  }
  return video;
}

std::wstring HardwareInfoSystem::ReadProcessorName() {
  UniqueRegKey key;
  if (RegOpenKeyExA(m_sources.root, m_sources.processorKey.c_str(), 0, KEY_ALL_ACCESS, key.Receive()) != ERROR_SUCCESS)
    return std::wstring();
  wchar_t name[128] = {};  // 256 bytes
  // The size handed over is one character short of the zeroed buffer, so the last character stays
  // a terminator even for a value that fills the rest: 256 bytes minus 2 leaves 254 for the value.
  DWORD size = sizeof(name) - sizeof(wchar_t), type = 0;
  // A missing key, a failed read or a type other than REG_SZ gives an empty name, which the
  // inventory prints after "CPU: ".
  if (RegQueryValueExW(key.Get(), L"ProcessorNameString", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ)
    return std::wstring();
  return name;
}

std::wstring HardwareInfoSystem::ReadDirectXVersion() {
  // The result is cached after the first call, including an empty one when the key or value is
  // missing.
  if (m_directXRead) return m_directXVersion;
  m_directXRead = true;
  UniqueRegKey key;
  if (RegOpenKeyExA(m_sources.root, m_sources.directXKey.c_str(), 0, KEY_READ, key.Receive()) == ERROR_SUCCESS) {
    wchar_t version[261] = {};
    // 260 characters are offered in a zeroed 261-character buffer, which keeps a terminator at the
    // end.
    DWORD size = 260 * sizeof(wchar_t), type = 0;
    if (RegQueryValueExW(key.Get(), L"Version", nullptr, &type, reinterpret_cast<BYTE*>(version), &size) == ERROR_SUCCESS &&
        type == REG_SZ)
      m_directXVersion = version;
  }
  return m_directXVersion;
}

DWORD HardwareInfoSystem::ReadPhysXVersion() {
  if (m_physXRead) return m_physXVersion;
  m_physXRead = true;
  // Zero stands for unknown, and InventoryText leaves out the PhysX line for it.
  if (!ReadDword(m_sources.root, m_sources.physXKey, "PhysX Version", &m_physXVersion)) m_physXVersion = 0;
  return m_physXVersion;
}

unsigned HardwareInfoSystem::DetermineProcessorSpeed() {
  // The cache check and the measurement both run on the first processor. The cached speed is used
  // only when both values read back and the cached signature equals this processor's; otherwise
  // the speed is measured and the cache is rewritten.
  return OnFirstProcessor([this]() -> unsigned {
    DWORD signature = ProcessorSignature(), cachedSignature = 0, cachedSpeed = 0;
    if (ReadDword(m_sources.root, m_sources.speedCacheKey, "CPUId", &cachedSignature) && cachedSignature == signature &&
        ReadDword(m_sources.root, m_sources.speedCacheKey, "CPUSpeed", &cachedSpeed))
      return cachedSpeed;
    // One second of counting against the multimedia timer.
    std::uint64_t startTicks = __rdtsc();
    DWORD startTime = timeGetTime(), now = startTime;
    // Busy-waits for at least 1000 ms; unsigned subtraction keeps the difference right across a
    // wrap of timeGetTime. The actual elapsed time is passed on, so an overshoot to 1015 ms
    // divides by 1015, not 1000.
    while ((now = timeGetTime()) - startTime < 1000) {
    }
    unsigned speed = ProcessorSpeedMhz(__rdtsc() - startTicks, now - startTime);
    UniqueRegKey key;
    // Failures to create or write the key are ignored, and the measured speed is still returned.
    if (RegCreateKeyExA(m_sources.root, m_sources.speedCacheKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                        key.Receive(), nullptr) == ERROR_SUCCESS) {
      // The speed first: a reader that finds the signature finds a speed beside it.
      DWORD value = speed;
      RegSetValueExA(key.Get(), "CPUSpeed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
      RegSetValueExA(key.Get(), "CPUId", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&signature), sizeof(signature));
    }
    return speed;
  });
}

const std::wstring& HardwareInfoSystem::BuildInventory() {
  // Runs first so that m_adapter is filled before it is copied into facts.
  InitDirect3D();
  InventoryFacts facts;
  OSVERSIONINFOEXW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  // On failure the os facts keep their defaults (platform 2, version 0.0), which
  // OperatingSystemName prints as "Windows NT 0.0 ".
  if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version))) {
    facts.os.platformId = version.dwPlatformId;
    facts.os.major = version.dwMajorVersion;
    facts.os.minor = version.dwMinorVersion;
    facts.os.servicePack = version.szCSDVersion;
  }
  facts.processorName = ReadProcessorName();
  // Stored for ProcessorSpeed; it is not one of the facts the text is made from.
  m_processorSpeed = DetermineProcessorSpeed();
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof(memory);
  // Falls back to GlobalMemoryStatus when the extended call fails. Bytes become megabytes, e.g.
  // 4294967296 / 1024 / 1024 = 4096.0.
  if (GlobalMemoryStatusEx(&memory)) {
    facts.totalPhysicalMb = memory.ullTotalPhys / 1024.0 / 1024.0;
    facts.totalVirtualMb = memory.ullTotalVirtual / 1024.0 / 1024.0;
    facts.availablePhysicalMb = memory.ullAvailPhys / 1024.0 / 1024.0;
  } else {
    MEMORYSTATUS old{};
    old.dwLength = sizeof(old);
    GlobalMemoryStatus(&old);
    facts.totalPhysicalMb = old.dwTotalPhys / 1024.0 / 1024.0;
    facts.totalVirtualMb = old.dwTotalVirtual / 1024.0 / 1024.0;
    facts.availablePhysicalMb = old.dwAvailPhys / 1024.0 / 1024.0;
  }
  facts.adapter = m_adapter;
  facts.video = ReadVideoMemory();
  facts.directXVersion = ReadDirectXVersion();
  facts.physXVersion = ReadPhysXVersion();
  // m_text is replaced on every build, and the returned reference shows the latest build.
  m_text = vanto::InventoryText(m_language, facts);
  return m_text;
}

std::string InventoryTextAnsi(const std::wstring& text) {
  // With an explicit length the count excludes any terminator, so the string is sized exactly; a
  // failed count (n of 0) gives an empty string.
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &ansi[0], n, nullptr, nullptr);
  return ansi;
}

}  // namespace vanto
