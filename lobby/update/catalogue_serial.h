// The highest catalogue serial the lobby has accepted, kept in its registry key under
// HKEY_LOCAL_MACHINE as the value "CatalogueSerial" (decimal text), so that no older signed
// catalogue is believed again.
#pragma once

#include <cstdint>
#include <string>

namespace vanto {

// False when the lobby has not accepted a signed catalogue yet (or the value is unreadable).
bool ReadAcceptedSerial(const std::string& registryKey, uint64_t* serial);
// Raises the stored serial to `serial`; a lower one leaves it. False when it cannot be written.
bool RaiseAcceptedSerial(const std::string& registryKey, uint64_t serial);

}  // namespace vanto
