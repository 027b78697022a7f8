#include "lobby/update/catalogue_serial.h"

#include <windows.h>

#include "common/win_handles.h"

namespace vanto {

namespace {
const char kValueName[] = "CatalogueSerial";
}  // namespace

bool ReadAcceptedSerial(const std::string& registryKey, uint64_t* serial) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, registryKey.c_str(), 0, KEY_QUERY_VALUE, &opened) !=
      ERROR_SUCCESS)
    return false;
  UniqueRegKey key(opened);
  DWORD type = 0;
  uint64_t value = 0;
  DWORD size = sizeof(value);
  if (::RegQueryValueExA(key.Get(), kValueName, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                         &size) != ERROR_SUCCESS)
    return false;
  if (type == REG_QWORD && size == 8) *serial = value;
  else if (type == REG_DWORD && size == 4) *serial = static_cast<uint32_t>(value);
  else return false;
  return true;
}

bool RaiseAcceptedSerial(const std::string& registryKey, uint64_t serial) {
  uint64_t stored = 0;
  if (ReadAcceptedSerial(registryKey, &stored) && stored >= serial) return true;
  HKEY created = nullptr;
  if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, registryKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &created, nullptr) != ERROR_SUCCESS)
    return false;
  UniqueRegKey key(created);
  return ::RegSetValueExA(key.Get(), kValueName, 0, REG_QWORD, reinterpret_cast<const BYTE*>(&serial),
                          sizeof(serial)) == ERROR_SUCCESS;
}

}  // namespace vanto
