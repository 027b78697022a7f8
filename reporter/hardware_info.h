// HardwareInfoSystem: gathers the facts of the player's machine (system, processor, memory,
// graphics adapter and driver, DirectX and PhysX versions) into the inventory text, and keeps
// the processor-speed cache it shares with the game's tools.
#pragma once

#include <windows.h>

#include <string>

#include "reporter/inventory_text.h"

namespace vanto {

// Where the inventory looks; tests point these elsewhere to see the forms for missing parts.
struct HardwareInfoSources {
  std::string direct3DLibrary = "d3d9.dll";
  std::string directDrawLibrary = "ddraw.dll";
  HKEY root = HKEY_LOCAL_MACHINE;
  std::string speedCacheKey = "SOFTWARE\\Torvane\\Kindlewood\\PLM";
  std::string processorKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
  std::string directXKey = "Software\\Microsoft\\DirectX";
  std::string physXKey = "SOFTWARE\\AGEIA Technologies";
};

class HardwareInfoSystem {
 public:
  explicit HardwareInfoSystem(int codePage, HardwareInfoSources sources = HardwareInfoSources());

  // Fills the inventory text and returns it.
  const std::wstring& BuildInventory();
  const std::wstring& InventoryText() const { return m_text; }
  // Failure texts, each followed by a line break; shown nowhere.
  const std::string& FailureLog() const { return m_log; }
  // Measured (or cached) processor speed of the last inventory, in MHz.
  unsigned ProcessorSpeed() const { return m_processorSpeed; }

  // Processor speed: the cached value when the cached signature is this processor's, else
  // one second of measuring, then the cache is written.
  unsigned DetermineProcessorSpeed();

 private:
  void InitDirect3D();
  VideoMemoryFacts ReadVideoMemory();
  std::wstring ReadProcessorName();
  std::wstring ReadDirectXVersion();
  DWORD ReadPhysXVersion();
  void Log(const char* text);

  InventoryLanguage m_language;
  HardwareInfoSources m_sources;
  std::wstring m_text;
  std::string m_log;
  bool m_adapterRead = false;
  AdapterFacts m_adapter;
  bool m_directXRead = false;
  std::wstring m_directXVersion;
  bool m_physXRead = false;
  DWORD m_physXVersion = 0;
  unsigned m_processorSpeed = 0;
};

// The inventory text in the system ANSI code page (as the crash description holds it).
std::string InventoryTextAnsi(const std::wstring& text);

}  // namespace vanto
