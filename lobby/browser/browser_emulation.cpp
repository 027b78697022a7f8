#include "lobby/browser/browser_emulation.h"

namespace vanto {

namespace {
// The first two dot-separated numbers; -1 where there is none.
void LeadingNumbers(const std::string& text, int* major, int* minor) {
  *major = *minor = -1;
  int* target = major;
  int value = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      if (value > 100000) return;
    } else if (c == '.' && value >= 0 && target == major) {
      *major = value;
      target = minor;
      value = -1;
    } else {
      break;
    }
  }
  if (value >= 0) *target = value;
}
}  // namespace

unsigned long BrowserEmulationMode(const std::string& svcVersion, const std::string& version) {
  int major = -1, minor = -1;
  LeadingNumbers(svcVersion, &major, &minor);
  if (major < 0) {
    LeadingNumbers(version, &major, &minor);
    // Internet Explorer 10 and 11 keep "9.10..." and "9.11..." in "Version".
    if (major == 9 && minor >= 10) major = minor;
  }
  if (major < 8) return 0;
  if (major > 11) major = 11;  // the last engine of its line
  return static_cast<unsigned long>(major) * 1000;
}

}  // namespace vanto
