// Opening an address in the user's default web browser.
#pragma once

#include <string>

namespace vanto {

// Starts the default browser on `url`: the shell's command for "http", else the browser
// registered for the current user, else for the machine. Returns whether the browser process
// was created; every failure is silent.
bool OpenInDefaultBrowser(const std::string& url);

// The registered command line of the default browser (before the address is added), or empty.
std::string DefaultBrowserCommand();

}  // namespace vanto
