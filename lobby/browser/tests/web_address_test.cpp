#include "lobby/browser/web_address.h"

#include <gtest/gtest.h>

namespace vanto {
namespace {

TEST(WebAddressForPage, AddressesWithoutASchemeAreHttp) {
  const struct {
    const char* given;
    const char* loaded;
  } cases[] = {
      {"www.example.com/x", "http://www.example.com/x"},
      {"  www.example.com/x\t", "http://www.example.com/x"},
      {"example.com", "http://example.com"},
      {"127.0.0.1:8080/page.html", "http://127.0.0.1:8080/page.html"},
      {"localhost:8080", "http://localhost:8080"},
      {"www.example.com/a:b", "http://www.example.com/a:b"},
      {"http://a.example/c", "http://a.example/c"},
      {"HTTPS://a.example", "HTTPS://a.example"},
      {"about:blank", "about:blank"},
      {"res://VantoGame.exe/page.htm", "res://VantoGame.exe/page.htm"},
      {"javascript:void(0)", "javascript:void(0)"},
      {"mailto:kf@example.com", "mailto:kf@example.com"},
      {"C:\\pages\\x.html", "C:\\pages\\x.html"},
      {"\\\\server\\share\\x.html", "\\\\server\\share\\x.html"},
      {"", ""},
      {"   ", ""},
  };
  // The given text is streamed into each failure, so a failing row names its input.
  for (const auto& c : cases) EXPECT_EQ(WebAddressForPage(c.given), c.loaded) << c.given;
}

}  // namespace
}  // namespace vanto
