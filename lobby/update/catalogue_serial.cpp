/*
 * Reads and raises the accepted catalogue serial in the registry value CatalogueSerial. Raising
 * reads first and writes decimal text only when the new serial is higher, so the stored value
 * never goes down.
 */
#include "lobby/update/catalogue_serial.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "common/win_handles.h"
#include "lobby/update/catalogue_trust.h"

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
  char value[32] = "";
  // One byte short of the buffer, so the zero-filled last byte always ends the text; a longer
  // value fails the query.
  DWORD size = sizeof(value) - 1;
  if (::RegQueryValueExA(key.Get(), kValueName, nullptr, &type, reinterpret_cast<BYTE*>(value),
                         &size) != ERROR_SUCCESS)
    return false;
  // Written as decimal text; a number put there by hand as a DWORD or QWORD counts too.
  if (type == REG_SZ) return ParseCatalogueSerial(std::string(value, ::strnlen(value, size)), serial);
  uint64_t number = 0;
  // The number starts at zero, so a four-byte DWORD fills only its low half.
  if (type == REG_DWORD && size == 4) std::memcpy(&number, value, 4);
  else if (type == REG_QWORD && size == 8) std::memcpy(&number, value, 8);
  else return false;
  *serial = number;
  return true;
}

bool RaiseAcceptedSerial(const std::string& registryKey, uint64_t serial) {
  uint64_t stored = 0;
  // An equal or higher stored serial needs no write; an unreadable value is overwritten.
  if (ReadAcceptedSerial(registryKey, &stored) && stored >= serial) return true;
  HKEY created = nullptr;
  if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, registryKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &created, nullptr) != ERROR_SUCCESS)
    return false;
  UniqueRegKey key(created);
  const std::string text = std::to_string(serial);
  // The size counts the terminator: serial 42 writes three bytes.
  return ::RegSetValueExA(key.Get(), kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace vanto
