/*
 * Start-up decisions without Win32: which first step the facts call for, whether the command line
 * holds the elevated switch, and the process id read from the replaced lobby's variable.
 */
#include "lobby/shell/startup_rules.h"

#include <cstdint>

namespace vanto {

FirstStep DecideFirstStep(const StartFacts& facts) {
  if (facts.runningLobby) return FirstStep::kWakeRunningLobby;
  if (!facts.vistaOrLater || facts.administrator) return FirstStep::kGoOn;
  return facts.elevatedCopy ? FirstStep::kEndWithoutRights : FirstStep::kRelaunchElevated;
}

bool HasElevatedCopySwitch(const std::string& commandLine) {
  return commandLine.find(kElevatedCopySwitch) != std::string::npos;
}

unsigned long ParseReplacedLobby(const std::string& value) {
  // Ten digits at most keeps the value within uint64_t; "9999999999" passes this check but is
  // above 0xFFFFFFFF and yields 0, as "0" does.
  if (value.empty() || value.size() > 10) return 0;
  uint64_t id = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return 0;
    id = id * 10 + static_cast<uint64_t>(c - '0');
  }
  return id > 0xFFFFFFFFu ? 0 : static_cast<unsigned long>(id);
}

}  // namespace vanto
