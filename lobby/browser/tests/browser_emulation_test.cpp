#include "lobby/browser/browser_emulation.h"

#include <gtest/gtest.h>

namespace vanto {
namespace {

// What each Internet Explorer writes into its key, and the mode the lobby then asks for.
TEST(BrowserEmulation, ModeOfTheInstalledEngine) {
  const struct {
    const char* svcVersion;
    const char* version;
    unsigned long mode;
  } cases[] = {
      {"", "6.0.2900.5512", 0},           // XP's own: IE7 mode is all there is
      {"", "7.0.5730.13", 0},
      {"", "8.0.6001.18702", 8000},
      {"", "9.0.8112.16421", 9000},
      {"10.0.9200.16384", "9.10.9200.16384", 10000},
      {"11.0.9600.18697", "9.11.9600.18697", 11000},
      {"", "9.11.9600.18697", 11000},     // "Version" alone
      {"12.0.1", "9.12.1", 11000},
      {"", "", 0},
      {"garbage", "x.y", 0},
      {"11", "", 11000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BrowserEmulationMode(c.svcVersion, c.version), c.mode) << c.svcVersion << " / " << c.version;
}

}  // namespace
}  // namespace vanto
