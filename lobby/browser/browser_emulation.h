// The document mode the page control is asked to use (no Win32). Unless the running program is
// named under FEATURE_BROWSER_EMULATION, the control draws every page as Internet Explorer 7
// did, whatever engine is installed.
#pragma once

#include <string>

namespace vanto {

// The images the lobby runs as: the installed one, and the copy it runs from.
constexpr const char* kLobbyImageNames[] = {"VantoGame.exe", "VantoGame.bin"};

// The FEATURE_BROWSER_EMULATION value for the installed Internet Explorer, from the values
// "svcVersion" (Internet Explorer 10 and later) and "Version" of its registry key: the
// installed version's standards mode for pages with a !DOCTYPE (8000, 9000, 10000, 11000).
// 0 when the engine is older than 8 or unknown: nothing is to be named then.
unsigned long BrowserEmulationMode(const std::string& svcVersion, const std::string& version);

}  // namespace vanto
