// Enumerating and ending processes (start-up ends stale copies of the lobby with these).
#pragma once

#include <functional>
#include <string>

namespace vanto {

// Calls `callback` once per running process with its id and image path (empty when the process
// cannot be opened). False when no enumeration strategy is available or it fails to start.
bool EnumerateProcesses(const std::function<void(unsigned long processId, const std::string& imagePath)>& callback);

// Ends the process with exit code -1 (debug privilege enabled for the call).
bool TerminateProcessById(unsigned long processId);

// Enables or disables SeDebugPrivilege in the lobby's own token.
bool SetDebugPrivilege(bool enable);

}  // namespace vanto
