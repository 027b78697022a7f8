// The first decisions of start-up: wake a running lobby, ask for administrator rights, or go
// on; and the hand-over from a lobby that has just updated itself. No Win32.
#pragma once

#include <string>

#include "lobby/update/update_paths.h"

namespace vanto {

// Switch on the command line of the copy that start-up starts with "runas" to get
// administrator rights: that copy must never ask again (with UAC off, "runas" starts a copy
// with the same rights, which would ask again, without end).
constexpr const char kElevatedCopySwitch[] = "-elevated";

struct StartFacts {
  bool runningLobby = false;   // a lobby's main window exists
  bool vistaOrLater = false;   // major version above 5: the rights are checked
  bool administrator = false;  // the token is a member of the Administrators group
  bool elevatedCopy = false;   // this process was started with kElevatedCopySwitch
};

enum class FirstStep {
  kWakeRunningLobby,  // bring the running lobby to the front and end, without any prompt
  kRelaunchElevated,  // start the lobby again with "runas" (and the switch) and end
  kEndWithoutRights,  // the elevated copy still lacks the rights: say so and end
  kGoOn,
};

// A running lobby is woken before anything else: a second start needs no rights of its own
// (with UAC on, an administrator's filtered token is no member of Administrators).
FirstStep DecideFirstStep(const StartFacts& facts);

// True when `commandLine` holds the switch (a plain substring, as "-direct").
bool HasElevatedCopySwitch(const std::string& commandLine);

// The process id in the value of kReplacedLobbyVariable; 0 when it is no positive decimal number.
unsigned long ParseReplacedLobby(const std::string& value);

}  // namespace vanto
