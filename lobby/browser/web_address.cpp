#include "lobby/browser/web_address.h"

#include <cctype>

namespace vanto {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// "8080", "8080/x", "8080?q": what follows the colon of a host with a port.
bool StartsWithPort(const std::string& text) {
  std::size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  return digits > 0 && (digits == text.size() || text[digits] == '/' || text[digits] == '?' || text[digits] == '#');
}

}  // namespace

std::string WebAddressForPage(const std::string& url) {
  std::size_t first = 0, last = url.size();
  while (first < last && IsBlank(url[first])) ++first;
  while (last > first && IsBlank(url[last - 1])) --last;
  const std::string address = url.substr(first, last - first);
  if (address.empty()) return address;
  // Network paths and absolute paths are the control's to resolve.
  if (address[0] == '\\' || address[0] == '/') return address;
  const std::size_t colon = address.find(':');
  const std::size_t pathStart = address.find_first_of("/?#\\");
  if (colon != std::string::npos && (pathStart == std::string::npos || colon < pathStart)) {
    // "localhost:8080" is a host with a port; "about:blank" has a scheme, "C:\x" a drive.
    if (!StartsWithPort(address.substr(colon + 1))) return address;
  }
  return "http://" + address;
}

}  // namespace vanto
