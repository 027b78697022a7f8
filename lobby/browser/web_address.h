// Which address the browser pane loads for an address given to it. No Win32.
#pragma once

#include <string>

namespace vanto {

// `url` trimmed of blanks; an address without a scheme ("www.example.com/x", a host with a
// port) is taken as an http address, as browsers take what is typed into their address bar.
// Addresses with a scheme ("https:", "about:", "res:", ...), drive and network paths stay as
// they are; blanks alone give an empty address.
std::string WebAddressForPage(const std::string& url);

}  // namespace vanto
