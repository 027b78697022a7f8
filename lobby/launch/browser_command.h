// The command line that opens an address in the user's default browser.
#pragma once

#include <string>

namespace vanto {

// Size of the command-line buffer the browser is started with (bytes, with the final zero).
constexpr std::size_t kBrowserCommandBufferBytes = 520;

// Only http and https addresses are handed to a browser, with blanks and quotes percent-encoded
// so that an address from a downloaded file cannot add arguments of its own to the command.
// False for any other address.
bool MakeSafeBrowserAddress(const std::string& url, std::string* safe);

// The registered browser command (default value of its "shell\open\command" key) made into
// the command line for `url`: cut at the first "\"%1\"" (or else the first "%1"), one blank and
// the address appended, and the first "--" standing as a word of its own in the command part
// (not at its very start) turned into one blank; "--single-argument" and the like stay. False when the address is refused or the line does not fit the buffer.
bool BuildBrowserCommandLine(const std::string& registeredCommand, const std::string& url,
                             std::string* commandLine);

}  // namespace vanto
